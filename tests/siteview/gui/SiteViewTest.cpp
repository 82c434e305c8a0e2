// The site window inside the real main frame: activation, closing, keys,
// enablers and printer pages.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "GuiTestApp.h"
#include "SiteWindowFixture.h"
#include "ScriptedPrompter.h"
#include "Simulator.h"
#include "platform/gui/QtEventPump.h"
#include "TempFolder.h"
#include "comms/KorvaneV2Comms.h"
#include "platform/MessageBox.h"
#include "shell/CommandIds.h"
#include "shell/gui/APXPrintOut.h"
#include "shell/gui/KorvaneApp.h"
#include "shell/gui/KorvaneMDIChild.h"
#include "shell/gui/KorvaneMDIClient.h"
#include "shell/gui/KorvaneMainFrame.h"
#include "site/KorvaneSiteDocument.h"
#include "site/TextField.h"
#include "siteview/SiteViewCommands.h"
#include "siteview/VariablesLeftOut.h"
#include "siteview/gui/KorvaneSiteView.h"

using namespace Korvane32;
using testsupport::ReadFileBytes;

namespace {

// Each test drives a real site window: Open writes a site file into the test's folder and opens
// it, Press hands a key straight to the view, and ChildOf reaches the MDI window around the view,
// which is what a user closes or activates.
class SiteView : public SiteWindowFixture {
 protected:
  // A site window on a site file with this name and address, as the site
  // template opens it.
  korvaneSiteView& Open(const std::string& fileName, int address, const std::string& name) {
    const std::filesystem::path path = root.path() / fileName;
    WriteSiteFile(path, 6, address, name);  // a type the reader knows, so that opening asks nothing
    return OpenSiteWindow(path);
  }

  // The view must already sit in a QMdiSubWindow: the cast gives null for any other parent, and
  // the tests use the result unchecked.
  QMdiSubWindow* ChildOf(korvaneSiteView& view) { return qobject_cast<QMdiSubWindow*>(view.parentWidget()); }

  // Sends only the key press, and synchronously, so its effects can be checked as soon as this
  // returns. The event goes to the view itself and skips Qt's shortcut matching; a test about a
  // key the frame also claims has to go through QTest::keyClick instead.
  void Press(korvaneSiteView& view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(&view, &press);
  }
};

TEST_F(SiteView, OpensTheSiteFileAndVariablesFileAtTheDocumentsPath) {
  // Written before the window opens, because opening is what reads it. The shared base name "pump"
  // ties it to the site file, and its one line is the single variable counted below.
  testsupport::WriteFileBytes(root.path() / "pump.VAR", "FLOW\t1\tR100\tflow rate\r\n");
  korvaneSiteView& view = Open("pump.sdb", 12, "PUMP");
  EXPECT_EQ(std::string(FieldText(view.siteDocument->siteName)), "PUMP");
  EXPECT_EQ(view.siteDocument->siteAddress, 12);
  EXPECT_EQ(view.siteDocument->variableCount, 1);
  char line[256];
  ASSERT_TRUE(view.GetPrintoutLine(line, sizeof line, 1));
  EXPECT_STREQ(line, " SITE NAME\t\t: PUMP");
  EXPECT_EQ(view.GetPrintoutLineCount(), 74);
}

// A variables file with lines the site cannot take (here 952 of 3000 on
// registers named already) opens with one message naming the first ten and,
// under Details, every one; the file itself stays as it was.
TEST_F(SiteView, OpeningNamesTheVariablesFileLinesLeftOutAndLeavesTheFile) {
  std::string file;
  // Names V0 to V2047 take registers #R1 to #R2048, one each, so these lines are all accepted.
  for (int i = 0; i < 2048; ++i) file += "V" + std::to_string(i) + "\tINT\t#R" + std::to_string(i + 1) + "\tkept\r\n";
  std::vector<std::string> leftOut;
  for (int j = 0; j < 952; ++j) {
    const std::string line = "W" + std::to_string(j) + "\tINT\t#R" + std::to_string(j + 1) + "\tsecond name";
    file += line + "\r\n";
    leftOut.push_back("Line " + std::to_string(2049 + j) + ": W" + std::to_string(j) + " INT #R" + std::to_string(j + 1) +
                      " second name: the register #R" + std::to_string(j + 1) + " is named V" + std::to_string(j) +
                      " already");
  }
  const std::filesystem::path vars = root.path() / "pump.VAR";
  testsupport::WriteFileBytes(vars, file);
  korvaneSiteView& view = Open("pump.sdb", 12, "PUMP");
  // The count stops at the accepted lines: 3000 in the file less the 952 left out.
  EXPECT_EQ(view.siteDocument->variableCount, 2048);

  const auto questions = prompter.Questions();
  ASSERT_EQ(questions.size(), 1u);
  // The message itself stays short whatever the count: ten lines by name, then 952 - 10 = 942 as a
  // number. The full list goes into the details, checked separately below.
  std::string text = "The variables file pump.VAR holds 952 lines the site leaves out:";
  for (int j = 0; j < 10; ++j) text += "\n" + leftOut[static_cast<std::size_t>(j)];
  text += "\nand 942 more, all listed under Details\n" + std::string(kVariablesLeftOutClosing);
  EXPECT_EQ(questions[0].text, text);
  std::string details;
  // The line break goes before every entry but the first, so the expected details end without one.
  for (const std::string& line : leftOut) details += (details.empty() ? "" : "\n") + line;
  EXPECT_EQ(questions[0].details, details);
  EXPECT_EQ(questions[0].icon, platform::Icon::Exclamation);
  EXPECT_EQ(ReadFileBytes(vars), file) << "opening changes nothing in the file";
}

// A site file holding values out of their dialogs' ranges opens with them as
// they are, and one message names them all; a site in range opens silently.
TEST_F(SiteView, OpeningNamesEveryValueOutOfItsRangeOnceAndKeepsThem) {
  const std::filesystem::path path = root.path() / "pump.sdb";
  WriteSiteFile(path, 6, 12, "PUMP");
  OpenSiteWindow(path);
  // The baseline: the same site in range says nothing. The prompter keeps its record across both
  // openings, so the single question found later must come from the second.
  EXPECT_TRUE(prompter.Messages().empty());

  korvaneSiteDocument held = Reread(path);
  held.commsPriority = 3;
  // Index 1 is "Port 2" in the message, which counts from one. The last value given, 601, lands in
  // postTxMs, and for this port the message calls it Timeout (secs); it is one past the upper
  // limit of 600.
  held.ports[1] = PortRecord{94, 0, 10, 0, 5, 601};  // an Ethernet port
  ASSERT_EQ(held.SaveSite_INIFormat(), 0);
  korvaneSiteView& view = OpenSiteWindow(path);
  // The values are read back from the opened document to show that opening neither clamps nor
  // resets them.
  EXPECT_EQ(view.siteDocument->commsPriority, 3);
  EXPECT_EQ(view.siteDocument->ports[1].postTxMs, 601u);
  const std::vector<testsupport::RecordedQuestion> asked = prompter.Questions();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].caption, "pump.sdb");
  EXPECT_EQ(asked[0].text,
            "The site holds values out of their ranges:\n"
            "COMMS PRIORITY 3 is out of its range (0 to 2).\n"
            "PORT LIST, Port 2, Timeout (secs) 601 is out of its range (0 to 600).\n"
            "They are kept as they are; a configuration download sends nothing until they are mended.");
}

TEST_F(SiteView, ActivationMakesTheSiteTheDestinationAndNamesItOnTheStatusBar) {
  korvaneSiteView& pump = Open("pump.sdb", 12, "PUMP");
  EXPECT_EQ(theComms.RtuAddress(), 12);
  EXPECT_EQ(app.statusText1->text(), "Site 12: PUMP");
  EXPECT_TRUE(app.MainWindow()->windowTitle().endsWith("pump.sdb"));

  // Opening a second site activates its window, so the destination moves from 12 to 40 with no
  // further step.
  korvaneSiteView& river = Open("river.sdb", 40, "RIVER");
  EXPECT_EQ(theComms.RtuAddress(), 40);
  EXPECT_EQ(app.statusText1->text(), "Site 40: RIVER");

  app.mdiClient->setActiveSubWindow(ChildOf(pump));
  // Lets any activation events still queued arrive before the destination and status bar are read.
  QCoreApplication::processEvents();
  EXPECT_EQ(theComms.RtuAddress(), 12);
  EXPECT_EQ(app.statusText1->text(), "Site 12: PUMP");
  EXPECT_TRUE(app.MainWindow()->windowTitle().endsWith("pump.sdb"));

  // Both windows have to go before the address falls back to 0 and the status text empties; while
  // one site is active, it is the destination.
  ChildOf(river)->close();
  ChildOf(pump)->close();
  QCoreApplication::processEvents();
  EXPECT_EQ(theComms.RtuAddress(), 0);
  EXPECT_EQ(app.statusText1->text(), "");
  EXPECT_EQ(app.MainWindow()->windowTitle(), "Korvane 32");
}

// One row of the close test: the access level, the button the user presses, whether the window
// then closes, and whether the change reached the file.
struct CloseCase {
  int level;
  int answer;
  bool closes;
  bool saved;
};

class ClosingModifiedSite : public SiteView, public testing::WithParamInterface<CloseCase> {};

TEST_P(ClosingModifiedSite, AsksAtEveryLevel) {
  const CloseCase c = GetParam();
  app.accessLevel = c.level;
  korvaneSiteView& view = Open("pump.sdb", 12, "PUMP");
  // Changes a field that can be found again in the file's text. Writing the field does not mark
  // the document, so the modified flag is set by hand; without it the close would ask nothing.
  CopyField(view.siteDocument->description, "changed");
  view.siteDocument->modified = 1;
  prompter.Answer(c.answer);

  // QWidget::close() returns whether the close was accepted, so Cancel shows up here as false.
  EXPECT_EQ(ChildOf(view)->close(), c.closes);

  const auto questions = prompter.Questions();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].text, "Site PUMP has unsaved changes.\nSave these changes now?");
  EXPECT_EQ(questions[0].caption, "Close Site");
  EXPECT_EQ(questions[0].buttons, platform::Buttons::YesNoCancel);
  EXPECT_EQ(questions[0].icon, platform::Icon::Question);
  // Looks in the file on disk, not in the document, which holds the changed description whatever
  // the answer was.
  EXPECT_EQ(ReadFileBytes(root.path() / "pump.sdb").find("DESCRIPTION = changed") != std::string::npos, c.saved);
}

// Yes is tried at both ends of the range. At level 4 the Save command is disabled, as
// EnablersFollowTheAccessLevel shows, yet answering Yes on closing still writes the file.
INSTANTIATE_TEST_SUITE_P(SiteView, ClosingModifiedSite,
                         testing::Values(CloseCase{0, platform::IDYES, true, true},
                                         CloseCase{1, platform::IDNO, true, false},
                                         CloseCase{2, platform::IDCANCEL, false, false},
                                         CloseCase{4, platform::IDYES, true, true}));

TEST_F(SiteView, FailedSaveOnCloseKeepsTheWindowOpen) {
  korvaneSiteView& view = Open("pump.sdb", 12, "PUMP");
  view.siteDocument->modified = 1;
  // A directory under the file's name makes the write fail whatever rights the test runs with, and
  // gives the fixed system error text expected at the end of the message.
  std::filesystem::remove(root.path() / "pump.sdb");
  std::filesystem::create_directory(root.path() / "pump.sdb");
  prompter.Answer(platform::IDYES);

  // The answer was Yes, but a save that fails has to refuse the close, or the user's changes would
  // go with the window.
  EXPECT_FALSE(ChildOf(view)->close());
  EXPECT_EQ(prompter.Messages().back(),
            "Cannot save site configuration file.\n" + (root.path() / "pump.sdb").string() + "\n" + "Is a directory");
}

TEST_F(SiteView, UnmodifiedSiteClosesWithoutAQuestion) {
  korvaneSiteView& view = Open("pump.sdb", 12, "PUMP");
  EXPECT_TRUE(ChildOf(view)->close());
  EXPECT_TRUE(prompter.Questions().empty());
}

TEST_F(SiteView, KeysPrintSaveAndSaveAs) {
  korvaneSiteView& view = Open("pump.sdb", 12, "PUMP");

  Press(view, Qt::Key_P);
  EXPECT_FALSE(ReadFileBytes(root.path() / "pump.TXT").empty());
  EXPECT_EQ(prompter.Messages().back(), "SDB printed to file\n" + (root.path() / "pump.TXT").string());

  view.siteDocument->modified = 1;
  Press(view, Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(view.siteDocument->IsModified());
  EXPECT_TRUE(std::filesystem::exists(root.path() / "pump.VAR"));

  // One cancelled file dialog for each of the two Save As keys below, so neither writes a file.
  prompter.Cancel().Cancel();
  Press(view, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
  Press(view, Qt::Key_F12);
  // Only the file dialogs are counted, since the prompter's record also holds message boxes such
  // as the one from printing.
  int saveDialogs = 0;
  for (const auto& question : prompter.Questions())
    if (question.kind == testsupport::RecordedQuestion::Kind::SaveFile) ++saveDialogs;
  EXPECT_EQ(saveDialogs, 2);
}

// The frame's Ctrl+P belongs to the ladder window's Go To Page; in the site
// window the key prints to the text file, typed as a user types it.
TEST_F(SiteView, CtrlPInTheFramePrintsToTheTextFile) {
  korvaneSiteView& view = Open("pump.sdb", 12, "PUMP");
  app.MainWindow()->activateWindow();
  // Shortcuts are matched against the active window, so the frame must really be active or its own
  // Ctrl+P could not compete for the key.
  ASSERT_TRUE(QTest::qWaitForWindowActive(app.MainWindow()));
  view.setFocus();
  QCoreApplication::processEvents();
  // Unlike Press, keyClick goes through Qt's shortcut handling first, as a typed key does; a frame
  // shortcut that still held Ctrl+P would take the key before the view saw it.
  QTest::keyClick(&view, Qt::Key_P, Qt::ControlModifier);
  EXPECT_FALSE(ReadFileBytes(root.path() / "pump.TXT").empty());
  // Compares the whole list, so a second print or any other message would fail the test too.
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"SDB printed to file\n" + (root.path() / "pump.TXT").string()});
}

TEST_F(SiteView, SaveAsNamesTheSiteAfterItsFileAndShowsThePathInTheCaption) {
  korvaneSiteView& view = Open("pump.sdb", 12, "PUMP");
  // The extension given is replaced: "Pump Station.txt" is saved as "Pump Station.SDB", with a
  // "Pump Station.VAR" beside it.
  prompter.AnswerPath((root.path() / "Pump Station.txt").string());
  view.Responses().Dispatch(CM_FILESAVEAS);
  const std::string newPath = (root.path() / "Pump Station.SDB").string();
  EXPECT_TRUE(std::filesystem::exists(newPath));
  EXPECT_TRUE(std::filesystem::exists(root.path() / "Pump Station.VAR"));
  // The site name takes only the first eight characters of the file's base name, here "Pump Sta".
  EXPECT_EQ(std::string(FieldText(view.siteDocument->siteName)), "Pump Sta");
  EXPECT_TRUE(app.MainWindow()->windowTitle().endsWith(QString::fromStdString(newPath)));
  EXPECT_EQ(app.statusText1->text(), "Site 12: Pump Sta") << "the status bar names the renamed site";
  // The window's own title carries the file name alone, while the frame's title ends with the full
  // path.
  EXPECT_EQ(ChildOf(view)->windowTitle(), "Pump Station.SDB");
}

TEST_F(SiteView, EnablersFollowTheAccessLevel) {
  korvaneSiteView& view = Open("pump.sdb", 12, "PUMP");
  // The array is indexed by access level, 0 to 4, so its size has to match the loop below.
  struct Row {
    int id;
    bool enabled[5];
  };
  // Rights shrink as the level rises: the downloads are open at level 0 only, editing and the text
  // printout up to level 1, and saving up to level 3.
  const Row rows[] = {
      {CM_FILESAVE, {true, true, true, true, false}},
      {CM_FILESAVEAS, {true, true, true, true, false}},
      {CM_PRINTTOTEXTFILE, {true, true, false, false, false}},
      {CM_DOWNLOADCONFIG, {true, false, false, false, false}},
      {CM_PORTLIST, {true, true, false, false, false}},
      {CM_PAGERCONFIG, {true, true, false, false, false}},
      {CM_TARGETFIRMWARE, {true, true, false, false, false}},
      {CM_DOWNLOADLADDER, {true, false, false, false, false}},
      {CM_DOWNLOADCHANGES, {true, false, false, false, false}},
  };
  for (int level = 0; level <= 4; ++level) {
    // The level changes while the window stays open, so the enablers have to read it at each
    // question and not keep what held at opening.
    app.accessLevel = level;
    for (const Row& row : rows)
      EXPECT_EQ(view.Responses().IsEnabled(row.id), row.enabled[level]) << row.id << " at level " << level;
  }
}

TEST_F(SiteView, MenuHasConfigurationLogicAndWindowPopups) {
  korvaneSiteView& view = Open("pump.sdb", 12, "PUMP");
  const auto descr = view.GetMenuDescr();
  // These sizes are asserted because the first popup of each group is indexed right after; an
  // empty group has to stop the test here.
  ASSERT_EQ(descr->Group(MenuGroup::Container).size(), 1u);
  ASSERT_EQ(descr->Group(MenuGroup::Object).size(), 1u);
  ASSERT_EQ(descr->Group(MenuGroup::Window).size(), 1u);
  EXPECT_EQ(descr->Group(MenuGroup::Container)[0]->title(), "&Configuration");
  EXPECT_EQ(descr->Group(MenuGroup::Object)[0]->title(), "&Logic");
  EXPECT_EQ(descr->Group(MenuGroup::Window)[0]->title(), "&Window");
  // Separators are written as "-", so the comparison covers the grouping of the entries as well as
  // their texts and order.
  QStringList texts;
  for (QAction* action : descr->Group(MenuGroup::Container)[0]->actions())
    texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
  EXPECT_EQ(texts, QStringList({"&Address && Description", "-", "S&ystem Parameters", "&Memory", "&Port List",
                                "&Network List", "&Inactivity Monitors", "I/&O Modules List", "-",
                                "P&hone Directory", "&TMR Directory", "Pager &Configuration", "-", "PC &Setup\tF8",
                                "-", "&Download RTU Config"}));
}

TEST_F(SiteView, PrinterPagesStartWithTheHeaderAndCoverTheWholePrintout) {
  korvaneSiteView& view = Open("pump.sdb", 12, "PUMP");
  app.printer = std::make_unique<korvanePrinter>();
  app.printing = true;
  char line[256];
  ASSERT_TRUE(view.GetPrintoutLine(line, sizeof line, 1));
  EXPECT_STREQ(line, " TARNELL VELA II");

  // Declared before the painter, so that it is destroyed after it: a QPainter must end before the
  // device it draws on goes.
  QImage page(600, 400, QImage::Format_RGB32);
  QPainter dc(&page);
  PrintState& state = app.printer->State();
  // Only page 2 is asked for, yet the page limits checked below still describe the whole printout.
  state.fromPage = state.toPage = 2;
  // Measured with the painter's own font and the same height of 400 as the paint call, or the page
  // arithmetic below would not match what Paint reckons.
  const int linesPerPage = APXPrintOut::LinesPerPage(400, APXPrintOut::LineHeight(dc.font()));
  view.Paint(dc, false, QRect(0, 0, 600, 400));
  EXPECT_EQ(state.minPage, 1);
  // The last page holds the last line with text: no page of blank lines only.
  int lastText = 0;
  for (int i = 0; i < view.GetPrintoutLineCount(); ++i)
    if (view.GetPrintoutLine(line, sizeof line, i) && line[0] != '\0') lastText = i;
  EXPECT_GT(lastText, linesPerPage) << "the printout needs more than one page";
  EXPECT_LE((state.maxPage - 1) * linesPerPage, lastText);
  EXPECT_LT(lastText, state.maxPage * linesPerPage);
  app.printing = false;
  ASSERT_TRUE(view.GetPrintoutLine(line, sizeof line, 1));
  EXPECT_STREQ(line, " SITE NAME\t\t: PUMP");
}

TEST_F(SiteView, ChangedSiteSavesAndReopensByteIdentical) {
  // Works on copies, because the save below overwrites both files and the originals are what the
  // results are compared with.
  std::filesystem::copy_file(data / "Reservoir.sdb", root.path() / "Reservoir.sdb");
  std::filesystem::copy_file(data / "Reservoir.VAR", root.path() / "Reservoir.VAR");
  auto* view = static_cast<korvaneSiteView*>(CreateSiteView((root.path() / "Reservoir.sdb").string()));
  new korvaneMDIChild(*app.mdiClient, QString(), view);
  korvaneSiteDocument* document = view->siteDocument;
  // No question means that no value was out of range and no variable line was left out, so the
  // save starts from everything the files held.
  EXPECT_TRUE(prompter.Questions().empty());

  CopyField(document->description, "Hill reservoir, stage 2");
  document->modified = 1;
  view->Responses().Dispatch(CM_FILESAVE);

  EXPECT_EQ(ReadFileBytes(root.path() / "Reservoir.sdb"), ReadFileBytes(data / "Reservoir-saved.sdb"));
  // Saving the site writes the variables too; as none changed, the file must come back byte for
  // byte.
  EXPECT_EQ(ReadFileBytes(root.path() / "Reservoir.VAR"), ReadFileBytes(data / "Reservoir.VAR"));
}

// Dialogs a command shows over the frame (the download's questions) take
// the activation from the main window; the site stays the destination.
TEST_F(SiteView, DialogOverTheFrameLeavesTheSiteTheDestination) {
  Open("pump.sdb", 12, "PUMP");
  app.MainWindow()->activateWindow();
  QCoreApplication::processEvents();
  // If the main window were not active to begin with, the dialog would take nothing from it and
  // the test would prove nothing.
  ASSERT_EQ(QApplication::activeWindow(), app.MainWindow());
  {
    // The inner scope destroys the dialog at its end; the events handled after it are those of the
    // activation leaving the dialog.
    QDialog dialog;
    dialog.show();
    dialog.activateWindow();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &dialog);
    EXPECT_EQ(theComms.RtuAddress(), 12);
    EXPECT_EQ(app.statusText1->text(), "Site 12: PUMP");
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(theComms.RtuAddress(), 12);
}

// The download runs over the application's link, with polls kept off it
// while it runs and let back when it ends.
TEST_F(SiteView, DownloadConfigTalksOverTheApplicationsLinkWithPollsKeptOff) {
  korvaneV2Comms link;
  rtusim::Simulator sim;  // stops before the link goes
  ConnectToSimulator(link, sim, 100);
  // Atomic, so that the simulator's handler may count on a thread other than the test's.
  std::atomic<int> requests = 0, requestsWhileSuspended = 0;
  sim.SetHandler(34, [&](const rtusim::Bytes&, rtusim::RtuState&) {
    ++requests;
    if (link.suspendPolling) ++requestsWhileSuspended;
    return std::optional<rtusim::Reply>();  // no RTU answers
  });
  // Set before the site opens, because activating the window gives the site's address to whichever
  // link the application holds then.
  app.comms = &link;
  korvaneSiteView& view = Open("pump.sdb", 12, "PUMP");
  EXPECT_EQ(link.RtuAddress(), 12);
  view.Responses().Dispatch(CM_DOWNLOADCONFIG);
  // Put back before the local link goes out of scope, or the application would keep a pointer to a
  // destroyed object.
  app.comms = &theComms;
  EXPECT_EQ(prompter.Messages(),
            (std::vector<std::string>{"No site detected using Ethernet.", "Cannot communicate with RTU"}));
  // Needed beside the next check, which would also hold at 0 == 0 if the download had sent
  // nothing.
  EXPECT_GT(requests.load(), 0);
  EXPECT_EQ(requestsWhileSuspended.load(), requests.load());
  EXPECT_FALSE(link.suspendPolling);
  // Getting the lock shows that the command has given up its conversation on the link. The
  // temporary releases it again at the end of the statement.
  EXPECT_TRUE(link.TryConversation().owns_lock());
}

namespace {

// Counts the site windows open when the RTU number is asked for.
struct WindowsAtTheQuestion : testsupport::ForwardingPrompter {
  WindowsAtTheQuestion(platform::Prompter& to, korvaneMDIClient& client) : ForwardingPrompter(to), client(client) {}
  std::optional<std::string> InputText(const platform::InputRequest& request) override {
    // Counted before the question is passed on, since the answer may end the upload and take the
    // window away. A number asked for twice leaves two entries.
    open.push_back(static_cast<int>(client.subWindowList().size()));
    return ForwardingPrompter::InputText(request);
  }
  korvaneMDIClient& client;
  std::vector<int> open;
};

}  // namespace

// The site window Upload Configuration opens is there while the RTU number
// is asked; an upload cancelled, refused or not answered takes it away
// again, so no empty "Uploaded" site stands as if it had been uploaded.
TEST_F(SiteView, AnUploadThatBringsNothingLeavesNoSiteWindow) {
  korvaneV2Comms link;
  rtusim::Simulator sim;  // stops before the link goes
  ConnectToSimulator(link, sim, 100);
  sim.SetHandler(34, [](const rtusim::Bytes&, rtusim::RtuState&) {
    return std::optional<rtusim::Reply>();  // no RTU answers
  });
  app.comms = &link;
  // Each case scripts its answers just before the upload starts. 256 is one past the highest RTU
  // number, so it brings the range message, which OK dismisses; the number is then asked for again
  // and cancelled.
  const struct {
    const char* name;
    std::function<void()> answers;
    std::vector<std::string> told;
  } cases[] = {
      {"cancelled", [&] { prompter.Cancel(); }, {}},
      {"refused, then cancelled",
       [&] { prompter.AnswerText("256").Answer(platform::IDOK).Cancel(); },
       {"RTU number must be 0 to 255.\nOut of range. Enter a number from 0 to 255."}},
      {"not answered",
       [&] { prompter.AnswerText("0"); },
       {"No site detected using Ethernet.", "Cannot communicate with RTU."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowsAtTheQuestion counting(prompter, *app.mdiClient);
    // Stands in front of the fixture's prompter for this round only and forwards to it, so
    // scripted answers and recorded messages still live there.
    platform::ScopedPrompter scoped(counting);
    // The prompter keeps the messages of earlier cases, so only those after this point count. The
    // third case, for example, skips the one message the second left.
    const std::size_t told = prompter.Messages().size();
    c.answers();
    ASSERT_TRUE(Choose(CM_CFGUPLOAD));
    ASSERT_TRUE(guitest::WaitFor([&] {
      // Qt holds objects given to deleteLater() until control returns to an event loop, and the
      // test body runs outside one, so these deletions are delivered by hand.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return app.mdiClient->subWindowList().isEmpty();
    }));
    ASSERT_FALSE(counting.open.empty()) << "the RTU number was asked";
    EXPECT_EQ(counting.open.front(), 1) << "the uploaded site's window stood while it was asked";
    const std::vector<std::string> messages = prompter.Messages();
    EXPECT_EQ(std::vector<std::string>(messages.begin() + static_cast<std::ptrdiff_t>(told), messages.end()), c.told);
    // All scripted answers were used up; one left over would answer a question of the next case.
    EXPECT_EQ(prompter.Pending(), 0u);
  }
  app.comms = &theComms;
}

namespace {

// The mouse cursor at each exchange, seen on the thread that runs it.
struct CursorAtExchanges : Korvane32::ICommsStatusGadgetEvent {
  // BitmapCursor marks an exchange with no override cursor set, so a missing wait cursor is
  // recorded and fails the comparison later.
  void OnGadgetState(int) override {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    shapes.push_back(cursor ? cursor->shape() : Qt::BitmapCursor);
  }
  std::vector<Qt::CursorShape> shapes;
};

}  // namespace

// A command that waits on the link shows the wait cursor while it does.
TEST_F(SiteView, DownloadChosenFromTheMenuShowsTheWaitCursorWhileTheLinkIsBusy) {
  platform::gui::ScopedQtEventPump pump;
  korvaneV2Comms link;
  rtusim::Simulator sim;  // stops before the link goes
  ConnectToSimulator(link, sim, 100);
  CursorAtExchanges cursors;
  link.gadgetNotifier.Subscribe(&cursors);
  app.comms = &link;
  Open("pump.sdb", 12, "PUMP");  // the simulated RTU is number 1: the download asks local or network
  Qt::CursorShape overChoice = Qt::BitmapCursor;
  QTimer choice;
  // The choice dialog is modal and keeps Route from returning, so it has to be handled from within
  // its own event loop. The timer tries every 10 ms until the dialog is up, notes the cursor while
  // it still shows, and then rejects it so that the command can end.
  QObject::connect(&choice, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    overChoice = QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::BitmapCursor;
    dialog->reject();
  });
  choice.start(10);
  ASSERT_TRUE(app.router->Route(CM_DOWNLOADCONFIG));
  app.comms = &theComms;
  // The link holds a plain pointer to the local listener, so it is taken off before that goes.
  link.gadgetNotifier.Unsubscribe(&cursors);
  // With no exchange recorded, the loop below would pass without having checked a single cursor.
  ASSERT_FALSE(cursors.shapes.empty());
  for (Qt::CursorShape shape : cursors.shapes) EXPECT_EQ(shape, Qt::WaitCursor);
  EXPECT_EQ(overChoice, Qt::ArrowCursor) << "the choice is made with the normal cursor";
  // Qt stacks override cursors, so null here means each one set during the command was also taken
  // off, the arrow over the choice included.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the normal cursor once the command is done";
}

}  // namespace
