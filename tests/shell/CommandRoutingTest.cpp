// Command routing and enabling by access level, the document templates and
// the file commands of the application, with a stub login at each level.
#include <QAction>
#include <QDialog>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <set>

#include "GuiTestApp.h"
#include "StartupFixture.h"
#include "shell/CommandIds.h"
#include "shell/CommandTable.h"
#include "shell/gui/CommandTarget.h"
#include "shell/gui/KorvaneCommandRouter.h"
#include "shell/gui/KorvaneMDIChild.h"
#include "shell/gui/KorvaneMDIClient.h"
#include "shell/gui/KorvaneMainFrame.h"
#include "shell/gui/KorvaneMainMenu.h"
#include "shell/gui/MenuDescr.h"

using namespace Korvane32;
using testsupport::ScopedEnv;

namespace {

// A document view that records the commands routed to it.
class FakeView : public QPlainTextEdit, public ICommandTarget, public korvaneMenuSource {
 public:
  // The reference lets a test add entries later, as the Help About test does after the view is
  // already open.
  ResponseTable& Responses() override { return table; }
  // Null until a test sets menus, so by default the view brings no pop-ups of its own.
  std::shared_ptr<korvaneMenuDescr> GetMenuDescr() const override { return menus; }
  // Adds an entry that appends the id to received, so a test can check which commands came, in
  // what order and how often. The entry has no enabler, and the table counts such an entry as
  // enabled.
  void Handle(int id) {
    table.Add(id, [this, id] { received.push_back(id); });
  }
  ResponseTable table;
  std::vector<int> received;
  std::shared_ptr<korvaneMenuDescr> menus;
};

// The access rules of the levels: what each level may do.
const std::set<int> kLevel0Only = {CM_COLDSTART, CM_DOWNLOADFIRMWARE, CM_DOWNLOADHBFIRMWARE,
                                   CM_DOWNLOADFIRMWAREMODULE, CM_DOWNLOADVIDEOMODULE};
// Granted at levels 0 and 1.
const std::set<int> kBelow2 = {CM_FILENEW,       CM_FILEDELETE,     CM_RTCLOCK,        CM_WARMSTART,
                               CM_CARRIERTEST,   CM_WRITELOCALREGS, CM_READDRIVERSINFO, CM_DISABLELOGIC,
                               CM_DISABLESCANNING, CM_ENABLELOGIC,  CM_ENABLESCANNING, CM_SWAPMASTER,
                               CM_PCSYSTEMID,    CM_WRITESYSTEMREG, CM_UPLOADMEMORY};
// Granted at levels 0 to 3, so level 2 and level 3 have the same rights.
const std::set<int> kBelow4 = {CM_FILEOPEN,    CM_PROJECTOPEN, CM_CFGUPLOAD,  CM_HWOVERVIEW,    CM_TIMERREGS,
                               CM_NETWORKREGS, CM_FREEFORMATREGS, CM_COMMSTAT, CM_PCCOMMSTAT,   CM_DIAGNOSTIC,
                               CM_READLOCALREGS, CM_EVENTLOG,  CM_EDITDATABASE};
// Granted at every level tested, 0 to 4.
const std::set<int> kAlways = {CM_AUTODETECT,   CM_RTUSTATUS,    CM_LOCALREGS,         CM_TERMINAL,
                               CM_COMMSANALYSER, CM_DIALSITE,    CM_HANGUPSITE,        CM_PCPORT,
                               CM_UNLOCKRTU,    CM_HELPCONTENTS, CM_SHOWLOGFILES,      CM_SHOWANALYSERFILES,
                               CM_HELPABOUT,    CM_HELPUSING,    CM_HELPCONTEXT,       CM_NOTHING};

// The model the router is checked against. Each id belongs to one set, and an id found in none
// counts as not granted. CM_FILENEW is in kBelow2, so level 1 gives true and level 2 false;
// CM_FILEOPEN is in kBelow4, so level 3 gives true and level 4 false.
bool Expected(int id, int level) {
  if (kLevel0Only.count(id)) return level == 0;
  if (kBelow2.count(id)) return level < 2;
  if (kBelow4.count(id)) return level < 4;
  return kAlways.count(id) != 0;
}

// Fixture that starts the application at a chosen access level and opens documents as FakeViews. A
// test calls Start first, then RegisterViews if it opens documents, and queues the prompter's
// answers before the command that asks for them.
class Routing : public StartupFixture {
 protected:
  // ASSERT_EQ needs a function that returns void, and when it fails it leaves only Start, not the
  // test that called it.
  void Start(int level) {
    // The variable stays set until Start returns, so it covers both InitApp and InitMainWindow.
    // Each test picks its level here, before the application initialises.
    ScopedEnv stub("K32_STUB_LEVEL", std::to_string(level));
    ASSERT_EQ(test.app.InitApp(), 0);
    test.app.InitMainWindow();
  }
  korvaneApp& App() { return test.app; }
  korvaneMDIClient& Client() { return *test.app.mdiClient; }
  korvaneCommandRouter& Router() { return *test.app.router; }

  // Every kind of document opens, as once their subsystems are there.
  void RegisterViews() {
    for (const DocTemplate& t : DocTemplates()) {
      // Copied so that the factory, which runs long after this loop has ended, keeps its own kind.
      const DocKind kind = t.kind;
      // Replaces the factory of this kind. Each open adds one entry to opened and one to views, so
      // the same index in both means the same document.
      App().docManager.SetViewFactory(kind, [this, kind](const std::string& path) {
        auto* view = new FakeView;
        view->setWindowTitle(QString::fromStdString(path));
        // The upload test relies on this entry: the posted CM_UPLOADCONFIG ends up in the site
        // view's received list.
        if (kind == DocKind::Site) view->Handle(CM_UPLOADCONFIG);
        // The comma operator puts both calls under the one condition. Only project views take Open
        // and New, which NewAndOpenGoToTheOpenProject checks.
        if (kind == DocKind::Project) view->Handle(CM_FILEOPEN), view->Handle(CM_FILENEW);
        opened.emplace_back(kind, path);
        views.push_back(view);
        return view;
      });
    }
  }
  // Gives a path in the fixture's folder. With create false the file is not made, for tests that
  // need only a name to answer a dialog with.
  std::string File(const std::string& name, bool create = true) {
    const auto path = (root.path() / name).string();
    if (create) testsupport::WriteFileBytes(path, "x");
    return path;
  }

  // Closed windows go at the next turn of the event loop.
  static void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // The base class is constructed before the members, so root is ready when the settings path is
  // built from it.
  TestApp test{(root.path() / "korvane.ini").string()};
  // A record of every open, not of what is open now: closing a window removes nothing from it.
  std::vector<std::pair<DocKind, std::string>> opened;
  // Plain pointers that the fixture does not own. Once a view's window has been closed and
  // flushed, its entry must not be used.
  std::vector<FakeView*> views;
};

// Adds the level parameter in a class of its own, so that the TEST_F tests on Routing stay plain
// tests that run once.
class RoutingAtLevel : public Routing, public ::testing::WithParamInterface<int> {};

}  // namespace

TEST_P(RoutingAtLevel, EnablersGrantTheApplicationsCommandsByTheLoginsLevel) {
  // The same value drives the stub login and the expected result, so both always speak of one
  // level.
  const int level = GetParam();
  Start(level);
  RegisterViews();
  // A command without a handler is disabled at any level. Empty handlers fill those gaps, so what
  // remains to decide is the access level; handlers the application already has are kept.
  for (const CommandInfo& command : MainCommands())
    if (command.access && !App().responses.Handles(command.id)) App().SetCommandHandler(command.id, [] {});
  // Brings the actions into line with the handlers just added; the loop below then compares the
  // router's answer and the action's state with the same expectation.
  Router().UpdateEnablers();
  for (const CommandInfo& command : MainCommands()) {
    // A command without an access rule is left to the views and has no entry in the sets above.
    if (!command.access) continue;
    EXPECT_EQ(Router().IsEnabled(command.id), Expected(command.id, level)) << command.id << " at level " << level;
    EXPECT_EQ(App().MainWindow()->Action(command.id)->isEnabled(), Expected(command.id, level)) << command.id;
  }
  // Buttons that views handle stay disabled while no view is open.
  for (int id : {CM_FILESAVE, CM_EDITLADDER, CM_FILEPRINT, CM_SITEADDRESS})
    EXPECT_FALSE(App().MainWindow()->Action(id)->isEnabled()) << id;
}
// Covers both sides of each limit: 0 and 1, 1 and 2, 3 and 4.
INSTANTIATE_TEST_SUITE_P(Levels, RoutingAtLevel, ::testing::Values(0, 1, 2, 3, 4));

TEST_F(Routing, CommandsWithoutTheirSubsystemStayDisabled) {
  // Level 0 passes every access rule, so a command found disabled here lacks a handler rather than
  // a right.
  Start(0);
  // No views are registered and no handlers added in this test, so nothing can carry out these
  // commands.
  for (int id : {CM_COLDSTART, CM_RTUSTATUS, CM_PCPORT, CM_EVENTLOG, CM_FILENEW, CM_FILEOPEN, CM_PROJECTOPEN,
                 CM_CFGUPLOAD})
    EXPECT_FALSE(Router().IsEnabled(id)) << id;
  // These work with no handler from the test, since the application brings its own.
  for (int id : {CM_FILEDELETE, CM_HELPABOUT, CM_HELPCONTENTS, CM_SHOWLOGFILES, CM_EXIT})
    EXPECT_TRUE(Router().IsEnabled(id)) << id;
  int runs = 0;
  // Adding the handler is enough for the router: the next IsEnabled already sees it.
  App().SetCommandHandler(CM_RTUSTATUS, [&] { ++runs; });
  EXPECT_TRUE(Router().IsEnabled(CM_RTUSTATUS));
  // Qt ignores trigger() on a disabled action. The action is enabled by hand, as it is not
  // refreshed between the new handler and the click.
  App().MainWindow()->Action(CM_RTUSTATUS)->setEnabled(true);
  App().MainWindow()->Action(CM_RTUSTATUS)->trigger();
  EXPECT_EQ(runs, 1);
}

TEST_F(Routing, TheActiveViewHandlesACommandBeforeTheApplication) {
  Start(0);
  RegisterViews();
  // The answer is queued first, because CmFileOpen asks for its path while it runs.
  prompter.AnswerPath(File("north.sdb"));
  App().CmFileOpen();
  ASSERT_EQ(views.size(), 1u);
  // The application handles this command too, as the test above shows, so the entry in received
  // proves that the view was asked first.
  views[0]->Handle(CM_HELPABOUT);
  EXPECT_TRUE(Router().Route(CM_HELPABOUT));
  EXPECT_EQ(views[0]->received, std::vector<int>{CM_HELPABOUT});
  // The MDI client carries printing for the active child.
  EXPECT_TRUE(Router().IsEnabled(CM_FILEPRINTPREVIEW));
}

TEST_F(Routing, ConfigurationUploadOpensAnEmptySiteAndPostsTheUploadToIt) {
  // Level 2 may upload a configuration but may not use CM_FILENEW. The empty site must therefore
  // open without the right to the New command.
  Start(2);
  RegisterViews();
  App().MainWindow()->Action(CM_CFGUPLOAD)->setEnabled(true);
  App().MainWindow()->Action(CM_CFGUPLOAD)->trigger();
  ASSERT_EQ(views.size(), 1u);
  // The site has a path but no file yet: opening it writes nothing to disk.
  EXPECT_FALSE(std::filesystem::exists(opened[0].second));
  EXPECT_TRUE(views[0]->received.empty()) << "posted, not called";
  // Turns the event loop until the posted command arrives; without it received would stay empty.
  guitest::WaitFor([&] { return !views[0]->received.empty(); }, 1000);
  EXPECT_EQ(views[0]->received, std::vector<int>{CM_UPLOADCONFIG});
}

TEST_F(Routing, OpeningAFileThatIsOpenActivatesItsWindow) {
  Start(3);
  RegisterViews();
  const std::string north = File("north.sdb"), south = File("south.sdb");
  // One answer for each of the three opens below, used in this order.
  prompter.AnswerPath(north).AnswerPath(south).AnswerPath(north);
  App().CmFileOpen();
  App().CmFileOpen();
  // South is in front after two opens, so the third has a window to switch away from.
  ASSERT_EQ(Client().activeSubWindow()->widget(), views[1]);
  App().CmFileOpen();
  // Still two views: the third open did not run the factory again.
  EXPECT_EQ(views.size(), 2u);
  EXPECT_EQ(Client().viewCount, 2);
  EXPECT_EQ(Client().activeSubWindow()->widget(), views[0]);
  // North was opened twice but is listed once.
  EXPECT_EQ(App().recentFiles->Entries(), (std::vector<std::string>{south, north}));
}

TEST_F(Routing, ClosingTheLastDocumentWindowResetsTheRtuAddress) {
  Start(0);
  RegisterViews();
  // A site and a ladder file, so the count covers documents of different kinds.
  prompter.AnswerPath(File("a.sdb")).AnswerPath(File("b.ll"));
  App().CmFileOpen();
  App().CmFileOpen();
  // A window put straight into the client, not opened through a document template; viewCount stays
  // at 2 with it open.
  auto* terminal = new korvaneMDIChild(Client(), QStringLiteral("Terminal"), new QPlainTextEdit);
  terminal->show();
  ASSERT_EQ(Client().viewCount, 2);
  // Any value but 0 would do, as 0 is what the reset leaves.
  App().comms->SetRtuAddress(7);
  // The view's parent is its MDI window, and it is that window which has to close.
  views[0]->parentWidget()->close();
  Flush();
  EXPECT_EQ(Client().viewCount, 1);
  // The ladder file is still open, so the address must survive the first close.
  EXPECT_EQ(App().comms->RtuAddress(), 7);
  terminal->close();  // not a document view: no count change
  Flush();
  EXPECT_EQ(Client().viewCount, 1);
  views[1]->parentWidget()->close();
  Flush();
  EXPECT_EQ(Client().viewCount, 0);
  EXPECT_EQ(App().comms->RtuAddress(), 0);
}

TEST_F(Routing, DroppedFilesOpenOnlyWithAMatchingTemplate) {
  Start(1);
  RegisterViews();
  // The signal is emitted directly in place of a real drop. The name main.LL also checks that the
  // extension matches in upper case.
  emit App().MainWindow()->FilesDropped(
      {QString::fromStdString(File("main.LL")), QString::fromStdString(File("notes.txt"))});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].first, DocKind::Ladder);
  // The text file is passed over without a message or a question.
  EXPECT_TRUE(prompter.Questions().empty());
}

TEST_F(Routing, AProjectChosenInTheSiteDialogClosesEveryWindowFirst) {
  Start(0);
  RegisterViews();
  // The second answer names a project although CmFileOpen asks for a site. The extension, in
  // capitals here, decides what is opened.
  prompter.AnswerPath(File("a.sdb")).AnswerPath(File("job.PRJ", false));
  App().CmFileOpen();
  App().comms->SetRtuAddress(9);
  App().CmFileOpen();
  Flush();
  // Two opens in all; the window count below shows that only one of them is still there.
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1].first, DocKind::Project);
  EXPECT_EQ(Client().subWindowList().size(), 1);
  // The last document window closed before the project opened, and that reset the address from 9
  // to 0.
  EXPECT_EQ(App().comms->RtuAddress(), 0);
  EXPECT_EQ(Client().viewCount, 1);
}

TEST_F(Routing, OpenProjectWithAWindowOpenAsksFirst) {
  Start(0);
  RegisterViews();
  // The path answers the file dialog of the first command, and IDNO the question of the second.
  prompter.AnswerPath(File("a.sdb")).Answer(platform::IDNO);
  App().CmFileOpen();
  App().CmProjectOpen();
  const auto questions = prompter.Questions();
  // The prompter counts the file dialog as a question too: index 0 is that dialog, index 1 the
  // warning. A third entry would mean that the project dialog came up despite the No.
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[1].text,
            "Cannot have multiple Project Files open.\nDo you want to close the existing project file\n"
            "and open a new one?");
  EXPECT_EQ(questions[1].caption, "Open Project");
  EXPECT_EQ(questions[1].buttons, platform::Buttons::YesNo);
  EXPECT_EQ(opened.size(), 1u);
  // Both queued answers were used.
  EXPECT_EQ(prompter.Pending(), 0u);
}

TEST_F(Routing, NewAndOpenGoToTheOpenProject) {
  Start(0);
  RegisterViews();
  prompter.AnswerPath(File("job.prj", false));
  App().CmProjectOpen();
  // FakeView does not touch the settings, so the test itself marks the project as open.
  App().settings.projectOpen = 1;
  App().CmFileOpen();
  App().CmFileNew();
  // The commands do not reach the view at once, so the test waits until both are there and then
  // checks their order.
  guitest::WaitFor([&] { return views[0]->received.size() == 2; }, 1000);
  EXPECT_EQ(views[0]->received, (std::vector<int>{CM_FILEOPEN, CM_FILENEW}));
  EXPECT_EQ(prompter.Questions().size(), 1u) << "no file dialog while a project is open";
}

TEST_F(Routing, NewOpensAnEmptySiteNamedNewInTheTemporaryFolder) {
  // Level 1 is the last that may create a site.
  Start(1);
  RegisterViews();
  App().CmFileNew();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(std::filesystem::path(opened[0].second).filename(), "NEW.SDB");
  // The factory titled the view with the whole path it was given; for a new site the window shows
  // just the file name.
  EXPECT_EQ(views[0]->windowTitle(), "NEW.SDB");
}

TEST_F(Routing, DeleteRemovesOnlyTheSiteFileAndReportsAFailure) {
  Start(0);
  const std::string site = File("pump.sdb"), variables = File("pump.VAR");
  // The same path twice: the first delete removes the file, and the second fails because it is
  // gone.
  prompter.AnswerPath(site).AnswerPath(site);
  App().CmFileDelete();
  EXPECT_FALSE(std::filesystem::exists(site));
  // The variables file shares the site's name and stays where it is.
  EXPECT_TRUE(std::filesystem::exists(variables));
  App().CmFileDelete();
  ASSERT_EQ(prompter.Messages(), std::vector<std::string>{"Unable to delete site."});
  EXPECT_EQ(prompter.Questions().back().caption, "Delete Site");
}

TEST_F(Routing, RecentFilesOpenBelowLevelFourOnly) {
  Start(4);
  RegisterViews();
  App().recentFiles->Add(File("a.sdb"));
  // Entry 0 is the file just added. At level 4 the call returns without opening it.
  App().CmMruFile(0);
  EXPECT_TRUE(opened.empty());
  // Changed in place without a new login: the level is read at each call.
  App().accessLevel = 3;
  App().CmMruFile(0);
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(Routing, MenuCarriesTextsHintsAndTheActiveViewsOwnPopups) {
  Start(0);
  RegisterViews();
  QMenuBar* bar = App().MainWindow()->menuBar();
  QStringList titles;
  for (QAction* action : bar->actions()) titles << action->text();
  EXPECT_EQ(titles, (QStringList{"&File", "&View", "&Utilities", "&Configuration", "&Help"}));
  QAction* open = App().MainWindow()->Action(CM_FILEOPEN);
  EXPECT_EQ(open->text(), "&Open new or existing Site ...");
  EXPECT_EQ(open->statusTip(), "Open a new or existing Site");

  // A view's pop-ups take the place of the frame's of the same group.
  auto descr = std::make_shared<korvaneMenuDescr>();
  // The main window is the parent and so deletes both menus; descr only refers to them.
  auto* site = new QMenu(QStringLiteral("&Configuration"), App().MainWindow());
  auto* logic = new QMenu(QStringLiteral("&Logic"), App().MainWindow());
  // The frame has its own Configuration pop-up in this group, which this menu displaces. The frame
  // shows nothing in the Object group, so Logic comes in as an additional title before Help.
  descr->Group(MenuGroup::Container).push_back(site);
  descr->Group(MenuGroup::Object).push_back(logic);
  // Replaces the site factory from RegisterViews. It captures the local descr by reference, so it
  // may run only while this test does.
  App().docManager.SetViewFactory(DocKind::Site, [&](const std::string&) {
    auto* view = new FakeView;
    view->menus = descr;
    return view;
  });
  prompter.AnswerPath(File("a.sdb"));
  App().CmFileOpen();
  QCoreApplication::processEvents();
  titles.clear();
  for (QAction* action : bar->actions()) titles << action->text();
  EXPECT_EQ(titles, (QStringList{"&File", "&View", "&Utilities", "&Configuration", "&Logic", "&Help"}));
  // The title is the same as the frame's, so only the pointer tells that the view's own menu took
  // its place.
  EXPECT_EQ(bar->actions()[3]->menu(), site);
}

namespace {

// A document view that records the keys that reach it.
class KeyView : public FakeView {
 public:
  std::vector<QKeyCombination> keys;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // A simulated Ctrl+P also sends the press of the Control key itself, which is left out so that
    // keys holds just the combination. Nothing is passed on to the text editor.
    if (event->key() != Qt::Key_Control) keys.push_back(event->keyCombination());
  }
};

}  // namespace

// Ctrl+P is the frame's accelerator of the ladder window's Go To Page: it
// runs that command where the active window enables it, and elsewhere the
// key reaches the focused window as if there were no accelerator.
TEST_F(Routing, AnAcceleratorTakesItsKeyOnlyWhereTheActiveWindowEnablesItsCommand) {
  Start(0);
  korvaneMainFrame& frame = *App().MainWindow();
  frame.show();
  frame.activateWindow();
  // Shortcuts work only in the active window, so the test stops here if the frame does not become
  // active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  // The first pass has a view that handles Go To Page, the second one that does not.
  for (const bool handles : {true, false}) {
    auto* view = new KeyView;
    if (handles) view->Handle(CM_GOTOPAGE);
    auto* child = new korvaneMDIChild(Client(), QStringLiteral("window"), view);
    child->show();
    Client().setActiveSubWindow(child);
    view->setFocus();
    QCoreApplication::processEvents();
    // The key is aimed at this view; without the focus the second pass would prove nothing.
    ASSERT_EQ(QApplication::focusWidget(), view);

    QTest::keyClick(view, Qt::Key_P, Qt::ControlModifier);
    QCoreApplication::processEvents();
    if (handles) {
      EXPECT_EQ(view->received, std::vector<int>{CM_GOTOPAGE});
      // A key taken as an accelerator must not reach the view as typing as well.
      EXPECT_TRUE(view->keys.empty());
    } else {
      EXPECT_TRUE(view->received.empty());
      EXPECT_EQ(view->keys, std::vector<QKeyCombination>{QKeyCombination(Qt::ControlModifier, Qt::Key_P)});
    }
    // Deletes the view too, so the checks come first. The second pass then starts without a window
    // that handles the command.
    delete child;
  }
}


// A dialog closed from the keyboard leaves no window active where no window
// manager activates the next one: the frame is activated, so that its
// accelerators reach the active window's command again without a click.
TEST_F(Routing, AfterADialogClosesTheFramesAcceleratorsReachTheActiveWindowsCommand) {
  Start(0);
  korvaneMainFrame& frame = *App().MainWindow();
  frame.show();
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  auto* view = new KeyView;
  view->Handle(CM_GOTOPAGE);
  auto* child = new korvaneMDIChild(Client(), QStringLiteral("window"), view);
  child->show();
  Client().setActiveSubWindow(child);
  view->setFocus();

  // On the stack although it has a parent: it is destroyed at the end of the test, before the
  // frame, so it is not deleted twice.
  QDialog dialog(&frame);
  auto* close = new QPushButton(QStringLiteral("&Close"), &dialog);
  QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
  // Set up before exec(), which blocks; the function runs inside the dialog's own event loop.
  // Alt+C is the mnemonic of the Close button.
  QTimer::singleShot(0, &dialog, [&] {
    // The key goes to the dialog once it is the active window; a dialog it
    // does not close is rejected after a while instead of waiting forever.
    if (QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }))
      QTest::keyClick(&dialog, Qt::Key_C, Qt::AltModifier);
    if (!QTest::qWaitFor([&] { return !dialog.isVisible(); })) dialog.reject();
  });
  // Accepted comes only from the Close button, so a dialog rejected by the fallback above fails
  // here.
  ASSERT_EQ(dialog.exec(), QDialog::Accepted);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  ASSERT_EQ(QGuiApplication::focusWindow(), frame.windowHandle());
  // Sent to the window that has the focus rather than to the view, so the key takes the way of a
  // real key press.
  QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_P, Qt::ControlModifier);
  QCoreApplication::processEvents();
  EXPECT_EQ(view->received, std::vector<int>{CM_GOTOPAGE});
  EXPECT_TRUE(view->keys.empty());
  delete child;
}
