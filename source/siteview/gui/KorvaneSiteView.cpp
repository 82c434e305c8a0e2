/*
 * Shows a site as a scrollable printout in an MDI window and runs the commands that edit,
 * transfer, save and print it. The constructor builds the command table and menu, loads the
 * document, then reports lines left out and values out of range. Editing commands hand the
 * document and a dialog callback to a function outside the view, and a true result generally leads
 * to a repaint. The link, caption and status bar are shared by the site windows, so activating a
 * window sets them to its site. Screen and printer painting meet in DrawLine, each with its own
 * cached table layout.
 */
#include "siteview/gui/KorvaneSiteView.h"

#include <QAction>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include "comms/KorvaneV2Comms.h"
#include "compiler/CompilerRegistry.h"
#include "platform/MessageBox.h"
#include "platform/gui/TabbedText.h"
#include "platform/gui/FileNameText.h"
#include "platform/gui/Text.h"
#include "shell/CommandIds.h"
#include "shell/Folders.h"
#include "shell/FrameTexts.h"
#include "shell/NumberText.h"
#include "shell/ProgramLogger.h"
#include "shell/gui/APXPrintOut.h"
#include "shell/gui/KorvaneApp.h"
#include "shell/gui/KorvaneDocManager.h"
#include "shell/gui/KorvaneMDIChild.h"
#include "shell/gui/KorvaneMainFrame.h"
#include "shell/gui/MdiActivation.h"
#include "shell/UnsavedChanges.h"
#include "site/KorvaneSiteDocument.h"
#include "site/ProjectModel.h"
#include "site/TextField.h"
#include "config/gui/KorvanePagerCfgDlg.h"
#include "config/gui/KorvaneSiteAddressDlg.h"
#include "config/gui/KorvaneSysParametersDlg.h"
#include "site/gui/KorvaneProjectView.h"
#include "config/gui/KorvaneMemoryCfgDlg.h"
#include "config/gui/KorvanePortListDlg.h"
#include "config/PortListModel.h"
#include "config/gui/KorvaneIOModulesList.h"
#include "config/gui/KorvaneVariablesList.h"
#include "config/gui/KorvaneSiteListDlgs.h"
#include "siteview/ConfigCommands.h"
#include "siteview/CompileCommand.h"
#include "siteview/PrintoutTableLayout.h"
#include "siteview/SitePrintout.h"
#include "siteview/SiteValueRanges.h"
#include "compiler/gui/LogicCompilationDlg.h"
#include "siteview/LadderDownloadCommands.h"
#include "siteview/SourceFileCommands.h"
#include "siteview/ConfigUpload.h"
#include "siteview/gui/KorvaneDownloadConfigDlg.h"
#include "siteview/SiteViewCommands.h"
#include "siteview/VariablesLeftOut.h"

using namespace Korvane32;

namespace {

constexpr unsigned kScreenLineBuffer = 256;
constexpr int kTabStopChars = 8;  // the default tab stops of tabbed text output
constexpr int kLeastAccess = 4;

korvaneApp* App() { return qobject_cast<korvaneApp*>(QCoreApplication::instance()); }

// With an average character 7 pixels wide, the tab stops stand 56 pixels apart.
qreal TabWidth(const QFontMetricsF& metrics) { return kTabStopChars * metrics.averageCharWidth(); }

int AccessLevel() {
  const korvaneApp* app = App();
  return app ? app->GetAccessLevel() : kLeastAccess;
}

// The application's link; the program's one link when there is no application.
korvaneV2Comms& Link() {
  korvaneApp* app = App();
  return app && app->comms ? *app->comms : theComms;
}

bool Printing() {
  const korvaneApp* app = App();
  return app && app->printing;
}

// The hook lives inside the function, so it exists from its first use on and can be set before any
// site window is built. The reference lets the setter assign it and the commands test it.
EditLadderHook& EditLadder() {
  static EditLadderHook hook;
  return hook;
}

ReloadLadderHook& ReloadLadder() {
  static ReloadLadderHook hook;
  return hook;
}

// Only the last extension counts: "PUMP.LOG.BAK" is no log file.
bool IsLogFile(const std::string& path) {
  return SameIgnoringCase(std::filesystem::path(path).extension().string(), ".LOG");
}

}  // namespace

// The tables laid out in one font, kept while the window paints in it.
struct korvaneSiteView::TablesInFont {
  // The font and the dpi are the key of the cached layout: TablesFor builds a new one when either
  // differs.
  QFont font;
  qreal dpi = 0;
  Korvane32::PrintoutTableLayout layout;
};

// The document gets only its path here; the view's constructor reads the files, and the view owns
// the document.
QWidget* CreateSiteView(const std::string& path) {
  auto document = std::make_unique<korvaneSiteDocument>();
  document->SetDocPath(path);
  return new korvaneSiteView(std::move(document));
}

void RegisterSiteView() { korvaneDocManager::SetDefaultViewFactory(DocKind::Site, CreateSiteView); }

void SetEditLadderHook(EditLadderHook hook) { EditLadder() = std::move(hook); }

void SetReloadLadderHook(ReloadLadderHook hook) { ReloadLadder() = std::move(hook); }

korvaneSiteView::korvaneSiteView(korvaneSiteDocument& document, QWidget* parent)
    : QAbstractScrollArea(parent), siteDocument(&document) {
  // With both bars permanently shown, the viewport height that UpdateScrollRange reads does not
  // change because a range becomes empty or not.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Base);
  BuildResponseTable();
  BuildMenu();

  // A site file that cannot be read leaves the site's defaults; the
  // variables table lives in the document from its construction on.
  siteDocument->LoadSiteConfig();
  // The line count comes from the document, so the range is taken after the load. A later change
  // in the count is picked up by the next screen paint, which sets the range again.
  UpdateScrollRange();
  siteDocument->LoadVariablesFile();
  setWindowTitle(platform::gui::FileNameToQString(siteDocument->GetTitle()));
  Korvane32::TellVariablesLeftOut(*siteDocument);
  Korvane32::TellValuesOutOfRange(*siteDocument);
}

// The delegated constructor works on the document while the parameter still owns it. Moving the
// pointer afterwards does not move the document itself, so siteDocument stays valid.
korvaneSiteView::korvaneSiteView(std::unique_ptr<korvaneSiteDocument> document, QWidget* parent)
    : korvaneSiteView(*document, parent) {
  ownedDocument = std::move(document);
}

// The compile window goes before the view's children are deleted.
korvaneSiteView::~korvaneSiteView() = default;

// Gives each command id its action and a rule that tells whether it is enabled. Menu actions made
// without a frame dispatch through this same table.
void korvaneSiteView::BuildResponseTable() {
  // The command's access entry is copied now, but the access level is asked each time the rule
  // runs, so a changed level counts without rebuilding the table. The id must be in the site
  // view's command table and have an access entry, as both pointers are followed untested.
  auto granted = [](int id) {
    const CommandAccess access = *FindSiteViewCommand(id)->access;
    return [access] { return IsGranted(access, AccessLevel()); };
  };
  responses.Add(CM_FILESAVE, [this] { CmFileSave(); }, granted(CM_FILESAVE));
  responses.Add(CM_FILESAVEAS, [this] { CmFileSaveAs(); }, granted(CM_FILESAVEAS));
  responses.Add(CM_PRINTTOTEXTFILE, [this] { CmFilePrintText(); }, granted(CM_PRINTTOTEXTFILE));
  // The empty action keeps the command in the table, enabled by its access alone, though choosing
  // it does nothing.
  responses.Add(CM_SITENOACTION, [] {}, granted(CM_SITENOACTION));
  responses.Add(CM_DOWNLOADCONFIG, [this] { CmDownloadConfig(); }, granted(CM_DOWNLOADCONFIG));
  responses.Add(CM_PORTLIST, [this] { CmPortList(); }, granted(CM_PORTLIST));
  responses.Add(CM_PAGERCONFIG, [this] { CmPagerConfig(); }, granted(CM_PAGERCONFIG));
  responses.Add(CM_COMMSPARAMETERS, [this] { CmCommsParameters(); }, granted(CM_COMMSPARAMETERS));
  responses.Add(CM_SITEADDRESS, [this] { CmSiteAddress(); }, granted(CM_SITEADDRESS));
  responses.Add(CM_IOMODULESLIST, [this] { RunIOModulesList(*siteDocument, Link(), this); }, granted(CM_IOMODULESLIST));
  responses.Add(CM_VARIABLESLIST, [this] { RunVariablesList(*siteDocument, this); }, granted(CM_VARIABLESLIST));
  responses.Add(CM_MEMORYCONFIG, [this] { CmMemoryConfig(); }, granted(CM_MEMORYCONFIG));
  responses.Add(CM_PHONEDIRECTORY, [this] { CmPhoneDirectory(); }, granted(CM_PHONEDIRECTORY));
  responses.Add(CM_TMRDIRECTORY, [this] { CmTMRDirectory(); }, granted(CM_TMRDIRECTORY));
  responses.Add(CM_NETLIST, [this] { CmNetList(); }, granted(CM_NETLIST));
  responses.Add(CM_INACTMONLIST, [this] { CmInactMonList(); }, granted(CM_INACTMONLIST));
  // The hook is tested when the rule runs, not when the table is built, so a hook set later still
  // enables the command.
  responses.Add(CM_EDITLADDER, [this] { CmEditLadder(); },
                [rule = granted(CM_EDITLADDER)] { return rule() && EditLadder() != nullptr; });
  // Compile needs a code generator for the site's RTU type (or a type it
  // refuses with its message).
  responses.Add(CM_COMPILE, [this] { CmCompileLogic(); }, [this, granted] {
    // A type that does not compile leaves the command enabled, so that its refusal can be shown; a
    // type that compiles but has no registered generator disables it. `granted` is a local of this
    // function, so the rule keeps a copy.
    const int type = siteDocument->rtuType;
    return granted(CM_COMPILE)() && (!RtuTypeCompiles(type) || HasCompiler(TargetForRtuType(type)));
  });
  responses.Add(CM_TARGETFIRMWARE, [this] { CmCompileTarget(); }, granted(CM_TARGETFIRMWARE));
  responses.Add(CM_DOWNLOADLADDER, [this] { CmDownloadLadder(); }, granted(CM_DOWNLOADLADDER));
  responses.Add(CM_DOWNLOADCHANGES, [this] { CmDownloadLadderChanges(); }, granted(CM_DOWNLOADCHANGES));
  responses.Add(CM_UPLOADCONFIG, [this] { CmUploadConfig(); }, granted(CM_UPLOADCONFIG));
  responses.Add(CM_DOWNLOADLLFILE, [this] { CmDownloadLLFile(); }, granted(CM_DOWNLOADLLFILE));
  responses.Add(CM_GETLLFILEDETAILS, [this] { CmGetLLFileDetails(); }, granted(CM_GETLLFILEDETAILS));
  responses.Add(CM_UPLOADLLFILE, [this] { CmUploadLLFile(); }, granted(CM_UPLOADLLFILE));
  responses.Add(CM_GETLLOFILEDETAILS, [this] { CmGetLLOFileDetails(); }, granted(CM_GETLLOFILEDETAILS));
  // The other configuration and transfer commands join the table as their
  // windows are built; until then they stay disabled.
}

void korvaneSiteView::BuildMenu() {
  korvaneApp* app = App();
  korvaneMainFrame* frame = app ? app->MainWindow() : nullptr;
  // With a main frame the menu shares the frame's actions; without one the view makes its own and
  // is their parent.
  menuDescr = BuildMenuDescr(*this, SiteViewMenuLayout(), [this, frame](int id) {
    QAction* action = frame ? frame->Action(id) : new QAction(this);
    // A shared action that already has a text keeps it.
    if (action->text().isEmpty())
      if (const CommandInfo* info = FindSiteViewCommand(id); info && info->menuText)
        action->setText(QString::fromLatin1(info->menuText));
    // Only the view's own actions are connected here. A connection to a shared action would be
    // made by every site window, and one click would then run the command in each of them.
    if (!frame) connect(action, &QAction::triggered, this, [this, id] { responses.Dispatch(id); });
    return action;
  });
}

// ---- printout ----

int korvaneSiteView::GetPrintoutLineCount() const { return Korvane32::GetPrintoutLineCount(*siteDocument); }

// Printing() chooses between the printed and the screen form of the line, so the same index can
// give different text while a print runs.
bool korvaneSiteView::GetPrintoutLine(char* buffer, unsigned size, int index) const {
  return Korvane32::GetPrintoutLine(*siteDocument, buffer, size, index, Printing());
}

void korvaneSiteView::CmFilePrintText() { PrintSiteToTextFile(*siteDocument); }

// ---- configuration download ----

void korvaneSiteView::CmDownloadConfig() {
  // Building the dialog shows nothing; its window appears only if the command calls Execute.
  korvaneDownloadTargetDialog dialog(this);
  Korvane32::DownloadCommandHooks hooks;
  // The save goes through CmFileSave, so the window title and the document manager follow a path
  // that the save changes.
  hooks.saveSite = [this] { CmFileSave(); };
  hooks.downloadLadder = [this] { CmDownloadLadder(); };
  Korvane32::RunDownloadConfigCommand(*siteDocument, Link(), dialog, hooks);
}

void korvaneSiteView::CmUploadConfig() {
  if (!Korvane32::RunUploadConfigCommand(*siteDocument, Link())) {
    // The window was made for this upload: one cancelled, refused or
    // abandoned holds no configuration and must not stand as if uploaded.
    if (siteDocument->GetDocPath().string() == UploadedSitePath()) CloseWithoutAsking();
    return;
  }
  // The upload changed the document in place, so the printout and its scroll range are renewed
  // even when this window is not the active one.
  Repaint();
  QMdiSubWindow* child = SubWindowOf(this);
  // Caption and status bar belong to the active window; an upload that ends in a background window
  // must not overwrite them.
  if (child && child->mdiArea() && child->mdiArea()->activeSubWindow() == child) ShowSiteOnFrame();
}

// ---- configuration commands ----

void korvaneSiteView::CmPortList() {
  // The dialog is handed work tables instead of the document, and a true result means there is
  // something new to show. The directory and list commands below follow the same pattern with
  // their own work types.
  if (RunPortList(*siteDocument, [this](PortWorkTables& work) { return RunPortListDialog(work, this); })) Repaint();
}

void korvaneSiteView::CmPagerConfig() {
  if (RunPagerConfig(*siteDocument, [this](korvaneSiteDocument& site) { return RunPagerDialog(site, this); }))
    Repaint();
}

void korvaneSiteView::CmCommsParameters() {
  if (RunSysParameters(*siteDocument, [this](SysParameterFields& fields) { return RunSysParametersDialog(fields, this); }))
    Repaint();
}

// The summary of the partition is not in the window: no repaint.
void korvaneSiteView::CmMemoryConfig() {
  RunMemoryConfig(*siteDocument,
                  [this](MemoryConfig& working) { return RunMemoryCfgDialog(working, *siteDocument, Link(), this); });
}

void korvaneSiteView::CmPhoneDirectory() {
  if (RunPhoneDirectory(*siteDocument, [this](PhoneDirectoryWork& work) { return RunPhoneDirDialog(work, this); }))
    Repaint();
}

void korvaneSiteView::CmTMRDirectory() {
  if (RunTmrDirectory(*siteDocument, [this](TmrDirectoryWork& work) { return RunTmrDirDialog(work, this); }))
    Repaint();
}

void korvaneSiteView::CmNetList() {
  if (RunNetList(*siteDocument, [this](NetworkLinks& links) { return RunNetListDialog(links, this); })) Repaint();
}

void korvaneSiteView::CmInactMonList() {
  if (RunInactMonList(*siteDocument, [this](InactivityMonitors& monitors) { return RunInactMonListDialog(monitors, this); }))
    Repaint();
}

// With a project view open, the address is edited in the project and then copied to the document;
// otherwise the site's own dialog edits it. Both ways then share the repaint, the link's address
// and the status text.
void korvaneSiteView::CmSiteAddress() {
  korvaneApp* app = App();
  if (app && app->projectView) {
    korvaneProjectView& projectView = *app->projectView;
    // A false result leaves before the document, link and status bar are touched.
    if (!projectView.ModifySiteAddress()) return;
    // Read after the dialog, so these are the fields as the project now holds them.
    const korvaneProjectSiteCfgXfer site = projectView.Project().SiteFields(projectView.Project().currentSite);
    // An address that cannot be parsed is taken as 0.
    TakeProjectSite(*siteDocument, ParseProjectSiteAddress(FieldText(site.address)).value_or(0), FieldText(site.name),
                    FieldText(site.description));
  } else if (!RunSiteAddress(*siteDocument,
                             [this](SiteAddressFields& fields) { return RunSiteAddressDialog(fields, this); })) {
    return;
  }
  Repaint();
  // The link keeps an RTU address of its own, which would otherwise stay at the old one until the
  // window is next activated.
  Link().SetRtuAddress(siteDocument->siteAddress);
  if (app && app->statusText1) app->statusText1->setText(platform::gui::ToQString(SiteStatusText(*siteDocument)));
}

// ---- ladder ----

void korvaneSiteView::CmEditLadder() {
  if (!EditLadder()) return;
  const std::string& title = siteDocument->GetTitle();
  // The first test looks at the start of the title, so "Untitled3" is refused as well; the second
  // wants the whole title, so "Uploaded2" passes. Both are case-sensitive.
  if (title.rfind("Untitled", 0) == 0 || title == "Uploaded") {
    platform::MessageBox("Cannot open ladder file.\nSite has no valid site name.", "Ladder Logic",
                         platform::MB_OK | platform::MB_ICONSTOP);
    KLOG_WARN("Cannot open ladder file. Site has no valid name.");
    return;
  }
  // The ladder window reads the site's name to find its libraries in the project.
  if (korvaneApp* app = App()) app->ladderSiteName = std::string(FieldText(siteDocument->siteName));
  EditLadder()(*this, SiteLadderPath(siteDocument->GetDocPath().string()));
}

// Tells open ladder windows that their files were rewritten on disk. Without a reload hook there
// is nothing to tell.
void korvaneSiteView::ReloadRewrittenLadders(const std::vector<std::string>& files) {
  if (!ReloadLadder()) return;
  std::vector<std::string> ladders;
  for (const std::string& file : files) {
    // The ".LOG" belongs to the site's own ladder program.
    ladders.push_back(IsLogFile(file) ? SiteLadderPath(siteDocument->GetDocPath().string()) : file);
  }
  // unique removes only neighbours, so the list must be sorted first. A ladder named both directly
  // and through its ".LOG" is then reloaded once, provided both paths are spelled alike.
  std::sort(ladders.begin(), ladders.end());
  ladders.erase(std::unique(ladders.begin(), ladders.end()), ladders.end());
  for (const std::string& path : ladders) ReloadLadder()(path);
}

// ---- ladder download ----

void korvaneSiteView::CmDownloadLadder() { DownloadLadder(false); }

void korvaneSiteView::CmDownloadLadderChanges() { DownloadLadder(true); }

int korvaneSiteView::ResolveLLMemory() { return Korvane32::ResolveLLMemory(*siteDocument, Link()); }

void korvaneSiteView::CmDownloadLLFile() { Korvane32::RunDownloadLLFile(*siteDocument, Link()); }

void korvaneSiteView::CmGetLLFileDetails() { Korvane32::RunGetLLFileDetails(*siteDocument, Link()); }

void korvaneSiteView::CmUploadLLFile() {
  Korvane32::RunUploadLLFile(*siteDocument, Link(), [this](const std::string& path) {
    // An open ladder window shows the file it now holds.
    if (ReloadLadder()) ReloadLadder()(path);
    // The reload above does not depend on this hook: without an edit hook an open ladder window is
    // still refreshed, and only the opening of the file is left out.
    if (!EditLadder()) return;
    if (korvaneApp* app = App()) app->ladderSiteName = std::string(FieldText(siteDocument->siteName));
    EditLadder()(*this, path);
  });
}

void korvaneSiteView::CmGetLLOFileDetails() { Korvane32::RunGetLLOFileDetails(*siteDocument, Link()); }

// Serves both ladder download commands; changesOnly is the only difference between them.
void korvaneSiteView::DownloadLadder(bool changesOnly) {
  korvaneV2Comms& link = Link();
  Korvane32::LadderDownloadHooks hooks;
  // Without an application, or without a transfer set in it, the hook stays empty and the command
  // has to deal with that.
  if (korvaneApp* app = App(); app && app->downloadLadder) {
    // `transfer` is a pointer to a member function of the link, copied into the hook; the call
    // runs it on the same link that the command gets.
    hooks.downloadLadder = [&link, transfer = app->downloadLadder](const std::string& path, int changes) {
      return (link.*transfer)(path, changes, nullptr);
    };
  }
  hooks.downloadSourceFile = [this] { CmDownloadLLFile(); };
  Korvane32::RunLadderDownloadCommand(*siteDocument, link, changesOnly, hooks);
}

// ---- saving and closing ----

bool korvaneSiteView::CmFileSave() {
  // A site whose folder is missing is saved under a new name.
  const bool saved = SaveSite(*siteDocument, *this);
  // Runs whether or not the save succeeded, so the title and the document manager match the path
  // the document holds now.
  FollowDocumentPath();
  return saved;
}

bool korvaneSiteView::CmFileSaveAs() {
  const bool saved = SaveSiteAs(*siteDocument, *this);
  FollowDocumentPath();
  return saved;
}

// Brings everything that shows the document's path back in line with it. Call it after anything
// that may change the path.
void korvaneSiteView::FollowDocumentPath() {
  setWindowTitle(platform::gui::FileNameToQString(siteDocument->GetTitle()));
  if (korvaneApp* app = App()) app->docManager.SetDocumentPath(this, siteDocument->GetDocPath().string());
  // A Save As may have renamed the site: the frame shows the new name and path.
  QMdiSubWindow* child = SubWindowOf(this);
  if (child && child->mdiArea() && child->mdiArea()->activeSubWindow() == child) ShowSiteOnFrame();
}

void korvaneSiteView::ShowSiteOnFrame() {
  SetCaption(SiteCaptionText(siteDocument->GetDocPath().string()));
  korvaneApp* app = App();
  if (!app) return;
  // Site 12 named PUMP reads "Site 12: PUMP".
  const std::string text = "Site " + std::to_string(siteDocument->siteAddress) + ": " +
                           std::string(FieldText(siteDocument->siteName));
  app->statusText1->setText(platform::gui::ToQString(text));
  app->statusText2->clear();
}

void korvaneSiteView::SetCaption(const std::string& path) {
  if (korvaneApp* app = App()) app->SetCaption(path);
}

void korvaneSiteView::Repaint() {
  UpdateScrollRange();
  // The printout is painted on the viewport, so the viewport has to be updated, not the scroll
  // area around it.
  viewport()->update();
}

void korvaneSiteView::CloseWithoutAsking() {
  // Must come before close(): closing leads to closeEvent and CanClose, which would ask about
  // unsaved changes while the flag is set.
  siteDocument->modified = 0;
  if (QMdiSubWindow* child = SubWindowOf(this)) child->close();
}

// Passes on the modified flag, the question and a way to save. The callback returns CmFileSave's
// result, so a save that failed or was cancelled can be told from one that worked.
bool korvaneSiteView::CanClose() {
  return MayCloseWithChanges(siteDocument->IsModified(),
                             "Site " + std::string(FieldText(siteDocument->siteName)) +
                                 " has unsaved changes.\nSave these changes now?",
                             "Close Site", [this] { return CmFileSave(); });
}

// An ignored close event keeps the window open.
void korvaneSiteView::closeEvent(QCloseEvent* event) {
  if (CanClose())
    event->accept();
  else
    event->ignore();
}

// ---- keys ----

void korvaneSiteView::EvKeyDown(int key, int /*repeatCount*/, unsigned flags) {
  // The keys handled here must be the ones IsOwnKey names: a key missing there never arrives, and
  // a key named only there is swallowed without effect.
  switch (key) {
    case Qt::Key_P: CmFilePrintText(); break;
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

bool korvaneSiteView::IsOwnKey(int key) { return key == Qt::Key_P || key == Qt::Key_S || key == Qt::Key_F12; }

void korvaneSiteView::keyPressEvent(QKeyEvent* event) {
  // Ctrl is not looked at: Ctrl+S saves as S does.
  const unsigned flags = (event->modifiers() & Qt::AltModifier) ? kAltDownFlag : 0;
  // Other keys go to the base class, which scrolls with the arrow and page keys.
  if (IsOwnKey(event->key()))
    EvKeyDown(event->key(), event->count(), flags);
  else
    QAbstractScrollArea::keyPressEvent(event);
}

// ---- activation ----

bool korvaneSiteView::event(QEvent* event) {
  if (event->type() == QEvent::Show) activation.Follow();
  // The window's own keys come before the frame's accelerators (Ctrl+P is
  // also the ladder window's Go To Page).
  if (event->type() == QEvent::ShortcutOverride && IsOwnKey(static_cast<QKeyEvent*>(event)->key())) {
    // Accepting the override makes Qt deliver the key to this widget as an ordinary key press, so
    // keyPressEvent handles it and no shortcut fires.
    event->accept();
    return true;
  }
  return QAbstractScrollArea::event(event);
}

void korvaneSiteView::EvMDIActivate(QMdiSubWindow* activated) {
  korvaneApp* app = App();
  // A null window means that none is active any more: the link's address goes back to 0, and the
  // status text and caption are emptied.
  if (!activated) {
    Link().SetRtuAddress(0);
    if (app) app->statusText1->clear();
    SetCaption({});
    return;
  }
  // Each window speaks for itself only: the one activated sets its site.
  if (activated != SubWindowOf(this)) return;
  // The link is shared, so transfers started after this activation go to this site's address.
  Link().SetRtuAddress(siteDocument->siteAddress);
  ShowSiteOnFrame();
  SelectSiteInProject(siteDocument->siteAddress, std::string(FieldText(siteDocument->siteName)));
}

// ---- painting ----

void korvaneSiteView::UpdateScrollRange() {
  // The whole printout can be scrolled into view, trailing empty lines included.
  const int height = GetPrintoutLineCount() * APXPrintOut::LineHeight(font());
  const int hidden = std::max(0, height - viewport()->height());
  // Rounded up so that the last pixels stay reachable: if the unit were 10 pixels, 95 hidden
  // pixels would give 10 steps, where plain division would give 9 and cut off 5 pixels. With
  // nothing hidden the range is 0.
  verticalScrollBar()->setRange(0, (hidden + kVerticalUnit - 1) / kVerticalUnit);
  verticalScrollBar()->setPageStep(std::max(1, viewport()->height() / kVerticalUnit));
  // A fixed range: the width of the text is not measured.
  horizontalScrollBar()->setRange(0, kHorizontalRange);
  horizontalScrollBar()->setPageStep(1);
}

void korvaneSiteView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The range depends on the viewport's height, so a taller window has fewer steps.
  UpdateScrollRange();
}

// The distances are not needed, because paintEvent reads the bars' values itself.
void korvaneSiteView::scrollContentsBy(int, int) { viewport()->update(); }

void korvaneSiteView::paintEvent(QPaintEvent* event) {
  // The screen always shows the screen's printout; printer pages are
  // painted only when the printout asks (Paint).
  QPainter dc(viewport());
  dc.setFont(font());
  // The bars count in units, the painter in pixels.
  const QPoint scrolled(horizontalScrollBar()->value() * kHorizontalUnit, verticalScrollBar()->value() * kVerticalUnit);
  dc.translate(-scrolled);
  // The exposed area is moved into printout coordinates to match the shifted painter: scrolled
  // down by 100, a strip at viewport y 20 is y 120 of the printout.
  PaintScreen(dc, event->rect().translated(scrolled));
}

QSize korvaneSiteView::sizeHint() const {
  constexpr int kColumns = 100;
  constexpr int kLines = 30;
  return {fontMetrics().averageCharWidth() * kColumns, APXPrintOut::LineHeight(font()) * kLines};
}

int korvaneSiteView::MaxTrackHeight() const {
  return Printing() ? korvaneMDIChild::kPrintingMaxSize : maximumHeight();
}

void korvaneSiteView::Paint(QPainter& dc, bool /*erase*/, const QRect& rect) {
  const korvaneApp* app = App();
  // Printing() is true only with an application, so it must be tested before app->printer is read.
  if (Printing() && app->printer && !rect.isEmpty())
    PaintPrinterPages(dc, rect);
  else
    PaintScreen(dc);
}

void korvaneSiteView::PaintScreen(QPainter& dc, const QRect& area) {
  dc.setBackgroundMode(Qt::TransparentMode);
  // Commands may have changed the number of lines since the last paint.
  UpdateScrollRange();
  // At least 1, because the area is divided by it below.
  const int lineHeight = std::max(1, APXPrintOut::LineHeight(dc.font(), this));
  const int count = GetPrintoutLineCount();
  // Only the lines the area shows: shaping a line's text costs far more than
  // the test, and a full site has over a thousand lines.
  int first = 0;
  int last = count - 1;
  if (area.isValid()) {
    first = std::max(0, area.top() / lineHeight - 1);
    last = std::min(last, area.bottom() / lineHeight + 1);
  }
  PrintoutTableLayout& tables = TablesFor(dc, false);
  for (int index = first; index <= last; ++index) DrawLine(dc, index * lineHeight, index, false, tables);
}

// Draws the requested pages and reports the page range to the printer's state. The painter arrives
// with the font that sets the line height and leaves with the print font.
void korvaneSiteView::PaintPrinterPages(QPainter& dc, const QRect& rect) {
  // The line height of the font the context arrives with, in this window's
  // pixels: the printout maps them onto the page.
  const int lineHeight = APXPrintOut::LineHeight(dc.font(), this);
  dc.setFont(APXPrintOut::PrintFont(*this));
  const int linesPerPage = APXPrintOut::LinesPerPage(rect.height(), lineHeight);
  // No line fits on the page; going on would divide by zero.
  if (linesPerPage == 0) return;
  PrintState& state = App()->printer->State();
  state.minPage = 1;
  // A page only for lines with text: blank lines at the end would give a
  // blank page wherever the font is a little taller.
  state.maxPage = std::max(1, (LastPrintedLine() + linesPerPage) / linesPerPage);
  // An end of the range that is -1 becomes page 1, so with both at -1 just the first page is
  // drawn.
  const int first = state.fromPage == -1 ? 1 : state.fromPage;
  const int last = state.toPage == -1 ? 1 : state.toPage;
  PrintoutTableLayout& tables = TablesFor(dc, true);
  for (int page = first; page <= last; ++page)
    for (int slot = 0; slot < linesPerPage; ++slot)
      DrawLine(dc, slot * lineHeight, (page - 1) * linesPerPage + slot, true, tables);
}

int korvaneSiteView::LastPrintedLine() const {
  char line[kScreenLineBuffer];
  // Searches backwards in the printed form, which is what the pages show. A printout without any
  // text gives 0, which still makes one page.
  for (int index = GetPrintoutLineCount() - 1; index >= 0; --index)
    if (Korvane32::GetPrintoutLine(*siteDocument, line, sizeof line, index, true) && line[0] != '\0') return index;
  return 0;
}

PrintoutTableLayout& korvaneSiteView::TablesFor(const QPainter& dc, bool printing) {
  // Screen and printer use different fonts; with a slot each, a print does not throw away the
  // screen's measured widths.
  std::unique_ptr<TablesInFont>& kept = tableLayouts[printing ? 1 : 0];
  const QFont& font = dc.font();
  if (!kept || kept->font != font || kept->dpi != logicalDpiX()) {
    // Widths in this window's pixels, as the lines' tabs are.
    const QFontMetricsF metrics(font, this);
    // The layout keeps this function after TablesFor returns, so the metrics are captured by
    // value. It also uses `this`, so the layout must not outlive the view.
    TextMeasure measure = [this, metrics](std::string_view text) {
      ++textsMeasured;
      return qRound(metrics.horizontalAdvance(platform::gui::ToQString(text)));
    };
    kept.reset(new TablesInFont{font, static_cast<qreal>(logicalDpiX()),
                                PrintoutTableLayout(std::move(measure), qRound(TabWidth(metrics)))});
  }
  // The reference holds until a call with another font or dpi replaces the layout in the same
  // slot.
  return kept->layout;
}

void korvaneSiteView::DrawLine(QPainter& dc, int y, int index, bool printing, PrintoutTableLayout& tables) {
  // Tab stops and the line's box in this window's pixels, whatever device
  // the context paints on.
  const QFontMetricsF metrics(dc.font(), this);
  // A line that belongs to a table comes from the layout, with its columns already placed; a null
  // result means an ordinary line, read from the document below.
  if (const std::string* row = tables.Line(*siteDocument, index, printing)) {
    platform::gui::TabbedTextOut(dc, QPointF(0, y), platform::gui::ToQString(*row), TabWidth(metrics), metrics);
    return;
  }
  char line[kScreenLineBuffer];
  // Nothing is drawn for an empty line or for an index without a line, so a last page may have
  // more slots than lines left.
  if (!Korvane32::GetPrintoutLine(*siteDocument, line, sizeof line, index, printing) || line[0] == '\0') return;
  platform::gui::TabbedTextOut(dc, QPointF(0, y), platform::gui::ToQString(line), TabWidth(metrics), metrics);
}
