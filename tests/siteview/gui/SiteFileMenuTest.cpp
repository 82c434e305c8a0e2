// The File menu's New, Open, Save, Save As and Close reach the site window
// through the main frame's actions, the command router and the site template.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPageSize>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <functional>

#include "SiteWindowFixture.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "comms/KorvaneV2Comms.h"
#include "platform/MessageBox.h"
#include "shell/CommandIds.h"
#include "shell/DialogFolder.h"
#include "shell/FrameTexts.h"
#include "shell/gui/KorvaneApp.h"
#include "shell/gui/KorvaneCommandRouter.h"
#include "shell/gui/KorvaneDocManager.h"
#include "shell/gui/KorvaneMDIClient.h"
#include "shell/gui/KorvaneMainFrame.h"
#include "shell/gui/KorvaneMainMenu.h"
#include "shell/gui/KorvanePrinter.h"
#include "site/KorvaneSiteDocument.h"
#include "site/TextField.h"
#include "siteview/SiteViewCommands.h"
#include "siteview/gui/KorvaneSiteView.h"

using namespace Korvane32;
using testsupport::ReadFileBytes;

namespace {

// The tests share the fixture's app, its temporary root folder and the prompter that stands in for
// the user. An answer is handed to the prompter before the command that asks for it is chosen,
// because Choose returns after the dialog is over. The outcome is then read in three places: the
// document of the active site view, the bytes of the file on disk, and the questions and messages
// the prompter recorded.
class SiteFileMenu : public SiteWindowFixture {};

TEST_F(SiteFileMenu, OpenChangeSaveCloseAndReopenGivesTheExpectedFile) {
  const std::filesystem::path site = root.path() / "Reservoir.sdb";
  // The site is saved further down, so the test works on copies. The files in data stay as they
  // were and serve as the expected bytes. Site and .VAR file keep the same stem side by side.
  std::filesystem::copy_file(data / "Reservoir.sdb", site);
  std::filesystem::copy_file(data / "Reservoir.VAR", root.path() / "Reservoir.VAR");

  prompter.AnswerPath(site.string());
  ASSERT_TRUE(Choose(CM_FILEOPEN));
  korvaneSiteView* view = ActiveSiteView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::string(FieldText(view->siteDocument->description)), "Hill reservoir");
  EXPECT_EQ(view->siteDocument->variableCount, 2);
  // The link's RTU address follows the open site: 23 here, and 0 again once the window is closed
  // below.
  EXPECT_EQ(theComms.RtuAddress(), 23);
  EXPECT_EQ(app.statusText1->text(), "Site 23: RESERVR");
  ASSERT_NE(app.mainMenu->Popup("&Logic"), nullptr) << "the site window's menu joins the frame's";

  // The field is written straight into the document, past the dialogs, so the modified flag has to
  // be set by hand on the next line.
  CopyField(view->siteDocument->description, "Hill reservoir, stage 2");
  view->siteDocument->modified = 1;
  ASSERT_TRUE(Choose(CM_FILESAVE));
  // No answer is queued for this close: the save just before has cleared the modified flag, so
  // there is nothing to ask about.
  ASSERT_TRUE(Choose(CM_FILECLOSE));
  EXPECT_TRUE(app.mdiClient->subWindowList().isEmpty());
  EXPECT_EQ(theComms.RtuAddress(), 0);

  // The whole file is compared byte by byte, which also catches a change outside the edited
  // description. The .VAR file must come through the save unaltered.
  EXPECT_EQ(ReadFileBytes(site), ReadFileBytes(data / "Reservoir-saved.sdb"));
  EXPECT_EQ(ReadFileBytes(root.path() / "Reservoir.VAR"), ReadFileBytes(data / "Reservoir.VAR"));

  prompter.AnswerPath(site.string());
  ASSERT_TRUE(Choose(CM_FILEOPEN));
  // The view is fetched again because the close ended the first window; the old pointer must not
  // be used after it.
  view = ActiveSiteView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::string(FieldText(view->siteDocument->description)), "Hill reservoir, stage 2");
  // Saving the reloaded site without an edit must give the same bytes, so reading and writing lose
  // nothing between them.
  ASSERT_TRUE(Choose(CM_FILESAVE));
  EXPECT_EQ(ReadFileBytes(site), ReadFileBytes(data / "Reservoir-saved.sdb"));
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{}) << "nothing went wrong on the way";
}

// Variables List closed from the keyboard: the keys typed next reach the
// site window (the frame is active again, as a window manager would make
// it), so Ctrl+S saves without a click first.
TEST_F(SiteFileMenu, CtrlSAfterTheVariablesListIsClosedWithAltCSavesTheSite) {
  const std::filesystem::path site = root.path() / "Reservoir.sdb";
  std::filesystem::copy_file(data / "Reservoir.sdb", site);
  std::filesystem::copy_file(data / "Reservoir.VAR", root.path() / "Reservoir.VAR");
  QWidget* frame = app.MainWindow();
  // The frame has to be the active window before the list opens, or its return to active
  // afterwards would prove nothing.
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  korvaneSiteView& view = OpenSiteWindow(site);
  // Marked by hand so that the cleared flag at the end shows that Ctrl+S really saved.
  view.siteDocument->modified = 1;

  // The timer is set before the command because Choose does not return until the modal list is
  // closed. The lambda therefore runs inside the list's own event loop, where activeModalWidget
  // finds the list.
  QTimer::singleShot(0, frame, [] {
    // Alt+C once the list is the active window; a list it does not close is
    // closed after a while instead of waiting forever.
    QWidget* list = QApplication::activeModalWidget();
    // Alt+C is held back until the list is active, as a key sent earlier might not reach its
    // button. The wait gives up after Qt's default timeout.
    if (QTest::qWaitFor([list] { return QApplication::activeWindow() == list; }))
      QTest::keyClick(list, Qt::Key_C, Qt::AltModifier);
    if (!QTest::qWaitFor([list] { return !list->isVisible(); })) list->close();
  });
  ASSERT_TRUE(Choose(CM_VARIABLESLIST));
  ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  // The key goes to whichever window has the focus, not to the site view by name. Sent directly to
  // the view, it could save even if closing the list had left the focus elsewhere.
  QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(view.siteDocument->IsModified());
}

TEST_F(SiteFileMenu, NewSiteStartsInTheTemporaryFolderAndSaveAsNamesIt) {
  ASSERT_TRUE(Choose(CM_FILENEW));
  korvaneSiteView* view = ActiveSiteView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->siteDocument->GetDocPath().filename(), "NEW.SDB");
  EXPECT_EQ(view->GetPrintoutLineCount(), 74) << "a new site has its one default port";

  // The name is chosen with a foreign extension on purpose: "Pump Station.txt" must be saved as
  // "Pump Station.SDB", with "Pump Station.VAR" beside it.
  const std::filesystem::path chosen = root.path() / "Pump Station.txt";
  prompter.AnswerPath(chosen.string());
  ASSERT_TRUE(Choose(CM_FILESAVEAS));

  const std::filesystem::path saved = root.path() / "Pump Station.SDB";
  EXPECT_EQ(ReadFileBytes(saved), view->siteDocument->FormatSite_INIFormat());
  EXPECT_TRUE(std::filesystem::exists(root.path() / "Pump Station.VAR"));
  // The site name is taken from the file name and cut to eight characters: "Pump Station" gives
  // "Pump Sta", the blank counted.
  EXPECT_EQ(std::string(FieldText(view->siteDocument->siteName)), "Pump Sta");
  EXPECT_EQ(app.docManager.FindView(saved.string()), view) << "the document manager knows the new path";

  // Opening the saved file again brings its window forward instead of a second one.
  prompter.AnswerPath(saved.string());
  ASSERT_TRUE(Choose(CM_FILEOPEN));
  EXPECT_EQ(app.mdiClient->subWindowList().size(), 1);
}

// An uploaded site lives on a made-up path until it is saved: the main
// window names it "Uploaded", never that path, and shows the file once saved.
TEST_F(SiteFileMenu, AnUploadedSiteIsCaptionedUploadedUntilSaved) {
  korvaneSiteView& view = OpenSiteWindow(UploadedSitePath());
  EXPECT_EQ(app.MainWindow()->windowTitle(), "Korvane 32 - Uploaded");

  const std::filesystem::path chosen = root.path() / "Reservoir.SDB";
  // This name already ends in .SDB, so the document's path must equal it exactly, and the caption
  // shows it in full.
  prompter.AnswerPath(chosen.string());
  ASSERT_TRUE(Choose(CM_FILESAVEAS));
  EXPECT_EQ(view.siteDocument->GetDocPath(), chosen);
  EXPECT_EQ(app.MainWindow()->windowTitle().toStdString(), "Korvane 32 - " + chosen.string());
}

TEST_F(SiteFileMenu, CloseOfAModifiedSiteCanBeCancelled) {
  ASSERT_TRUE(Choose(CM_FILENEW));
  ActiveSiteView()->siteDocument->modified = 1;
  prompter.Answer(platform::IDCANCEL);
  // Choose is true although the window stays open: it tells that the command was carried out, not
  // that the user agreed to the close.
  ASSERT_TRUE(Choose(CM_FILECLOSE));
  EXPECT_EQ(app.mdiClient->subWindowList().size(), 1);
  EXPECT_EQ(prompter.Questions().at(0).caption, "Close Site");
}

TEST_F(SiteFileMenu, SaveAndPrintToTextFileFollowTheAccessLevel) {
  ASSERT_TRUE(Choose(CM_FILENEW));
  app.accessLevel = 2;
  // At level 2 Save and Save As are enabled while Print to Text File is not.
  app.router->UpdateEnablers();
  EXPECT_TRUE(app.router->IsEnabled(CM_FILESAVE));
  EXPECT_TRUE(app.router->IsEnabled(CM_FILESAVEAS));
  EXPECT_FALSE(app.router->IsEnabled(CM_PRINTTOTEXTFILE));
  // UpdateEnablers is not called again here. IsEnabled must already answer for level 4, where Save
  // is refused and Close still allowed.
  app.accessLevel = 4;
  EXPECT_FALSE(app.router->IsEnabled(CM_FILESAVE));
  EXPECT_TRUE(app.router->IsEnabled(CM_FILECLOSE));
}

TEST_F(SiteFileMenu, PrintOfTheSiteWindowHasAPageForEveryPartOfThePrintout) {
  ASSERT_TRUE(Choose(CM_FILENEW));
  korvanePrinter& printer = app.mdiClient->Printer();
  const std::filesystem::path pdf = root.path() / "site.pdf";
  printer.Device().setOutputFormat(QPrinter::PdfFormat);
  printer.Device().setOutputFileName(QString::fromStdString(pdf.string()));
  printer.Device().setPageSize(QPageSize(QPageSize::A6));  // small pages: more than one
  // The print dialog is replaced by one that agrees at once, since a real one would wait for a
  // user. Format, file name and page size are set beforehand on the device.
  printer.printDialog = [](QPrinter&, QWidget*) { return true; };

  ASSERT_TRUE(Choose(CM_FILEPRINT));

  // Latin-1 turns each byte into one character, so the binary parts of the PDF do not upset the
  // search.
  const QString bytes = QString::fromLatin1(ReadFileBytes(pdf));
  // Each page of a PDF is an object of type /Page, while the node that gathers them is of type
  // /Pages. The [^s] keeps that node out of the count.
  const int pages = static_cast<int>(bytes.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
  EXPECT_GT(pages, 1);
  EXPECT_EQ(pages, printer.State().maxPage) << "the printout stops after the site window's last page";
  EXPECT_FALSE(app.printing);
}

// The file dialogs start where the user last chose a file, the home folder
// at first; a site with a file of its own starts Save As on that file.
TEST_F(SiteFileMenu, FileDialogsStartInTheFolderLastUsed) {
  // The remembered folder outlives a single test, so it is cleared at the start and again at the
  // end. Otherwise the order of the tests would decide where the first dialog opens.
  ResetDialogFolder();
  const std::filesystem::path home = root.path() / "home";
  const std::filesystem::path sites = root.path() / "sites";
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(sites);
  std::filesystem::copy_file(data / "Reservoir.sdb", sites / "north.sdb");
  // HOME points into the test's own root, so the expected home folder is known on any machine.
  testsupport::ScopedEnv homeEnv("HOME", home.string());
  using Kind = testsupport::RecordedQuestion::Kind;
  auto lastDialog = [&] { return prompter.Questions().back(); };

  ASSERT_TRUE(Choose(CM_FILENEW));
  korvaneSiteView* newSite = ActiveSiteView();
  // A cancelled dialog must not change the remembered folder: the Open that follows still starts
  // in home.
  prompter.Cancel();
  ASSERT_TRUE(Choose(CM_FILESAVEAS));
  EXPECT_EQ(lastDialog().kind, Kind::SaveFile);
  EXPECT_EQ(lastDialog().folder, home) << "not the temporary folder of the new site";

  prompter.AnswerPath((sites / "north.sdb").string());
  ASSERT_TRUE(Choose(CM_FILEOPEN));
  // The recorded folder is where the dialog started, before the answer was given. The move to
  // sites shows from the next dialog on.
  EXPECT_EQ(lastDialog().folder, home);
  korvaneSiteView* north = ActiveSiteView();

  // Opening north.sdb made its window active, so the new site is brought back first. It has no
  // chosen file of its own and must now start in sites.
  app.mdiClient->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(newSite->parentWidget()));
  prompter.Cancel();
  ASSERT_TRUE(Choose(CM_FILESAVEAS));
  EXPECT_EQ(lastDialog().folder, sites);

  prompter.Cancel();
  ASSERT_TRUE(Choose(CM_FILEDELETE));
  EXPECT_EQ(lastDialog().folder, sites);
  EXPECT_EQ(lastDialog().caption, "Delete Site");
  EXPECT_EQ(lastDialog().acceptLabel, "Delete");
  EXPECT_TRUE(std::filesystem::exists(sites / "north.sdb"));

  // Back to the site with its own file. The folder would be sites either way by now; the suggested
  // name "north.sdb" is what shows that its file is used.
  app.mdiClient->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(north->parentWidget()));
  prompter.Cancel();
  ASSERT_TRUE(Choose(CM_FILESAVEAS));
  EXPECT_EQ(lastDialog().folder, sites);
  EXPECT_EQ(lastDialog().text, "north.sdb");
  ResetDialogFolder();
}

// Exit, the window's close box and Alt+F4 ask every window before any
// closes: Cancel on the modified site leaves all of them open.
TEST_F(SiteFileMenu, ExitAsksEveryWindowBeforeAnyCloses) {
  for (const char* name : {"north.sdb", "south.sdb"}) {
    const std::filesystem::path site = root.path() / name;
    std::filesystem::copy_file(data / "Reservoir.sdb", site);
    prompter.AnswerPath(site.string());
    ASSERT_TRUE(Choose(CM_FILEOPEN));
  }
  ActiveSiteView()->siteDocument->modified = 1;  // south, opened last
  const auto before = ReadFileBytes(root.path() / "south.sdb");
  // Both ways out run through the same checks: the menu command, and closing the frame as its
  // close box does.
  std::function<void()> ways[] = {[&] { Choose(CM_EXIT); }, [&] { app.MainWindow()->close(); }};
  for (const auto& exit : ways) {
    // One answer is enough for each attempt, because north is unmodified and closes without a
    // question.
    prompter.Answer(platform::IDCANCEL);
    exit();
    EXPECT_EQ(prompter.Questions().back().caption, "Close Site");
    EXPECT_EQ(app.mdiClient->subWindowList().size(), 2);
    EXPECT_TRUE(app.MainWindow()->isVisible());
  }
  prompter.Answer(platform::IDNO);
  ASSERT_TRUE(Choose(CM_EXIT));
  EXPECT_TRUE(app.mdiClient->subWindowList().isEmpty());
  EXPECT_FALSE(app.MainWindow()->isVisible());
  EXPECT_EQ(ReadFileBytes(root.path() / "south.sdb"), before) << "No keeps the file as it was";
  // The five are two Open dialogs, two exits answered with Cancel and the last one answered with
  // No.
  EXPECT_EQ(prompter.Questions().size(), 5u) << "each window is asked once per exit";
}

// The link is left only once the program really ends: an exit the user
// cancels keeps it serving the windows; one agreed to saves first.
TEST_F(SiteFileMenu, ExitSavesTheModifiedSiteAndOnlyThenLeavesTheLink) {
  const std::filesystem::path site = root.path() / "Reservoir.sdb";
  std::filesystem::copy_file(data / "Reservoir.sdb", site);
  prompter.AnswerPath(site.string());
  ASSERT_TRUE(Choose(CM_FILEOPEN));
  korvaneSiteView* view = ActiveSiteView();
  ASSERT_NE(view, nullptr);
  // This is the same edit as in the open and save test, so the same expected file serves for the
  // comparison after the exit.
  CopyField(view->siteDocument->description, "Hill reservoir, stage 2");
  view->siteDocument->modified = 1;

  prompter.Answer(platform::IDCANCEL);
  ASSERT_TRUE(Choose(CM_EXIT));
  EXPECT_TRUE(app.MainWindow()->isVisible());
  EXPECT_FALSE(theComms.ExchangesCancelled()) << "the program runs on: its windows still talk to the RTU";

  prompter.Answer(platform::IDYES);
  ASSERT_TRUE(Choose(CM_EXIT));
  EXPECT_FALSE(app.MainWindow()->isVisible());
  EXPECT_EQ(ReadFileBytes(site), ReadFileBytes(data / "Reservoir-saved.sdb"));
  EXPECT_TRUE(theComms.ExchangesCancelled());
}

// No fixture is used, so the test registers the site view itself. It does so before the manager is
// built, and the manager is given no factory directly: it must find the registered one.
TEST(SiteTemplate, RegisteredFactoryReachesEveryNewDocumentManager) {
  RegisterSiteView();
  korvaneDocManager manager;
  EXPECT_TRUE(manager.CanCreate(DocKind::Site));
}

}  // namespace
