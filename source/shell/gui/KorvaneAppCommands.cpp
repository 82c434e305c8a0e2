// The application's share of command routing: its response table with the
// access-level enablers, the document views it wraps in MDI children, and
// the file, help and about commands.
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QUrl>
#include <filesystem>
#include <map>
#include <system_error>

#include "platform/MessageBox.h"
#include "platform/Prompter.h"
#include "platform/gui/DesktopOpen.h"
#include "platform/gui/Text.h"
#include "shell/CommandIds.h"
#include "shell/CommandTable.h"
#include "shell/DialogFolder.h"
#include "shell/FileChoice.h"
#include "shell/Folders.h"
#include "shell/FrameTexts.h"
#include "shell/NumberText.h"
#include "shell/ProgramLogger.h"
#include "shell/gui/HelpFile.h"
#include "shell/gui/KorvaneAboutDlg.h"
#include "shell/gui/KorvaneApp.h"
#include "shell/gui/KorvaneCommandRouter.h"
#include "shell/gui/KorvaneMDIChild.h"
#include "shell/gui/KorvaneMDIClient.h"
#include "shell/gui/KorvaneMainFrame.h"
#include "shell/gui/KorvaneMainMenu.h"

using namespace Korvane32;
using namespace platform;

namespace {

constexpr const char* kSiteFilter = "Site files (*.sdb)|*.sdb";
constexpr const char* kProjectFilter = "Project files (*.prj)|*.prj";
constexpr std::size_t kMaxRecentFileText = 511;

bool EndsWithPrj(const std::string& path) { return EndsWithIgnoringCase(path, "PRJ"); }

// A file-open dialog of the documents; `defaultExtension` is added to a
// typed name that has none.
FileRequest OpenRequest(const char* filter, bool createPrompt, const char* defaultExtension = "") {
  FileRequest request;
  request.caption = "Open";
  request.filter = filter;
  request.createPrompt = createPrompt;
  request.defaultExtension = defaultExtension;
  return request;
}

// Asks in the folder last used, and remembers the folder of the file chosen.
std::optional<std::string> AskForFile(FileRequest request) {
  request.initialFolder = DialogFolder();
  const auto chosen = CurrentPrompter().OpenFile(request);
  if (!chosen) return std::nullopt;
  RememberDialogFolder(*chosen);
  return chosen->string();
}

std::map<std::string, korvaneApp::CommandInstaller>& CommandInstallers() {
  static std::map<std::string, korvaneApp::CommandInstaller> installers;
  return installers;
}

}  // namespace

void korvaneApp::AddCommandInstaller(const std::string& key, CommandInstaller installer) {
  CommandInstallers()[key] = std::move(installer);
}

void korvaneApp::SetupCommands() {
  auto access = [this](int id) -> ResponseTable::Enabler {
    const CommandInfo* info = FindCommand(id);
    switch (info && info->access ? *info->access : CommandAccess::Always) {
      case CommandAccess::Level0: return [this] { return CeLevel0(); };
      case CommandAccess::BelowLevel2: return [this] { return CeLevelBelow2(); };
      case CommandAccess::BelowLevel4: return [this] { return CeLevelBelow4(); };
      case CommandAccess::Always: break;
    }
    return {};
  };
  // New and Open go to the project while one is open, else to a site.
  auto siteOrProject = [this] {
    return settings.projectOpen ? docManager.FindView(DocKind::Project) != nullptr : docManager.CanCreate(DocKind::Site);
  };
  auto both = [](ResponseTable::Enabler rule, std::function<bool()> available) -> ResponseTable::Enabler {
    return [rule, available] { return (!rule || rule()) && available(); };
  };
  responses.Add(CM_FILENEW, [this] { CmFileNew(); }, both(access(CM_FILENEW), siteOrProject));
  responses.Add(CM_FILEOPEN, [this] { CmFileOpen(); }, both(access(CM_FILEOPEN), siteOrProject));
  responses.Add(CM_PROJECTOPEN, [this] { CmProjectOpen(); },
                both(access(CM_PROJECTOPEN), [this] { return docManager.CanCreate(DocKind::Project); }));
  responses.Add(CM_FILEDELETE, [this] { CmFileDelete(); }, access(CM_FILEDELETE));
  responses.Add(CM_CFGUPLOAD, [this] { CmCfgUpload(); },
                both(access(CM_CFGUPLOAD), [this] { return docManager.CanCreate(DocKind::Site); }));
  responses.Add(CM_HELPCONTENTS, [this] { CmHelpContents(); });
  responses.Add(CM_SHOWLOGFILES, [this] { CmShowLogFiles(); });
  responses.Add(CM_SHOWANALYSERFILES, [this] { CmShowAnalyserFiles(); });
  responses.Add(CM_HELPABOUT, [this] { CmAbout(); });
  for (int consumed : {CM_HELPUSING, CM_HELPCONTEXT, CM_NOTHING}) responses.Add(consumed, [] {});
  for (const auto& [key, install] : CommandInstallers()) install(*this);

  korvaneMainFrame& mainFrame = *frame;
  router = new korvaneCommandRouter(mainFrame, *mdiClient, responses, [&mainFrame] {
    // The frame's children, not its table of actions: this runs while the
    // frame closes its windows on the way out, too.
    return mainFrame.findChildren<QAction*>(Qt::FindDirectChildrenOnly);
  });
  router->FrameResponses().Add(CM_EXIT, [&mainFrame] { mainFrame.CmExit(); });
  mainMenu = new korvaneMainMenu(mainFrame, *mdiClient, *router, [&mainFrame](int id) { return mainFrame.Action(id); },
                                 *recentFiles, [this](int index) { CmMruFile(index); });
  connect(&mainFrame, &korvaneMainFrame::CommandChosen, router, [this](int id) { router->Route(id); });
  connect(&mainFrame, &korvaneMainFrame::FilesDropped, this, [this](const QStringList& paths) { EvDropFiles(paths); });
  connect(&docManager, &korvaneDocManager::ViewCreated, this, [this](QWidget* view) { EvNewDocument(view); });
  connect(&docManager, &korvaneDocManager::ViewClosing, this, [this](QWidget* view) { EvCloseDocument(view); });
}

void korvaneApp::SetCommandHandler(int id, std::function<void()> handler) {
  const CommandInfo* info = FindCommand(id);
  if (!info || !info->access) {
    KLOG_ERROR("Command " << id << " is not one of the application's commands");
    return;
  }
  const CommandAccess rule = *info->access;
  responses.Add(id, std::move(handler), [this, rule] { return IsGranted(rule, accessLevel); });
}

void korvaneApp::PostCommand(QWidget* target, int id, std::function<void()> unhandled) {
  if (router) router->PostCommand(target, id, std::move(unhandled));
}

void korvaneApp::EvNewDocument(QWidget* view) {
  if (!mdiClient) return;
  auto* child = new korvaneMDIChild(*mdiClient, QString(), view);
  if (auto* source = dynamic_cast<korvaneMenuSource*>(view)) child->SetMenuDescr(source->GetMenuDescr());
  child->setWindowIcon(QIcon(QStringLiteral(":/icons/1001.png")));
  // File > Close closes the active document's window; its view is asked first.
  child->Responses().Add(CM_FILECLOSE, [child] { child->close(); });
  child->show();
  ++mdiClient->viewCount;
}

void korvaneApp::EvCloseDocument(QWidget* /*view*/) {
  if (!mdiClient) return;
  if (--mdiClient->viewCount != 0) return;
  comms->SetRtuAddress(0);
  // The last document has gone: nothing on the frame speaks of it any more.
  // (A view going with its window is no longer told of the deactivation.)
  SetCaption({});
  statusText1->clear();
  statusText2->clear();
}

// Opens a file with its template; a file that is open already brings its
// window to the front instead of opening a second copy of it.
static QWidget* OpenOrActivate(korvaneDocManager& docManager, korvaneMDIClient* client, const std::string& path) {
  if (QWidget* view = docManager.FindView(path)) {
    for (QWidget* w = view; w; w = w->parentWidget())
      if (auto* child = qobject_cast<QMdiSubWindow*>(w)) {
        if (client) client->setActiveSubWindow(child);
        break;
      }
    return view;
  }
  const DocTemplate* docTemplate = MatchTemplate(path);
  return docTemplate ? docManager.CreateDoc(*docTemplate, path) : nullptr;
}

void korvaneApp::CmFileNew() {
  if (settings.projectOpen) {
    KLOG_DEBUG("Project open. FileNew message sent to ProjectView");
    PostCommand(docManager.FindView(DocKind::Project), CM_FILENEW);
    return;
  }
  const std::string path = GetTempFolder() + "NEW.SDB";
  if (QWidget* view = docManager.CreateDoc(TemplateOf(DocKind::Site), path))
    view->setWindowTitle(QStringLiteral("NEW.SDB"));
  KLOG_DEBUG("Creating temp new file @" << path);
}

void korvaneApp::CmFileOpen() {
  if (settings.projectOpen) {
    KLOG_DEBUG("Project open. FileOpen message sent to ProjectView");
    PostCommand(docManager.FindView(DocKind::Project), CM_FILEOPEN);
    return;
  }
  const auto path = AskForFile(OpenRequest(kSiteFilter, true));
  if (!path) return;
  if (docManager.FindView(*path)) {
    OpenOrActivate(docManager, mdiClient, *path);
    return;
  }
  if (EndsWithPrj(*path)) {
    if (!mdiClient->CloseChildren()) return;  // a window the user kept open
    comms->SetRtuAddress(0);
  }
  OpenOrActivate(docManager, mdiClient, *path);
  KLOG_INFO("Open file " << *path);
  recentFiles->Add(*path);
}

void korvaneApp::CmProjectOpen() {
  if (mdiClient->viewCount != 0) {
    if (MessageBox("Cannot have multiple Project Files open.\nDo you want to close the existing project file\n"
                   "and open a new one?",
                   "Open Project", MB_YESNO | MB_ICONEXCLAMATION) == IDNO)
      return;
    if (!mdiClient->CloseChildren()) return;  // a window the user kept open
    comms->SetRtuAddress(0);
  }
  const auto path = AskForFile(OpenRequest(kProjectFilter, true, "prj"));
  if (!path) return;
  OpenOrActivate(docManager, mdiClient, *path);
  KLOG_INFO("Open project " << *path);
  // The project view selects its first line.
  if (QWidget* view = docManager.FindView(DocKind::Project))
    QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier));
}

void korvaneApp::CmFileDelete() {
  // The dialog says what choosing a file does: it is deleted at once.
  FileRequest request = OpenRequest(kSiteFilter, false);
  request.caption = "Delete Site";
  request.acceptLabel = "Delete";
  const auto path = AskForFile(request);
  if (!path) return;
  KLOG_DEBUG("File delete: " << *path);
  std::error_code ec;
  if (!std::filesystem::remove(*path, ec)) {
    MessageBox("Unable to delete site.", "Delete Site", MB_OKCANCEL | MB_ICONSTOP | MB_TASKMODAL);
    KLOG_WARN("Unable to delete site.");
  }
}

int korvaneApp::CmMruFile(int index) {
  if (accessLevel > 3 || index < 0) return 0;
  std::string path = recentFiles->Entry(static_cast<std::size_t>(index));
  if (path.size() > kMaxRecentFileText) path.resize(kMaxRecentFileText);
  if (!path.empty()) OpenOrActivate(docManager, mdiClient, path);
  return 0;
}

void korvaneApp::EvDropFiles(const QStringList& paths) {
  // Files that no template matches are ignored without a word.
  for (const QString& path : paths) OpenOrActivate(docManager, mdiClient, path.toStdString());
}

void korvaneApp::CmCfgUpload() {
  const DocTemplate* site = MatchTemplate("UPLOADED.SDB");
  QPointer<QWidget> view = site ? docManager.CreateDoc(*site, Korvane32::UploadedSitePath()) : nullptr;
  KLOG_DEBUG("Upload config");
  // The new site view is active by the time the command arrives and runs the upload.
  if (view) PostCommand(nullptr, CM_UPLOADCONFIG);
}

void korvaneApp::CmHelpContents() { OpenUserManual(); }

// The data folder holds the log file and the comms analyser files.
void korvaneApp::CmShowLogFiles() {
  gui::OpenUrl(QUrl::fromLocalFile(QString::fromStdString(GetLocalAppDataPath())));
}

void korvaneApp::CmShowAnalyserFiles() { CmShowLogFiles(); }

void korvaneApp::CmAbout() {
  korvaneAboutDlg about(frame.get(), korvaneAboutDlg::kResourceId);
  about.exec();
}

bool korvaneApp::ChooseFile(const std::string& filter, unsigned /*flags*/, std::string& path) {
  path.clear();
  const auto chosen = ChooseExistingFile(filter);
  if (!chosen) return false;
  path = *chosen;
  return true;
}
