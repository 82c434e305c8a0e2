#include "shell/gui/KorvaneApp.h"

#include <clocale>

#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include "comms/PcPortSettings.h"
#include "comms/AvailablePcPorts.h"
#include "comms/PcPortConfigurator.h"
#include "platform/MessageBox.h"
#include "platform/Prompter.h"
#include "platform/gui/CaptionFit.h"
#include "platform/gui/DialogFieldSelection.h"
#include "platform/gui/GuiThread.h"
#include "platform/gui/QtEventLoop.h"
#include "platform/gui/FileNameText.h"
#include "platform/gui/Text.h"
#include "shell/AccessLevel.h"
#include "shell/CommandAccess.h"
#include "shell/CommandIds.h"
#include "shell/Folders.h"
#include "shell/FrameTexts.h"
#include "shell/ProgramLogger.h"
#include "shell/SafeFile.h"
#include "shell/Version.h"
#include "shell/gui/KorvaneCommandRouter.h"
#include "shell/gui/KorvaneMDIClient.h"
#include "shell/gui/KorvaneMainFrame.h"

using namespace platform;
using namespace Korvane32;

namespace {

// The toolbar: command ids in button order, kSeparator between groups.
constexpr int kSeparator = 0;
constexpr int kToolbarLayout[] = {
    CM_FILENEW,     kSeparator,
    CM_FILEOPEN,    CM_PROJECTOPEN, CM_FILESAVE, kSeparator,
    CM_RTUSTATUS,   kSeparator,
    CM_HWOVERVIEW,  kSeparator,
    CM_LOCALREGS,   CM_NETWORKREGS, CM_TIMERREGS, kSeparator,
    CM_COMMSTAT,    kSeparator,
    CM_DIAGNOSTIC,  kSeparator,
    CM_EDITLADDER,  kSeparator,
    CM_FILEPRINT,   kSeparator,
    CM_SITEADDRESS, kSeparator,
    CM_RTCLOCK,     kSeparator,
    CM_AUTODETECT,  CM_PCPORT,      kSeparator,
    CM_HELPABOUT,   kSeparator,
    CM_EVENTLOG,    kSeparator,
};

QLabel* StatusField() { return new QLabel; }

void SetStatusField(QLabel* field, const QString& text, const QColor& colour) {
  QPalette palette = field->palette();
  palette.setColor(QPalette::WindowText, colour);
  field->setPalette(palette);
  field->setText(text);
}

}  // namespace

// The pictures live in a static library, so they are registered by hand
// (outside any namespace, as the resource macro requires).
static void LoadPictures() { Q_INIT_RESOURCE(korvane32); }

korvaneApp::korvaneApp(int& argc, char** argv, std::string recentFilesStore)
    : QApplication(argc, argv),
      accessLevel(Korvane32::kLowestAccessLevel),  // no rights until the login says otherwise
      recentFilesStore(std::move(recentFilesStore)) {
  // Qt takes the user's locale from the environment; numbers in files, frames
  // and fields are written and read with a point whatever the desktop's
  // language ("0,5" would read as 0 and be written back so).
  std::setlocale(LC_NUMERIC, "C");
  recentFiles = std::make_unique<RecentFiles>(this->recentFilesStore);
  pollLoop = std::make_unique<platform::gui::QtEventLoop>();
  poller = std::make_unique<LinkPoller>(*comms, pollLoop.get());
  poller->SetAnswerObserver([this](bool answered) { ShowRtuAnswering(answered); });
  settings.destinationRtu = [this] { return static_cast<int>(comms->RtuAddress()); };
  settings.setCaption = [this](const std::string& path) { SetCaption(path); };
  setApplicationName(Korvane32::kMainTitle);
  LoadPictures();
  setQuitOnLastWindowClosed(true);
  statusText1 = StatusField();
  statusText2 = StatusField();
  portStatusText = StatusField();
  commsGadget = new CommsPictureGadget(QStringLiteral(":/bitmaps/1005.png"));
  installEventFilter(this);
  installEventFilter(new platform::gui::DialogFieldSelection(this));
  installEventFilter(new platform::gui::CaptionFit(this));
}

korvaneApp::~korvaneApp() {
  printer.reset();
  poller->Stop();  // no poll waits on the link any more
  if (gadgetUpdater) comms->gadgetNotifier.Unsubscribe(gadgetUpdater.get());
  comms->portStatusNotifier.Unsubscribe(this);
  comms->Close();
  // The link outlives this object: it takes exchanges again, closed.
  comms->ResumeExchanges();
  KLOG_INFO("Closing Korvane.");
  KLOG_INFO("...");
  security.reset();
  removeEventFilter(this);
  // Gadgets that no frame took over; the frame deletes the others.
  for (QWidget* gadget : std::initializer_list<QWidget*>{statusText1, statusText2, portStatusText, commsGadget})
    if (!gadget->parent()) delete gadget;
  frame.reset();
  // The pop-ups of the views that went with the frame go after them.
  sendPostedEvents(nullptr, QEvent::DeferredDelete);
  gadgetUpdater.reset();
  poller.reset();  // after the windows that poll with it
}

bool korvaneApp::AnotherInstanceRunning() {
  const std::string folder = GetLocalAppDataPath();
  if (folder.empty()) return false;
  instanceLock = std::make_unique<QLockFile>(QString::fromStdString(folder + "/korvane.lock"));
  instanceLock->setStaleLockTime(0);  // a lock left by a crashed run is taken over
  if (instanceLock->tryLock(0)) return false;
  const bool running = instanceLock->error() == QLockFile::LockFailedError;
  instanceLock.reset();
  return running;
}

int korvaneApp::InitApp() {
  if (AnotherInstanceRunning() &&
      MessageBox("Korvane is already running.\nContinue?", "Tarnell Korvane32",
                 MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) == IDNO)
    return 1;

  security = std::make_unique<Korvane32::Security>();
  accessLevel = security->InvokeFrontEnd(userName, userCredential);
  userName[kUserTextSize - 1] = '\0';
  userCredential[kUserTextSize - 1] = '\0';
  if (!Korvane32::IsAccessLevel(accessLevel)) {
    accessLevel = Korvane32::kLowestAccessLevel;
    MessageBox("Could not invoke front end.\nCheck the logs for more information", "Initialization",
               MB_ICONSTOP | MB_OK);
    return 1;
  }

  if (!LoadPcPortSettings()) return 1;

  WatchLink();
  return 0;
}

void korvaneApp::WatchLink() {
  comms->portStatusNotifier.Subscribe(this);
  gadgetUpdater = std::make_unique<Korvane32::CommsStatusGadgetUpdater>(commsGadget);
  comms->gadgetNotifier.Subscribe(gadgetUpdater.get());
}

bool korvaneApp::LoadPcPortSettings() {
  Korvane32::AvailablePcPorts ports;
  Korvane32::PcPortConfigurator configurator(GetLocalAppDataPath(), &ports);
  std::unique_ptr<Korvane32::IPcPortsInfo> settings(configurator.ReadPortConfigFromFile());
  if (dynamic_cast<Korvane32::EmptyPcPortsInfo*>(settings.get())) {
    settings = Korvane32::PcPortConfigurator::DefaultSettings();
    if (!configurator.WritePortConfigToFile(*settings)) {
      MessageBox(SaveFailureText("Could not write configuration file.", configurator.FilePath(),
                                 configurator.WriteError()),
                 "Fatal Error", MB_ICONSTOP | MB_OK);
      KLOG_FATAL("Could not write configuration file.");
      return false;
    }
  }
  ApplyPcPortSettings(settings.get());
  return true;
}

int korvaneApp::Run() {
  InitMainWindow();
  return exec();
}

void korvaneApp::InitMainWindow() {
  mdiClient = new korvaneMDIClient(printer, printing);
  frame = std::make_unique<korvaneMainFrame>(*this, mdiClient);
  frame->setAcceptDrops(true);
  const QIcon icon(QStringLiteral(":/icons/1001.png"));
  frame->setWindowIcon(icon);
  setWindowIcon(icon);
  SetupControlBar(*frame);
  SetupCommands();
  PlaceMainWindow();
  frame->show();
  SetCaption({});
  comms->Open();  // a failure shows only as the port text
}

void korvaneApp::EndConversations() {
  comms->CancelExchanges();
  poller->Stop();
  // Window code that waited on the link goes on to its end with the windows
  // gone: its questions get the silent answers, never a box on the screen.
  platform::SetPrompter(nullptr);
}

void korvaneApp::PlaceMainWindow() {
  // The usual size where it fits; on a small or scaled screen the window
  // takes most of the room there is, so that its status bar stays in view.
  QSize size(kMainWindowWidth, kMainWindowHeight);
  const QScreen* screen = frame->screen();
  if (!screen) {
    frame->resize(size);
    return;
  }
  const QRect available = screen->availableGeometry();
  // Room for the window manager's frame around the window.
  const QSize room(available.width() * 95 / 100, available.height() * 90 / 100);
  if (size.width() <= room.width() && size.height() <= room.height()) {
    frame->resize(size);
    return;
  }
  frame->resize(size.boundedTo(room));
  frame->move(available.topLeft() + QPoint((available.width() - frame->width()) / 2,
                                           (available.height() - frame->height()) / 2));
}

void korvaneApp::SetupControlBar(korvaneMainFrame& mainFrame) {
  auto* bar = new QToolBar(QStringLiteral("Toolbar"), &mainFrame);
  bar->setObjectName(QStringLiteral("controlBar"));
  bar->setMovable(false);
  QFont font = bar->font();
  font.setPointSize(10);
  bar->setFont(font);
  for (int id : kToolbarLayout) {
    if (id == kSeparator)
      bar->addSeparator();
    else
      bar->addAction(mainFrame.Action(id));
  }
  bar->addWidget(commsGadget);
  mainFrame.addToolBar(Qt::TopToolBarArea, bar);
}

void korvaneApp::SetCaption(const std::string& path) {
  if (frame) frame->setWindowTitle(gui::FileNameToQString(Korvane32::MainCaption(path)));
}

void korvaneApp::OnCommsStatus(Korvane32::PhysicalCommsStatus status) {
  // Read the link's settings now, on the notifying thread; the field itself
  // is set on the GUI thread.
  const auto view = Korvane32::DescribePortStatus(status.portName, status.state, comms->PortNumber() == 0,
                                                  static_cast<std::uint32_t>(comms->Speed()), comms->IpAddress());
  const QString text = gui::ToQString(view.text);
  const QColor colour(view.red, view.green, view.blue);
  auto show = [this, text, colour] {
    portStatus = text;
    portStatusColour = colour;
    rtuSilent = false;  // a port opened or closed again: its state is the news
    SetStatusField(portStatusText, text, colour);
    if (router) router->RequestUpdate();  // commands that need the link follow it
  };
  if (gui::OnGuiThread())
    show();
  else
    gui::PostToGuiThread(portStatusText, show);
}

void korvaneApp::ShowRtuAnswering(bool answering) {
  if (answering == !rtuSilent) return;
  rtuSilent = !answering;
  if (rtuSilent)
    SetStatusField(portStatusText, QStringLiteral("RTU does not answer"), QColor(255, 0, 0));
  else
    SetStatusField(portStatusText, portStatus, portStatusColour);
}

bool korvaneApp::CeLevel0() const { return IsGranted(CommandAccess::Level0, accessLevel); }
bool korvaneApp::CeLevelBelow2() const { return IsGranted(CommandAccess::BelowLevel2, accessLevel); }
bool korvaneApp::CeLevelBelow4() const { return IsGranted(CommandAccess::BelowLevel4, accessLevel); }

bool korvaneApp::eventFilter(QObject* receiver, QEvent* event) {
  return ProcessAppMsg(receiver, event) || QApplication::eventFilter(receiver, event);
}

void korvaneApp::SetHelpMode(bool on) {
  if (helpMode == on) return;
  helpMode = on;
  if (on)
    setOverrideCursor(helpCursor);
  else
    restoreOverrideCursor();
}

bool korvaneApp::DropCommandInHelpMode() {
  if (!helpMode && !f1HeldOnMenu) return false;
  f1HeldOnMenu = false;
  SetHelpMode(false);
  return true;
}

void korvaneApp::TrackCapsLock(const QKeyEvent& key) {
  if (!frame) return;
  // Qt cannot ask the keyboard for the lock state, so it is read from the
  // letters typed: a capital without Shift (or a small letter with it) means
  // Caps Lock is on.
  const QString text = key.text();
  if (text.size() != 1 || !text[0].isLetter() || text[0].isUpper() == text[0].isLower()) return;
  const bool shift = key.modifiers().testFlag(Qt::ShiftModifier);
  frame->SetCapsLock(text[0].isUpper() != shift);
}

bool korvaneApp::ProcessAppMsg(QObject* receiver, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      const auto& key = static_cast<const QKeyEvent&>(*event);
      if (key.key() == Qt::Key_F1 && qobject_cast<QMenu*>(receiver)) {
        // F1 on an open menu: the highlighted item is chosen and its command
        // dropped, which closes the menu.
        f1HeldOnMenu = true;
        SetHelpMode(true);
        postEvent(receiver, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        return true;
      }
      TrackCapsLock(key);
      return false;
    }
    case QEvent::KeyRelease:
      if (static_cast<const QKeyEvent*>(event)->key() == Qt::Key_F1 &&
          !static_cast<const QKeyEvent*>(event)->isAutoRepeat())
        f1HeldOnMenu = false;
      return false;
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseMove:
      return helpMode;
    default:
      return false;
  }
}

int OwlMain(int argc, char* argv[]) {
  // Building the path creates the data folder when it is missing.
  const std::string recentFilesStore = GetLocalAppDataPath() + "/korvane.ini";
  korvaneApp theApp(argc, argv, recentFilesStore);
  KLOG_INFO(std::string(45, '-'));
  KLOG_INFO("Starting Korvane 32  " << Korvane32::kVersionText);
  int exitCode = theApp.InitApp();
  if (exitCode != 0) {
    KLOG_ERROR("Korvane 32 Failed to initialise! return code = " << exitCode);
  } else {
    KLOG_DEBUG("Korvane Initialised");
    exitCode = theApp.Run();
  }
  return exitCode;
}
