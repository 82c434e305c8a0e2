// The compile window fed from a worker thread, its download buttons, and the
// compile target dialog.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "GuiTestApp.h"
#include "compiler/CompileTargetChoice.h"
#include "compiler/gui/CompileTargetDlg.h"
#include "compiler/gui/LogicCompilationDlg.h"
#include "shell/CommandIds.h"
#include "shell/ProgramLogger.h"
#include "shell/gui/CommandTarget.h"

namespace {

// A stand-in for the site window: records the commands posted to it.
class CommandRecorder : public QWidget, public ICommandTarget {
 public:
  // Each handler captures its own copy of `id`, since the loop variable is gone by the time a
  // command arrives. It also captures `this`, so the recorder must outlive the delivery of
  // commands posted to it.
  CommandRecorder() {
    for (int id : {Korvane32::CM_DOWNLOADLADDER, Korvane32::CM_DOWNLOADCHANGES})
      responses.Add(id, [this, id] { received.push_back(id); });
  }
  Korvane32::ResponseTable& Responses() override { return responses; }
  Korvane32::ResponseTable responses;
  std::vector<int> received;
};

// Looks the text box up by its object name. Renaming that widget makes `findChild` return null and
// the call behind it crash.
QString Shown(const logicCompilationDlg& dialog) {
  return dialog.findChild<QPlainTextEdit*>("messages")->toPlainText();
}

// Joins before returning, so all `AddMessage` calls have finished and the references held by the
// thread stay valid. What the GUI thread has shown by then is a separate matter.
void SendFromWorker(logicCompilationDlg& dialog, int first, int count) {
  std::thread worker([&dialog, first, count] {
    for (int i = first; i < first + count; ++i) dialog.AddMessage("line " + std::to_string(i));
  });
  worker.join();
}

// Every line is followed by a line end.
QString Lines(int first, int count) {
  QString text;
  for (int i = first; i < first + count; ++i) text += QStringLiteral("line %1\n").arg(i);
  return text;
}

class CompileWindow : public ::testing::Test {
 protected:
  // Qt needs its application object before the first widget is built, and both the recorder and
  // the dialog are widgets.
  void SetUp() override { guitest::App(); }
};

TEST_F(CompileWindow, LinesSentBeforeTheWindowExistsAllShowInOrder) {
  CommandRecorder site;
  logicCompilationDlg dialog(&site);
  SendFromWorker(dialog, 1, 3);
  dialog.show();
  // No wait stands between `show()` and this check, so the lines gathered earlier must be in the
  // box when `show()` returns.
  EXPECT_EQ(Shown(dialog), Lines(1, 3));
  // `Text()` joins the lines with CR LF, while the text box hands back plain LF; the two
  // expectations differ for that reason alone.
  EXPECT_EQ(dialog.Text(), "line 1\r\nline 2\r\nline 3\r\n");
  EXPECT_EQ(dialog.windowTitle(), "Logic Compilation");
}

// Paths come as the file system names them, labels in the ladder's code page.
TEST_F(CompileWindow, PathsAndLabelsShowTheirOwnCharacters) {
  CommandRecorder site;
  logicCompilationDlg dialog(&site);
  dialog.AddMessage("  /sites/\u00FCnterwerk-\u00DF.LL");
  // The literal is split because a hex escape swallows all hex digits that follow, and the E of
  // the word is one. The single byte DF is no valid UTF-8 sequence here, so this line cannot be
  // decoded the way the path above is.
  dialog.AddMessage("  ERROR: Jump Destination STRA\xDF" "E duplicated");
  dialog.show();
  EXPECT_EQ(Shown(dialog), QString::fromUtf8("  /sites/\u00FCnterwerk-\u00DF.LL\n"
                                             "  ERROR: Jump Destination STRA\u00DF" "E duplicated\n"));
}

TEST_F(CompileWindow, LinesFromAWorkerWhileTheWindowIsOpenAppearWhole) {
  CommandRecorder site;
  logicCompilationDlg dialog(&site);
  dialog.show();
  // The worker is not joined before the wait: the test is about lines arriving while the GUI
  // thread handles events.
  std::thread worker([&dialog] {
    for (int i = 1; i <= 400; ++i) dialog.AddMessage("line " + std::to_string(i));
  });
  // The GUI thread keeps showing what has arrived while the worker sends.
  EXPECT_TRUE(guitest::WaitFor([&] { return Shown(dialog) == Lines(1, 400); }, 20000));
  // Reached after a timeout too, because EXPECT does not leave the test. Leaving with the thread
  // still joinable would end the process through `std::terminate`.
  worker.join();
}

TEST_F(CompileWindow, DownloadButtonsCloseTheWindowThenPostTheirCommand) {
  // `posted` lists the commands the site must have received in the end; an empty list means the
  // button just closes the window.
  struct Case {
    const char* button;
    std::vector<int> posted;
  };
  const Case cases[] = {{"download", {Korvane32::CM_DOWNLOADLADDER}},
                        {"changes", {Korvane32::CM_DOWNLOADCHANGES}},
                        {"close", {}}};
  for (const Case& c : cases) {
    CommandRecorder site;
    logicCompilationDlg dialog(&site);
    dialog.AddMessage("Phase 1 : Continuity Check, Pre-Compiling Logic");
    std::vector<int> postedWhileOpen;
    // `exec()` blocks until the window closes, so the click is queued beforehand and runs inside
    // its event loop. The copy of `received` is taken straight after the click returns, which
    // tells a posted command from one run directly by the button.
    QTimer::singleShot(0, &dialog, [&] {
      dialog.findChild<QPushButton*>(c.button)->click();
      postedWhileOpen = site.received;
    });
    // All three buttons end the dialog as accepted, the plain close button included, so the result
    // does not tell a caller which one was pressed.
    EXPECT_EQ(dialog.exec(), QDialog::Accepted) << c.button;
    EXPECT_TRUE(postedWhileOpen.empty()) << "the command is posted, not run in the window";
    // Gives the posted command time to arrive. The outcome of the wait is not checked, as the
    // comparison below reports a missing or wrong command with its button's name.
    guitest::WaitFor([&] { return site.received.size() == c.posted.size(); }, 200);
    EXPECT_EQ(site.received, c.posted) << c.button;
    EXPECT_EQ(dialog.Text(), "Phase 1 : Continuity Check, Pre-Compiling Logic\r\n") << "kept after closing";
  }
}

// Reads the whole log into one string. A file that cannot be opened gives an empty string, which
// the search in the test then reports as a missing line.
std::string LogText() {
  std::ifstream in(ProgramLogger::Instance()->LogFilePath());
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(CompileTarget, ChoiceStaysForTheRunAndOkLogsIt) {
  guitest::App();
  // The choice is a global shared by the tests of this process, so it is reset here and again at
  // the end, lest the order of tests matter.
  CompileTargetChoice = {};
  {
    CompileTargetDlg dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Logic Compiler Target");
    EXPECT_TRUE(dialog.Button(0)->isChecked()) << "the first button at start-up";
    EXPECT_EQ(dialog.Button(0)->text(), "Version 1.30a or later");
    dialog.Button(2)->setChecked(true);
    // Called directly, without `exec()`, so no event loop is needed and the result can be read at
    // once.
    dialog.CmOk();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  // The dialog is destroyed by now, so the value can only come from the global choice that OK
  // stored.
  EXPECT_EQ(TargetFirmwareWord(CompileTargetChoice), 0x127B);
  EXPECT_NE(LogText().find("Target is v1.21e to v1.27f."), std::string::npos);
  {
    // A second dialog must start from the stored choice, button 2, and not from the first button
    // as at start-up.
    CompileTargetDlg dialog(nullptr);
    EXPECT_TRUE(dialog.Button(2)->isChecked());
    EXPECT_FALSE(dialog.Button(0)->isChecked());
    // Picks a different button before cancelling; without that change the check after the block
    // would pass even if `reject()` stored the selection.
    dialog.Button(3)->setChecked(true);
    dialog.reject();
  }
  EXPECT_EQ(TargetFirmwareWord(CompileTargetChoice), 0x127B) << "Cancel changes nothing";
  CompileTargetChoice = {};
}

}  // namespace
