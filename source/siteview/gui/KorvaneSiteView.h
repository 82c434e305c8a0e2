#pragma once
// The MDI window of one open site: shows the site's configuration printout,
// carries the site's commands, asks before a modified site is closed, and,
// while it is the active MDI child, makes its site the destination of all
// RTU traffic.
#include <QAbstractScrollArea>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/gui/CommandTarget.h"
#include "shell/gui/MdiActivation.h"
#include "shell/gui/MenuDescr.h"
#include "shell/gui/PrintableWindow.h"
#include "siteview/SiteSave.h"

class QMdiSubWindow;
class korvaneApp;
class korvaneSiteDocument;
class logicCompilationDlg;
namespace Korvane32 {
class PrintoutTableLayout;
}

// The site template's factory: a site document on `path` in its window.
QWidget* CreateSiteView(const std::string& path);
// Makes the site template open files from now on.
void RegisterSiteView();

class korvaneSiteView;
// Opens, or brings forward, the ladder file at `ladderPath` for the site of
// the window; the ladder editor installs it (none: Edit stays disabled).
using EditLadderHook = std::function<void(korvaneSiteView& site, const std::string& ladderPath)>;
void SetEditLadderHook(EditLadderHook hook);
// Reads an open ladder window's file again after the compiler rewrote it or
// its ".LOG"; the ladder editor installs it.
using ReloadLadderHook = std::function<void(const std::string& ladderPath)>;
void SetReloadLadderHook(ReloadLadderHook hook);

class korvaneSiteView : public QAbstractScrollArea,
                        public ICommandTarget,
                        public korvaneMenuSource,
                        public korvanePrintable,
                        public Korvane32::ISiteSaveHost {
  Q_OBJECT

 public:
  // Reads the site file and the variables file at the document's path into it.
  explicit korvaneSiteView(korvaneSiteDocument& document, QWidget* parent = nullptr);
  // The same for a document that goes with the view (the site template's
  // documents are deleted together with their one view).
  explicit korvaneSiteView(std::unique_ptr<korvaneSiteDocument> document, QWidget* parent = nullptr);
  ~korvaneSiteView() override;

  korvaneSiteDocument& GetDocument() const { return *siteDocument; }
  Korvane32::ResponseTable& Responses() override { return responses; }
  // The window's own menu, merged into the frame's while it is active.
  std::shared_ptr<korvaneMenuDescr> GetMenuDescr() const override { return menuDescr; }

  int GetPrintoutLineCount() const;
  // Tests: the texts measured so far to lay out the port and network lists.
  long TextsMeasured() const { return textsMeasured; }
  // In printing mode the printout starts with its three header lines.
  bool GetPrintoutLine(char* buffer, unsigned size, int index) const;

  // True when the window may close; a modified site is always asked about.
  bool CanClose();
  // The screen, or one printer page per call while the application prints.
  void Paint(QPainter& dc, bool erase, const QRect& rect) override;
  int MaxTrackHeight() const override;
  // Room for the printout's widest lines and a screenful of them.
  QSize sizeHint() const override;

  // P prints to the text file, S saves (Alt+S: Save As), F12 Save As.
  void EvKeyDown(int key, int repeatCount, unsigned flags);
  // The keys EvKeyDown acts on, with or without Ctrl and Alt.
  static bool IsOwnKey(int key);
  // `activated`: the MDI child being activated, null when none is.
  void EvMDIActivate(QMdiSubWindow* activated);

  bool CmFileSave();
  bool CmFileSaveAs();
  void CmFilePrintText();
  // "Download RTU Config": the site's whole configuration into the RTU.
  void CmDownloadConfig();
  // Command 25040, posted by the application's Upload Configuration to the
  // new site's window: the RTU's whole configuration into this site.
  void CmUploadConfig();
  // Closes the window, its changes dropped unasked.
  void CloseWithoutAsking();
  // The configuration dialogs, each on a copy of its area of the site.
  void CmPortList();
  void CmPagerConfig();
  void CmCommsParameters();
  void CmSiteAddress();
  void CmMemoryConfig();
  void CmNetList();
  void CmPhoneDirectory();
  void CmTMRDirectory();
  void CmInactMonList();
  // "&Edit": the site's ladder program (the site file's path with ".LL");
  // refused for a site without a valid name.
  void CmEditLadder();
  // "&Compile" and "Target &Firmware Version".
  void CmCompileLogic();
  void CmCompileTarget();
  // The compiler's message sink: hands a line to the compile window. Runs
  // on the compile thread.
  void CompileMessage(const std::string& line);
  // "Down&load to RTU": the site's compiled logic into the RTU.
  void CmDownloadLadder();
  // "D&ownload changes to RTU": only what changed since the last download.
  void CmDownloadLadderChanges();
  // Tells the RTU the room the ladder source file takes; 0 when the user aborted.
  int ResolveLLMemory();
  // Logic, Advanced: the ladder source file into and out of the RTU, its
  // details there, and the compiled logic in the RTU beside the PC's.
  void CmDownloadLLFile();
  void CmGetLLFileDetails();
  void CmUploadLLFile();
  void CmGetLLOFileDetails();

  // Korvane32::ISiteSaveHost
  void SetCaption(const std::string& path) override;
  void Repaint() override;

  // The key flag of a key-down message that says Alt is held.
  static constexpr unsigned kAltDownFlag = 0x2000;
  static constexpr int kHorizontalUnit = 10;
  static constexpr int kVerticalUnit = 15;
  static constexpr int kHorizontalRange = 10;

  korvaneSiteDocument* siteDocument;
  // The compile window of the last compile; it stays until the next one.
  std::unique_ptr<logicCompilationDlg> compileDialog;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void BuildResponseTable();
  // Reloads the open ladder windows of the files a compile rewrote.
  void ReloadRewrittenLadders(const std::vector<std::string>& files);
  void DownloadLadder(bool changesOnly);
  void BuildMenu();
  // The window's title and the document manager follow a Save As.
  void FollowDocumentPath();
  // The caption and the status-bar site text of the active window.
  void ShowSiteOnFrame();
  void UpdateScrollRange();
  // The screen's printout; only the lines within `area` (in the printout's
  // own coordinates) when it is valid.
  void PaintScreen(QPainter& dc, const QRect& area = QRect());
  void PaintPrinterPages(QPainter& dc, const QRect& rect);
  // The index of the last line of the printout that has text.
  int LastPrintedLine() const;
  // The port and network lists in columns of their own, measured in the
  // font `dc` paints in (the screen's, or the printer pages'): their
  // captions over the fields they name. Kept while that font stays.
  Korvane32::PrintoutTableLayout& TablesFor(const QPainter& dc, bool printing);
  // `printing`: the printer's lines (with the header) rather than the screen's.
  void DrawLine(QPainter& dc, int y, int index, bool printing, Korvane32::PrintoutTableLayout& tables);

  std::unique_ptr<korvaneSiteDocument> ownedDocument;  // null when the document is someone else's
  struct TablesInFont;
  std::array<std::unique_ptr<TablesInFont>, 2> tableLayouts;  // the screen's, the printer's
  long textsMeasured = 0;
  Korvane32::ResponseTable responses;
  std::shared_ptr<korvaneMenuDescr> menuDescr;
  MdiActivationFollower activation{*this, [this](QMdiSubWindow* activated) { EvMDIActivate(activated); }};
};
