/*
 * Shows a project as a list of site and logic file lines and runs the commands that edit it.
 * ProjectModel holds the lines, the selection and the changed mark. A command that alters the
 * lines changes the model first, then calls Refill to rebuild the rows and UpdateCurrentSite to
 * pass the selected site's address to the communications. Create must succeed before the view is
 * used: it registers the project with the application and reads its files, and the destructor
 * takes the registration back.
 */
#include "site/gui/KorvaneProjectView.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <cstring>
#include <functional>

#include "comms/KorvaneV2Comms.h"
#include "platform/MessageBox.h"
#include "platform/Prompter.h"
#include "platform/gui/FileNameText.h"
#include "platform/gui/Text.h"
#include "shell/CommandIds.h"
#include "shell/DocTemplates.h"
#include "shell/Folders.h"
#include "shell/ProgramLogger.h"
#include "shell/SafeFile.h"
#include "shell/gui/KorvaneApp.h"
#include "shell/gui/KorvaneCommandRouter.h"
#include "shell/gui/KorvaneDocManager.h"
#include "shell/gui/KorvaneMDIClient.h"
#include "shell/gui/KorvaneMainFrame.h"
#include "shell/gui/MdiActivation.h"
#include "shell/UnsavedChanges.h"
#include "site/ProjectPaths.h"
#include "site/ProjectSiteChoice.h"
#include "site/ProjectViewCommands.h"
#include "site/ReadWholeFile.h"
#include "shell/FileSizeLimits.h"
#include "site/SiteProject.h"
#include "site/TextField.h"
#include "site/gui/KorvaneProjectSiteCfg.h"

using namespace Korvane32;
using platform::MessageBox;

namespace {

// Null when the running application is not a korvaneApp, so each caller tests the result before
// using it.
korvaneApp* App() { return qobject_cast<korvaneApp*>(QCoreApplication::instance()); }

void ShowError(const std::string& text, const char* caption) {
  MessageBox(text, caption, platform::MB_OK | platform::MB_ICONERROR);
}

// The dialog's record keeps its last contents between uses, as every use
// fills it first.
korvaneProjectSiteCfgXfer& SiteDialogRecord() {
  static korvaneProjectSiteCfgXfer record;
  return record;
}

// True only after OK, when the shared record holds the edited fields. After Cancel it still holds
// what the caller put there.
bool RunSiteDialog(QWidget* parent) {
  korvaneProjectSiteCfg dialog(parent, SiteDialogRecord());
  return dialog.exec() == QDialog::Accepted;
}

bool TitleIsUntitled(const std::string& path) {
  // Searching backwards from position 0 can match only at the front, so this is a test for a
  // prefix: Untitled1.prj passes, MyUntitled.prj does not. Folder names do not count.
  return std::filesystem::path(path).filename().string().rfind("Untitled", 0) == 0;
}

}  // namespace

QWidget* CreateProjectView(const std::string& path) {
  auto* view = new korvaneProjectView(path);
  if (view->Create()) return view;
  // Create refuses before it sets inProjectMode, so this delete leaves the registration of the
  // project already open alone.
  delete view;
  return nullptr;
}

void RegisterProjectView() { korvaneDocManager::SetDefaultViewFactory(DocKind::Project, CreateProjectView); }

korvaneProjectView::korvaneProjectView(const std::string& path, QWidget* parent)
    : QListWidget(parent), project(std::make_unique<ProjectModel>()) {
  project->projectPath = path;
  // Rows must stay in the model's order, because a row number is used as a line number throughout.
  setSortingEnabled(false);
  setUniformItemSizes(true);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Lines are shown whole, the paths at their ends included.
  setTextElideMode(Qt::ElideNone);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setWindowTitle(platform::gui::FileNameToQString(std::filesystem::path(path).filename().string()));
  // A click moves the list's own selection; the project follows it.
  connect(this, &QListWidget::currentRowChanged, this, [this](int row) { project->selectedLine = row; });
  BuildResponseTable();
  BuildMenu();
}

korvaneProjectView::~korvaneProjectView() {
  if (!inProjectMode) return;
  // The model is destroyed only after this body has run, so the shared pointers to it are cleared
  // while it still exists.
  SetOpenProject(nullptr);
  if (korvaneApp* app = App()) {
    app->projectView = nullptr;
    app->settings.projectOpen = 0;
    app->settings.project = nullptr;
  }
}

bool korvaneProjectView::Create() {
  korvaneApp* app = App();
  // Without a korvaneApp only OpenProject can tell that a project is open, so both are asked.
  if ((app && app->settings.projectOpen) || OpenProject() != nullptr) {
    MessageBox("Cannot open multiple project files.", "Open Project", platform::MB_OK | platform::MB_ICONERROR);
    return false;
  }
  inProjectMode = true;
  if (app) {
    app->projectView = this;
    CopyField(app->projectPath, GetDocPath());
    app->projectSelectSite = &korvaneProjectView::SelectSite;
    app->settings.project = project.get();
    app->settings.projectOpen = 1;
  }
  SetOpenProject(project.get());

  // A truncated project is reported but still opens with the lines that were read.
  const ProjectModel::ReadResult read = project->ReadProjectFile();
  if (read.logicFilesTruncated)
    ShowError("Maximum of 16 logic files allowed per site.\nProject has been truncated.", "Open Project");
  if (read.projectTruncated)
    ShowError("Maximum of 250 sites and 1000 lines allowed per project.\nProject has been truncated.",
              "Open Project");
  project->ReadVariablesFile();
  // The first line is selected; its site becomes current at the first key or click.
  project->selectedLine = project->lineCount > 0 ? 0 : -1;
  Refill();
  // Cleared last, so that a project just opened counts as unchanged whatever the reading did to
  // the mark.
  project->modified = 0;
  return true;
}

// While this window handles them, the general file commands take a project meaning: New adds a
// site or logic file, and Open opens the file of the selected line.
void korvaneProjectView::BuildResponseTable() {
  responses.Add(CM_FILENEW, [this] { CmAddSiteOrLogic(); });
  responses.Add(CM_FILEOPEN, [this] { CmOpenSite(); });
  responses.Add(CM_FILESAVE, [this] { CmFileSave(); });
  responses.Add(CM_FILESAVEAS, [this] { CmFileSaveAs(); });
  responses.Add(CM_ADDSITEORLOGIC, [this] { CmAddSiteOrLogic(); });
  responses.Add(CM_REMOVESITEORLOGIC, [this] { CmRemoveSiteOrLogic(); });
  responses.Add(CM_SITEADDRESS, [this] { CmModifySiteAddress(); });
}

void korvaneProjectView::BuildMenu() {
  // The window's own items: their texts differ from the main menu's, so
  // they are actions of their own that route their command as the frame's do.
  menuDescr = BuildMenuDescr(*this, ProjectViewMenuLayout(), [this](int id) {
    const CommandInfo* info = FindProjectViewCommand(id);
    auto* action = new QAction(QString::fromLatin1(info && info->menuText ? info->menuText : ""), this);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] {
      // Looked up at every trigger, as the action may outlast a change in the application's state.
      // Without a router the command goes straight to this window's own table; when
      // DropCommandInHelpMode returns true it goes nowhere.
      korvaneApp* app = App();
      if (!app || !app->router) {
        responses.Dispatch(id);
      } else if (!app->DropCommandInHelpMode()) {
        app->router->Route(id);
      }
    });
    return action;
  });
}

QSize korvaneProjectView::sizeHint() const {
  // Room for a site line with its site file and a screenful of lines.
  constexpr int kColumns = 100;
  constexpr int kLines = 20;
  return {fontMetrics().averageCharWidth() * kColumns, fontMetrics().lineSpacing() * kLines};
}

// ---- lines and selection ----

void korvaneProjectView::Refill() {
  // The currentRowChanged handler writes selectedLine. Unblocked, emptying the list would report
  // row -1 and lose the selection before setCurrentRow below can restore it.
  const QSignalBlocker quiet(this);
  clear();
  for (int line = 0; line < project->lineCount; ++line) addItem(LineText(line));
  setCurrentRow(project->selectedLine);
  if (project->selectedLine >= 0) scrollToItem(item(project->selectedLine));
}

QString korvaneProjectView::LineText(int line) const {
  // The names and descriptions are the file's code-page text; the file at
  // the end of the line is named as the file system names it.
  const std::string& text = project->lineText[line];
  const std::optional<std::string> file = project->FileOfLine(line);
  // Only a text that really ends in the file name is split. With a text of 30 bytes and a name of
  // 9, the first 21 are decoded as text and the last 9 as a file name; otherwise the whole line is
  // decoded as text.
  if (!file || file->empty() || !text.ends_with(*file)) return platform::gui::ToQString(text);
  return platform::gui::ToQString(std::string_view(text).substr(0, text.size() - file->size())) +
         platform::gui::FileNameToQString(*file);
}

void korvaneProjectView::UpdateCurrentSite() {
  project->UpdateCurrentSite();
  // With no line selected or no current site, the RTU address and the status text stay as they
  // were.
  if (project->selectedLine < 0 || project->currentSite < 0) return;
  const ProjectSiteRecord& site = project->sites[project->currentSite];
  korvaneApp* app = App();
  (app && app->comms ? *app->comms : theComms).SetRtuAddress(site.address);
  if (app)
    app->statusText1->setText(platform::gui::ToQString("Site " + std::to_string(site.address) + ": " +
                                                       std::string(FieldText(site.name))));
}

// A negative result means no site was selected, and the rows are then left alone. This method does
// not call UpdateCurrentSite, so unlike a key press it does not itself set the RTU address or the
// status text.
int korvaneProjectView::SelectSite(int siteAddress, const char* siteName) {
  const int site = project->SelectSite(siteAddress, siteName ? siteName : "");
  if (site >= 0) Refill();
  return site;
}

void korvaneProjectView::MoveSelection(int line) {
  if (project->lineCount > 0) {
    project->selectedLine = std::clamp(line, 0, project->lineCount - 1);
    Refill();
  }
  UpdateCurrentSite();
}

void korvaneProjectView::EvKeyDown(int key, unsigned flags) {
  const int selected = project->selectedLine;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_O: CmOpenSite(); break;
    // Twenty single moves: from line 5 Page Up stops at line 0.
    case Qt::Key_PageUp: MoveSelection(selected < 0 ? selected : std::max(0, selected - kPageLines)); break;
    case Qt::Key_PageDown: MoveSelection(selected + kPageLines); break;
    case Qt::Key_End: MoveSelection(project->lineCount - 1); break;
    case Qt::Key_Home: MoveSelection(0); break;
    // With nothing selected, -1 is passed on and MoveSelection raises it to 0, so Up then selects
    // the first line.
    case Qt::Key_Up: MoveSelection(selected > 0 ? selected - 1 : selected); break;
    case Qt::Key_Down: MoveSelection(selected + 1); break;
    case Qt::Key_Insert: CmAddSiteOrLogic(); break;
    case Qt::Key_Delete: CmRemoveSiteOrLogic(); break;
    case Qt::Key_S:
      if (flags & kAltDownFlag)
        CmFileSaveAs();
      else
        CmFileSave();
      break;
    case Qt::Key_F12: CmFileSaveAs(); break;
    default: break;
  }
}

void korvaneProjectView::keyPressEvent(QKeyEvent* event) {
  // The list's own keys are not used; keys the window does not know do nothing.
  EvKeyDown(event->key(), (event->modifiers() & Qt::AltModifier) ? kAltDownFlag : 0);
}

// The row signal has only moved selectedLine; the site behind it becomes current here, when the
// button is released.
void korvaneProjectView::EvLButtonUp() {
  project->selectedLine = currentRow();
  UpdateCurrentSite();
}

void korvaneProjectView::EvLButtonDblClk() {
  project->selectedLine = currentRow();
  CmOpenSite();
}

void korvaneProjectView::mouseReleaseEvent(QMouseEvent* event) {
  QListWidget::mouseReleaseEvent(event);  // the list moves its selection first
  EvLButtonUp();
}

void korvaneProjectView::mouseDoubleClickEvent(QMouseEvent* event) {
  QListWidget::mouseDoubleClickEvent(event);
  EvLButtonDblClk();
}

// ---- opening, adding, removing, modifying ----

void korvaneProjectView::CmOpenSite() {
  // Must come first: the site name handed to the ladder windows below is taken from currentSite,
  // which has to match the selected line.
  UpdateCurrentSite();
  if (project->currentSite < 0) return;
  const std::optional<std::string> stored = project->SelectedFile();
  if (!stored) return;
  // The project stores the path in its own form; the full path is what the open documents are
  // searched by and what a new one is created with.
  const std::string path = ResolveProjectPath(GetDocPath(), *stored).string();
  korvaneApp* app = App();
  if (!app) return;
  // Set ahead of the search, so the name also changes when the file is open already and its window
  // is merely brought to the front.
  app->ladderSiteName = FieldText(project->sites[project->currentSite].name);
  if (QWidget* view = app->docManager.FindView(path)) {
    if (QMdiSubWindow* child = SubWindowOf(view); child && app->mdiClient) app->mdiClient->setActiveSubWindow(child);
    return;
  }
  // Opening a file marks the project changed, whether a template takes it or not.
  project->modified = 1;
  if (const DocTemplate* docTemplate = MatchTemplate(path)) {
    KLOG_INFO("Open " << path << " from project");
    app->docManager.CreateDoc(*docTemplate, path);
  }
}

void korvaneProjectView::CmAddSiteOrLogic() {
  if (project->siteCount >= kMaxProjectSites) {
    ShowError("Maximum number of sites exceeded.", "Add Site");
    return;
  }
  platform::FileRequest request;
  request.filter = "Site files (*.sdb)|*.sdb|Logic files (*.LL)|*.LL";
  request.defaultExtension = "sdb";
  request.initialFolder = std::filesystem::path(GetDocPath()).parent_path();
  request.createPrompt = true;
  const std::optional<std::filesystem::path> chosen = platform::CurrentPrompter().OpenFile(request);
  if (!chosen) return;
  const ProjectFileChoice choice = ClassifyChosenFile(chosen->string());
  // Both forms are needed from here on: the stored one goes into the project, and the chosen one
  // helps to propose the fields of a new site.
  const std::string stored = RelativeProjectPath(GetDocPath(), choice.path);
  if (choice.logicFile)
    AddLogicFile(stored);
  else
    AddSite(stored, choice.path);
}

void korvaneProjectView::AddLogicFile(const std::string& storedPath) {
  // Only Done leaves the switch and reaches the refill; each refusal reports itself and returns. A
  // new Change value without a case of its own would pass as a success.
  switch (project->AddLogicFile(storedPath)) {
    case ProjectModel::Change::Done: break;
    case ProjectModel::Change::TooManyLogicFiles:
      ShowError("Maximum of 16 logic files per site.", "Add Logic File");
      return;
    case ProjectModel::Change::NoSite: ShowError("Add a site before its logic files.", "Add Logic File"); return;
    case ProjectModel::Change::ListFull:
      ShowError("The project window is full (1000 lines).\nNothing was added.", "Add Logic File");
      return;
    case ProjectModel::Change::TooManySites: ShowError("Maximum number of sites exceeded.", "Add Site"); return;
  }
  Refill();
  UpdateCurrentSite();
}

void korvaneProjectView::AddSite(const std::string& storedPath, const std::string& chosenPath) {
  // Asked before the dialog opens, so nobody fills in fields that could not be stored.
  if (project->CanAddSite() == ProjectModel::Change::ListFull) {
    ShowError("The project window is full (1000 lines).\nNothing was added.", "Add Site");
    return;
  }
  korvaneProjectSiteCfgXfer& fields = SiteDialogRecord();
  // The record is shared and still holds the last site's fields. They would show up in the new
  // site's dialog if its file could not be read.
  fields = korvaneProjectSiteCfgXfer{};
  CopyField(fields.sitePath, storedPath);
  if (const std::optional<std::string> text = ReadWholeFileTelling(ResolveProjectPath(GetDocPath(), storedPath), FileSizeLimits::kSiteFile, "Add Site"))
    ProposeSiteFields(*text, chosenPath, fields);
  if (!RunSiteDialog(this)) return;
  project->AddSite(fields);
  Refill();
  UpdateCurrentSite();
}

void korvaneProjectView::CmRemoveSiteOrLogic() {
  const int line = project->selectedLine;
  // The selection is -1 in an empty project, and there is nothing to remove then.
  if (line < 0 || line >= project->lineCount) return;
  const bool ladderLine = project->IsLadderLine(line);
  const int answer =
      ladderLine ? MessageBox("Do you want to remove this logic file?", "Remove File",
                              platform::MB_YESNO | platform::MB_ICONQUESTION)
                 : MessageBox("Do you want to remove this site from the project?", "Remove Site",
                              platform::MB_YESNO | platform::MB_ICONQUESTION);
  // Any answer other than Yes leaves the project as it is.
  if (answer != platform::IDYES) return;
  project->RemoveLine(line);
  Refill();
  UpdateCurrentSite();
}

void korvaneProjectView::CmModifySiteAddress() { ModifySiteAddress(); }

bool korvaneProjectView::ModifySiteAddress() {
  // Works on the current site and not on the selected line as such. Before a site has become
  // current, as right after opening, there is nothing to edit and the result is false.
  const int site = project->currentSite;
  if (site < 0) return false;
  korvaneProjectSiteCfgXfer& fields = SiteDialogRecord();
  // The record is filled from the model first, so fields the user leaves alone go back with their
  // old contents.
  fields = project->SiteFields(site);
  if (!RunSiteDialog(this)) return false;
  project->ModifySite(site, fields);
  Refill();
  UpdateCurrentSite();
  return true;
}

// ---- saving and closing ----

bool korvaneProjectView::CmFileSave() {
  // A project without a name of its own has to be given one. A cancelled Save As comes back as
  // false, just like a failed write.
  if (TitleIsUntitled(GetDocPath())) return CmFileSaveAs();
  std::filesystem::path failed;
  // Zero means success. After a failure the changed mark is not cleared, so closing the window
  // still finds unsaved changes, and `failed` helps the message name the file concerned.
  const int error = project->WriteProjectFile(&failed);
  if (error == 0)
    project->modified = 0;
  else
    ShowError(SaveFailureText("Cannot save project file.", GetDocPath(), failed, error), "Save File");
  viewport()->update();
  return error == 0;
}

bool korvaneProjectView::CmFileSaveAs() {
  platform::FileRequest request;
  request.caption = "Save As";
  request.filter = "Project files (*.prj)|*.prj";
  request.defaultExtension = "prj";
  request.initialFolder = std::filesystem::path(GetDocPath()).parent_path();
  const std::optional<std::filesystem::path> chosen = platform::CurrentPrompter().SaveFile(request);
  if (!chosen) return false;
  // The new path has to be in place before the write, because WriteProjectFile is given no
  // destination.
  SetDocPath(ChangeExtension(chosen->string(), ".PRJ"));
  Refill();
  std::filesystem::path failed;
  if (const int error = project->WriteProjectFile(&failed); error != 0) {
    ShowError(SaveFailureText("Cannot save project file.", GetDocPath(), failed, error), "Save File As");
    return false;
  }
  project->modified = 0;
  // The frame's caption follows only once the file has been written.
  if (korvaneApp* app = App()) app->SetCaption(GetDocPath());
  return true;
}

// The path is known to the model, the window title, the application's own copy and the document
// manager. A change has to reach all of them, or later lookups by path would disagree.
void korvaneProjectView::SetDocPath(const std::string& path) {
  project->MoveProjectFile(path);
  setWindowTitle(platform::gui::FileNameToQString(std::filesystem::path(path).filename().string()));
  if (korvaneApp* app = App()) {
    CopyField(app->projectPath, path);
    app->docManager.SetDocumentPath(this, path);
  }
}

bool korvaneProjectView::CanClose() {
  // The callback passes on whether the save worked, so a cancelled Save As or a failed write is
  // not mistaken for a saved project.
  return MayCloseWithChanges(project->modified, "Project has unsaved changes.\nSave these changes now?",
                             "Close Project", [this] { return CmFileSave(); });
}

void korvaneProjectView::closeEvent(QCloseEvent* event) {
  if (CanClose())
    event->accept();
  else
    event->ignore();
}

// ---- activation ----

bool korvaneProjectView::event(QEvent* event) {
  // CreateProjectView builds the view without a parent, so there is no MDI window to follow until
  // it is shown. Show can come more than once, and Follow is called each time.
  if (event->type() == QEvent::Show) activation.Follow();
  return QListWidget::event(event);
}

void korvaneProjectView::EvMDIActivate(QMdiSubWindow* activated) {
  korvaneApp* app = App();
  if (!app) return;
  // The destination RTU is left as it is: only a selection changes it here.
  if (!activated) {
    // A null window means that none is active any more, so status text and caption are emptied.
    // When some other window is activated, neither branch applies and nothing changes here.
    app->statusText1->clear();
    app->SetCaption({});
  } else if (activated == SubWindowOf(this)) {
    app->SetCaption(GetDocPath());
  }
}

void SelectSiteInProject(int siteAddress, const std::string& siteName) {
  korvaneApp* app = App();
  if (!app || !app->settings.projectOpen) return;
  korvaneProjectView* project = app->projectView;
  const ProjectSelectSiteHook select = app->projectSelectSite;
  // The call goes through the member pointer that Create stored. The destructor clears projectView
  // but not that pointer, so the view has to be tested as well. The result is dropped: a site that
  // is not found goes unreported.
  if (project && select) (project->*select)(siteAddress, siteName.c_str());
}
