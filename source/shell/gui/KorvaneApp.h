#pragma once
// The application object. Its one object, theApp, is made by OwlMain and
// lives until the program ends: it keeps the login result, the state that
// several windows share, the status-bar gadgets, and builds the main frame.
#include <QApplication>
#include <QCursor>
#include <QLockFile>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "comms/KorvaneV2Comms.h"
#include "comms/LinkPoller.h"
#include "comms/PhysicalCommsStatusNotifier.h"
#include "shell/AppSettings.h"
#include "shell/ISecurityAccess.h"
#include "shell/RecentFiles.h"
#include "shell/ResponseTable.h"
#include "shell/Security.h"
#include "shell/gui/CommsPictureGadget.h"
#include "shell/gui/KorvaneDocManager.h"
#include "shell/gui/KorvanePrinter.h"

class QLabel;
namespace platform::gui {
class QtEventLoop;
}
class korvaneCommandRouter;
class korvaneMDIClient;
class korvaneMainMenu;
class korvaneMainFrame;
class korvaneProjectView;

// The project view's site selection, called on korvaneApp::projectView.
using ProjectSelectSiteHook = int (korvaneProjectView::*)(int siteAddress, const char* siteName);

class korvaneApp : public QApplication,
                   public Korvane32::ISecurityAccess,
                   public Korvane32::IPhysicalCommsStatusEvent {
  Q_OBJECT
 public:
  static constexpr std::size_t kUserTextSize = 17;

  // `recentFilesStore`: "korvane.ini" in the data folder.
  korvaneApp(int& argc, char** argv, std::string recentFilesStore);
  // The shutdown sequence; tolerates whatever a failed start-up left.
  ~korvaneApp() override;

  // Start-up: single instance, login, PC port settings, link observers.
  // 0 on success, 1 on every failure.
  int InitApp();
  // The link's port status and exchange outcomes shown in the status bar
  // and on the comms picture (the last step of InitApp).
  void WatchLink();
  // The message loop: builds the main window, then runs until it closes.
  int Run();
  void InitMainWindow();
  // The user chose to end the program and every window agreed to close:
  // what still waits on an RTU (a poll, a window's request) gives up at once
  // instead of running out its time-out, and the program asks nothing more.
  void EndConversations();
  // The first window's size, or less: it always fits the available screen.
  static constexpr int kMainWindowWidth = 1024;
  static constexpr int kMainWindowHeight = 720;
  void SetupControlBar(korvaneMainFrame& frame);
  virtual void SetCaption(const std::string& path);

  korvaneMainFrame* MainWindow() const { return frame.get(); }

  // Pre-processing of every event: the F1 help mode and the Caps Lock state.
  bool ProcessAppMsg(QObject* receiver, QEvent* event);
  // True when a chosen command must be dropped (help mode, or F1 held on a
  // menu); clears the help mode.
  bool DropCommandInHelpMode();

  // Port status observer; called on whatever thread opens or closes the port.
  void OnCommsStatus(Korvane32::PhysicalCommsStatus status) override;
  // After each poll of a live window (GUI thread): while the RTU does not
  // answer, the port status field says so; the next answer shows the
  // port's state again.
  void ShowRtuAnswering(bool answering);
  // The live windows' poller of the link, driven by this application's event loop.
  Korvane32::LinkPoller& Poller() { return *poller; }

  int GetAccessLevel() const override { return accessLevel; }
  std::string GetUserName() const override { return userName; }
  std::string GetUserCredential() const override { return userCredential; }

  // Command enablers by access level.
  bool CeLevel0() const;
  bool CeLevelBelow2() const;
  bool CeLevelBelow4() const;

  // ---- command routing, documents and file commands (KorvaneAppCommands.cpp) ----
  // Builds the main menu and accelerators and routes the frame's commands.
  void SetupCommands();
  // Installs the handler of one of the application's commands of the
  // command table; the table's access rule is its enabler. Until then the
  // command stays disabled.
  void SetCommandHandler(int id, std::function<void()> handler);
  // The subsystems after the shell (RTU commands, live windows, ...) hand
  // the application their commands here, before it starts; SetupCommands
  // runs every installer once per application. An installer registered
  // again under the same key replaces the earlier one.
  using CommandInstaller = std::function<void(korvaneApp&)>;
  static void AddCommandInstaller(const std::string& key, CommandInstaller installer);
  // Queues a command for `target` (the active view when null).
  void PostCommand(QWidget* target, int id, std::function<void()> unhandled = {});
  void EvNewDocument(QWidget* view);
  void EvCloseDocument(QWidget* view);
  int CmMruFile(int index);
  void EvDropFiles(const QStringList& paths);
  void CmFileNew();
  void CmFileOpen();
  void CmProjectOpen();
  void CmFileDelete();
  void CmCfgUpload();
  void CmHelpContents();
  void CmShowLogFiles();
  void CmShowAnalyserFiles();
  void CmAbout();
  // The file-open dialog of the firmware download: `filter` in the
  // "Name (*.x)|*.x" form; `path` is emptied first. True when chosen.
  bool ChooseFile(const std::string& filter, unsigned flags, std::string& path);

  // ---- fields ----
  std::unique_ptr<Korvane32::RecentFiles> recentFiles;  // 8 entries in "korvane.ini"
  Korvane32::ResponseTable responses;  // the application's commands
  korvaneDocManager docManager;        // the open documents and their views
  korvaneCommandRouter* router = nullptr;
  korvaneMainMenu* mainMenu = nullptr;
  bool helpMode = false;
  QCursor helpCursor{Qt::WhatsThisCursor};
  char userName[kUserTextSize] = {};
  char userCredential[kUserTextSize] = {};  // a secret: never logged or shown
  int accessLevel;
  std::unique_ptr<Korvane32::Security> security;
  CommsPictureGadget* commsGadget;
  std::unique_ptr<Korvane32::CommsStatusGadgetUpdater> gadgetUpdater;
  korvaneMDIClient* mdiClient = nullptr;
  char projectPath[256] = {};
  std::string ladderSiteName;  // site whose ladder program is about to open, at most 8 characters
  // Display flags the ladder views share, whether a project is open, and the
  // open project's variable look-ups (the project view installs itself, as
  // the site documents' ISiteProject, while it is open).
  Korvane32::AppSettings settings;
  korvaneProjectView* projectView = nullptr;
  ProjectSelectSiteHook projectSelectSite = nullptr;
  std::unique_ptr<korvanePrinter> printer;  // made on the first print, set-up or preview
  bool printing = false;
  QLabel* statusText1;     // field 41006: the current site
  QLabel* statusText2;     // field 41007
  QLabel* portStatusText;  // field 41005: the port status
  korvaneV2Comms* comms = &theComms;
  // Set while a transfer on the link runs (its TransferGuard sets it);
  // polling windows skip their polls while it is set.
  Korvane32::PollingSuspension& suspendPolling = comms->suspendPolling;
  // The exchange, called on `comms` by the ladder editor's online view.
  bool (korvaneV2Comms::*converseWait)(std::uint8_t*, int, std::uint8_t*, unsigned, int) =
      &korvaneV2Comms::ConverseWait;
  // The ladder download, called on `comms` by the site window.
  bool (korvaneV2Comms::*downloadLadder)(const std::string&, int, IProgressListener*) =
      &korvaneV2Comms::DownloadLadder;
  // The one display format of every register window, eight flags (Unsigned,
  // Signed, Hex, Binary, Float, Long, ASCII, reversed bytes): Unsigned at
  // start. The register windows change it; the ladder editor's online view reads it.
  std::array<std::uint16_t, 8> regDisplayFormats = {1, 0, 0, 0, 0, 0, 0, 0};

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override;

 private:
  bool AnotherInstanceRunning();
  void PlaceMainWindow();
  bool LoadPcPortSettings();
  void ShowPortStatus(const Korvane32::PhysicalCommsStatus& status);
  void TrackCapsLock(const QKeyEvent& key);
  void SetHelpMode(bool on);

  std::string recentFilesStore;
  // What the port status field shows when the RTU answers.
  QString portStatus;
  QColor portStatusColour;
  bool rtuSilent = false;
  std::unique_ptr<QLockFile> instanceLock;
  std::unique_ptr<platform::gui::QtEventLoop> pollLoop;
  std::unique_ptr<Korvane32::LinkPoller> poller;
  std::unique_ptr<korvaneMainFrame> frame;
  bool f1HeldOnMenu = false;
};

// The program's main function: start-up, the message loop and the end.
// Returns the exit code.
int OwlMain(int argc, char* argv[]);
