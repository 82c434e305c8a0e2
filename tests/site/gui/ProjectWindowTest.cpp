// The project window as a user drives it: File > Open Project, adding sites
// and ladder files through the site dialog, keys, saving, closing and
// opening again, site windows opened from it and selecting it back.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "ScriptedPrompter.h"
#include "ProjectWindowFixture.h"
#include "TempFolder.h"
#include "comms/KorvaneV2Comms.h"
#include "platform/MessageBox.h"
#include "platform/Prompter.h"
#include "shell/CommandIds.h"
#include "shell/gui/KorvaneApp.h"
#include "shell/gui/KorvaneCommandRouter.h"
#include "shell/gui/KorvaneDocManager.h"
#include "shell/gui/KorvaneMDIClient.h"
#include "shell/gui/KorvaneMainFrame.h"
#include "shell/gui/KorvaneMainMenu.h"
#include "site/KorvaneSiteDocument.h"
#include "site/ProjectViewCommands.h"
#include "site/SiteProject.h"
#include "site/TextField.h"
#include "site/gui/KorvaneProjectSiteCfg.h"
#include "site/gui/KorvaneProjectView.h"
#include "siteview/gui/KorvaneSiteView.h"

using namespace Korvane32;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

// Runs whole user sessions against the real frame: a scripted prompter supplies paths and answers,
// commands go through the router, and keys and mouse events go straight to the widgets. Each test
// then compares the project's lines, the open windows, the status text, the comms address or the
// saved bytes. Answers and dialog handlers have to be set up before the action that needs them,
// because prompts and the modal site dialog are served while that action is still running. Settle
// lets posted commands and deferred deletes finish before the checks.
class ProjectWindow : public ProjectWindowFixture {
 protected:
  QWidget* ActiveView() {
    QMdiSubWindow* child = app.mdiClient->activeSubWindow();
    return child ? child->widget() : nullptr;
  }
  // Sending the event directly makes the test independent of keyboard focus. Settle is part of the
  // step because a key may post a command rather than run it at once.
  void Key(QWidget* view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(view, &press);
    Settle();
  }

  // Answers the next project site dialog: `fill` sees it, then OK is pressed
  // (or Cancel when `fill` returns false).
  void OnSiteDialog(std::function<bool(korvaneProjectSiteCfg&)> fill) {
    // The modal dialog holds up the call that opened it, so the test cannot touch it from the
    // outside. The timer fires inside the dialog's own event loop and looks every 5 ms until a
    // site dialog is the active modal widget.
    auto* timer = new QTimer(&app);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, fill] {
      auto* dialog = qobject_cast<korvaneProjectSiteCfg*>(QApplication::activeModalWidget());
      if (!dialog) return;
      // The timer stops before the handler runs, since the handler may process events itself and
      // another timeout would then enter it a second time. It is released with deleteLater because
      // it is still emitting the signal being handled.
      timer->stop();
      timer->deleteLater();
      if (fill(*dialog))
        dialog->CmOk();
      else
        dialog->reject();
    });
    timer->start();
  }

  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (int i = 0; i < ProjectView()->count(); ++i) lines.push_back(ProjectView()->item(i)->text().toStdString());
    return lines;
  }

  // Creates the parent folders as needed and writes the text byte for byte, so the CRLF line ends
  // and code page bytes in the tests reach the disk unchanged.
  std::filesystem::path Write(const std::string& name, const std::string& text) {
    const std::filesystem::path path = root.path() / name;
    std::filesystem::create_directories(path.parent_path());
    WriteFileBytes(path, text);
    return path;
  }

};

// The name in here, PUMP, differs from the file names some tests give it, which shows where a
// proposed name comes from. The RTU type is what a later test reads back as rtuType 6.
constexpr const char* kPumpSite =
    "[SYSTEM PARAMETERS]\r\nNAME = PUMP\r\nADDRESS = 005\r\nDESCRIPTION = Main pump\r\nRTU_TYPE = ZN-31\r\n";

TEST_F(ProjectWindow, CreateAddSaveCloseAndReopen) {
  const std::filesystem::path projectFile = root.path() / "plant" / "plant.prj";
  std::filesystem::create_directories(projectFile.parent_path());
  Write("plant/PUMPSTATION1.sdb", kPumpSite);

  prompter.AnswerPath(projectFile.string());
  ASSERT_TRUE(Choose(CM_PROJECTOPEN));
  ASSERT_NE(ProjectView(), nullptr);
  EXPECT_EQ(app.settings.projectOpen, 1);
  EXPECT_NE(OpenProject(), nullptr);
  ASSERT_NE(app.mainMenu->Popup("&Project"), nullptr) << "the project's menu joins the frame's";

  // File > New adds to the project; the site file proposes its identity.
  std::string proposed;
  OnSiteDialog([&](korvaneProjectSiteCfg& dialog) {
    // The fields are copied out here because the dialog is gone by the time the test can compare
    // them.
    proposed = (dialog.address->text() + "|" + dialog.name->text() + "|" + dialog.description->text() + "|" +
                dialog.filename->text())
                   .toStdString();
    EXPECT_FALSE(dialog.filename->isEnabled());
    return true;
  });
  prompter.AnswerPath((root.path() / "plant" / "PUMPSTATION1.sdb").string());
  ASSERT_TRUE(Choose(CM_FILENEW));
  // The address loses its leading zeros, 005 becoming 5. The name is the first eight characters of
  // the file name, PUMPSTATION1 giving PUMPSTAT, and not the NAME in the file. The path is
  // relative to the project's folder and the extension becomes .SDB.
  EXPECT_EQ(proposed, "5|PUMPSTAT|Main pump|.\\PUMPSTATION1.SDB");

  // A site file that does not exist yet proposes nothing; the user types.
  OnSiteDialog([](korvaneProjectSiteCfg& dialog) {
    EXPECT_TRUE(dialog.address->text().isEmpty());
    dialog.address->setText("0");  // refused: the dialog stays
    // Address 0 is below the range, so this OK raises the message answered by the IDOK queued
    // below and leaves the dialog open. The valid values follow, and returning true presses OK
    // again.
    dialog.CmOk();
    dialog.address->setText("17");
    dialog.name->setText("RESERVR");
    dialog.description->setText("Hill reservoir");
    return true;
  });
  // The path has no extension and its folder is not created. The site is still added, with .SDB
  // appended and a ladder line of the same base name.
  prompter.AnswerPath((root.path() / "res" / "reservoir").string());
  prompter.Answer(platform::IDOK);
  // End moves the selection to the last line first, and the new site then follows the pump site
  // and its ladder line.
  Key(ProjectView(), Qt::Key_End);
  Key(ProjectView(), Qt::Key_Insert);
  EXPECT_EQ(prompter.Messages().back(), "Invalid site address.\nSpecify an address in range (1-249).");

  // A ladder file below the first site's line.
  Key(ProjectView(), Qt::Key_Home);
  // With the site's own line selected, the ladder file goes directly below it, ahead of the ladder
  // line that came with the site.
  prompter.AnswerPath((root.path() / "lib" / "fb.LL").string());
  ASSERT_TRUE(Choose(CM_ADDSITEORLOGIC));

  const std::vector<std::string> expected = {
      "Site 005:       PUMPSTAT   Main pump                        .\\PUMPSTATION1.SDB",
      "  LadderLogic: ..\\lib\\fb.LL",
      "  LadderLogic: .\\PUMPSTATION1.LL",
      "Site 017:       RESERVR    Hill reservoir                   ..\\res\\reservoir.SDB",
      "  LadderLogic: ..\\res\\reservoir.LL",
  };
  EXPECT_EQ(Lines(), expected);
  // The selection stays on the site's line, and the status text and the comms address both follow
  // the selected site.
  EXPECT_EQ(ProjectView()->currentRow(), 0);
  EXPECT_EQ(app.statusText1->text(), "Site 5: PUMPSTAT");
  EXPECT_EQ(theComms.RtuAddress(), 5);

  ASSERT_TRUE(Choose(CM_FILESAVE));
  // The whole file is compared, so order and spacing count. Ladder files are numbered from 0 in
  // the order shown, the VAR path is the site file's path with another extension, and an empty
  // line ends each section.
  EXPECT_EQ(ReadFileBytes(projectFile),
            "[PUMPSTAT]\r\nADDRESS=5\r\nDESCRIPTION=Main pump\r\nSDB=.\\PUMPSTATION1.SDB\r\nVAR=.\\PUMPSTATION1.VAR\r\n"
            "0=..\\lib\\fb.LL\r\n1=.\\PUMPSTATION1.LL\r\n\r\n"
            "[RESERVR]\r\nADDRESS=17\r\nDESCRIPTION=Hill reservoir\r\nSDB=..\\res\\reservoir.SDB\r\n"
            "VAR=..\\res\\reservoir.VAR\r\n0=..\\res\\reservoir.LL\r\n\r\n");
  EXPECT_FALSE(ProjectView()->Project().modified);

  // The save cleared the modified flag, so no answer is queued for this close.
  ASSERT_TRUE(Choose(CM_FILECLOSE));
  EXPECT_EQ(ProjectView(), nullptr);
  EXPECT_EQ(app.settings.projectOpen, 0);
  EXPECT_EQ(OpenProject(), nullptr);
  EXPECT_EQ(app.projectView, nullptr);

  prompter.AnswerPath(projectFile.string());
  ASSERT_TRUE(Choose(CM_PROJECTOPEN));
  ASSERT_NE(ProjectView(), nullptr);
  std::vector<std::string> reread = expected;
  // Ladder lines read from a file show one more space than lines just added. The prefix is 15
  // characters long, so the insert at index 15 lands right before the path.
  for (std::string& line : reread)
    if (line.starts_with("  LadderLogic: ")) line.insert(15, " ");
  EXPECT_EQ(Lines(), reread);
  EXPECT_EQ(ProjectView()->currentRow(), 0) << "the posted Home key selects the first line";
  EXPECT_EQ(app.statusText1->text(), "Site 5: PUMPSTAT");
  // From row 0, three steps pass the pump site's two ladder lines and reach row 3, the second
  // site. Status text and comms address must change with it.
  Key(ProjectView(), Qt::Key_Down);
  Key(ProjectView(), Qt::Key_Down);
  Key(ProjectView(), Qt::Key_Down);
  EXPECT_EQ(ProjectView()->currentRow(), 3);
  EXPECT_EQ(app.statusText1->text(), "Site 17: RESERVR");
  EXPECT_EQ(theComms.RtuAddress(), 17);
  EXPECT_FALSE(ProjectView()->Project().modified);
  // No scripted answer is left over, so every prompt the test prepared for did appear.
  EXPECT_EQ(prompter.Unanswered(), 0u);
}

TEST_F(ProjectWindow, AFailedSaveIsReportedAndTheProjectStaysModified) {
  // The project gets a folder of its own because the test deletes it later to make the save fail.
  // The site file's path lies outside that folder.
  const std::filesystem::path folder = root.path() / "gone";
  std::filesystem::create_directories(folder);
  prompter.AnswerPath((folder / "plant.prj").string());
  ASSERT_TRUE(Choose(CM_PROJECTOPEN));
  OnSiteDialog([](korvaneProjectSiteCfg& dialog) {
    dialog.address->setText("3");
    return true;
  });
  prompter.AnswerPath((root.path() / "a.sdb").string());
  ASSERT_TRUE(Choose(CM_ADDSITEORLOGIC));
  std::filesystem::remove_all(folder);

  // Choose returns true although the save fails: it reports that the command was enabled and
  // routed, not how it ended.
  ASSERT_TRUE(Choose(CM_FILESAVE));
  EXPECT_EQ(prompter.Messages().back(),
            "Cannot save project file.\n" + (folder / "plant.prj").string() + "\n" + "No such file or directory");
  EXPECT_TRUE(ProjectView()->Project().modified);

  // Closing asks; Yes tries to save again, fails, and the window stays.
  prompter.Answer(platform::IDYES);
  ASSERT_TRUE(Choose(CM_FILECLOSE));
  ASSERT_NE(ProjectView(), nullptr);
  const std::vector<testsupport::RecordedQuestion> questions = prompter.Questions();
  // The failed save adds its own message after the close question, so the question is the last
  // record but one.
  EXPECT_EQ(questions[questions.size() - 2].text, "Project has unsaved changes.\nSave these changes now?");
  EXPECT_EQ(questions[questions.size() - 2].caption, "Close Project");

  // No gives up the changes, and the window closes even though the project was never saved.
  prompter.Answer(platform::IDNO);
  ASSERT_TRUE(Choose(CM_FILECLOSE));
  EXPECT_EQ(ProjectView(), nullptr);
}

TEST_F(ProjectWindow, SaveAsKeepsTheFilesTheProjectNames) {
  Write("p/pump.sdb", kPumpSite);
  prompter.AnswerPath((root.path() / "p" / "plant.prj").string());
  ASSERT_TRUE(Choose(CM_PROJECTOPEN));
  OnSiteDialog([](korvaneProjectSiteCfg&) { return true; });
  prompter.AnswerPath((root.path() / "p" / "pump.sdb").string());
  ASSERT_TRUE(Choose(CM_ADDSITEORLOGIC));

  // The copy goes two levels down in another branch, so a path copied over unchanged would no
  // longer lead to the site file.
  std::filesystem::create_directories(root.path() / "q" / "r");
  prompter.AnswerPath((root.path() / "q" / "r" / "copy.txt").string());
  Key(ProjectView(), Qt::Key_S, Qt::AltModifier);
  // The extension typed by the user, .txt, is replaced by .PRJ.
  const std::filesystem::path saved = root.path() / "q" / "r" / "copy.PRJ";
  const std::string text = ReadFileBytes(saved);
  // Paths are rewritten relative to the new folder: .\pump.sdb seen from p becomes
  // ..\..\p\pump.sdb seen from q\r.
  EXPECT_NE(text.find("SDB=..\\..\\p\\pump.sdb\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("0=..\\..\\p\\pump.LL\r\n"), std::string::npos) << text;
  // The view, the application's project path and the document manager's lookup must all move to
  // the new file together.
  EXPECT_EQ(ProjectView()->GetDocPath(), saved.string());
  EXPECT_STREQ(app.projectPath, saved.c_str());
  EXPECT_EQ(app.docManager.FindView(saved.string()), ProjectView());
  EXPECT_FALSE(ProjectView()->Project().modified);
}

// File names are shown as the file system names them (UTF-8), while the
// names and descriptions in the project file stay in the code page.
TEST_F(ProjectWindow, NonAsciiFileNamesShowAsTheFileSystemNamesThem) {
  // The literal is split because a hex escape takes in all hex digits that follow, and the d of
  // the next word is one.
  const std::string sued = "S\xC3\xBC" "d Station";  // "Süd Station" in UTF-8
  Write("p/" + sued + ".sdb", kPumpSite);
  // One file mixes two encodings: the paths are UTF-8, while the é in the description is the
  // single byte E9. Decoding the whole file one way would spoil one or the other.
  const std::filesystem::path projectFile =
      Write("p/" + sued + ".prj", "[PUMP]\r\nADDRESS=5\r\nDESCRIPTION=Caf\xE9 pump\r\nSDB=.\\" + sued +
                                      ".sdb\r\n0=.\\" + sued + ".LL\r\n\r\n");
  prompter.AnswerPath(projectFile.string());
  ASSERT_TRUE(Choose(CM_PROJECTOPEN));
  korvaneProjectView* project = ProjectView();
  ASSERT_NE(project, nullptr);
  const QString name = QString::fromUtf8(sued);
  EXPECT_EQ(project->windowTitle(), name + ".prj");
  ASSERT_GE(project->count(), 2);
  const QString siteLine = project->item(0)->text();
  EXPECT_TRUE(siteLine.endsWith(name + ".sdb")) << siteLine.toStdString();
  EXPECT_TRUE(siteLine.contains(QString::fromUtf8("Caf\xC3\xA9 pump"))) << "the description is the file's code page";
  EXPECT_TRUE(project->item(1)->text().endsWith(name + ".LL")) << project->item(1)->text().toStdString();

  // Return acts on the selected line, so Home first puts the selection on the site.
  Key(project, Qt::Key_Home);
  Key(project, Qt::Key_Return);
  auto* site = qobject_cast<korvaneSiteView*>(ActiveView());
  ASSERT_NE(site, nullptr);
  EXPECT_EQ(site->windowTitle(), name + ".sdb");
  EXPECT_TRUE(app.MainWindow()->windowTitle().endsWith(name + ".sdb")) << app.MainWindow()->windowTitle().toStdString();
}

TEST_F(ProjectWindow, SiteWindowsOpenFromTheProjectAndSelectItBack) {
  Write("p/pump.sdb", kPumpSite);
  Write("p/pump.VAR", "FLOW\tINT\t#R10\tpump flow\r\n");
  // Name X and address 9 differ from the project's RES and 12, so the checks below can tell whose
  // identity the window took.
  Write("p/res.sdb", "[SYSTEM PARAMETERS]\r\nNAME = X\r\nADDRESS = 009\r\nRTU_TYPE = ZN-31\r\n");
  const std::filesystem::path projectFile =
      Write("p/plant.prj",
            "[PUMP]\r\nADDRESS=5\r\nDESCRIPTION=Main pump\r\nSDB=.\\pump.sdb\r\nVAR=.\\pump.VAR\r\n0=.\\pump.LL\r\n\r\n"
            "[RES]\r\nADDRESS=12\r\nDESCRIPTION=Reservoir\r\nSDB=.\\res.sdb\r\nVAR=.\\res.VAR\r\n\r\n");
  prompter.AnswerPath(projectFile.string());
  ASSERT_TRUE(Choose(CM_PROJECTOPEN));
  korvaneProjectView* project = ProjectView();
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(project->Project().variableList.variableCount, 1);

  // Enter on the second site's line opens its window with the project's identity.
  Key(project, Qt::Key_End);
  Key(project, Qt::Key_Return);
  auto* res = qobject_cast<korvaneSiteView*>(ActiveView());
  ASSERT_NE(res, nullptr);
  EXPECT_EQ(res->siteDocument->siteAddress, 12) << "the project's address, not the file's";
  EXPECT_STREQ(res->siteDocument->siteName, "RES");
  EXPECT_STREQ(res->siteDocument->description, "Reservoir");
  EXPECT_TRUE(project->Project().modified) << "opening a site that was not open";
  EXPECT_EQ(app.statusText1->text(), "Site 12: RES");

  // Opening it again brings the window forward and changes nothing.
  app.mdiClient->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(project->parentWidget()));
  project->Project().modified = 0;
  Key(project, Qt::Key_O);
  EXPECT_EQ(ActiveView(), res);
  EXPECT_FALSE(project->Project().modified);

  // The first site's window: activating it selects its line in the project.
  Key(project, Qt::Key_Home);
  Key(project, Qt::Key_Return);
  auto* pump = qobject_cast<korvaneSiteView*>(ActiveView());
  ASSERT_NE(pump, nullptr);
  // Activating the window directly, without a key in the project, tests the way back: the
  // project's selection moves from row 0 to row 2, and current site and comms address follow.
  app.mdiClient->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(res->parentWidget()));
  Settle();
  EXPECT_EQ(project->currentRow(), 2);
  EXPECT_EQ(project->Project().currentSite, 1);
  EXPECT_EQ(theComms.RtuAddress(), 12);

  // The project's labels serve the ladder texts; the site's variables are in it.
  std::string address;
  // RTU 5 is the PUMP site's address, and FLOW comes from that site's variable file. The lookup is
  // expected to return 0 and fill in the address text.
  std::uint8_t rtu = 5;
  ASSERT_NE(app.settings.OpenProject(), nullptr);
  EXPECT_EQ(app.settings.OpenProject()->GetAddressByLabel("FLOW", rtu, address), 0);
  EXPECT_EQ(address, "#R10");
  EXPECT_EQ(app.ladderSiteName, "PUMP");
}

TEST_F(ProjectWindow, AProjectWrittenOnWindowsOpensItsFiles) {
  Write("Plant/Stations/Pump.Sdb", kPumpSite);
  Write("Plant/Stations/PUMP.var", "FLOW\tINT\t#R10\t\r\n");
  // The project spells its paths with backslashes and capitals, while the files on disk are in
  // mixed case. On a case-sensitive file system they open only if both differences are bridged.
  const std::filesystem::path projectFile =
      Write("Plant/PLANT.PRJ",
            "[PUMP]\r\nADDRESS=5\r\nDESCRIPTION=Main pump\r\nSDB=.\\STATIONS\\PUMP.SDB\r\n"
            "VAR=.\\STATIONS\\PUMP.VAR\r\n0=.\\STATIONS\\PUMP.LL\r\n\r\n");
  prompter.AnswerPath(projectFile.string());
  ASSERT_TRUE(Choose(CM_PROJECTOPEN));
  ASSERT_NE(ProjectView(), nullptr);
  EXPECT_EQ(ProjectView()->Project().variableList.variableCount, 1);
  Key(ProjectView(), Qt::Key_Return);
  auto* site = qobject_cast<korvaneSiteView*>(ActiveView());
  ASSERT_NE(site, nullptr);
  // The document carries the path as spelled on disk, not as the project file writes it.
  EXPECT_EQ(site->siteDocument->GetDocPath(), root.path() / "Plant/Stations/Pump.Sdb");
  EXPECT_EQ(site->siteDocument->rtuType, 6) << "the site file was read";
}

TEST_F(ProjectWindow, PageKeysMoveTwentyLinesAtMost) {
  std::string text;
  // Each site takes two rows, its own line and one ladder line, so 20 sites give rows 0 to 39. The
  // site files need not exist for the project to list them.
  for (int i = 1; i <= 20; ++i)
    text += "[S" + std::to_string(i) + "]\r\nADDRESS=" + std::to_string(i) + "\r\nDESCRIPTION=\r\nSDB=s.SDB\r\n0=s.LL\r\n\r\n";
  prompter.AnswerPath(Write("many.prj", text).string());
  ASSERT_TRUE(Choose(CM_PROJECTOPEN));
  korvaneProjectView* view = ProjectView();
  ASSERT_EQ(view->count(), 40);
  struct Move {
    int from;
    int key;
    int to;
  };
  // A page is 20 rows, held within 0 and 39: from 30 up gives 10 and from 3 down gives 23, while 5
  // up stops at 0 and 30 down stops at 39.
  const Move moves[] = {
      {5, Qt::Key_PageUp, 0},   {30, Qt::Key_PageUp, 10}, {0, Qt::Key_Up, 0},     {30, Qt::Key_PageDown, 39},
      {3, Qt::Key_PageDown, 23}, {7, Qt::Key_End, 39},    {7, Qt::Key_Home, 0},   {39, Qt::Key_Down, 39},
  };
  for (const Move& move : moves) {
    view->setCurrentRow(move.from);  // a click
    Key(view, move.key);
    EXPECT_EQ(view->currentRow(), move.to) << move.from << " key " << move.key;
    // With two rows per site, integer division gives the site's index from 0: row 23 belongs to
    // site 11, row 39 to site 19.
    EXPECT_EQ(view->Project().currentSite, move.to / 2);
  }
}

TEST_F(ProjectWindow, AClickSelectsTheSiteAndADoubleClickOpensIt) {
  Write("p/res.sdb", "[SYSTEM PARAMETERS]\r\nNAME = X\r\nADDRESS = 009\r\nRTU_TYPE = ZN-31\r\n");
  prompter.AnswerPath(Write("p/c.prj", "[A]\r\nADDRESS=1\r\nDESCRIPTION=\r\nSDB=.\\a.SDB\r\n0=a.LL\r\n\r\n"
                                       "[RES]\r\nADDRESS=12\r\nDESCRIPTION=\r\nSDB=.\\res.sdb\r\n\r\n").string());
  ASSERT_TRUE(Choose(CM_PROJECTOPEN));
  korvaneProjectView* view = ProjectView();
  // Item rectangles are in viewport coordinates, which is why the mouse events go to the viewport
  // and not to the view. Row 2 is RES, after site A and its one ladder line.
  const QPoint at = view->visualItemRect(view->item(2)).center();
  const auto mouse = [&](QEvent::Type type) {
    QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &event);
  };
  mouse(QEvent::MouseButtonPress);
  mouse(QEvent::MouseButtonRelease);
  Settle();
  EXPECT_EQ(view->currentRow(), 2);
  EXPECT_EQ(app.statusText1->text(), "Site 12: RES");
  EXPECT_EQ(theComms.RtuAddress(), 12);
  // Qt delivers a double click as press, release, double click, release. The first pair was sent
  // above, so these two complete the sequence.
  mouse(QEvent::MouseButtonDblClick);
  mouse(QEvent::MouseButtonRelease);
  Settle();
  auto* site = qobject_cast<korvaneSiteView*>(ActiveView());
  ASSERT_NE(site, nullptr);
  EXPECT_EQ(site->siteDocument->GetDocPath(), root.path() / "p/res.sdb");
}

TEST_F(ProjectWindow, RemovingAsksAndTakesAwayTheLine) {
  std::string text = "[A]\r\nADDRESS=1\r\nDESCRIPTION=\r\nSDB=a.SDB\r\n0=a.LL\r\n1=b.LL\r\n\r\n"
                     "[B]\r\nADDRESS=2\r\nDESCRIPTION=\r\nSDB=b.SDB\r\n\r\n";
  prompter.AnswerPath(Write("rm.prj", text).string());
  ASSERT_TRUE(Choose(CM_PROJECTOPEN));
  korvaneProjectView* view = ProjectView();
  // The rows are A, a.LL, b.LL and B, so row 2 is A's second ladder file. Answering No must keep
  // all four lines; the same key with Yes then leaves three.
  view->setCurrentRow(2);
  prompter.Answer(platform::IDNO);
  Key(view, Qt::Key_Delete);
  EXPECT_EQ(view->count(), 4);
  prompter.Answer(platform::IDYES);
  Key(view, Qt::Key_Delete);
  EXPECT_EQ(view->count(), 3);
  EXPECT_EQ(prompter.Questions().back().text, "Do you want to remove this logic file?");
  EXPECT_EQ(prompter.Questions().back().caption, "Remove File");

  prompter.Answer(platform::IDYES);
  ASSERT_TRUE(Choose(CM_REMOVESITEORLOGIC));  // the selection moved to B's line
  EXPECT_EQ(prompter.Questions().back().text, "Do you want to remove this site from the project?");
  EXPECT_EQ(view->count(), 2);
  // Removing B from row 2 leaves just A and a.LL, so the selection falls back to the new last
  // line, row 1.
  EXPECT_EQ(view->currentRow(), 1);
  EXPECT_TRUE(view->Project().modified);
}

TEST_F(ProjectWindow, ModifySiteAddressEditsTheCurrentSite) {
  prompter.AnswerPath(Write("m.prj", "[A]\r\nADDRESS=1\r\nDESCRIPTION=first\r\nSDB=a.SDB\r\n\r\n").string());
  ASSERT_TRUE(Choose(CM_PROJECTOPEN));
  korvaneProjectView* view = ProjectView();
  OnSiteDialog([](korvaneProjectSiteCfg& dialog) {
    EXPECT_EQ(dialog.address->text(), "1");
    EXPECT_EQ(dialog.description->text(), "first");
    EXPECT_EQ(dialog.windowTitle(), "Site Address And Description");
    dialog.address->setText("42");
    dialog.name->setText("ALPHA");
    return true;
  });
  ASSERT_TRUE(Choose(CM_SITEADDRESS));
  // The first 21 characters are the address padded to three digits, the gap and the five letters
  // of the name; the rest of the line is not checked.
  EXPECT_EQ(view->item(0)->text().left(21), "Site 042:       ALPHA");
  EXPECT_EQ(app.statusText1->text(), "Site 42: ALPHA");

  OnSiteDialog([](korvaneProjectSiteCfg& dialog) {
    dialog.address->setText("99");
    return false;
  });
  // Called directly because its return value matters here: a cancelled dialog gives false, and the
  // 99 typed into it must not reach the site, which keeps 42.
  EXPECT_FALSE(view->ModifySiteAddress());
  EXPECT_EQ(view->Project().sites[0].address, 42);
}

TEST_F(ProjectWindow, ASecondProjectIsRefused) {
  const std::filesystem::path first = Write("one.prj", "[A]\r\nADDRESS=1\r\nDESCRIPTION=\r\nSDB=a.SDB\r\n\r\n");
  const std::filesystem::path second = Write("two.prj", "");
  prompter.AnswerPath(first.string());
  ASSERT_TRUE(Choose(CM_PROJECTOPEN));
  // A dropped file is a second way to open a project and takes no path from the prompter. The
  // refusal must leave the first project's window, path and registration in the settings as they
  // were.
  app.EvDropFiles({QString::fromStdString(second.string())});
  Settle();
  EXPECT_EQ(prompter.Messages().back(), "Cannot open multiple project files.");
  EXPECT_EQ(app.mdiClient->subWindowList().size(), 1);
  EXPECT_EQ(ProjectView()->GetDocPath(), first.string());
  EXPECT_EQ(app.settings.OpenProject(), &ProjectView()->Project());
}

TEST_F(ProjectWindow, TruncatedProjectsSaySo) {
  std::string text = "[BIG]\r\nADDRESS=1\r\nDESCRIPTION=\r\nSDB=big.SDB\r\n";
  // The loop writes entries 0 to 16, one more than the 16 a site may have.
  for (int i = 0; i < 17; ++i) text += std::to_string(i) + "=f.LL\r\n";
  prompter.AnswerPath(Write("big.prj", text).string());
  ASSERT_TRUE(Choose(CM_PROJECTOPEN));
  ASSERT_FALSE(prompter.Questions().empty());
  EXPECT_EQ(prompter.Questions().back().text, "Maximum of 16 logic files allowed per site.\nProject has been truncated.");
  EXPECT_EQ(prompter.Questions().back().caption, "Open Project");
  // One site line and 16 ladder lines make 17; the last entry is dropped. Dropping it does not
  // mark the project as modified.
  EXPECT_EQ(ProjectView()->count(), 17);
  EXPECT_FALSE(ProjectView()->Project().modified);
}

}  // namespace
