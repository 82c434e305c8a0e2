/*
 * Shows one page of a ladder program as a character screen and turns keys, mouse, menus and scroll
 * bars into edits of it. Input ends either in a command, which runs only if its enabler in the
 * response table agrees, or in a direct call on the grid editor, which works on the document's
 * current page. Changes only schedule a repaint; painting then renders the page anew to text and
 * colours and draws the part from firstCol and firstLine on. Whatever moves to another page has to
 * pass through PageChanged, so that marking, page indicator and monitored registers follow. Live
 * monitoring hangs on hooks set from outside, which are tested before use because they may be
 * empty.
 */
#include "ladder/gui/LadderLogicView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "comms/KorvaneV2Comms.h"
#include "ladder/LadderLibraries.h"
#include "ladder/LadderViewCommands.h"
#include "ladder/gui/LadderViewHooks.h"
#include "platform/MessageBox.h"
#include "platform/Prompter.h"
#include "platform/gui/FileNameText.h"
#include "platform/gui/Text.h"
#include "shell/CommandIds.h"
#include "shell/Folders.h"
#include "shell/NumberText.h"
#include "shell/ProgramLogger.h"
#include "shell/TypedNumber.h"
#include "shell/gui/KorvaneApp.h"
#include "shell/gui/KorvaneCommandRouter.h"
#include "shell/gui/KorvaneDocManager.h"
#include "shell/gui/KorvaneMDIChild.h"
#include "shell/gui/KorvaneMDIClient.h"
#include "shell/UnsavedChanges.h"
#include "site/KorvaneSiteDocument.h"
#include "site/TextField.h"
#include "site/gui/KorvaneProjectView.h"
#include "siteview/gui/KorvaneSiteView.h"

using namespace Korvane32;
using namespace platform;
using namespace ladder_screen;

namespace {

constexpr int kLeastAccess = 4;
constexpr int kRailMargin = 16;  // pixels kept free beside the 80 columns when the font is fitted
constexpr int kSmallestFontHeight = 3;
// Qt reports a wheel turn in eighths of a degree, and the usual notch of 15 degrees makes 120.
constexpr int kWheelStep = 120;
constexpr std::size_t kGotoEntryLimit = 4;

// Null when the running application object is not a korvaneApp, so callers test the result before
// using it.
korvaneApp* App() { return qobject_cast<korvaneApp*>(QCoreApplication::instance()); }

// A line is as high as the lowest of the text's glyphs reaches: in some sizes
// a face rounds its descent short of them, and the underscore of RX_TI500
// would lie over the next line's text.
int LineHeight(const QFont& font) {
  static const QString glyphs = [] {
    QString printable;
    for (char16_t c = 0x21; c < 0x7F; ++c) printable += QChar(c);
    return printable;
  }();
  const QFontMetrics metrics(font);
  // Measured from the baseline downwards. With an ascent of 12, a height of 16 and a lowest glyph
  // edge at 4.3, the line becomes 12 + 5 = 17 pixels high instead of 16.
  const qreal lowest = QFontMetricsF(font).tightBoundingRect(glyphs).bottom();
  return std::max(metrics.height(), metrics.ascent() + static_cast<int>(std::ceil(lowest)));
}

int AccessLevel() {
  const korvaneApp* app = App();
  // Without an application the access rules still need a level to judge by, so this one stands in.
  return app ? app->GetAccessLevel() : kLeastAccess;
}

// The last entry of the Go To Page dialog, kept for the program's life.
std::string& LastGotoEntry() {
  static std::string entry;
  return entry;
}

void Stop(const std::string& text, const char* caption) {
  MessageBox(text, caption, MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}

void Exclaim(const std::string& text, const char* caption) {
  MessageBox(text, caption, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
}

// Colours of the screen (white on black) and of the cursor and marked cells.
QColor Foreground(ScreenColour colour) {
  return colour == ScreenColour::Highlight ? QApplication::palette().color(QPalette::HighlightedText)
                                           : QColor(255, 255, 255);
}

QColor Background(ScreenColour colour) {
  return colour == ScreenColour::Highlight ? QApplication::palette().color(QPalette::Highlight) : QColor(0, 0, 0);
}

}  // namespace

// Kept in a replaceable function so that the modal menu can be exchanged for another way of
// choosing. Each action carries its command id as data; 0 means the menu was left without a
// choice, and the callers then do nothing.
std::function<int(QMenu& menu, const QPoint& at)> LadderLogicView::runPopupMenu = [](QMenu& menu, const QPoint& at) {
  QAction* chosen = menu.exec(at);
  return chosen ? chosen->data().toInt() : 0;
};

// ---- the template, and the site window's Edit command ----

QWidget* CreateLadderView(const std::string& path) {
  auto document = std::make_unique<LadderLogicDocument>();
  document->SetDocPath(path);
  return new LadderLogicView(std::move(document));
}

QWidget* OpenSiteLadder(korvaneSiteView& site, const std::string& ladderPath) {
  korvaneApp* app = App();
  if (!app) return nullptr;
  // A ladder that is already open is only brought to the front: no second view is made, and its
  // links to a site window stay as they are.
  if (QWidget* open = app->docManager.FindView(ladderPath)) {
    if (QMdiSubWindow* child = SubWindowOf(open); child && app->mdiClient) app->mdiClient->setActiveSubWindow(child);
    return open;
  }
  const DocTemplate* ladder = MatchTemplate(ladderPath);
  auto* view = ladder ? qobject_cast<LadderLogicView*>(app->docManager.CreateDoc(*ladder, ladderPath)) : nullptr;
  if (!view) return nullptr;
  LadderLogicDocument& document = view->GetDocument();
  // The links run both ways: the ladder knows its site's document and window, and the site's
  // document knows the ladder. Each end is cleared when the other goes away, here for the site
  // window and in the view's destructor for the ladder.
  document.siteDocument = site.siteDocument;
  document.siteView = &site;
  site.siteDocument->ladderDocument = &document;
  // A site window that goes away leaves the ladder on its own.
  QObject::connect(&site, &QObject::destroyed, view, [view] {
    // The view is the context object of this connection, so Qt drops the connection if the view is
    // destroyed first and the captured pointer is not used after that.
    view->GetDocument().siteDocument = nullptr;
    view->GetDocument().siteView = nullptr;
  });
  // The window was activated before it knew its site: name the site now.
  if (QMdiSubWindow* child = SubWindowOf(view); child && app->mdiClient && app->mdiClient->activeSubWindow() == child)
    view->EvMDIActivate(child);
  return view;
}

// Plugs this view into the document manager and the site window's hooks, so that those can open or
// reload a ladder without knowing this class. Reloading does nothing for a path that has no open
// ladder view.
void RegisterLadderView() {
  korvaneDocManager::SetDefaultViewFactory(DocKind::Ladder, CreateLadderView);
  SetEditLadderHook([](korvaneSiteView& site, const std::string& path) { OpenSiteLadder(site, path); });
  SetReloadLadderHook([](const std::string& path) {
    korvaneApp* app = App();
    if (auto* view = qobject_cast<LadderLogicView*>(app ? app->docManager.FindView(path) : nullptr))
      view->ReloadLadderFile();
  });
}

// ---- construction ----

LadderLogicView::LadderLogicView(std::unique_ptr<LadderLogicDocument> ownedDocument, QWidget* parent)
    : QAbstractScrollArea(parent), document(std::move(ownedDocument)), grid(*document) {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAutoFillBackground(false);
  setAttribute(Qt::WA_DeleteOnClose, false);
  BuildResponseTable();
  BuildMenu();

  korvaneApp* app = App();
  // Set before anything is loaded. It stays null without a korvaneApp, and then Settings() is null
  // too.
  document->app = app ? &app->settings : nullptr;
  // The order of these three steps matters: names are collected into an empty list, and since each
  // library is read into the document's own stream, the program has to be loaded last to replace
  // what the libraries left there. ReloadLadderFile keeps the same order.
  document->functionBlocks.Clear();
  LoadLibraries();
  LoadProgram();
  // The address in use when the window opens is kept for this window; EvMDIActivate puts it back
  // into the shared theComms whenever this window becomes the active one.
  rtuAddress = theComms.RtuAddress();
  setWindowTitle(gui::FileNameToQString(document->GetTitle()));

  // The vertical bar counts pages and is heard through actionTriggered, which setValue does not
  // emit. UpdatePageIndicator can therefore move the bar to the current page without turning a
  // page again. The horizontal bar is heard through valueChanged, so code that sets it blocks its
  // signals.
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) { EvVScroll(action); });
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) { EvHScroll(value); });
  UpdateScrollBars();
}

// Only the monitor's own timer counts, and a tick is dropped, not saved up, while the application
// suspends polling.
void LadderLogicView::EvTimer(int id) {
  const korvaneApp* app = App();
  if (id != kMonitorTimerId || (app && app->suspendPolling)) return;
  if (poll) poll();
}

void LadderLogicView::EvHScroll(int position) {
  firstCol = std::clamp(position, 0, maxFirstCol);
  Repaint();
}

// Qt emits the action after moving the slider position but before taking it over as the bar's
// value. The page is turned here, and the position set at the end is the one Qt then adopts, so
// the bar stays put when a page turn is refused.
void LadderLogicView::EvVScroll(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
    case QAbstractSlider::SliderPageStepSub: PrevPage(); break;
    case QAbstractSlider::SliderSingleStepAdd:
    case QAbstractSlider::SliderPageStepAdd: NextPage(); break;
    case QAbstractSlider::SliderMove:
      // Dragging reports every small movement; without this test the same page would be shown
      // again and its marking dropped.
      if (verticalScrollBar()->sliderPosition() != document->stream.currentPage)
        ShowPage(verticalScrollBar()->sliderPosition());
      break;
    default: break;
  }
  // The bar shows the page shown, whatever the bar itself would have done.
  verticalScrollBar()->setSliderPosition(document->stream.currentPage);
}

LadderLogicView::~LadderLogicView() {
  // Polling is stopped while the document and grid still exist. The site's pointer is cleared only
  // if it still names this document, because a ladder opened later for the same site may have
  // replaced it.
  StopMonitoring();
  if (document->siteDocument && document->siteDocument->ladderDocument == document.get())
    document->siteDocument->ladderDocument = nullptr;
}

void LadderLogicView::LoadLibraries() {
  const korvaneApp* app = App();
  // Libraries belong to a project, so without an open one no names are loaded.
  if (!app || !app->settings.projectOpen) return;
  const std::string projectPath = ChangeExtension(app->projectPath, ".PRJ");
  for (const auto& library : ProjectLibraryPaths(projectPath, app->ladderSiteName, document->GetDocPath())) {
    // Only the library's function-block names stay; its stream is replaced
    // by the program's own.
    document->stream.load_llfile(library, true, document->functionBlocks);
  }
}

void LadderLogicView::LoadProgram() {
  // Only codes 1 and 2 are reported to the user. After either of them the constructor goes on and
  // the window opens with what the document holds.
  switch (document->LoadLadderFile()) {
    case 1: Stop("Could not allocate memory for ladder.", "Ladder Logic View"); break;
    case 2: Stop("Ladder Logic file corrupted.\nLogic has been truncated.", "Ladder Logic View"); break;
    default: break;
  }
}

// Fills the table that Command and the menus ask. Every entry pairs a handler with an enabler that
// is evaluated each time it is asked, so a new access level, setting or cursor position counts at
// once without rebuilding the table.
void LadderLogicView::BuildResponseTable() {
  auto rule = [](int id) -> ResponseTable::Enabler {
    const CommandInfo* info = FindLadderViewCommand(id);
    // A command that is not listed, or is listed without an access rule, is open to all levels.
    const CommandAccess access = info && info->access ? *info->access : CommandAccess::Always;
    return [access] { return IsGranted(access, AccessLevel()); };
  };
  auto add = [&](int id, std::function<void()> handler) { responses.Add(id, std::move(handler), rule(id)); };
  add(CM_FILESAVE, [this] { CmFileSave(); });
  add(CM_FILESAVEAS, [this] { CmFileSaveAs(); });
  add(CM_LINEDRAWCHARS, [this] { CmLineDrawChars(); });
  add(CM_LADDERTARGETFIRMWARE, [this] { CmTargetFirmware(); });
  add(CM_LADDERCOMPILE, [this] { CmCompile(); });
  add(CM_LADDERDOWNLOAD, [this] { CmDownload(); });
  add(CM_LADDERDOWNLOADCHANGES, [this] { CmDownloadChanges(); });
  add(CM_GOTOPAGE, [this] { CmGotoPage(); });
  add(CM_INSERTPAGEBEFORE, [this] { CmInsertPageBefore(); });
  add(CM_INSERTPAGEAFTER, [this] { CmInsertPageAfter(); });
  add(CM_DELETEPAGE, [this] { CmDeletePage(); });
  add(CM_HORIZONTALBAR, [this] { CmHorizontalBar(); });
  add(CM_VERTICALBAR, [this] { CmVerticalBar(); });

  // The display flags: each item is offered while it would change something.
  auto settings = [] { return App() ? &App()->settings : nullptr; };
  // The flag is passed as a pointer to member, so one handler serves both settings. Without an
  // application nothing is stored and the page is merely repainted.
  auto setFlag = [this, settings](int AppSettings::*flag, int value) {
    if (AppSettings* s = settings()) s->*flag = value;
    Repaint();
  };
  // True while the flag holds the given value, which is the opposite of what the command sets:
  // CM_VIEWLABELS sets showLabels to 1 and is offered while it is 0. The label commands need an
  // open project besides.
  auto flagIs = [settings](int AppSettings::*flag, int value, bool needsProject) -> ResponseTable::Enabler {
    return [=] {
      const AppSettings* s = settings();
      return s && (!needsProject || s->projectOpen) && s->*flag == value;
    };
  };
  responses.Add(CM_VIEWLABELS, [=] { setFlag(&AppSettings::showLabels, 1); }, flagIs(&AppSettings::showLabels, 0, true));
  responses.Add(CM_VIEWADDRESSES, [=] { setFlag(&AppSettings::showLabels, 0); },
                flagIs(&AppSettings::showLabels, 1, true));
  responses.Add(CM_IECNAMES, [=] { setFlag(&AppSettings::iecRegisterNames, 1); },
                flagIs(&AppSettings::iecRegisterNames, 0, false));
  responses.Add(CM_TARNELLNAMES, [=] { setFlag(&AppSettings::iecRegisterNames, 0); },
                flagIs(&AppSettings::iecRegisterNames, 1, false));

  // The editor tools' commands: enabled once a tool handles them.
  for (int id : {CM_LADDERPRINTTEXT, CM_LADDERREPORT, CM_DEBUGON, CM_DEBUGOFF, CM_SEARCH, CM_REPEATSEARCH,
                 CM_SEARCHREPLACE}) {
    // The tool is looked up on every call and not stored here, so one that is registered after
    // this window was built still works.
    responses.Add(
        id,
        [this, id] {
          if (const LadderToolCommand* tool = FindLadderToolCommand(id)) (*tool)(*this);
        },
        [id, granted = rule(id)] { return granted() && FindLadderToolCommand(id) != nullptr; });
  }

  // The instruction commands of the element menus.
  for (const int id : ElementMenuCommands()) {
    // Commands added above, such as the two bars, also count as handled here and keep their own
    // handler and access rule instead of getting the dialog.
    if (id == CM_INTRAC || responses.Handles(id)) continue;
    const bool columnZero = NeedsColumnZero(id);
    // The cursor's column is tested when the enabler is asked, so an element that must stand in
    // column zero becomes available as soon as the cursor gets there.
    responses.Add(id, [this, id] { EditElement(id); },
                  [this, id, columnZero] { return HasInstructionDialog(id) && (!columnZero || CeColumnZero()); });
  }
}

void LadderLogicView::BuildMenu() {
  // The callback makes one action per command id. An id without menu text gets an empty caption,
  // and the id is kept in the action's data and object name so that the action can be found by it.
  menuDescr = BuildMenuDescr(*this, LadderViewMenuLayout(), [this](int id) {
    const CommandInfo* info = FindLadderViewCommand(id);
    auto* action = new QAction(QString::fromLatin1(info && info->menuText ? info->menuText : ""), this);
    action->setData(id);
    action->setObjectName(QStringLiteral("command%1").arg(id));
    connect(action, &QAction::triggered, this, [this, id] {
      korvaneApp* app = App();
      // In help mode the application takes the click for itself, and the command must not run as
      // well.
      if (app && app->DropCommandInHelpMode()) return;
      // The router gets the command first if there is one; without it the view asks its own table.
      if (app && app->router)
        app->router->Route(id);
      else
        Command(id);
    });
    return action;
  });
}

// ---- access ----

bool LadderLogicView::CeLevel0() const { return IsGranted(CommandAccess::Level0, AccessLevel()); }
bool LadderLogicView::CeLevelBelow2() const { return IsGranted(CommandAccess::BelowLevel2, AccessLevel()); }
bool LadderLogicView::CeLevelBelow4() const { return IsGranted(CommandAccess::BelowLevel4, AccessLevel()); }

// The one gate for menus and keys: an id without an entry counts as disabled. The result tells
// whether the handler was run, not whether it succeeded.
bool LadderLogicView::Command(int id) {
  if (!responses.IsEnabled(id).value_or(false)) return false;
  responses.Dispatch(id);
  return true;
}

// May be null, so users of the settings need a default for that case.
const AppSettings* LadderLogicView::Settings() const { return document->app; }

// ---- cursor, pages, repainting ----

void LadderLogicView::Repaint() { viewport()->update(); }

// Monitoring ends first because the stream it reads is about to be replaced. The bars are set
// afterwards, as the new file may have another number of pages.
void LadderLogicView::ReloadLadderFile() {
  StopMonitoring();
  document->functionBlocks.Clear();
  LoadLibraries();
  LoadProgram();
  UpdateScrollBars();
  PageChanged();
}

void LadderLogicView::SetCursor(int row, int column) {
  grid.MoveCursorTo({row, column});
  // Cleared before scrolling, because EnsureCursorVisible follows the end of the marked block, not
  // the cursor, while marking is on.
  grid.markMode = false;
  EnsureCursorVisible();
  Repaint();
}

// False means the grid refused the index, and then marking, indicator and monitoring are left
// alone.
bool LadderLogicView::ShowPage(int index) {
  if (!grid.ShowPage(index)) return false;
  PageChanged();
  return true;
}

void LadderLogicView::PageChanged() {
  // A marked block is a range of cells on the page that was left, so it must not carry over.
  grid.markMode = false;
  Repaint();
  UpdatePageIndicator();
  if (debugOn && buildRequest) buildRequest();  // the monitored registers follow the page
}

void LadderLogicView::PrevPage() {
  if (!grid.PrevPage()) return Beep();
  PageChanged();
}

void LadderLogicView::NextPage() {
  if (!grid.NextPage()) return Beep();
  PageChanged();
}

void LadderLogicView::Beep() { QApplication::beep(); }

void LadderLogicView::UpdatePageIndicator() {
  char text[32];
  // Pages are counted from 0 inside and from 1 on the screen: currentPage 2 with lastPage 9 reads
  // "Page 3/10".
  std::snprintf(text, sizeof text, "Page %d/%d", document->stream.currentPage + 1, document->stream.lastPage + 1);
  if (korvaneApp* app = App()) app->statusText2->setText(QString::fromLatin1(text));
  // The range goes first, since the bar limits a value to the range it has at that moment. A
  // negative lastPage is treated as one page.
  verticalScrollBar()->setRange(0, std::max(document->stream.lastPage, 0));
  verticalScrollBar()->setValue(document->stream.currentPage);
}

void LadderLogicView::StopMonitoring() {
  // Called even when debugOn is already false, for instance on every activation and page
  // insertion, so the hook has to stand being called again.
  if (stopPolling) stopPolling();
  debugOn = false;
}

// ---- page commands ----

void LadderLogicView::CmGotoPage() {
  // The index of the last page, so 0 means exactly one page and there is nowhere to go.
  const int lastPage = document->stream.lastPage;
  if (lastPage == 0) {
    MessageBox("There is only one page present.", "Go To Page", MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
    return;
  }
  InputRequest request;
  request.caption = "Ladder Logic";
  request.prompt = "Go to page:";
  request.initial = LastGotoEntry();
  // Room for the last page a ladder can have (1000).
  request.maxLength = kGotoEntryLimit;
  const auto entry = CurrentPrompter().InputText(request);
  if (!entry) return;
  // Kept before the entry is checked, so that a mistyped one is offered again for correction.
  LastGotoEntry() = entry->substr(0, kGotoEntryLimit);
  // The entry is read twice to choose the right message. If no integer can be had but the number
  // read at any size lies beyond the pages, as with one too large for the integer type, it is
  // reported as out of range; other unreadable entries are reported as not a number.
  const std::optional<std::int64_t> page = ReadTypedInteger(*entry);
  const std::optional<double> number = ReadTypedNumberOfAnySize(*entry);
  const auto outside = [lastPage](double n) { return n < 1 || n > lastPage + 1; };
  const std::string range = " Must be between 1 and " + std::to_string(lastPage + 1) + ".";
  if (!page && !(number && outside(*number))) {
    Stop(NotANumberText() + range, "Go To Page");
    return;
  }
  if (!page || *page < 1 || *page > lastPage + 1) {
    Stop("Page number out of range." + range, "Go To Page");
    return;
  }
  // The typed number counts from 1 and the page index from 0; the checks above keep the result
  // between 0 and lastPage.
  ShowPage(static_cast<int>(*page - 1));
}

void LadderLogicView::CmInsertPageBefore() {
  if (document->stream.lastPage >= kMaxPageIndex) {
    Stop("Maximum number of pages reached: " + std::to_string(kMaxPageIndex) + ".", "Insert Page");
    return;
  }
  // Inserting renumbers the pages behind the new one, so monitoring ends before the pages move.
  StopMonitoring();
  document->InsertPage();
  PageChanged();
}

void LadderLogicView::CmInsertPageAfter() {
  if (document->stream.lastPage >= kMaxPageIndex) {
    Stop("Maximum number of pages reached: " + std::to_string(kMaxPageIndex) + ".", "Insert Page After");
    return;
  }
  StopMonitoring();
  // Has to be read before GetNextPage moves currentPage. From page 2 of 3 the document moves to
  // page 3 and inserts there, which puts the new page right behind page 2; from page 3 GetNextPage
  // alone makes the new page, and another insertion would add a second one.
  const bool onLastPage = document->stream.currentPage >= document->stream.lastPage;
  document->GetNextPage();  // past the last page this opens a new, empty one
  if (!onLastPage) document->InsertPage();
  // Marked here for both ways, as on the last page InsertPage is not called.
  document->modified = true;
  PageChanged();
}

void LadderLogicView::CmDeletePage() {
  if (MessageBox("Delete this page?", "Ladder Logic Delete Page", MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) != IDYES)
    return;
  StopMonitoring();
  document->DeletePage();
  // Deleting the only page leaves one empty page, not none.
  document->stream.lastPage = std::max(document->stream.lastPage, 0);
  PageChanged();
}

// ---- grid commands ----

void LadderLogicView::CmHorizontalBar() {
  // The grid tells whether it changed anything, and an unchanged page is not painted again.
  if (grid.HorizontalBar()) Repaint();
}

void LadderLogicView::CmVerticalBar() {
  if (grid.VerticalBar()) Repaint();
}

void LadderLogicView::CmLineDrawChars() {
  if (korvaneApp* app = App()) app->settings.lineDrawChars = app->settings.lineDrawChars == 0 ? 1 : 0;
  // The setting chooses the font face, so the next paint has to measure the font again; paintEvent
  // does that when this flag is false.
  fontFitted = false;
  Repaint();
}

// Runs the dialog for one instruction at the cursor. Both tests are repeated here because
// EditCurrentElement comes directly, without passing the enabler in the response table.
void LadderLogicView::EditElement(int id) {
  if (!IsInstructionCommand(id) || !HasInstructionDialog(id)) return;
  const InstructionDialogRunner& runner = GetInstructionDialogRunner();
  // The request points into the document's grid, at the cursor's cell and at the first cell of its
  // row. Nothing is copied back after IDOK, so the dialog itself has to write the cells, and only
  // when it is confirmed, as a cancelled dialog is not followed by a repaint or a modified mark.
  InstructionEditRequest request{*this,
                                 *document,
                                 &grid.CursorCell(),
                                 &document->stream.grid[grid.cursorRow][0],
                                 grid.cursorCol,
                                 id};
  if (runner(request) != IDOK) return;
  // An output ends its row, so the row is completed and the cursor stays; after any other element
  // the cursor moves on, ready for the next one.
  if (grid.InOutputColumn())
    CompleteRow();
  else
    grid.CursorRight();
  grid.markMode = false;
  document->modified = true;
  EnsureCursorVisible();
  Repaint();
}

void LadderLogicView::CompleteRow() { grid.CompleteRow(grid.cursorRow); }

void LadderLogicView::EditCurrentElement() {
  // The grid names the command that edits the element under the cursor. 0 means there is none, and
  // then the user picks a new element from the menu that suits the column.
  const int command = grid.EditCommand();
  if (command != 0) {
    EditElement(command);
  } else if (grid.InOutputColumn()) {
    ShowOutputMenu();
  } else {
    ShowInputMenu();
  }
}

// Builds a temporary menu from the layout and returns the chosen command id, or 0. The filling
// function calls itself for nested popups, which is why it is a std::function captured by
// reference and not a plain lambda.
int LadderLogicView::ChooseFromMenu(const MenuPopup& layout) {
  QMenu menu(QString::fromLatin1(layout.text), this);
  std::function<void(QMenu&, const std::vector<MenuEntry>&)> fill = [&](QMenu& into,
                                                                        const std::vector<MenuEntry>& items) {
    for (const MenuEntry& entry : items) {
      if (entry.kind == MenuEntry::Kind::Popup) {
        fill(*into.addMenu(QString::fromLatin1(entry.text)), entry.items);
      } else if (entry.kind == MenuEntry::Kind::Command) {
        const CommandInfo* info = FindLadderViewCommand(entry.id);
        // The entry's own text wins, then the command table's, and an empty text is the last
        // resort.
        const char* text = entry.text ? entry.text : info && info->menuText ? info->menuText : "";
        QAction* action = into.addAction(QString::fromLatin1(text));
        action->setData(entry.id);
        // An item without a handler is shown greyed, by the same enabler that Command asks.
        action->setEnabled(responses.IsEnabled(entry.id).value_or(false));
      }
    }
  };
  fill(menu, layout.items);
  // At the cursor cell, below it, where the user is looking (a fixed screen
  // position would be anywhere on a Linux desktop).
  const QPoint cell((CellX(grid.cursorCol) - firstCol) * charWidth,
                    (CellY(grid.cursorRow) + kCellHeight - firstLine) * charHeight);
  // The cell was worked out in viewport pixels, but a menu opens at a screen position.
  return runPopupMenu(menu, viewport()->mapToGlobal(cell));
}

void LadderLogicView::ShowInputMenu() {
  // Goes through Command and not straight to EditElement, so the enabler is asked once more after
  // the choice.
  if (const int id = ChooseFromMenu(InputElementMenu())) Command(id);
}

void LadderLogicView::ShowOutputMenu() {
  if (const int id = ChooseFromMenu(OutputElementMenu())) Command(id);
}

// ---- the site window's commands ----

korvaneSiteView* LadderLogicView::SiteView() const { return document->siteDocument ? document->siteView : nullptr; }

// True means that a site window is linked. Callers use false to tell the user to choose one, so
// the result says nothing about the outcome of the command.
bool LadderLogicView::PostToSite(int command) {
  korvaneSiteView* site = SiteView();
  if (!site) return false;
  if (korvaneApp* app = App()) app->PostCommand(site, command);
  return true;
}

void LadderLogicView::CmCompile() {
  // The site file is the ladder's path with "SDB" after its last ".".
  std::string path = document->GetDocPath().string();
  const std::size_t dot = path.rfind('.');
  // The dot itself is kept: AREA1.XYZ gives AREA1.SDB, and AREA1 without a dot gives AREA1.SDB
  // too.
  path = (dot == std::string::npos ? path + "." : path.substr(0, dot + 1)) + "SDB";
  const std::string wanted = UpperCased(korvaneDocManager::NormalPath(path));
  if (korvaneApp* app = App()) {
    // The open windows are searched by path instead of using the linked site, so a ladder opened
    // on its own can be compiled as well. Both paths are brought to normal form and upper case,
    // which makes the comparison ignore case.
    for (QWidget* view : app->docManager.Views()) {
      auto* site = qobject_cast<korvaneSiteView*>(view);
      if (!site || UpperCased(korvaneDocManager::NormalPath(site->siteDocument->GetDocPath().string())) != wanted) continue;
      app->PostCommand(site, CM_COMPILE);
      return;
    }
  }
  Exclaim("Select SDB file to compile this ladder.", "Ladder Compile");
}

// Without a linked site this does nothing and shows no message, unlike the two downloads.
void LadderLogicView::CmTargetFirmware() { PostToSite(CM_TARGETFIRMWARE); }

void LadderLogicView::CmDownload() {
  // Polling is ended before the download is asked for, and the repaint takes the live values off
  // the page even if no site is found.
  StopMonitoring();
  Repaint();
  if (!PostToSite(CM_DOWNLOADLADDER))
    Exclaim("Select the correct site window\nbefore downloading the ladder logic.", "Download Logic");
}

void LadderLogicView::CmDownloadChanges() {
  StopMonitoring();
  Repaint();
  if (!PostToSite(CM_DOWNLOADCHANGES))
    Exclaim("Select the correct site window\nbefore downloading the logic changes.", "Download Logic Changes");
}

// ---- saving and closing ----

bool LadderLogicView::CmFileSave() {
  const bool saved = document->SaveLadderLogic();
  UpdatePageIndicator();
  return saved;
}

bool LadderLogicView::CmFileSaveAs() {
  const bool saved = document->SaveLogicFileAs();
  if (saved) {
    KLOG_INFO("Ladder logic saved as new file.");
    // Only after a successful save, since a cancelled or failed one leaves the window under its
    // old name.
    FollowDocumentPath();
  }
  UpdatePageIndicator();
  return saved;
}

void LadderLogicView::FollowDocumentPath() {
  setWindowTitle(gui::FileNameToQString(document->GetTitle()));
  // The document manager finds views by path. Without this, opening the new file would not find
  // this window and would make a second one.
  if (korvaneApp* app = App()) app->docManager.SetDocumentPath(this, document->GetDocPath().string());
}

bool LadderLogicView::CanClose() {
  // Saving is passed as a function, so it can be left to the helper whether and when to call it
  // according to the user's answer.
  return MayCloseWithChanges(document->modified, document->GetTitle() + " has unsaved changes.\nSave these changes now?",
                             "Close Site", [this] { return document->SaveLadderLogic(); });
}

void LadderLogicView::closeEvent(QCloseEvent* event) {
  // Ignoring the close event is what makes Qt keep the window open.
  if (CanClose())
    event->accept();
  else
    event->ignore();
}

// ---- keys and mouse ----

void LadderLogicView::keyPressEvent(QKeyEvent* event) {
  EvKeyDown(event->key(), event->modifiers());
  event->accept();
}

// A key's bindings are tried in order; the first whose modifiers are held
// runs, either a command of the window's table (so the key obeys the same
// enabler as the menu) or an action of the view's own.
struct LadderLogicView::KeyBinding {
  // Each value names what must be held and ignores the rest: kCtrl also matches Ctrl+Shift, and
  // kAny matches with or without modifiers.
  enum class Held { kAny, kCtrl, kShift, kAlt, kCtrlOrShift };
  using Action = void (*)(LadderLogicView& view);

  // A binding holds either a command id or an action. The member that is not given keeps its
  // default, and EvKeyDown takes the action whenever it is not null.
  KeyBinding(int key, Held held, int command) : key(key), held(held), command(command) {}
  KeyBinding(int key, Held held, Action action) : key(key), held(held), action(action) {}

  bool Matches(int pressed, Qt::KeyboardModifiers modifiers) const {
    if (pressed != key) return false;
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    switch (held) {
      case Held::kCtrl: return ctrl;
      case Held::kShift: return shift;
      case Held::kAlt: return modifiers.testFlag(Qt::AltModifier);
      case Held::kCtrlOrShift: return ctrl || shift;
      case Held::kAny: return true;
    }
    return false;
  }

  int key;
  Held held;
  int command = 0;
  Action action = nullptr;
};

std::span<const LadderLogicView::KeyBinding> LadderLogicView::KeyBindings() {
  using V = LadderLogicView;
  using enum KeyBinding::Held;
  // Cut, paste and delete change the page: they are granted as the bar
  // commands are. Copying changes nothing.
  static constexpr auto paste = [](V& v) {
    // The access test comes first, so without the right the grid is not touched at all.
    if (v.CeLevelBelow2() && v.grid.PasteBlock()) v.Repaint();
  };
  static constexpr auto cut = [](V& v) {
    if (!v.CeLevelBelow2()) return;
    v.grid.CutBlock();
    v.Repaint();
  };
  // For cursor steps, where false from the grid means that the cursor could not move, and the user
  // hears a beep.
  static constexpr auto moved = [](V& v, bool ok) { ok ? v.Repaint() : v.Beep(); };
  // For changes of the marked block; a step that changes nothing stays silent.
  static constexpr auto marked = [](V& v, bool changed) {
    if (changed) v.Repaint();
  };
  // Order matters within one key: entries that need a modifier stand before its kAny entry. Were
  // plain Home first, it would match Ctrl+Home as well and the first page could not be reached
  // that way.
  static const KeyBinding kBindings[] = {
      {Qt::Key_Return, kAny, [](V& v) { v.EditCurrentElement(); }},
      {Qt::Key_Enter, kAny, [](V& v) { v.EditCurrentElement(); }},
      {Qt::Key_Escape, kAny,
       [](V& v) {
         // Escape ends both monitoring and marking, and the repaint removes the traces of both.
         v.StopMonitoring();
         v.grid.markMode = false;
         v.Repaint();
       }},
      {Qt::Key_PageUp, kAny, [](V& v) { v.PrevPage(); }},
      {Qt::Key_PageDown, kAny, [](V& v) { v.NextPage(); }},
      {Qt::Key_Home, kCtrl,
       [](V& v) {
         // The cursor moves only once the page is shown, so a refused page leaves it where it was.
         if (v.ShowPage(0)) v.SetCursor(0, 0);
       }},
      {Qt::Key_Home, kAny,
       [](V& v) {
         v.grid.CursorRowStart();
         v.Repaint();
       }},
      {Qt::Key_End, kCtrl,
       [](V& v) {
         if (v.ShowPage(v.document->stream.lastPage))
           v.SetCursor(LadderGridEditor::kRows - 1, LadderGridEditor::kColumns - 1);
       }},
      {Qt::Key_End, kAny,
       [](V& v) {
         v.grid.CursorRowEnd();
         v.Repaint();
       }},
      {Qt::Key_Up, kCtrlOrShift, [](V& v) { marked(v, v.grid.MarkShrinkUp()); }},
      {Qt::Key_Up, kAny, [](V& v) { moved(v, v.grid.CursorUp()); }},
      {Qt::Key_Down, kCtrlOrShift, [](V& v) { marked(v, v.grid.MarkExtendDown()); }},
      {Qt::Key_Down, kAny, [](V& v) { moved(v, v.grid.CursorDown()); }},
      {Qt::Key_Left, kCtrlOrShift, [](V& v) { marked(v, v.grid.MarkShrinkLeft()); }},
      {Qt::Key_Left, kAny, [](V& v) { moved(v, v.grid.CursorLeft()); }},
      {Qt::Key_Right, kCtrlOrShift, [](V& v) { marked(v, v.grid.MarkExtendRight()); }},
      {Qt::Key_Right, kAny, [](V& v) { moved(v, v.grid.CursorRight()); }},
      {Qt::Key_Insert, kCtrl, CM_INSERTPAGEBEFORE},
      {Qt::Key_Insert, kShift, CM_INSERTPAGEAFTER},
      {Qt::Key_Insert, kAny,
       [](V& v) {
         // One key for both directions: with a block marked it copies, otherwise it pastes.
         if (v.grid.markMode)
           v.grid.CopyBlock();
         else
           paste(v);
       }},
      {Qt::Key_Delete, kCtrl, CM_DELETEPAGE},
      {Qt::Key_Delete, kAny,
       [](V& v) {
         // A marked block is removed through cut, which tests the access level itself; for a
         // single element the test is made here.
         if (v.grid.markMode)
           cut(v);
         else if (v.CeLevelBelow2() && v.grid.DeleteElement())
           v.Repaint();
       }},
      {Qt::Key_C, kCtrl,
       [](V& v) {
         if (v.grid.markMode) v.grid.CopyBlock();
       }},
      {Qt::Key_V, kCtrl, [](V& v) { paste(v); }},
      {Qt::Key_X, kCtrl,
       [](V& v) {
         if (v.grid.markMode) cut(v);
       }},
      {Qt::Key_D, kCtrl,
       [](V& v) {
         // A switch: starting goes through Command and so obeys the enabler of CM_DEBUGON, while
         // stopping is open to every access level.
         if (!v.debugOn) {
           v.Command(CM_DEBUGON);
           return;
         }
         v.StopMonitoring();
         v.Repaint();
       }},
      {Qt::Key_F, kCtrl, CM_SEARCH},
      {Qt::Key_R, kCtrl, CM_REPEATSEARCH},
      {Qt::Key_T, kCtrl, CM_SEARCHREPLACE},
      {Qt::Key_G, kAny, CM_GOTOPAGE},
      {Qt::Key_I, kAny,
       [](V& v) {
         const AppSettings* s = v.Settings();
         // Picks the opposite of the present naming, which is the one of the two commands whose
         // enabler can agree. Without settings the command is sent all the same and refused there.
         v.Command(s && s->iecRegisterNames != 0 ? CM_TARNELLNAMES : CM_IECNAMES);
       }},
      {Qt::Key_L, kAny,
       [](V& v) {
         const AppSettings* s = v.Settings();
         // Works like the key for the register names; without an open project both commands are
         // refused.
         v.Command(s && s->showLabels == 1 ? CM_VIEWADDRESSES : CM_VIEWLABELS);
       }},
      // Ctrl+P is the frame's Go To Page accelerator; P alone prints.
      {Qt::Key_P, kCtrl, CM_GOTOPAGE},
      {Qt::Key_P, kAny, CM_LADDERPRINTTEXT},
      {Qt::Key_S, kAlt, CM_FILESAVEAS},
      {Qt::Key_S, kAny, CM_FILESAVE},
      {Qt::Key_F12, kAny, CM_FILESAVEAS},
      {Qt::Key_F2, kShift, CM_HORIZONTALBAR},
      {Qt::Key_F3, kShift, CM_VERTICALBAR},
  };
  // The table is static, so the span returned over it stays valid after the call.
  return kBindings;
}

void LadderLogicView::EvKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  // A plain key other than the block keys ends the marking.
  const bool blockKey = key == Qt::Key_Insert || key == Qt::Key_Delete || key == Qt::Key_C || key == Qt::Key_V ||
                        key == Qt::Key_X;
  // Ctrl and Shift are excepted because the arrow keys extend or shrink the block with them.
  if (grid.markMode && !modifiers.testFlag(Qt::ControlModifier) && !modifiers.testFlag(Qt::ShiftModifier) &&
      !blockKey) {
    grid.markMode = false;
    Repaint();
  }
  const auto bindings = KeyBindings();
  // Takes the first match in table order; a key without one does nothing here.
  const auto binding =
      std::find_if(bindings.begin(), bindings.end(), [&](const KeyBinding& b) { return b.Matches(key, modifiers); });
  if (binding != bindings.end()) {
    if (binding->action)
      binding->action(*this);
    else
      Command(binding->command);
  }
  // Runs after every key, as most of them can move the cursor or the block's end. Repaint only
  // schedules painting, so a page marked for repainting above is already drawn at the scroll
  // position set here.
  EnsureCursorVisible();
}

void LadderLogicView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) EvLButtonDown(event->position().toPoint());
  if (event->button() == Qt::RightButton) EvRButtonDown(event->position().toPoint());
}

void LadderLogicView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) EvLButtonDblClk();
}

void LadderLogicView::mouseMoveEvent(QMouseEvent* event) {
  // Only dragging with the right button extends a block; a left drag does nothing.
  if (event->buttons().testFlag(Qt::RightButton)) EvMouseMove(event->position().toPoint());
}

void LadderLogicView::wheelEvent(QWheelEvent* event) {
  EvMouseWheel(event->angleDelta().y());
  event->accept();
}

void LadderLogicView::EvLButtonDown(const QPoint& at) {
  // A left click ends the marking wherever it lands. The pixel is turned into a cell with the
  // current character size and scroll position.
  grid.markMode = false;
  grid.MoveCursorTo(LadderGridEditor::CellAt(at.x(), at.y(), charWidth, charHeight, firstCol, firstLine));
  Repaint();
}

void LadderLogicView::EvRButtonDown(const QPoint& at) {
  // Places the cursor first, since that step switches marking off; marking the cell before it
  // would be undone at once.
  EvLButtonDown(at);
  grid.MarkCursorCell();  // a one-cell block
}

void LadderLogicView::EvLButtonDblClk() {
  grid.markMode = false;
  Repaint();
  EditCurrentElement();
}

void LadderLogicView::EvMouseMove(const QPoint& at) {
  // The scroll position is added to get page coordinates: with characters 8 pixels wide and
  // firstCol 5, pixel 83 is column 10 + 5 = 15. The lower limit of 1 keeps the division valid
  // whatever the character size is.
  const int x = at.x() / std::max(charWidth, 1) + firstCol;
  const int y = at.y() / std::max(charHeight, 1) + firstLine;
  // Division rounds towards zero, so pixel -3 would give the first visible column; negative pixels
  // are therefore tested by themselves. Outside the page the block keeps its last size.
  if (at.x() < 0 || at.y() < 0 || x >= kScreenColumns || y >= kScreenLines) return;  // outside the page
  if (grid.DragMarkTowards(LadderGridEditor::CellAt(at.x(), at.y(), charWidth, charHeight, firstCol, firstLine)))
    Repaint();
}

bool LadderLogicView::EvMouseWheel(int delta) {
  // From half a notch on, one event turns exactly one page: 60 and 240 both turn one. Smaller
  // movements are dropped and not added up, so very fine scrolling turns no page.
  if (delta >= kWheelStep / 2)
    PrevPage();
  else if (delta <= -kWheelStep / 2)
    NextPage();
  return false;
}

// ---- activation ----

bool LadderLogicView::event(QEvent* event) {
  if (event->type() == QEvent::Show) activation.Follow();
  return QAbstractScrollArea::event(event);
}

void LadderLogicView::EvMDIActivate(QMdiSubWindow* activated) {
  korvaneApp* app = App();
  // Three cases: null means no window is active and the texts of the frame are cleared, another
  // window's activation is left to that window, and the view's own sets up the frame and the
  // communication for this ladder.
  if (!activated) {
    if (app) {
      app->statusText1->clear();
      app->SetCaption({});
    }
    return;
  }
  if (activated != SubWindowOf(this)) return;
  // theComms is shared by the whole program, so the window that becomes active has to set its own
  // address before anything is polled.
  theComms.SetRtuAddress(static_cast<std::int32_t>(rtuAddress));
  if (app) {
    app->SetCaption(document->GetDocPath().string());
    // A ladder without a site shows just the address, as in "Site 5: "; OpenSiteLadder calls this
    // method again once the site is linked, so that its name appears.
    std::string site = "Site " + std::to_string(rtuAddress) + ": ";
    if (document->siteDocument) site += std::string(FieldText(document->siteDocument->siteName));
    app->statusText1->setText(gui::ToQString(site));
    if (document->siteDocument)
      SelectSiteInProject(document->siteDocument->siteAddress, std::string(FieldText(document->siteDocument->siteName)));
  }
  UpdatePageIndicator();
  // Each activation starts with monitoring off, and the user has to switch it on again.
  StopMonitoring();
  Repaint();
}

// ---- geometry and painting ----

QSize LadderLogicView::sizeHint() const {
  // The size at which a whole page fits in the present font: with an M 8 pixels wide, 80 columns
  // take 640 + 16 = 656 pixels. FitFont turns that width back into (656 - 16) / 80 = 8.
  const QFontMetrics metrics(font);
  return {metrics.horizontalAdvance(QLatin1Char('M')) * kScreenColumns + kRailMargin,
          LineHeight(font) * kScreenLines};
}

int LadderLogicView::MaxTrackHeight() const {
  const korvaneApp* app = App();
  // While printing, the window may grow beyond its normal limit.
  return app && app->printing ? korvaneMDIChild::kPrintingMaxSize : maximumHeight();
}

void LadderLogicView::FitFont() {
  const QSize client = viewport()->size();
  // The space one character may take if the whole page is to fit, at least one pixel each way even
  // in a tiny window.
  const int w = std::max(1, (client.width() - kRailMargin) / kScreenColumns);
  const int h = std::max(1, client.height() / kScreenLines);
  const AppSettings* s = Settings();
  // A setting of 0, or no settings at all, chooses the first face.
  const bool lineDraw = !s || s->lineDrawChars == 0;
  // The faces the ladder was drawn in first; a monospaced face with box-drawing
  // glyphs stands in where they are missing.
  font = QFont();
  font.setFamilies({lineDraw ? QStringLiteral("Courier New") : QStringLiteral("Terminal"),
                    QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                    QStringLiteral("Monospace")});
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  // Starts at the full line height and shrinks by one pixel until both width and height fit. Below
  // kSmallestFontHeight it gives up and takes the size just tried, and the scroll position then
  // has to make up for what does not fit. The font was created anew above, so letter spacing from
  // an earlier fit does not falsify the measured width.
  for (int fh = h;; --fh) {
    font.setPixelSize(std::max(fh, 1));
    const QFontMetrics metrics(font);
    charWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char('M')));
    charHeight = std::max(1, LineHeight(font));
    if ((charWidth <= w && charHeight <= h) || fh < kSmallestFontHeight) break;
  }
  // Runs of text keep to the character grid: each glyph advances exactly
  // charWidth pixels.
  font.setLetterSpacing(QFont::AbsoluteSpacing, charWidth - QFontMetricsF(font).horizontalAdvance(QLatin1Char('M')));
  fontFitted = true;
  // The counts of visible columns and lines depend on the character size just found.
  UpdateScrollBars();
}

void LadderLogicView::UpdateScrollBars() {
  const QSize client = viewport()->size();
  // Counts whole characters only; a partly visible column or line at the edge is not included.
  visibleCols = client.width() / std::max(charWidth, 1);
  visibleLines = client.height() / std::max(charHeight, 1);
  maxFirstCol = std::max(0, kScreenColumns - visibleCols);
  maxFirstLine = std::max(0, kScreenLines - visibleLines);
  // After the window grows, the old position may lie beyond the new limit and is pulled back.
  firstCol = std::clamp(firstCol, 0, maxFirstCol);
  firstLine = std::clamp(firstLine, 0, maxFirstLine);
  QScrollBar* horizontal = horizontalScrollBar();
  // Without the blocker, setting the value would call EvHScroll in the middle of this update.
  const QSignalBlocker quiet(horizontal);
  horizontal->setRange(0, maxFirstCol);
  horizontal->setValue(firstCol);
  verticalScrollBar()->setRange(0, std::max(document->stream.lastPage, 0));
  verticalScrollBar()->setPageStep(1);
  verticalScrollBar()->setValue(document->stream.currentPage);
}

void LadderLogicView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  EvSize();
}

void LadderLogicView::EvSize() {
  // The font comes first, because bringing the cursor into view needs the new counts of visible
  // columns and lines.
  FitFont();
  EnsureCursorVisible();
  Repaint();
}

// Replaces the base class's handling: the position is kept in firstCol and firstLine, so the page
// is drawn anew instead of shifting pixels.
void LadderLogicView::scrollContentsBy(int, int) { Repaint(); }

void LadderLogicView::EnsureCursorVisible() {
  // While marking, the view follows the end of the block that is being moved.
  const int row = grid.markMode ? LadderGridEditor::EndRow() : grid.cursorRow;
  const int column = grid.markMode ? LadderGridEditor::EndColumn() : grid.cursorCol;
  const int x = kCellWidth * column;
  const int before = firstCol;
  if (x < firstCol) firstCol = x;
  // The extra column is the line that closes the cell, and the last column needs one more. If a
  // cell were 8 wide with 20 columns visible, grid column 3 would give x2 = 24 + 8 + 1 = 33 and
  // firstCol = 13.
  const int x2 = x + kCellWidth + 1 + (column == LadderGridEditor::kColumns - 1 ? 1 : 0);
  if (firstCol + visibleCols < x2) firstCol = x2 - visibleCols;
  const int y = kCellHeight * row;
  if (y < firstLine) firstLine = y;
  // The far edge is tested last and so wins if the window is smaller than a cell; the limits below
  // then keep the position on the page.
  if (firstLine + visibleLines < y + kCellHeight + 1) firstLine = y - visibleLines + kCellHeight + 1;
  firstCol = std::clamp(firstCol, 0, maxFirstCol);
  firstLine = std::clamp(firstLine, 0, maxFirstLine);
  if (firstCol != before) {
    // The position is already set, so the bar must follow without calling EvHScroll.
    const QSignalBlocker quiet(horizontalScrollBar());
    horizontalScrollBar()->setValue(firstCol);
  }
}

LadderScreen LadderLogicView::Screen() const {
  // The page is rendered from the document at each call and not cached, so a change to the grid
  // needs nothing but a repaint to show up.
  const LadderCellText cells(*document, Settings());
  ScreenSelection selection{grid.cursorRow, grid.cursorCol, grid.markMode, LadderGridEditor::EndRow(),
                            LadderGridEditor::EndColumn()};
  return RenderLadderPage(cells, selection);
}

void LadderLogicView::paintEvent(QPaintEvent* event) {
  // The screen always shows the screen; printer pages are painted only when
  // the printout asks (Paint).
  if (!fontFitted) FitFont();
  QPainter dc(viewport());
  PaintScreen(dc, event->rect());
}

void LadderLogicView::PaintScreen(QPainter& dc, const QRect& area) {
  // Fills the whole viewport, also beside and below the page, because the automatic background is
  // switched off in the constructor.
  dc.fillRect(viewport()->rect(), QColor(0, 0, 0));
  dc.setFont(font);
  DrawPage(dc, false, area);
  // Set only while the monitor paints, so that PutOverlayText can skip texts outside the area. The
  // null rectangle set afterwards means no limit.
  overlayArea = area;
  if (debugOn && paintMonitor) paintMonitor(dc);
  overlayArea = {};
}

void LadderLogicView::Paint(QPainter& dc, bool /*erase*/, const QRect& rect) {
  korvaneApp* app = App();
  // Printing needs an application, the printing state, a printer and an area; in every other case
  // the normal screen is painted.
  if (!app || !app->printing || !app->printer || rect.isEmpty()) return PaintScreen(dc, viewport()->rect());
  // The pages from..to of the print state, black on white, in the screen's
  // font; the page shown is packed first and shown again afterwards.
  PrintState& state = app->printer->State();
  state.minPage = 1;
  state.maxPage = document->stream.lastPage + 1;
  // -1 stands for a page that was not chosen and becomes 1 at either end, so with neither chosen
  // only the first page is printed.
  const int from = state.fromPage == -1 ? 1 : state.fromPage;
  const int to = state.toPage == -1 ? 1 : state.toPage;
  const int shown = document->stream.currentPage;
  dc.setFont(font);
  for (int page = from; page <= to; ++page) {
    // Uses the grid's ShowPage, not the view's, so that marking, page indicator and monitoring
    // stay untouched while the pages pass by. A page that cannot be shown ends the printout.
    if (!grid.ShowPage(page - 1)) break;
    DrawPage(dc, true);
  }
  grid.ShowPage(shown);
}

void LadderLogicView::DrawPage(QPainter& dc, bool printing, const QRect& area) {
  const LadderScreen screen = Screen();
  // Backgrounds first, then the text: a glyph that reaches below its line
  // (the underscore of [ON_DELAY]) is not painted over by the next line.
  for (const bool text : {false, true}) {
    // Paper needs no background, so printing makes the text pass only.
    if (printing && !text) continue;
    for (int y = firstLine; y < kScreenLines; ++y) {
      // A line's glyphs may reach a little into the lines above and below.
      if (!printing && !area.isNull() &&
          !area.intersects(QRect(0, (y - firstLine - 1) * charHeight, area.right() + 1, 3 * charHeight)))
        continue;
      const std::string& line = screen.text[y];
      int x = firstCol;
      // Goes one column beyond the whole ones, so that the background also fills a partly visible
      // column at the right edge; PutText cuts the text at the last whole column.
      while (x < kScreenColumns && x < firstCol + visibleCols + 1) {
        const ScreenColour colour = screen.colour[y][x];
        // Neighbouring characters of one colour are drawn as one run, which saves a call for each
        // character.
        int end = x;
        while (end < kScreenColumns && screen.colour[y][end] == colour) ++end;
        if (!text) {
          dc.fillRect(QRect((x - firstCol) * charWidth, (y - firstLine) * charHeight, (end - x) * charWidth,
                            charHeight),
                      Background(colour));
        } else {
          dc.setPen(printing ? QColor(0, 0, 0) : Foreground(colour));
          PutText(dc, x, y, line.substr(x, end - x));
        }
        x = end;
      }
    }
  }
}

QRect LadderLogicView::TextRect(int x, int y, int length) const {
  // Page coordinates become viewport pixels: column 10 with firstCol 4 and characters 8 pixels
  // wide starts at pixel 48. The result may lie outside the viewport.
  return QRect((x - firstCol) * charWidth, (y - firstLine) * charHeight, length * charWidth, charHeight);
}

void LadderLogicView::RepaintText(int x, int y, int length) {
  // With a line's margin above and below, for glyphs that reach out of their line.
  viewport()->update(TextRect(x, y, length).adjusted(-charWidth, -charHeight, charWidth, charHeight));
}

// Draws a monitor text over the finished page. Its coordinates are characters of the page, so it
// scrolls with the page.
void LadderLogicView::PutOverlayText(QPainter& dc, int x, int y, const std::string& text, const QColor& foreground) {
  // Skips texts above the visible lines or ending left of the first visible column.
  if (y < firstLine || x + static_cast<int>(text.size()) <= firstCol) return;
  // A text wholly outside what is being painted is not laid out at all (the
  // margin as for a repaint of the text: glyphs may reach out of their line).
  const int length = static_cast<int>(text.size());
  if (!overlayArea.isNull() &&
      !overlayArea.intersects(TextRect(x, y, length).adjusted(-charWidth, -charHeight, charWidth, charHeight)))
    return;
  // Cuts what is scrolled out on the left: a text at column 3 with firstCol 5 loses two characters
  // and starts at column 5.
  const int from = std::max(0, firstCol - x);
  const std::string shown = text.substr(static_cast<std::size_t>(from));
  // The page's own text is already drawn here and would show through the new one.
  dc.fillRect(TextRect(x + from, y, static_cast<int>(shown.size())), QColor(0, 0, 0));
  dc.setPen(foreground);
  PutText(dc, x + from, y, shown);
}

void LadderLogicView::PutText(QPainter& dc, int x, int y, const std::string& text) {
  // Columns left up to the right edge. With 40 visible, firstCol 0 and x 35 there is room for 5,
  // so a text of 10 characters is cut to 5; a shorter one stays whole.
  const int room = visibleCols - x + firstCol;
  const std::string shown = room >= 0 && room <= static_cast<int>(text.size()) ? text.substr(0, room) : text;
  const int ascent = QFontMetrics(dc.font()).ascent();
  // Despite its name this is the baseline, which drawText expects; drawStaticText wants the upper
  // edge, so the ascent is taken off again there.
  const int top = (y - firstLine) * charHeight + ascent;
  // Plain characters go out in runs; each line-drawing character at its own
  // column, since a face may take those glyphs from a font of another width.
  // The screen's texts are laid out once; a printer's page draws its own.
  const bool screen = dc.device() == viewport();
  constexpr int kMostShapedTexts = 4096;  // the live values of a long session vary
  // The whole store is dropped when it grows past the limit, and the texts still in use are simply
  // laid out again as they are drawn.
  if (screen && shapedTexts.size() > kMostShapedTexts) shapedTexts.clear();
  std::size_t start = 0;
  while (start < shown.size()) {
    std::size_t end = start + 1;
    // The cast matters where char is signed: there 0xC4 would be negative and pass as a plain
    // character. "AB", two such bytes and "C" make four runs: "AB", each of the two alone, and
    // "C".
    const bool plain = static_cast<unsigned char>(shown[start]) < 0x80;
    while (plain && end < shown.size() && static_cast<unsigned char>(shown[end]) < 0x80) ++end;
    // Each run starts from its own column and not from where the last one ended, so differences in
    // glyph width cannot add up along the line.
    const int left = (x - firstCol + static_cast<int>(start)) * charWidth;
    const QString run = gui::ToQString(std::string_view(shown).substr(start, end - start), Codepage::Cp437);
    if (screen) {
      // Stored by the text alone, so the same word at another place or in another colour uses the
      // same layout; the pen gives the colour when it is drawn.
      auto shaped = shapedTexts.find(run);
      if (shaped == shapedTexts.end()) {
        shaped = shapedTexts.insert(run, QStaticText(run));
        shaped->setTextFormat(Qt::PlainText);
      }
      dc.drawStaticText(QPointF(left, top - ascent), *shaped);
    } else {
      dc.drawText(left, top, run);
    }
    start = end;
  }
}
