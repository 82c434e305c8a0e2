// The instruction dialogs opened from the ladder window: every command's
// dialog, the cursor after OK, Cancel and refusals changing nothing, and
// elements placed through their dialogs surviving a save and a reload.
#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "FocusOrder.h"
#include "LadderWindowFixture.h"
#include "ModalScript.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "comms/KorvaneV2Comms.h"
#include "instructions/InstructionFamilies.h"
#include "instructions/gui/InstructionForm.h"
#include "instructions/gui/LadderPointSelector.h"
#include "ladder/LadderRecords.h"
#include "ladder/gui/LadderLogicView.h"
#include "ladder/gui/LadderViewHooks.h"
#include "platform/MessageBox.h"
#include "platform/Prompter.h"
#include "shell/gui/KorvaneApp.h"
#include "shell/gui/KorvaneMDIClient.h"
#include "shell/gui/KorvaneMainFrame.h"
#include "ladder/LadderLogicDocument.h"
#include "ladder/ParameterText.h"
#include "site/ProjectVariableList.h"
#include "site/SiteProject.h"
#include "instructions/gui/TEditParam.h"
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QLineEdit>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QCheckBox>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QUrl>
#include "platform/gui/DesktopOpen.h"
#include <QMouseEvent>
#include <cstdlib>
#include <cstring>

using namespace Korvane32;
using testsupport::ModalScript;

namespace {

using laddertest::Bytes;

std::string EmptyProgram() { return laddertest::EmptyProgram(1); }

// The fixture behind the dialog tests. A test opens a program, queues what a user would do in the
// dialog, runs the command and then looks at the cell, the messages or the file. The programs
// opened here all go under the one name PUMP.LL, so Path() names the file that SaveLadderLogic
// writes and that a second document can read back.
class InstructionDialogs : public laddertest::LadderWindowFixture {
 protected:
  InstructionDialogs() { RegisterInstructionDialogs(); }

  LadderLogicView& Open(const std::string& bytes) { return LadderWindowFixture::Open("PUMP.LL", bytes); }
  std::filesystem::path Path() const { return PathOf("PUMP.LL"); }
  // Runs the command on the cell at (row, column) with one action on its dialog.
  void Edit(LadderLogicView& view, int row, int column, int command, ModalScript::Action action) {
    // The cursor comes first, because EditElement is told only the command and works on the cell
    // the cursor is on.
    view.SetCursor(row, column);
    // The script has to exist before EditElement is called: the dialog runs modally inside that
    // call, so nothing written after it could still type into the dialog or close it. Done()
    // afterwards tells that the queued action really ran; without that check a command that opens
    // nothing would look like a dialog that was cancelled.
    ModalScript script;
    script.Then(std::move(action));
    view.EditElement(command);
    EXPECT_TRUE(script.Done()) << "no dialog for " << command;
  }
  // What a refused OK leaves to check: the messages shown, each with text and caption, and where
  // the dialog put the focus. The focus is stored as the field's object name, which is its control
  // id written as text, such as "7901"; it stays empty when no widget of the dialog had the focus.
  struct Refusal {
    std::vector<testsupport::RecordedQuestion> questions;
    QString focused;  // the field that had the focus once the message was answered
  };
  // Types the fields and presses OK; once the refusal's message has been
  // answered, notes the focus and cancels.
  Refusal RefusedEdit(LadderLogicView& view, int row, int column, int command,
                      std::vector<std::pair<int, QString>> fields) {
    // The answer is queued before the dialog opens, since the message box comes up while OK is
    // being handled and needs its reply at that moment.
    prompter.Answer(platform::IDOK);
    Refusal refusal;
    // The action holds a reference to the local `refusal`, which is fine because Edit returns only
    // after the dialog has closed. The fields are captured by value and typed in the order given,
    // which matters where one field's content affects another.
    Edit(view, row, column, command, [this, fields, &refusal](QDialog& dialog) {
      for (const auto& [id, text] : fields) ModalScript::Type(dialog, id, text);
      ModalScript::Ok(dialog);
      // A recorded question is the sign that the refusal has happened. Waiting for it, instead of
      // cancelling straight after OK, keeps the focus from being read before the dialog has moved
      // it to the refused field.
      const auto refused = [this] { return !prompter.Questions().empty(); };
      ModalScript::When(dialog, refused, [&dialog, &refusal] {
        // The focus is read before Cancel, while the dialog is still open as the refusal left it.
        // A refused OK does not close the dialog, so Cancel is what ends the modal call and lets
        // Edit return.
        if (QWidget* focus = dialog.focusWidget()) refusal.focused = focus->objectName();
        ModalScript::Cancel(dialog);
      });
    });
    // Events still queued when the dialog closed are handled before the questions are copied, so
    // the copy holds whatever was asked up to that point.
    QCoreApplication::processEvents();
    refusal.questions = prompter.Questions();
    return refusal;
  }
  // Builds the action for the plain case: type the fields in order and press OK. It expects OK to
  // be accepted. With values that are refused the dialog would stay open with nothing left to
  // close it, so such tests use RefusedEdit or queue a Cancel of their own.
  static ModalScript::Action TypeAndOk(std::vector<std::pair<int, QString>> fields) {
    // The fields are captured by value because the action runs later, when this function's
    // parameter is long gone.
    return [fields](QDialog& dialog) {
      for (const auto& [id, text] : fields) ModalScript::Type(dialog, id, text);
      ModalScript::Ok(dialog);
    };
  }
};

// Goes through the command numbers 7107 to 7303, passes over those that belong to no family, and
// opens and cancels the dialog of each of the others. A command added inside that range is covered
// without touching the test; one outside it needs the bounds moved.
TEST_F(InstructionDialogs, EveryCommandOpensItsFamilysDialogUnderItsCaption) {
  LadderLogicView& view = Open(EmptyProgram());
  for (int command = 7107; command <= 7303; ++command) {
    const InstructionFamily* family = FamilyOfCommand(command);
    if (family == nullptr) continue;
    const CommandSpec& spec = *family->FindCommand(command);
    const std::uint8_t code = CodeByte(spec.code);
    // Two commands can store the same code, one for each direction: 7290 and 7291 both give 208.
    // The code alone therefore cannot tell which caption is due, so the command is compared with
    // the transmit command in the element's menu entry.
    const bool transmit = FindElement(code)->menu.transmit.command == command && spec.transmitCaption != nullptr;
    // The caption is chosen in this order: one shared by the whole family, then the transmit
    // caption when this is the transmit command and has one, then the command's own caption.
    const std::string caption = family->caption ? family->caption : transmit ? spec.transmitCaption : spec.caption;
    // Output instructions go in column 5 and the others are tried in column 0. Codes from 48 up
    // count as outputs, except 68. So 49, a coil, opens at column 5, while 18, a contact, and 68
    // open at column 0.
    const int column = code >= 48 && code != 68 ? 5 : 0;
    view.SetCursor(0, column);
    ModalScript script;
    script.Then([command](QDialog& dialog) {
      // With K32_SCREENSHOTS naming a folder, each dialog is saved there (to look at by hand).
      if (const char* folder = std::getenv("K32_SCREENSHOTS"))
        dialog.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/%1.png").arg(command));
      ModalScript::Cancel(dialog);
    });
    // A copy, not a reference, so that it keeps the cell as it was before the dialog. The
    // comparison below is over all bytes of the cell, so a change to a single parameter would show
    // as well as a change of code.
    const FUNCTYPE before = Cell(view, 0, column);
    view.EditElement(command);
    // ASSERT and not EXPECT: Seen().front() on the next line needs at least one dialog to have
    // been seen.
    ASSERT_TRUE(script.Done()) << command;
    EXPECT_EQ(script.Seen().front(), caption) << command;
    EXPECT_EQ(std::memcmp(&before, &Cell(view, 0, column), sizeof before), 0) << command;
  }
  // Checked once after the loop, which is enough: had any one of the cancelled dialogs marked the
  // document as changed, the flag would still be set here.
  EXPECT_FALSE(view.GetDocument().modified);
}

// In every instruction's dialog Tab goes the way the dialog reads: top to
// bottom, then left to right, a group box's fields together, then to the
// buttons.
TEST_F(InstructionDialogs, TabFollowsTheLayoutInEveryDialog) {
  LadderLogicView& view = Open(EmptyProgram());
  // Counts the dialogs in which the layout helper found something to compare. If it found no
  // fields at all, both orders would be empty and equal, and the test would pass without having
  // checked anything; the lower bound after the loop rules that out.
  int checked = 0;
  for (int command = 7107; command <= 7303; ++command) {
    const InstructionFamily* family = FamilyOfCommand(command);
    if (family == nullptr) continue;
    const std::uint8_t code = CodeByte(family->FindCommand(command)->code);
    view.SetCursor(0, code >= 48 && code != 68 ? 5 : 0);
    ModalScript script;
    // The orders are taken inside the action, while the dialog is open and laid out, and the
    // dialog is cancelled afterwards so that the next command starts on the same empty cell.
    script.Then([command, &checked](QDialog& dialog) {
      const guitest::TabAndReadingOrder orders = guitest::TabOrderAgainstLayout(dialog);
      EXPECT_EQ(orders.tab, orders.reading) << "command " << command << "\nTab:\n"
                                            << guitest::Lines(orders.tab) << "as read:\n"
                                            << guitest::Lines(orders.reading);
      // The comparison is a bool, so this adds 1 for a dialog with at least one field and 0 for an
      // empty one.
      checked += !orders.reading.empty();
      ModalScript::Cancel(dialog);
    });
    view.EditElement(command);
    ASSERT_TRUE(script.Done()) << command;
  }
  EXPECT_GT(checked, 100);
}

// The variable selector an operand field opens: its list, then OK and Cancel.
TEST_F(InstructionDialogs, TabGoesFromTheVariableSelectorsListToItsButtons) {
  ProjectVariableList variables;
  variables.AddVariable("PUMP", kVarInt, 3, "#R12", "Pump");
  const AppSettings settings;
  // The selector is built directly on a list with one variable, without a ladder window or an open
  // project. It is shown with show() and not run modally, so no ModalScript is needed to close it.
  ladderPointSelector selector(nullptr, variables, settings, "#R12");
  selector.show();
  const guitest::TabAndReadingOrder orders = guitest::TabOrderAgainstLayout(selector);
  // Three stops: the list, OK and Cancel. The count is checked as well as the order, because two
  // equal lists that both missed a widget would pass the comparison below.
  EXPECT_EQ(orders.reading.size(), 3u);
  EXPECT_EQ(orders.tab, orders.reading);
}

// Some numbers in the command range have no dialog to open. They must be disabled in the window,
// and running them anyway must do nothing.
TEST_F(InstructionDialogs, CommandsWithoutADialogStayDisabledAndOpenNothing) {
  LadderLogicView& view = Open(EmptyProgram());
  view.SetCursor(0, 5);
  for (int command : {7166, 7167, 7189}) {
    // value_or(false) lets a command that has no answer at all count as disabled, so both cases
    // pass here.
    EXPECT_FALSE(view.Responses().IsEnabled(command).value_or(false)) << command;
    // No script is waiting on purpose: the call has to come back by itself. A dialog opened here
    // would have nothing to answer it.
    view.EditElement(command);
  }
  // The counter-check: the coil command 7151 is enabled on the same cell, so the three above are
  // not disabled merely because of where the cursor is.
  EXPECT_TRUE(view.Responses().IsEnabled(7151).value());
  EXPECT_FALSE(view.GetDocument().modified);
}

// After an accepted OK the cursor goes one cell to the right, from column 0 to 1 and from 3 to 4,
// ready for the next element. Column 5 is the last of the row, so after an output the cursor stays
// there, and the gap before the output is filled.
TEST_F(InstructionDialogs, OkMovesTheCursorRightOrCompletesTheRung) {
  LadderLogicView& view = Open(EmptyProgram());
  Edit(view, 2, 0, 7133, TypeAndOk({{7901, "#R1.2"}}));
  EXPECT_EQ(view.CursorCol(), 1);
  Edit(view, 2, 3, 7132, TypeAndOk({{7901, "#R1.1"}}));
  EXPECT_EQ(view.CursorCol(), 4);
  EXPECT_EQ(Cell(view, 2, 3).code, 18);
  EXPECT_TRUE(view.GetDocument().modified);
  // The contact sits in column 3 and the coil goes in column 5, so column 4 is still empty at this
  // point. That is the cell checked for the bar, code 17, below.
  Edit(view, 2, 5, 7151, TypeAndOk({{7901, "#R2"}}));
  EXPECT_EQ(view.CursorCol(), 5);
  EXPECT_EQ(Cell(view, 2, 5).code, 49);
  EXPECT_EQ(Cell(view, 2, 4).code, 17);  // the rung completed with a bar
}

// Places a contact, saves, then tries to replace it by another instruction with an operand that is
// refused. The cell, the modified flag, the cursor and the bytes of a second save must all be as
// they were before the attempt.
TEST_F(InstructionDialogs, RefusedOkThenCancelChangesNothing) {
  LadderLogicView& view = Open(EmptyProgram());
  Edit(view, 0, 0, 7132, TypeAndOk({{7901, "#R1.1"}}));
  ASSERT_TRUE(view.GetDocument().SaveLadderLogic());
  const std::string saved = testsupport::ReadFileBytes(Path());
  // Cleared by hand so that the check at the end speaks of the refused edit alone, and not of the
  // contact placed above.
  view.GetDocument().modified = false;
  const FUNCTYPE before = Cell(view, 0, 0);

  prompter.Answer(platform::IDOK);
  // Command 7133 is not the one that filled the cell. An editor that stored the new code before
  // checking the operand would therefore be caught by the cell comparison.
  Edit(view, 0, 0, 7133, [](QDialog& dialog) {
    ModalScript::Type(dialog, 7901, "no such bit");
    ModalScript::Ok(dialog);
    // After the refusal the dialog is still open, and this closes it once it is visible again.
    // Without it Edit would not return.
    ModalScript::When(dialog, [&dialog] { return dialog.isVisible(); }, [&dialog] { ModalScript::Cancel(dialog); });
  });
  QCoreApplication::processEvents();
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Invalid register bit."});
  EXPECT_EQ(std::memcmp(&before, &Cell(view, 0, 0), sizeof before), 0);
  EXPECT_FALSE(view.GetDocument().modified);
  EXPECT_EQ(view.CursorCol(), 0);
  // The second save has to give the same bytes as the first. This would also show a change outside
  // the one cell that is compared above.
  ASSERT_TRUE(view.GetDocument().SaveLadderLogic());
  EXPECT_EQ(testsupport::ReadFileBytes(Path()), saved);
}

// Follows three elements from the dialog to the bytes of the file and back into a second document,
// so that a mistake made the same way in saving and in loading is still caught by the byte
// comparison.
TEST_F(InstructionDialogs, ElementsPlacedThroughTheirDialogsAreSavedAndReloaded) {
  LadderLogicView& view = Open(EmptyProgram());
  Edit(view, 0, 0, 7132, TypeAndOk({{7900, "Run"}, {7901, "#R1.1"}}));
  Edit(view, 0, 1, 7136, TypeAndOk({{7901, "#R3"}, {7902, "5"}}));
  Edit(view, 0, 5, 7151, TypeAndOk({{7901, "#R2"}}));
  ASSERT_TRUE(view.GetDocument().SaveLadderLogic());
  const std::string file = testsupport::ReadFileBytes(Path());
  // comment record, contact on #R1.1, compare #R3 = 5, three bars, coil on #R2
  const std::string row = Bytes({4, 'R', 'u', 'n', 0, 18, 0, 14, 0, 0, 0, 0, 22, 0, 5, 0, 0, 2, 0, 11, 0, 0, 5, 0,
                                 17, 0, 17, 0, 17, 0, 49, 5, 0, 0, 1, 0, 2});
  // Only this rung is looked for, anywhere in the file, so the test does not depend on what the
  // program holds before and after it.
  EXPECT_NE(file.find(row), std::string::npos);

  // A separate document reads the file, so nothing held in memory by the window can stand in for
  // something that was not saved. LoadLadderFile returns 0 when it succeeded.
  LadderLogicDocument reloaded;
  reloaded.SetDocPath(Path());
  ASSERT_EQ(reloaded.LoadLadderFile(), 0);
  const FUNCTYPE& compare = reloaded.stream.grid[0][1];
  EXPECT_EQ(compare.code, 22);
  EXPECT_EQ(compare.param[0].kind, 5);
  // Registers are stored counting from zero, so #R3 is held as 2. Constants are held as typed: the
  // 5 in the second parameter stays 5. The kind tells the two apart, 5 for the register and 11 for
  // the constant.
  EXPECT_EQ(int{compare.param[0].value}, 2);
  EXPECT_EQ(compare.param[1].kind, 11);
  EXPECT_EQ(int{compare.param[1].value}, 5);
  EXPECT_EQ(CellText(reloaded.stream.grid[0][0]), "Run");
  EXPECT_EQ(reloaded.stream.grid[0][5].code, 49);
}

// The process calculations are reached from the output column's menu, under
// "&Advanced", enabled; what their dialogs store survives a save and a reload.
TEST_F(InstructionDialogs, ProcessCalculationsPlacedFromTheAdvancedMenuAreSavedAndReloaded) {
  // One instruction to place: the menu entry that leads to it, the code the cell must then hold,
  // how many parameters to compare after the reload, and the fields to type. The row in the table
  // is also the row of the grid it is placed on.
  struct Placed {
    const char* menuText;
    std::uint8_t code;
    int keptParams;  // what the ladder file keeps of the cell
    std::vector<std::pair<int, QString>> fields;
  };
  // Control ids and parameter positions do not run in step. In the P.I.D. entry field 7902 with
  // "4" ends up in parameter 0, and field 7901 with "20" in parameter 16, the last of the 17 that
  // are kept; the checks after the reload rely on that.
  const std::vector<Placed> placed = {
      {"&P.I.D.", 112, 17, {{7900, "Loop 1"}, {7902, "4"}, {7901, "20"}, {7903, "#AO1.2"}, {7904, "#AI1.1"},
                            {7905, "#R10"}, {7910, "#R11"}}},
      {"&PID_ADV", 220, 19, {{7902, "5"}, {7903, "#R1"}, {7904, "#R2"}, {7905, "250"}, {7918, "#R12"},
                             {7919, "7"}}},
      {"AGA-&8 Gas Compressibility (Gross calc.)", 130, 9,
       {{7901, "#F1"}, {7903, "15.0"}, {7904, "#F3"}, {7905, "0.02"}, {7906, "0.01"}, {7907, "0.6"},
        {7908, "15.0"}, {7909, "0.101325"}, {7910, "#R20"}}},
      {"AGA-8 Gas Compressibility (Detail calc.)", 189, 25,
       {{7901, "#F5"}, {7902, "#R21"}, {7903, "#F7"}, {7904, "4.5"}, {7905, "0.9"}, {7925, "#F9"}}},
      {"AGA-&9 Steam Flow Calc", 132, 7,
       {{7901, "#F11"}, {7902, "#F13"}, {7903, "#F15"}, {7904, "1.2"}, {7905, "#F17"}, {7906, "#F19"},
        {7907, "#R22"}}},
  };
  LadderLogicView& view = Open(EmptyProgram());
  for (std::size_t row = 0; row < placed.size(); ++row) {
    const Placed& p = placed[row];
    bool enabled = false;
    // Stands in for showing the menu: it receives the menu the editor has built and returns the
    // command of the chosen entry, or 0 for no choice. It refers to this pass's `p` and `enabled`,
    // so each pass installs its own before opening the menu.
    LadderLogicView::runPopupMenu = [&p, &enabled](QMenu& menu, const QPoint&) {
      for (QAction* popup : menu.actions()) {
        // Entries are matched by their full text, with the "&" that marks the shortcut letter.
        // Renaming an entry or moving its letter therefore fails here, as an entry that is not
        // found.
        if (popup->menu() == nullptr || popup->text() != "&Advanced") continue;
        for (QAction* item : popup->menu()->actions())
          if (item->text() == QString::fromLatin1(p.menuText)) {
            // `enabled` starts as false and is set only when the entry is found, so the check
            // after the dialog fails for a missing entry as well as for a disabled one.
            enabled = item->isEnabled();
            return item->data().toInt();
          }
      }
      return 0;
    };
    view.SetCursor(static_cast<int>(row), 5);
    ModalScript script;
    script.Then(TypeAndOk(p.fields));
    // On an empty cell this one call first asks the menu for a command and then opens that
    // command's dialog. Both the hook and the script must therefore be in place before it.
    view.EditCurrentElement();
    ASSERT_TRUE(script.Done()) << p.menuText;
    EXPECT_TRUE(enabled) << p.menuText;
    // ASSERT, because a cell with the wrong code would make the parameter comparison further down
    // meaningless.
    ASSERT_EQ(Cell(view, static_cast<int>(row), 5).code, p.code) << p.menuText;
  }
  // Not one field was refused or asked about. A typed value that the dialog objected to would have
  // left a message here.
  EXPECT_TRUE(prompter.Messages().empty());
  ASSERT_TRUE(view.GetDocument().SaveLadderLogic());

  LadderLogicDocument reloaded;
  reloaded.SetDocPath(Path());
  ASSERT_EQ(reloaded.LoadLadderFile(), 0);
  for (std::size_t row = 0; row < placed.size(); ++row) {
    // `saved` is the cell in the open window and `back` the same cell read from the file. The
    // parameters are compared byte for byte, so kind, sub-fields and value must all agree; those
    // beyond the kept count are left out, as the file does not carry them.
    const FUNCTYPE& saved = Cell(view, static_cast<int>(row), 5);
    const FUNCTYPE& back = reloaded.stream.grid[row][5];
    EXPECT_EQ(back.code, placed[row].code);
    for (int i = 0; i < placed[row].keptParams; ++i)
      EXPECT_EQ(std::memcmp(&saved.param[i], &back.param[i], sizeof(PARAMETER)), 0)
          << placed[row].menuText << " parameter " << i;
  }
  EXPECT_EQ(CellText(reloaded.stream.grid[0][5]), "Loop 1");
  EXPECT_EQ(int{reloaded.stream.grid[0][5].param[0].value}, 4);
  EXPECT_EQ(int{reloaded.stream.grid[0][5].param[16].value}, 20);
  // Spot checks on top of the byte comparison. That one only shows that the window and the file
  // agree; these show that what was typed went into the right parameter with the right kind, here
  // #AO1.2 as an analogue output.
  EXPECT_EQ(reloaded.stream.grid[0][5].param[1].kind, kParamAnalogOut);
  EXPECT_EQ(reloaded.stream.grid[3][5].param[24].kind, kParamFloatRegister);
  EXPECT_EQ(reloaded.stream.grid[3][5].param[5].kind, kParamFloatConst);  // untouched components stay 0.0
}

// Picks `menuText` from the lists under the comms pop-up `popup` of the
// output column's menu, noting whether it was enabled.
std::function<int(QMenu&, const QPoint&)> PickFromCommsPopup(const char* popup, const char* menuText, bool& enabled) {
  // The function returned runs later, inside EditCurrentElement, and keeps the two pointers and a
  // reference to `enabled`. The caller's strings and flag must therefore live until the menu has
  // been answered.
  return [popup, menuText, &enabled](QMenu& menu, const QPoint&) {
    for (QAction* comms : menu.actions()) {
      if (comms->menu() == nullptr || comms->text() != QString::fromLatin1(popup)) continue;
      for (QAction* list : comms->menu()->actions()) {
        // Three levels are walked: the pop-up, the lists in it, and the entries of each list.
        // Plain entries directly in the pop-up have no menu of their own and are passed over, so
        // an instruction moved up a level would no longer be found.
        if (list->menu() == nullptr) continue;
        for (QAction* item : list->menu()->actions())
          if (item->text() == QString::fromLatin1(menuText)) {
            enabled = item->isEnabled();
            return item->data().toInt();
          }
      }
    }
    // 0 means nothing was chosen. The flag is left as the caller set it, so a caller that starts
    // it as false sees a missing entry as not enabled.
    return 0;
  };
}

// The field device instructions are reached from the output column's menu,
// under the comms pop-ups' "&Other Comms Drivers ...", enabled; what their
// dialogs store survives a save and a reload.
TEST_F(InstructionDialogs, FieldDeviceInstructionsPlacedFromTheCommsMenusAreSavedAndReloaded) {
  // Like the table entry in the test before, with the comms pop-up added: some entry texts are
  // nearly alike under transmit and receive, and the pop-up says in which of them to look.
  struct Placed {
    const char* popup;
    const char* menuText;
    std::uint8_t code;
    int keptParams;  // what the ladder file keeps of the cell
    std::vector<std::pair<int, QString>> fields;
  };
  const std::vector<Placed> placed = {
      {"&TX Comms", "--[TX-AB]-- &Allen Bradley", 138, 2, {{7901, "5"}, {7902, "N7:0"}, {7903, "#R40"}, {7904, "3"}}},
      {"&RX Comms", "--[RX-AB]-- Allen &Bradley", 139, 2, {{7901, "6"}, {7902, "9"}, {7903, "N7:1"}, {7904, "4"}}},
      {"&TX Comms", "--[TX-NEC]-- &NEC DCU", 140, 4,
       {{7900, "Valve"}, {7901, "3"}, {7902, "40"}, {7903, "#R5"}, {7904, "#R6.2"}, {7905, "2"}, {7906, "10"}}},
      {"&RX Comms", "--[RX-NEC]-- &NEC DCU", 141, 3, {{7901, "1"}, {7902, "2"}, {7903, "100"}, {7904, "200"}}},
      {"&RX Comms", "--[RX-SHAFT]-- Hohner Shaft &Encoder", 131, 2, {{7901, "4"}, {7902, "12"}, {7903, "#R30"}}},
      {"&RX Comms", "--[RX-MT2PC]-- &MultiTrode Pump Ctrlr", 149, 1, {{7901, "33"}, {7902, "#R31"}}},
      {"&RX Comms", "--[RX-STIC]-- &STIC Gauge", 157, 3, {{7901, "#R32"}, {7902, "3"}, {7903, "9"}}},
      {"&RX Comms", "--[RX-MERCURY]-- Me&rcury", 158, 2, {{7901, "6"}}},
      {"&RX Comms", "--[RX-HART]-- &Hart", 143, 5, {{7901, "7"}, {7902, "12"}, {7903, "#R10"}, {7906, "#R11"}}},
  };
  // The empty program has room for six output rows: a new program for each six.
  std::vector<FUNCTYPE> reloadedCells;
  // Nine entries make two programs: the first takes entries 0 to 5 in rows 0 to 5, the second
  // takes entries 6 to 8 in rows 0 to 2. `first + row` is the place in the table, `row` alone the
  // place in the grid.
  for (std::size_t first = 0; first < placed.size(); first += 6) {
    const std::size_t count = std::min<std::size_t>(6, placed.size() - first);
    LadderLogicView& view = Open(EmptyProgram());
    for (std::size_t row = 0; row < count; ++row) {
      const Placed& p = placed[first + row];
      bool enabled = false;
      LadderLogicView::runPopupMenu = PickFromCommsPopup(p.popup, p.menuText, enabled);
      view.SetCursor(static_cast<int>(row), 5);
      ModalScript script;
      script.Then(TypeAndOk(p.fields));
      view.EditCurrentElement();
      ASSERT_TRUE(script.Done()) << p.menuText;
      EXPECT_TRUE(enabled) << p.menuText;
      ASSERT_EQ(Cell(view, static_cast<int>(row), 5).code, p.code) << p.menuText;
    }
    EXPECT_TRUE(prompter.Messages().empty());
    ASSERT_TRUE(view.GetDocument().SaveLadderLogic());

    // Loaded inside the loop, before the next program is opened under the same file name.
    LadderLogicDocument reloaded;
    reloaded.SetDocPath(Path());
    ASSERT_EQ(reloaded.LoadLadderFile(), 0);
    for (std::size_t row = 0; row < count; ++row) {
      const FUNCTYPE& saved = Cell(view, static_cast<int>(row), 5);
      const FUNCTYPE& back = reloaded.stream.grid[row][5];
      EXPECT_EQ(back.code, placed[first + row].code);
      for (int i = 0; i < placed[first + row].keptParams; ++i)
        EXPECT_EQ(std::memcmp(&saved.param[i], &back.param[i], sizeof(PARAMETER)), 0)
            << placed[first + row].menuText << " parameter " << i;
    }
    // The reloaded cells are gathered over both programs in table order, so the checks after the
    // loop can use the table's index: 2 is the first NEC entry, although rows start again at 0 in
    // the second program.
    for (std::size_t row = 0; row < count; ++row) reloadedCells.push_back(reloaded.stream.grid[row][5]);
  }
  EXPECT_EQ(CellText(reloadedCells[2]), "Valve");
  // Small numbers can be packed beside an operand and not have a parameter of their own. The 40
  // typed in field 7902 is in sub1 of the first parameter, and in the two checks below the 12 and
  // the 33 are in sub2.
  EXPECT_EQ(reloadedCells[2].param[0].sub1, 40);
  EXPECT_EQ(reloadedCells[4].param[0].sub2, 12);
  EXPECT_EQ(reloadedCells[5].param[0].sub2, 33);
  EXPECT_EQ(CellName(reloadedCells[0]), "N7:0");
  EXPECT_EQ(CellName(reloadedCells[1]), "N7:1");
}

// An instruction placed from "&Other Comms Drivers ..." of a comms pop-up:
// the fields typed (a list field 7576 is chosen by its text) and, after a
// save and a reload, what its dialog shows again.
struct OtherDriverCell {
  // The pop-up and entry text are passed to PickFromCommsPopup and must match the menu exactly,
  // "&" included.
  const char* popup;
  const char* menuText;
  std::uint8_t code;
  std::vector<std::pair<int, QString>> typed;
  // Kept apart from `typed` because a dialog may show a value in another form than it was entered.
  // "w24.100" comes back as "W24.100", and "W5.100" as "D100". A field listed only here, with an
  // empty text, must have stayed empty.
  std::vector<std::pair<int, QString>> shown;
};

// What the dialog of the cell at (row, column) shows in field `id`.
QString ShownInDialog(LadderLogicView& view, int row, int column, int id) {
  // Stays empty when the dialog has neither an edit nor a list under this id, so a wrong id shows
  // up as a text that differs from the one expected.
  QString text;
  ModalScript script;
  script.Then([&text, id](QDialog& dialog) {
    // A control is found only under its own type, so asking for both an edit and a list covers
    // either kind of field, and at most one of them sets the text.
    if (QLineEdit* edit = ModalScript::Find<QLineEdit>(dialog, id)) text = edit->text();
    if (QComboBox* list = ModalScript::Find<QComboBox>(dialog, id)) text = list->currentText();
    ModalScript::Cancel(dialog);
  });
  view.SetCursor(row, column);
  // The cell is already filled, so this opens its dialog directly. The dialog is cancelled after
  // reading, which lets a caller ask for several fields of the same cell one after the other.
  view.EditCurrentElement();
  EXPECT_TRUE(script.Done()) << row;
  return text;
}

// Places the cells (six output rows to a program), saves and reloads each
// program, and reopens every reloaded cell in its dialog.
void PlaceSaveReloadReopen(const std::vector<OtherDriverCell>& cells, const std::function<LadderLogicView&()>& open,
                           const std::filesystem::path& path) {
  // The cells are taken six at a time with a fresh program for each group: ten cells make groups
  // of six and four, seven make six and one. The program comes from the `open` callback, as this
  // function stands outside the fixture.
  for (std::size_t first = 0; first < cells.size(); first += 6) {
    const std::size_t count = std::min<std::size_t>(6, cells.size() - first);
    LadderLogicView& view = open();
    for (std::size_t row = 0; row < count; ++row) {
      const OtherDriverCell& c = cells[first + row];
      bool enabled = false;
      LadderLogicView::runPopupMenu = PickFromCommsPopup(c.popup, c.menuText, enabled);
      view.SetCursor(static_cast<int>(row), 5);
      ModalScript script;
      script.Then([&c](QDialog& dialog) {
        for (const auto& [id, text] : c.typed) {
          // Field 7576 is a list, so its entry is chosen by text; the other ids are edits that are
          // typed into. The order in `typed` is kept, which matters because a choice in the list
          // can disable fields that follow.
          if (id == 7576)
            ModalScript::Choose(dialog, id, text);
          else
            ModalScript::Type(dialog, id, text);
        }
        ModalScript::Ok(dialog);
      });
      view.EditCurrentElement();
      ASSERT_TRUE(script.Done()) << c.menuText;
      EXPECT_TRUE(enabled) << c.menuText;
      ASSERT_EQ(view.GetDocument().stream.grid[row][5].code, c.code) << c.menuText;
    }
    // With K32_SCREENSHOTS naming a folder, the window with the placed cells is saved there.
    if (const char* folder = std::getenv("K32_SCREENSHOTS"))
      view.window()->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/placed-%1-%2.png").arg(cells[first].code).arg(first));
    ASSERT_TRUE(view.GetDocument().SaveLadderLogic());
    LadderLogicDocument reloaded;
    reloaded.SetDocPath(path);
    ASSERT_EQ(reloaded.LoadLadderFile(), 0);
    for (std::size_t row = 0; row < count; ++row) {
      const OtherDriverCell& c = cells[first + row];
      EXPECT_EQ(reloaded.stream.grid[row][5].code, c.code) << c.menuText;
      // The cell read from the file replaces the one in the window before its dialog is opened.
      // Otherwise the dialog would show what was typed, still in memory, and would prove nothing
      // about the file.
      view.GetDocument().stream.grid[row][5] = reloaded.stream.grid[row][5];
      for (const auto& [id, text] : c.shown)
        EXPECT_EQ(ShownInDialog(view, static_cast<int>(row), 5, id), text) << c.menuText << " " << id;
    }
  }
}

// The PLC data transfer instructions: the Fuji addresses in the PLC's own
// notation, the direction's lists and the GE PLC name come back as typed.
TEST_F(InstructionDialogs, PlcDataTransfersArePlacedFromTheCommsMenusAndReopenAfterAReload) {
  // Several addresses are typed in a form that the dialog rewrites, to check that the rewritten
  // form is what is stored: "l70" comes back as "L70", for one. "D32768" and the lists of the two
  // MTRAN entries must come back unchanged.
  const std::vector<OtherDriverCell> cells = {
      {"&RX Comms", "--[RX-MICREX]-- Fuji Mi&crex", 159,
       {{7900, "Tank"}, {7901, "3"}, {7902, "w24.100"}, {7903, "#R40"}, {7904, "106"}},
       {{7900, "Tank"}, {7901, "3"}, {7902, "W24.100"}, {7903, "#R40"}, {7904, "106"}}},
      {"&TX Comms", "--[TX-MICREX]-- Fuji &Micrex", 160,
       {{7901, "#R1"}, {7902, "#R41"}, {7903, "W5.100"}, {7904, "58"}},
       {{7901, "#R1"}, {7902, "#R41"}, {7903, "D100"}, {7904, "58"}}},
      {"&RX Comms", "--[RX-FUJI-NJ]-- F&uji NJ-Series", 178,
       {{7901, "4"}, {7902, "l70"}, {7903, "#R42"}, {7904, "1"}},
       {{7901, "4"}, {7902, "L70"}, {7903, "#R42"}, {7904, "1"}}},
      {"&TX Comms", "--[TX-FUJI-NJ]-- F&uji NJ-Series", 179,
       {{7901, "5"}, {7902, "#R43"}, {7903, "D32768"}, {7904, "2"}},
       {{7901, "5"}, {7902, "#R43"}, {7903, "D32768"}, {7904, "2"}}},
      {"&RX Comms", "--[RX-TS5000]-- &TS 5000", 169,
       {{7901, "255"}, {7902, "256"}, {7903, "16"}, {7904, "#R44"}},
       {{7901, "255"}, {7902, "256"}, {7903, "16"}, {7904, "#R44"}}},
      {"&TX Comms", "--[TX-TS5000]-- &TS 5000", 170,
       {{7901, "#R45"}, {7902, "1"}, {7903, "4"}, {7904, "1"}},
       {{7901, "#R45"}, {7902, "1"}, {7903, "4"}, {7904, "1"}}},
      {"&RX Comms", "--[RX-MTRAN]-- Mi&croTran and MiniTran", 171,
       {{7901, "0"}, {7902, "9"}, {7576, "Tx_SF_Flags"}, {7903, "#R46"}},
       {{7901, "0"}, {7902, "9"}, {7576, "Tx_SF_Flags"}, {7903, "#R46"}}},
      {"&TX Comms", "--[TX-MTRAN]-- Mi&croTran and MiniTran", 172,
       {{7901, "1"}, {7902, "#R47"}, {7576, "Pump_Setpt"}, {7903, "#R48"}},
       {{7901, "1"}, {7902, "#R47"}, {7576, "Pump_Setpt"}, {7903, "#R48"}}},
      {"&RX Comms", "--[RX-GE-SNPX]-- &GE SNP-X", 190,
       {{7900, "Fanuc"}, {7901, "PLC_NORTH"}, {7902, "249"}, {7903, "#R49"}, {7904, "100"}},
       {{7900, "Fanuc"}, {7901, "PLC_NORTH"}, {7902, "249"}, {7903, "#R49"}, {7904, "100"}}},
      {"&TX Comms", "--[TX-GE-SNPX]-- &GE SNP-X", 191,
       {{7901, "PLC_SOUTH"}, {7902, "#R50"}, {7903, "1000"}, {7904, "0"}},
       {{7901, "PLC_SOUTH"}, {7902, "#R50"}, {7903, "1000"}, {7904, "0"}}},
  };
  // The callback opens a new empty program through the fixture each time it is called, always
  // under the name that Path() gives, so the path passed beside it fits each group.
  PlaceSaveReloadReopen(cells, [this]() -> LadderLogicView& { return Open(EmptyProgram()); }, Path());
  EXPECT_TRUE(prompter.Messages().empty());
}

// The logger, ASCII and DNP3 master instructions come back as typed; the
// DNP3 lists disable the fields their choice does not use, in the window too.
TEST_F(InstructionDialogs, LoggerAsciiAndDnp3MasterArePlacedFromTheCommsMenusAndReopenAfterAReload) {
  // In the last entry only 7904 and 7905 are typed, since the choice "Enable Unsolicited" leaves
  // 7902 and 7903 disabled. Both are listed as empty in what must be shown after the reload.
  const std::vector<OtherDriverCell> cells = {
      {"&RX Comms", "--[RX-RDL]-- Remote &Data Logger", 180,
       {{7900, "Logger"}, {7901, "4"}, {7576, "Rx History"}, {7902, "12"}, {7903, "1"}, {7904, "145"}, {7905, "#R5"}},
       {{7900, "Logger"}, {7901, "4"}, {7576, "Rx History"}, {7902, "12"}, {7903, "1"}, {7904, "145"}, {7905, "#R5"}}},
      {"&RX Comms", "--[RX-MONWS]-- Monitor &Weather Stn", 181, {{7901, "249"}}, {{7901, "249"}}},
      {"&RX Comms", "--[RX-YSI]-- &YSI Logger", 182, {{7900, "River"}, {7901, "#R6"}}, {{7900, "River"}, {7901, "#R6"}}},
      {"&RX Comms", "--[RX-ASCII]-- ASCII", 183,
       {{7901, "7"}, {7902, "READ?"}, {7903, "#F5"}, {7904, "3"}},
       {{7901, "7"}, {7902, "READ?"}, {7903, "#F5"}, {7904, "3"}}},
      {"&TX Comms", "--[TX-ASCII]-- AS&CII", 184,
       {{7901, "8"}, {7902, "#R20"}, {7903, "64"}, {7904, "#R21"}, {7905, "#R22"}},
       {{7901, "8"}, {7902, "#R20"}, {7903, "64"}, {7904, "#R21"}, {7905, "#R22"}}},
      {"&RX Comms", "--[RX-DNP3]-- DNP&3 (Master)", 185,
       {{7901, "9"}, {7576, "class 2"}, {7902, "#R23"}, {7903, "50"}},
       {{7901, "9"}, {7576, "class 2"}, {7902, "#R23"}, {7903, "50"}}},
      {"&TX Comms", "--[TX-DNP3]-- &DNP3 (Master)", 186,
       {{7901, "300"}, {7576, "Enable Unsolicited"}, {7904, "#R24"}, {7905, "#R25"}},
       {{7901, "300"}, {7576, "Enable Unsolicited"}, {7902, ""}, {7903, ""}, {7904, "#R24"}, {7905, "#R25"}}},
  };
  PlaceSaveReloadReopen(cells, [this]() -> LadderLogicView& { return Open(EmptyProgram()); }, Path());
  EXPECT_TRUE(prompter.Messages().empty());

  // The reopened transmit has its start and count disabled; choosing "Time"
  // disables the source too, choosing "DNP3 Float" enables all three.
  LadderLogicView& view = Open(EmptyProgram());
  // The cell is filled by hand and not through the menu, so that the dialog has to work out from a
  // stored cell alone which of its fields are enabled as it opens.
  FUNCTYPE& cell = Cell(view, 0, 5);
  cell.code = 186;
  cell.param[2].kind = kParamIntConst;
  cell.param[2].sub1 = 61;
  cell.param[2].value = 9;
  std::vector<bool> enabled;
  ModalScript script;
  script.Then([&enabled](QDialog& dialog) {
    // Appends the state of the start, count and source fields, in that order. It is called as the
    // dialog opens and after each of the two choices, giving nine entries in groups of three.
    const auto note = [&dialog, &enabled] {
      for (int id : {7902, 7903, 7904}) enabled.push_back(ModalScript::Find<QLineEdit>(dialog, id)->isEnabled());
    };
    note();
    ModalScript::Choose(dialog, 7576, "Time");
    note();
    if (const char* folder = std::getenv("K32_SCREENSHOTS"))
      dialog.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/7270-time.png"));
    ModalScript::Choose(dialog, 7576, "DNP3 Float");
    note();
    ModalScript::Cancel(dialog);
  });
  // Taken after the cell has been filled by hand, so the comparison at the end covers just the
  // dialog. Choosing entries and then cancelling must not write to the cell.
  const FUNCTYPE before = cell;
  view.SetCursor(0, 5);
  view.EditCurrentElement();
  ASSERT_TRUE(script.Done());
  // Read in threes: as opened, start and count are off and the source is on; after "Time" all
  // three are off; after "DNP3 Float" all three are on. The last group also shows that fields
  // turned off by one choice are turned on again by another.
  EXPECT_EQ(enabled, (std::vector<bool>{false, false, true, false, false, false, true, true, true}));
  EXPECT_EQ(std::memcmp(&before, &Cell(view, 0, 5), sizeof before), 0);
}

// 17 is one above the highest block number, so this tries the upper limit. The message must name
// the field, give the range and carry the dialog's own caption, and the cell must not have been
// touched.
TEST_F(InstructionDialogs, ARefusedPidBlockNumberKeepsTheDialogOpenAndTheCellUnchanged) {
  LadderLogicView& view = Open(EmptyProgram());
  const FUNCTYPE before = Cell(view, 1, 5);
  const std::vector<testsupport::RecordedQuestion> questions =
      RefusedEdit(view, 1, 5, 7182, {{7902, "17"}, {7903, "#R1"}}).questions;
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].text, "Invalid block number.\nOut of range. Enter a number from 1 to 16.");
  EXPECT_EQ(questions[0].caption, "PID Logic");
  EXPECT_EQ(std::memcmp(&before, &Cell(view, 1, 5), sizeof before), 0);
  EXPECT_FALSE(view.GetDocument().modified);
}

// A sample period pasted longer than its edit is wide is taken whole and
// refused, never cut to its first digits (42949) and kept.
TEST_F(InstructionDialogs, APastedSamplePeriodIsTakenWholeAndRefused) {
  LadderLogicView& view = Open(EmptyProgram());
  const FUNCTYPE before = Cell(view, 1, 5);
  // Valid operands for the other fields, so that the sample period is the only thing left to
  // refuse. That is why exactly one question is expected.
  const std::vector<std::pair<int, QString>> operands = {
      {7902, "1"},    {7903, "#R1"},  {7904, "#R2"},  {7905, "#R3"},  {7910, "#R4"},  {7911, "#R5"},
      {7912, "#R6"},  {7906, "#R7"},  {7907, "#R8"},  {7908, "#R9"},  {7909, "#R10"}, {7914, "#R11"},
      {7915, "#R12"}, {7913, "#R13"}, {7916, "#R14"}, {7917, "#R15"}};
  QString pasted;
  prompter.Answer(platform::IDOK);
  Edit(view, 1, 5, 7182, [&](QDialog& dialog) {
    for (const auto& [id, text] : operands) ModalScript::Type(dialog, id, text);
    auto* period = dialog.findChild<QLineEdit*>(QStringLiteral("7901"));
    ASSERT_NE(period, nullptr);
    QApplication::clipboard()->setText(QStringLiteral("4294967295"));
    // Selecting everything first makes the paste replace what the field held. Going through the
    // clipboard matters: setting the text from code would pass by whatever limits the field puts
    // on input.
    period->selectAll();
    period->paste();
    // Read before OK is pressed, to see what the field itself kept. Cut to five digits it would
    // hold 42949, which lies within 0 to 65535 and would be accepted without a word.
    pasted = period->text();
    ModalScript::Ok(dialog);
    ModalScript::When(dialog, [this] { return !prompter.Questions().empty(); },
                      [&dialog] { ModalScript::Cancel(dialog); });
  });
  QCoreApplication::processEvents();
  EXPECT_EQ(pasted, QStringLiteral("4294967295"));
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].text, "Invalid sample period.\nOut of range. Enter a number from 0 to 65535.");
  EXPECT_EQ(std::memcmp(&before, &Cell(view, 1, 5), sizeof before), 0);
}

// Places an event definition and a transfer, has a third instruction refused, and then saves. The
// refusal comes before the save on purpose: it must not disturb the two cells that are already
// there.
TEST_F(InstructionDialogs, EventLogInstructionsArePlacedFromTheMenusAndReloaded) {
  LadderLogicView& view = Open(EmptyProgram());
  for (int command : {7183, 7213, 7214, 7215, 7216, 7236, 7237})
    EXPECT_TRUE(view.Responses().IsEnabled(command).value_or(false)) << command;
  Edit(view, 0, 5, 7183, TypeAndOk({{7900, "Trip"}, {7901, "#R3"}, {7902, "4"}, {7903, "1"}}));
  EXPECT_EQ(Cell(view, 0, 5).code, 173);
  Edit(view, 1, 5, 7213, [](QDialog& dialog) {
    EXPECT_EQ(ModalScript::Find<QLabel>(dialog, 32101)->text(), "Dest RTU:");
    EXPECT_FALSE(ModalScript::Find<QLineEdit>(dialog, 7901) == nullptr);
    for (const auto& [id, text] : std::vector<std::pair<int, QString>>{{7901, "7"}, {7902, "#R1"}, {7903, "#R2.3"},
                                                                       {7905, "9"}})
      ModalScript::Type(dialog, id, text);
    // The comparison and the value typed in field 7905 share one parameter: after the reload
    // parameter 4 holds the 9 as its value and the choice ">=" as 1 in sub1.
    ModalScript::Choose(dialog, 7910, ">=");
    ModalScript::Ok(dialog);
  });
  EXPECT_EQ(Cell(view, 1, 5).code, 134);

  // A refused filter value: the message under the family's caption, the cell as it was.
  prompter.Answer(platform::IDOK);
  // Row 2 has not been used yet, so this is an empty cell, and it must still be empty after the
  // refused edit.
  const FUNCTYPE before = Cell(view, 2, 5);
  Edit(view, 2, 5, 7236, [](QDialog& dialog) {
    for (const auto& [id, text] : std::vector<std::pair<int, QString>>{{7901, "2"}, {7903, "60"}, {7904, "30"},
                                                                       {7905, "100"}, {7906, "9"}})
      ModalScript::Type(dialog, id, text);
    ModalScript::Choose(dialog, 7576, "=");
    ModalScript::Ok(dialog);
    ModalScript::When(dialog, [&dialog] { return dialog.isVisible(); }, [&dialog] { ModalScript::Cancel(dialog); });
  });
  QCoreApplication::processEvents();
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Invalid Priority.\nOut of range. Enter a number from 0 to 7."});
  EXPECT_EQ(std::memcmp(&before, &Cell(view, 2, 5), sizeof before), 0);

  ASSERT_TRUE(view.GetDocument().SaveLadderLogic());
  LadderLogicDocument reloaded;
  reloaded.SetDocPath(Path());
  ASSERT_EQ(reloaded.LoadLadderFile(), 0);
  const FUNCTYPE& definition = reloaded.stream.grid[0][5];
  EXPECT_EQ(definition.code, 173);
  EXPECT_EQ(CellText(definition), "Trip");
  EXPECT_EQ(definition.param[0].kind, 5);
  // #R3 again, held as 2 because registers count from zero. The 4 and the 1 typed in the next two
  // fields are plain numbers and are held unchanged.
  EXPECT_EQ(int{definition.param[0].value}, 2);
  EXPECT_EQ(int{definition.param[1].value}, 4);
  EXPECT_EQ(int{definition.param[2].value}, 1);
  EXPECT_EQ(definition.param[3].kind, 11);
  EXPECT_EQ(int{definition.param[3].value}, 0);  // numbered at the next compile
  const FUNCTYPE& transfer = reloaded.stream.grid[1][5];
  EXPECT_EQ(transfer.code, 134);
  EXPECT_EQ(transfer.param[2].kind, 14);
  EXPECT_EQ(transfer.param[4].kind, 11);
  EXPECT_EQ(transfer.param[4].sub1, 1);
  EXPECT_EQ(int{transfer.param[4].value}, 9);
}

// Four text instructions in rows 0 to 3, each with something beyond plain fields: a check box, a
// name, a file made by the dialog, and a text built from two fields.
TEST_F(InstructionDialogs, TextOutputsArePlacedFromTheMenusAndReloaded) {
  LadderLogicView& view = Open(EmptyProgram());
  for (int command : {7212, 7257, 7258, 7188})
    EXPECT_TRUE(view.Responses().IsEnabled(command).value_or(false)) << command;
  Edit(view, 0, 5, 7212, [](QDialog& dialog) {
    ModalScript::Type(dialog, 7901, "12");
    ModalScript::Find<QCheckBox>(dialog, 7535)->setChecked(true);
    ModalScript::Ok(dialog);
  });
  Edit(view, 1, 5, 7258, TypeAndOk({{7901, "#R20"}, {7902, "HELLO"}}));
  Edit(view, 2, 5, 7257, [](QDialog& dialog) {
    // The file name is already filled in and cannot be edited: it is taken from the program's own
    // name, PUMP.LL giving PUMP.RP1. Only the register is left to type, and the file itself must
    // exist once the dialog has been accepted.
    EXPECT_EQ(ModalScript::Find<QLineEdit>(dialog, 7901)->text(), "PUMP.RP1");
    EXPECT_FALSE(ModalScript::Find<QLineEdit>(dialog, 7901)->isEnabled());
    ModalScript::Type(dialog, 7902, "#R5");
    ModalScript::Ok(dialog);
  });
  // In this dialog the ids are used differently: 7900 and 7901 are the two lines of the message
  // and 7904 is the cell's comment. After the reload the lines are one name joined by a line
  // break, "HIGH LEVEL\nTANK 2", and the comment is "page".
  Edit(view, 3, 5, 7188, [](QDialog& dialog) {
    for (const auto& [id, text] : std::vector<std::pair<int, QString>>{
             {7904, "page"}, {7900, "HIGH LEVEL"}, {7901, "TANK 2"}, {7902, "2"}, {7903, "#R9.4"}})
      ModalScript::Type(dialog, id, text);
    ModalScript::Find<QCheckBox>(dialog, 7557)->setChecked(true);
    ModalScript::Ok(dialog);
  });
  EXPECT_TRUE(std::filesystem::exists(PathOf("PUMP.RP1")));

  ASSERT_TRUE(view.GetDocument().SaveLadderLogic());
  LadderLogicDocument reloaded;
  reloaded.SetDocPath(Path());
  ASSERT_EQ(reloaded.LoadLadderFile(), 0);
  const FUNCTYPE& sync = reloaded.stream.grid[0][5];
  EXPECT_EQ(sync.code, 133);
  EXPECT_EQ(int{sync.param[0].value}, 12);
  // The check box ticked in the first dialog is kept in sub1 of the same parameter that holds the
  // 12.
  EXPECT_EQ(sync.param[0].sub1, 1);
  EXPECT_EQ(reloaded.stream.grid[1][5].code, 175);
  EXPECT_EQ(CellName(reloaded.stream.grid[1][5]), "HELLO");
  EXPECT_EQ(CellName(reloaded.stream.grid[2][5]), "PUMP.RP1");
  const FUNCTYPE& pager = reloaded.stream.grid[3][5];
  EXPECT_EQ(pager.code, 119);
  EXPECT_EQ(CellText(pager), "page");
  EXPECT_EQ(CellName(pager), "HIGH LEVEL\nTANK 2");
  EXPECT_EQ(pager.param[0].kind, 14);
  EXPECT_EQ(pager.param[0].sub2, 0x82);
}

TEST_F(InstructionDialogs, HelpButtonAndF1OpenTheManualAndChangeNothing) {
  LadderLogicView& view = Open(EmptyProgram());
  const FUNCTYPE cell = Cell(view, 0, 5);
  std::vector<QUrl> opened;
  // Puts a recorder in place of whatever opens documents, so no viewer starts during the test. It
  // returns true, as for a document that opened, and SetUrlOpener hands back the opener it
  // replaced.
  const platform::gui::UrlOpener before = platform::gui::SetUrlOpener([&opened](const QUrl& url) {
    opened.push_back(url);
    return true;
  });
  Edit(view, 0, 5, 7152, [](QDialog& coil) {
    auto* box = coil.findChild<QDialogButtonBox*>();
    ModalScript::Click(box ? box->button(QDialogButtonBox::Help) : nullptr);
    // F1 is sent on a later turn of the event loop, so that the click on Help has been dealt with
    // first and the two requests are recorded in order. The dialog is closed in the same turn,
    // after the key.
    QTimer::singleShot(0, &coil, [&coil] {
      QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
      // The key goes to an operand field and not to the dialog, since that is where the focus is
      // while someone types. The field must let it through to the dialog's help.
      QCoreApplication::sendEvent(ModalScript::Find<QLineEdit>(coil, 7901), &f1);
      ModalScript::Cancel(coil);
    });
  });
  // The former opener is put back before the first ASSERT. A failing ASSERT leaves the test at
  // once, and the recorder would then stay installed with a reference to the local list that no
  // longer exists.
  platform::gui::SetUrlOpener(before);
  // One request from the button and one from F1. The last check below compares them, so both ways
  // must open the same document.
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_TRUE(opened[0].toLocalFile().endsWith("/Korvane32 Help.pdf"));
  EXPECT_EQ(opened[1], opened[0]);
  EXPECT_TRUE(prompter.Messages().empty());
  EXPECT_EQ(std::memcmp(&cell, &Cell(view, 0, 5), sizeof cell), 0);
  EXPECT_FALSE(view.GetDocument().modified);
}

// Five instructions, one to a row, placed in another order than their command numbers. After the
// reload their operands are read as text, in the notation that was typed, and not as raw values.
TEST_F(InstructionDialogs, ImageCaptureElementsArePlacedFromTheAdvancedMenuAndSurviveAReload) {
  LadderLogicView& view = Open(EmptyProgram());
  for (int command : {7248, 7249, 7250, 7251, 7252})
    EXPECT_TRUE(view.Responses().IsEnabled(command).value_or(false)) << command;
  Edit(view, 0, 5, 7249, TypeAndOk({{7900, "Cam"}, {7901, "0"}, {7902, "3"}, {7903, "18"}, {7904, "#R4"}}));
  Edit(view, 1, 5, 7248, TypeAndOk({{7901, "#R2"}}));
  Edit(view, 2, 5, 7250, TypeAndOk({{7901, "1"}, {7902, "#R10"}, {7907, "#R16"}}));
  Edit(view, 3, 5, 7251, TypeAndOk({{7901, "0"}, {7902, "2"}, {7903, "#R30"}}));
  Edit(view, 4, 5, 7252, TypeAndOk({{7901, "7"}, {7902, "#R31"}}));
  ASSERT_TRUE(view.GetDocument().SaveLadderLogic());

  LadderLogicDocument reloaded;
  reloaded.SetDocPath(Path());
  ASSERT_EQ(reloaded.LoadLadderFile(), 0);
  // Parameter `index` of the output cell in `row`, turned back into operand text. The reloaded
  // document is handed over with it, so the text comes from the file's content and not from the
  // window's.
  const auto text = [&reloaded](int row, int index) {
    return ParameterToText(&reloaded.stream.grid[row][5].param[index], 0, &reloaded, nullptr);
  };
  EXPECT_EQ(reloaded.stream.grid[0][5].code, 165);
  EXPECT_EQ(CellText(reloaded.stream.grid[0][5]), "Cam");
  EXPECT_EQ(text(0, 2), "18");
  EXPECT_EQ(text(0, 3), "#R4");
  EXPECT_EQ(reloaded.stream.grid[1][5].code, 164);
  EXPECT_EQ(text(1, 0), "#R2");
  EXPECT_EQ(reloaded.stream.grid[2][5].code, 188);
  EXPECT_EQ(text(2, 1), "#R10");
  // Field 7903 was left blank when this cell was placed. Fields and parameters run in step here,
  // 7901 to 0, 7902 to 1 and 7907 to 6, so the blank one is parameter 2, and a blank operand is
  // held as kind 0.
  EXPECT_EQ(reloaded.stream.grid[2][5].param[2].kind, 0);
  EXPECT_EQ(text(2, 6), "#R16");
  EXPECT_EQ(reloaded.stream.grid[3][5].code, 167);
  EXPECT_EQ(text(3, 2), "#R30");
  EXPECT_EQ(reloaded.stream.grid[4][5].code, 168);
  EXPECT_EQ(text(4, 0), "7");
}

// Code 166 is the older form and is written into the cell by hand. Opening and accepting the
// dialog must turn it into code 188, which has room for the operand the older form lacks.
TEST_F(InstructionDialogs, AnOlderStatisticsElementOpensItsDialogAndIsStoredInTheNewerForm) {
  LadderLogicView& view = Open(EmptyProgram());
  // A reference into the grid, so the checks after the dialog read the cell as it then is, with
  // its new code.
  FUNCTYPE& cell = Cell(view, 0, 5);
  cell.code = 166;
  cell.param[0].kind = kParamIntConst;
  cell.param[0].value = 2;
  view.SetCursor(0, 5);
  ModalScript script;
  QString unread;
  script.Then([&unread](QDialog& dialog) {
    // Read before anything is typed: the field for the operand that the older form does not hold
    // has to start empty, not with leftover content.
    unread = ModalScript::Find<QLineEdit>(dialog, 7907)->text();
    ModalScript::Type(dialog, 7907, "#R3");
    ModalScript::Ok(dialog);
  });
  view.EditCurrentElement();
  ASSERT_TRUE(script.Done());
  EXPECT_EQ(script.Seen().front(), "Get Image Buffer Statistics");
  EXPECT_EQ(unread, "");
  EXPECT_EQ(cell.code, 188);
  EXPECT_EQ(cell.param[6].kind, kParamRegister);
  // The #R3 typed in field 7907 has become parameter 6, held as 2 because registers count from
  // zero.
  EXPECT_EQ(int{cell.param[6].value}, 2);
  EXPECT_TRUE(view.GetDocument().modified);
}

// 0 is not a valid RTU number here, while the register beside it is fine. So the message must be
// about field 7901 and the focus must return there, ready for a correction.
TEST_F(InstructionDialogs, ARefusedTransmitImageNamesItsFieldAndLeavesTheCell) {
  LadderLogicView& view = Open(EmptyProgram());
  const FUNCTYPE before = Cell(view, 0, 5);
  const auto [questions, focused] = RefusedEdit(view, 0, 5, 7252, {{7901, "0"}, {7902, "#R1"}});
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].text, "Invalid RTU number.");
  EXPECT_EQ(questions[0].caption, "Logic Tx");
  EXPECT_EQ(focused, "7901");
  EXPECT_EQ(std::memcmp(&before, &Cell(view, 0, 5), sizeof before), 0);
  EXPECT_FALSE(view.GetDocument().modified);
}

// Besides the plain operands this dialog has a list, whose choice is stored as a constant among
// the parameters. The test checks the stored number after a reload and then that the dialog turns
// it back into the same entry.
TEST_F(InstructionDialogs, AnExceptionReportIsPlacedFromTheTxCommsMenuAndSurvivesAReload) {
  LadderLogicView& view = Open(EmptyProgram());
  EXPECT_TRUE(view.Responses().IsEnabled(7271).value_or(false));
  Edit(view, 0, 5, 7271, [](QDialog& dialog) {
    ModalScript::Type(dialog, 7900, "To master");
    ModalScript::Type(dialog, 7901, "3");
    ModalScript::Choose(dialog, 7576, "class 1");
    ModalScript::Type(dialog, 7902, "#R2");
    ModalScript::Type(dialog, 7903, "#R5");
    ModalScript::Ok(dialog);
  });
  ASSERT_EQ(Cell(view, 0, 5).code, 187);
  ASSERT_TRUE(view.GetDocument().SaveLadderLogic());

  LadderLogicDocument reloaded;
  reloaded.SetDocPath(Path());
  ASSERT_EQ(reloaded.LoadLadderFile(), 0);
  const FUNCTYPE& report = reloaded.stream.grid[0][5];
  const auto text = [&](int index) { return ParameterToText(&report.param[index], 0, &reloaded, nullptr); };
  EXPECT_EQ(report.code, 187);
  EXPECT_EQ(CellText(report), "To master");
  EXPECT_EQ(text(0), "3");
  EXPECT_EQ(text(1), "#R2");
  // The list's choice sits between the two registers: field 7902 is parameter 1, the list is
  // parameter 2 and field 7903 is parameter 3. "class 1" is held as the constant 1.
  EXPECT_EQ(report.param[2].kind, kParamIntConst);
  EXPECT_EQ(int{report.param[2].value}, 1);
  EXPECT_EQ(text(3), "#R5");
  EXPECT_EQ(CellName(report), "");

  // Reopened from the cell, the dialog shows what was stored.
  ModalScript script;
  QString chosen;
  script.Then([&chosen](QDialog& dialog) {
    chosen = ModalScript::Find<QComboBox>(dialog, 7576)->currentText();
    ModalScript::Cancel(dialog);
  });
  view.SetCursor(0, 5);
  view.EditCurrentElement();
  ASSERT_TRUE(script.Done());
  EXPECT_EQ(script.Seen().front(), "DNP-3 Comms: Exception Report");
  // The entry is shown from the cell in the window, which held the stored constant. The caption
  // checked above it shows that the code alone was enough to find the right dialog.
  EXPECT_EQ(chosen, "class 1");
}

// Takes three of the nine commands through the dialogs, chosen for their differences: a list of
// registers, an update with masks and a filter, and a transfer with a count. The remaining six are
// only checked to be enabled.
TEST_F(InstructionDialogs, RtuDataCommsArePlacedFromTheCommsMenusAndSurviveAReload) {
  LadderLogicView& view = Open(EmptyProgram());
  for (int command : {7174, 7175, 7178, 7234, 7235, 7179, 7244, 7180, 7181})
    EXPECT_TRUE(view.Responses().IsEnabled(command).value_or(false)) << command;
  Edit(view, 0, 5, 7174, [](QDialog& dialog) {
    QLabel* heading = ModalScript::Find<QLabel>(dialog, 32101);
    EXPECT_TRUE(heading != nullptr && heading->text() == "Registers:");
    ModalScript::Type(dialog, 7900, "To RTU 7");
    ModalScript::Type(dialog, 7901, "7");
    ModalScript::Type(dialog, 7902, "#R1");
    // Field 7903 is left out on purpose, so that the registers are #R1, a gap and #R3. The reload
    // then shows #R3 directly after #R1.
    ModalScript::Type(dialog, 7904, "#R3");
    ModalScript::Ok(dialog);
  });
  Edit(view, 1, 5, 7234, [](QDialog& dialog) {
    ModalScript::Type(dialog, 7901, "4");
    // A single letter is enough for the mask: "N" is typed here and the reopened dialog shows
    // "NONE".
    ModalScript::Type(dialog, 7918, "N");
    ModalScript::Type(dialog, 7922, "15");
    ModalScript::Choose(dialog, 7576, ">=");
    ModalScript::Type(dialog, 7923, "3");
    ModalScript::Ok(dialog);
  });
  Edit(view, 2, 5, 7181, TypeAndOk({{7901, "9"}, {7932, "12"}, {7903, "#R5"}}));
  ASSERT_EQ(Cell(view, 0, 5).code, 96);
  ASSERT_EQ(Cell(view, 1, 5).code, 101);
  ASSERT_EQ(Cell(view, 2, 5).code, 103);
  ASSERT_TRUE(view.GetDocument().SaveLadderLogic());

  LadderLogicDocument reloaded;
  reloaded.SetDocPath(Path());
  ASSERT_EQ(reloaded.LoadLadderFile(), 0);
  const auto text = [&](int row, int index) {
    return ParameterToText(&reloaded.stream.grid[row][5].param[index], 0, &reloaded, nullptr);
  };
  EXPECT_EQ(CellText(reloaded.stream.grid[0][5]), "To RTU 7");
  EXPECT_EQ(text(0, 0), "7");
  EXPECT_EQ(text(0, 1), "#R1");
  EXPECT_EQ(text(0, 2), "#R3");  // the gap is dropped in the file
  const FUNCTYPE& update = reloaded.stream.grid[1][5];
  EXPECT_EQ(update.code, 101);
  EXPECT_EQ(int{update.param[0].value}, 1);
  EXPECT_EQ(int{update.param[1].value}, 0);
  EXPECT_EQ(int{update.param[5].value}, 20);
  // The filter typed as ">=" and "3" is one parameter: the number is its value and the comparison
  // is 1 in sub2. The RTU number from the first field, on the other hand, comes back from
  // parameter 8.
  EXPECT_EQ(int{update.param[6].value}, 3);
  EXPECT_EQ(update.param[6].sub2, 1);
  EXPECT_EQ(text(1, 8), "4");
  EXPECT_EQ(reloaded.stream.grid[2][5].code, 103);
  EXPECT_EQ(int{reloaded.stream.grid[2][5].param[1].value}, 12);
  EXPECT_EQ(text(2, 2), "#R5");

  // Reopened, the update shows its masks and filter as stored.
  ModalScript script;
  QString mask;
  QString comparison;
  script.Then([&](QDialog& dialog) {
    mask = ModalScript::Find<QLineEdit>(dialog, 7918)->text();
    comparison = ModalScript::Find<QComboBox>(dialog, 7576)->currentText();
    ModalScript::Cancel(dialog);
  });
  view.SetCursor(1, 5);
  view.EditCurrentElement();
  ASSERT_TRUE(script.Done());
  EXPECT_EQ(script.Seen().front(), "Vela 2 Comms: Receive Update of RTU Info");
  EXPECT_EQ(mask, "NONE");
  EXPECT_EQ(comparison, ">=");
}

// Each value is valid by itself; it is the list as a whole that is refused. The focus must go to
// 7927, the later of the two register fields, and not to the first field of the dialog.
TEST_F(InstructionDialogs, ATooLongNetworkRegisterListIsRefusedAtItsField) {
  LadderLogicView& view = Open(EmptyProgram());
  const FUNCTYPE before = Cell(view, 0, 5);
  const auto [questions, focused] = RefusedEdit(view, 0, 5, 7175, {{7901, "7"}, {7904, "#NR5.1"}, {7927, "#R1"}});
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].text, "Maximum of 25 registers allowed in Network Comms Function.");
  EXPECT_EQ(questions[0].caption, "Logic Data Comms");
  EXPECT_EQ(focused, "7927");
  EXPECT_EQ(std::memcmp(&before, &Cell(view, 0, 5), sizeof before), 0);
  EXPECT_FALSE(view.GetDocument().modified);
}

// The open project: its variable list, as the project window offers it.
class ListProject : public ISiteProject {
 public:
  // Two variables of two different RTUs. The fixture below makes 3 the window's own RTU, so Pump
  // is a local variable and Level belongs to another station; the tests use this to get both forms
  // of an address.
  ListProject() {
    variables.AddVariable("Pump", 1, 3, "#R12", "Pump speed");
    variables.AddVariable("Level", 3, 5, "#AI3.2", "Tank level");
  }
  ProjectSiteIdentity SelectedSite() const override { return {}; }
  // The project is there to be read. Adding reports -1 and deleting does nothing, so the list
  // stays at the two variables whatever the dialogs call. The lookups are passed on to the real
  // list class.
  int AddVariable(std::string_view, std::uint8_t, std::uint8_t, std::string_view, std::string_view) override {
    return -1;
  }
  int FindVariablePosition(std::uint8_t rtu, std::string_view address) const override {
    return variables.FindVariablePosition(rtu, address);
  }
  void DeleteVariable(int) override {}
  int GetLabelByAddress(std::uint8_t rtu, std::string_view address, std::string& label) const override {
    return variables.GetLabelByAddress(rtu, address, label);
  }
  int GetAddressByLabel(std::string_view label, std::uint8_t& rtu, std::string& address) const override {
    return variables.GetAddressByLabel(label, rtu, address);
  }
  const ProjectVariableList* Variables() const override { return &variables; }

  ProjectVariableList variables;
};

// The dialog fixture with a project open. The project has to be known in two places, as the open
// project and in the application's settings, and the destructor undoes both before the member
// `project` is destroyed.
class VariableSelector : public InstructionDialogs {
 protected:
  // `previous` is declared after `project`, so the project is fully built when its address is
  // handed over here. The value returned is the project that was open before, kept for the
  // destructor.
  VariableSelector() : previous(SetOpenProject(&project)) {
    theComms.SetRtuAddress(3);
    app.settings.projectOpen = 1;
    app.settings.project = &project;
  }
  ~VariableSelector() override {
    app.settings.projectOpen = 0;
    app.settings.project = nullptr;
    SetOpenProject(previous);
  }
  // A double click on a field of the dialog, delivered from the event loop
  // (the selector it opens runs modally).
  static void DoubleClick(QDialog& dialog, int id) {
    // Sent from a timer and not at once, so that the script's action can return first. The
    // selector runs inside the handling of the click, and the script must be free to serve it as
    // the next dialog. With the dialog as the timer's context, nothing is sent once it is gone.
    QTimer::singleShot(0, &dialog, [&dialog, id] {
      auto* field = ModalScript::Find<QLineEdit>(dialog, id);
      if (field == nullptr) return;
      QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(3, 3), field->mapToGlobal(QPointF(3, 3)),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(field, &click);
    });
  }
  // Chooses the line of the selector holding `label` and presses OK.
  static ModalScript::Action ChooseLine(std::string label, std::vector<std::string>* lines) {
    // The label is copied, but `lines` stays with the caller and must live until the selector has
    // run. It receives all lines of the list, so a test can check the list as well as the choice.
    return [label, lines](QDialog& selector) {
      auto* list = ModalScript::Find<QListWidget>(selector, 7611);
      // Without a list there is nothing to choose, but the selector must still be closed or the
      // modal call would not end.
      if (list == nullptr) return ModalScript::Cancel(selector);
      for (int i = 0; i < list->count(); ++i) {
        lines->push_back(list->item(i)->text().toStdString());
        // Any part of the line may match, and the last matching line wins, so the label has to
        // occur in one line only. If no line matches, OK is pressed with whatever row was current.
        if (list->item(i)->text().contains(QString::fromStdString(label))) list->setCurrentRow(i);
      }
      ModalScript::Ok(selector);
    };
  }

  ListProject project;
  ISiteProject* previous;
};

TEST_F(VariableSelector, APointChosenInTheFirstFieldFillsItAndTheComment) {
  LadderLogicView& view = Open(EmptyProgram());
  view.SetCursor(0, 0);
  std::vector<std::string> lines;
  std::string comment;
  ModalScript script;
  // The three actions follow the dialogs as they become active: the contact dialog, which gets the
  // double click; the selector on top of it; and the contact dialog again, once the selector has
  // closed.
  script.Then([](QDialog& contact) { DoubleClick(contact, 7901); })
      .Then(ChooseLine("Level", &lines))
      .Then([&comment](QDialog& contact) {
        // The field takes the point once the selector's caller has finished.
        auto* field = ModalScript::Find<QLineEdit>(contact, 7901);
        auto* commentField = ModalScript::Find<QLineEdit>(contact, 7900);
        // Both fields are awaited, since they are filled one after the other. "#N" at the start
        // means the point has arrived in its network form, as Level belongs to RTU 5 and not to
        // RTU 3.
        const auto filled = [field, commentField] {
          return field->text().startsWith("#N") && !commentField->text().isEmpty();
        };
        ModalScript::When(contact, filled, [&comment, &contact, commentField] {
          comment = commentField->text().toStdString();
          ModalScript::Ok(contact);
        });
      });
  view.EditElement(7132);
  ASSERT_TRUE(script.Done());
  EXPECT_EQ(script.Seen()[1], "Variable Selector");
  ASSERT_EQ(lines.size(), 2u);
  // The first 47 characters are the padded columns for RTU, label, type and address. The
  // comparison ends there, so the description that follows does not matter.
  EXPECT_EQ(lines[0].substr(0, 47), "3   Pump              Integer #R12             ");
  EXPECT_EQ(comment, "Level");
  // Another RTU's variable comes as its network form.
  EXPECT_EQ(view.GetDocument().stream.grid[0][0].code, 18);
  // #AI3.2 on RTU 5 becomes #NA5.3.2: the RTU's number is put in front of the point's own.
  EXPECT_EQ(ParameterToText(&Cell(view, 0, 0).param[0], 0, &view.GetDocument(), nullptr), "#NA5.3.2");
  EXPECT_EQ(CellText(Cell(view, 0, 0)), "Level");
}

TEST_F(VariableSelector, CancelInTheSelectorOrAPointInAnotherFieldLeavesTheComment) {
  LadderLogicView& view = Open(EmptyProgram());
  view.SetCursor(0, 0);
  std::vector<std::string> lines;
  QString first;
  QString comment;
  ModalScript script;
  // Five actions for two selectors: the first selector is cancelled, the second one chooses Pump
  // for the second operand. Neither may replace the comment typed at the start, nor the #R9 in the
  // first field.
  script.Then([](QDialog& compare) {
          ModalScript::Type(compare, 7900, "Mine");
          ModalScript::Type(compare, 7901, "#R9");
          DoubleClick(compare, 7901);
        })
      .Then([](QDialog& selector) { ModalScript::Cancel(selector); })
      .Then([](QDialog& compare) { DoubleClick(compare, 7902); })
      .Then(ChooseLine("Pump", &lines))
      .Then([&](QDialog& compare) {
        auto* second = ModalScript::Find<QLineEdit>(compare, 7902);
        // Pump belongs to the window's own RTU 3, so its address arrives as plain #R12 and not in
        // network form. The other fields are read only after it has arrived, when an unwanted
        // change to the comment would show.
        ModalScript::When(compare, [second] { return second->text() == "#R12"; }, [&] {
          first = ModalScript::Find<QLineEdit>(compare, 7901)->text();
          comment = ModalScript::Find<QLineEdit>(compare, 7900)->text();
          ModalScript::Ok(compare);
        });
      });
  view.EditElement(7136);
  ASSERT_TRUE(script.Done());
  EXPECT_EQ(first, "#R9");
  EXPECT_EQ(comment, "Mine");
  EXPECT_EQ(ParameterToText(&Cell(view, 0, 0).param[1], 0, &view.GetDocument(), nullptr), "#R12");
}

// Every form of every command, on an empty cell of its column, shown the
// way the editor shows it.
struct FormRun {
  // Builds the form without going through the window's menu or a modal call, so the caller can
  // work on it directly and needs no script. The form is destroyed with the FormRun.
  FormRun(LadderLogicView& view, const InstructionFamily& family, int command) {
    for (FUNCTYPE& each : row) erase_func(&each);
    const std::uint8_t code = CodeByte(family.FindCommand(command)->code);
    const int column = code >= 48 && code != 68 ? 5 : 0;
    // The cell to be edited gets the code of an empty cell of its column, 48 in the output column
    // and 16 elsewhere. The other five cells of the row stay as erase_func leaves them.
    row[column].code = column == 5 ? 48 : 16;
    // The dialog is given pointers into this object's row, and the form below is given the dialog.
    // Both are optional so that they can be built after the row is ready. Members are destroyed in
    // reverse, so the form goes first, then the dialog, then the row.
    dialog.emplace(family, InstructionContext{&row[column], row, column, &view.GetDocument(), view.Settings()},
                   command);
    form.emplace(*dialog, &view);
    form->show();
  }
  // The edits of the form by control id.
  std::vector<std::pair<int, QLineEdit*>> Edits() {
    std::vector<std::pair<int, QLineEdit*>> edits;
    for (QLineEdit* edit : form->findChildren<QLineEdit*>()) {
      bool numbered = false;
      // An edit's control id is its object name. Edits whose name is not a number, such as those a
      // composite widget creates for itself, are left out.
      const int id = edit->objectName().toInt(&numbered);
      if (numbered) edits.emplace_back(id, edit);
    }
    return edits;
  }
  FUNCTYPE row[6];
  std::optional<InstructionDialog> dialog;
  std::optional<korvaneInstructionForm> form;
};

// Double-clicks the field; the title of the modal dialog it opened ("" for
// none), in which the line holding `line` is chosen (none: cancelled).
std::string DoubleClickAndPick(QLineEdit& field, const QString& line = {}) {
  std::string opened;
  // The timer is set before the click, because a selector opened by the click keeps sendEvent from
  // returning. The timer then fires inside the selector's own event loop, which is the only place
  // from which it can be read and closed.
  QTimer::singleShot(0, &field, [&opened, line] {
    auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // Nothing opened: `opened` stays empty, which is what the caller gets back.
    if (modal == nullptr) return;
    opened = modal->windowTitle().toStdString();
    auto* list = ModalScript::Find<QListWidget>(*modal, 7611);
    if (line.isEmpty() || list == nullptr) return modal->reject();
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text().contains(line)) list->setCurrentRow(i);
    modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(3, 3), field.mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&field, &click);
  // If nothing opened, the timer has not fired yet. It refers to the local `opened`, so it must
  // have its turn before this function returns.
  QCoreApplication::processEvents();  // the timer's turn when nothing opened
  return opened;
}

TEST_F(VariableSelector, EveryFieldButTheCommentOfEveryDialogPicksAVariable) {
  LadderLogicView& view = Open(EmptyProgram());
  for (int command = 7107; command <= 7303; ++command) {
    const InstructionFamily* family = FamilyOfCommand(command);
    if (family == nullptr) continue;
    FormRun run(view, *family, command);
    for (const auto& [id, edit] : run.Edits()) {
      if (id == kCommentField) continue;
      SCOPED_TRACE(std::string(family->className) + " " + std::to_string(command) + " " + std::to_string(id));
      // The edit class is checked as well as what the double click does, so an operand field made
      // as a plain QLineEdit is reported as such and not just as a field that opens nothing.
      EXPECT_NE(qobject_cast<TEditParam*>(edit), nullptr);
      edit->setEnabled(true);  // a field the dialog's choice disables picks once enabled
      EXPECT_EQ(DoubleClickAndPick(*edit), "Variable Selector");
    }
  }
}

// A point chosen in the first operand field gives the comment its label in
// these dialogs only; elsewhere the comment stays as it was.
TEST_F(VariableSelector, OnlyTheDialogsThatTakeItCopyThePointsLabelIntoTheComment) {
  // The dialogs are told apart by the class name of their family. A family added to or taken from
  // this set must behave to match, because the loop below checks both sides: the label for those
  // listed, the unchanged comment for the rest.
  const std::set<std::string> labelToComment = {
      "ladderContactDlg",     "ladderChangeDlg",      "ladderCompareDlg",   "ladderMaskDlg",
      "ladderTimerDlg",       "ladderCfgOneParamDlg", "ladderCfgTwoParamDlg", "ladderCfg3ParamDlg",
      "ladderMulDivDlg",      "ladderEventLogDlg"};
  LadderLogicView& view = Open(EmptyProgram());
  for (int command = 7107; command <= 7303; ++command) {
    const InstructionFamily* family = FamilyOfCommand(command);
    if (family == nullptr) continue;
    FormRun run(view, *family, command);
    auto* first = ModalScript::Find<QLineEdit>(*run.form, kFirstOperandField);
    auto* comment = ModalScript::Find<QLineEdit>(*run.form, kCommentField);
    // Dialogs without a first operand field or without a comment have nothing to compare, and
    // neither do those whose first field is disabled as they open.
    if (first == nullptr || comment == nullptr || !first->isEnabled()) continue;
    SCOPED_TRACE(std::string(family->className) + " " + std::to_string(command));
    comment->setText("Mine");
    // Qt does not emit textEdited for setText, only for input by the user. It is emitted here so
    // that the form takes "Mine" as something typed.
    emit comment->textEdited(comment->text());
    ASSERT_EQ(DoubleClickAndPick(*first, "Level"), "Variable Selector");
    // Level belongs to another RTU, so its address starts with "#N". This makes sure the point
    // really arrived; otherwise an unchanged comment would prove nothing.
    EXPECT_EQ(first->text().toStdString().substr(0, 2), "#N");
    EXPECT_EQ(comment->text(), labelToComment.contains(family->className) ? "Level" : "Mine");
  }
}

TEST_F(VariableSelector, NoProjectNoSelector) {
  // The fixture has opened the project, and this closes it again as far as the settings are
  // concerned. The variables are still there, so it is this flag alone that must keep the selector
  // away.
  app.settings.projectOpen = 0;
  LadderLogicView& view = Open(EmptyProgram());
  view.SetCursor(0, 0);
  ModalScript script;
  QString text;
  std::string opened;  // the title of what the double-click opened
  script.Then([&text, &opened](QDialog& contact) {
    ModalScript::Type(contact, 7901, "#R1.1");
    DoubleClick(contact, 7901);
    // Nothing opens: once the double-click has been handled (this timer is
    // queued after its own), the contact dialog is still the active one. A
    // selector that did open is closed, so that the test ends.
    QTimer::singleShot(0, &contact, [&contact, &text, &opened] {
      if (QWidget* active = QApplication::activeModalWidget(); active != &contact) {
        opened = active ? active->windowTitle().toStdString() : "no modal window";
        if (auto* other = qobject_cast<QDialog*>(active)) other->reject();
      }
      text = ModalScript::Find<QLineEdit>(contact, 7901)->text();
      ModalScript::Cancel(contact);
    });
  });
  view.EditElement(7132);
  ASSERT_TRUE(script.Done());
  // One dialog in all, the contact itself. Together with the empty title and the unchanged operand
  // this shows that the double click had no effect.
  EXPECT_EQ(script.Seen().size(), 1u);
  EXPECT_EQ(opened, "");
  EXPECT_EQ(text, "#R1.1");
}

// Five device instructions with operands at their limits or in special forms: a negative offset, a
// long constant, a function chosen from a list, and limits with decimals. They are checked as
// stored values first and then as the dialogs show them.
TEST_F(InstructionDialogs, DeviceCommsArePlacedFromTheCommsMenusAndSurviveAReload) {
  LadderLogicView& view = Open(EmptyProgram());
  for (int command : {7186, 7187, 7190, 7193, 7184, 7185, 7207, 7208, 7276})
    EXPECT_TRUE(view.Responses().IsEnabled(command).value_or(false)) << command;
  Edit(view, 0, 5, 7187, [](QDialog& dialog) {
    QLabel* offset = ModalScript::Find<QLabel>(dialog, 32101);
    EXPECT_TRUE(offset != nullptr && offset->text() == "Dest. Offset (-9999 to 9999):");
    ModalScript::Type(dialog, 7900, "Meter");
    ModalScript::Type(dialog, 7901, "3");
    // The lowest offset that the label allows, to check that the sign and the full range survive
    // storing.
    ModalScript::Type(dialog, 7902, "-9999");
    ModalScript::Type(dialog, 7903, "40001");
    ModalScript::Type(dialog, 7904, "124");
    ModalScript::Ok(dialog);
  });
  Edit(view, 1, 5, 7186, TypeAndOk({{7901, "4"}, {7902, "#R7"}, {7903, "L412345"}, {7904, "2"}}));
  Edit(view, 2, 5, 7208, [](QDialog& dialog) {
    ModalScript::Type(dialog, 7901, "7");
    ModalScript::Choose(dialog, 7576, "DM Area Read");
    ModalScript::Type(dialog, 7902, "1999");
    ModalScript::Type(dialog, 7903, "#R3");
    ModalScript::Type(dialog, 7904, "30");
    ModalScript::Ok(dialog);
  });
  Edit(view, 3, 5, 7276, TypeAndOk({{7901, "0"}, {7902, "#R1"}, {7903, "#R2"}, {7904, "5"}, {7905, "100"}}));
  Edit(view, 4, 5, 7193, TypeAndOk({{7901, "2"}, {7903, "1024"}, {7904, "0.5"}, {7905, "99.5"}}));
  ASSERT_EQ(Cell(view, 0, 5).code, 118);
  ASSERT_EQ(Cell(view, 1, 5).code, 117);
  ASSERT_EQ(Cell(view, 2, 5).code, 129);
  ASSERT_EQ(Cell(view, 3, 5).code, 193);
  ASSERT_EQ(Cell(view, 4, 5).code, 114);
  ASSERT_TRUE(view.GetDocument().SaveLadderLogic());

  LadderLogicDocument reloaded;
  reloaded.SetDocPath(Path());
  ASSERT_EQ(reloaded.LoadLadderFile(), 0);
  const auto& grid = reloaded.stream.grid;
  EXPECT_EQ(CellText(grid[0][5]), "Meter");
  // The "L" marks a long constant. 412345 does not fit in 16 bits, so it is read back through
  // LongConstant() and not from the value field.
  EXPECT_EQ(grid[1][5].param[2].LongConstant(), 412345);
  EXPECT_EQ(grid[2][5].param[0].sub1, 6);
  // Two fields share parameter 2: the address 1999 is its value and the count 30 is in sub1.
  EXPECT_EQ(int{grid[2][5].param[2].value}, 1999);
  EXPECT_EQ(grid[2][5].param[2].sub1, 30);
  EXPECT_EQ(grid[3][5].param[4].kind, kParamIntConst);
  EXPECT_EQ(int{grid[4][5].param[0].value}, 1024);
  float low = 0;
  // A decimal constant takes up the first bytes of the parameter as a float. It is copied out with
  // memcpy, which needs no particular alignment. 0.5 has an exact binary form, so comparing for
  // equality is sound.
  std::memcpy(&low, &grid[4][5].param[1], sizeof low);
  EXPECT_EQ(low, 0.5f);

  // The reloaded cells, reopened, show what was typed.
  for (int row = 0; row < 5; ++row) Cell(view, row, 5) = grid[row][5];
  LadderLogicView& again = view;
  // Opens the cell's dialog, reads one field as edit or list, and cancels, so the same cells can
  // be asked again.
  const auto shown = [&](int row, int id) {
    QString text;
    ModalScript script;
    script.Then([&text, id](QDialog& dialog) {
      if (QLineEdit* edit = ModalScript::Find<QLineEdit>(dialog, id)) text = edit->text();
      if (QComboBox* list = ModalScript::Find<QComboBox>(dialog, id)) text = list->currentText();
      ModalScript::Cancel(dialog);
    });
    again.SetCursor(row, 5);
    again.EditCurrentElement();
    EXPECT_TRUE(script.Done()) << row;
    return text;
  };
  EXPECT_EQ(shown(0, 7902), "-9999");
  EXPECT_EQ(shown(1, 7903), "L412345");
  EXPECT_EQ(shown(2, 7576), "DM Area Read");
  // The 99.5 was typed without spaces. The dialog formats the number it reads from the cell,
  // padded on the left to six characters, so the text is not the one that was entered.
  EXPECT_EQ(shown(4, 7905), "  99.5");
}

// The cell is filled by hand with code 105 and opened from the cell, without a menu entry. The
// dialog must show the stored port, refuse a wrong one and leave the cell alone.
TEST_F(InstructionDialogs, AForm4CCellOpensItsDialogOnlyFromTheCell) {
  LadderLogicView& view = Open(EmptyProgram());
  FUNCTYPE& cell = Cell(view, 0, 5);
  cell.code = 105;
  cell.param[0].kind = kParamIntConst;
  // Ports are stored counting from zero: the 1 here is shown in the dialog as port 2.
  cell.param[0].sub1 = 1;
  cell.param[0].value = 200;
  QString port;
  ModalScript script;
  script.Then([&port](QDialog& dialog) {
    port = ModalScript::Find<QLineEdit>(dialog, 7901)->text();
    ModalScript::Type(dialog, 7901, "3");
    ModalScript::Ok(dialog);  // refused: the port must be 1 or 2
    ModalScript::When(dialog, [&dialog] { return dialog.isVisible(); }, [&dialog] { ModalScript::Cancel(dialog); });
  });
  prompter.Answer(platform::IDOK);
  const FUNCTYPE before = cell;
  view.SetCursor(0, 5);
  view.EditCurrentElement();
  ASSERT_TRUE(script.Done());
  EXPECT_EQ(script.Seen().front(), "Data Comms: Rx from Form 4C");
  QCoreApplication::processEvents();
  EXPECT_EQ(port, "2");
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Invalid port number.\nOut of range. Enter a number from 1 to 2."});
  EXPECT_EQ(std::memcmp(&before, &Cell(view, 0, 5), sizeof before), 0);
}

}  // namespace

namespace {

// The action of `command` anywhere in the menu or its pop-ups.
QAction* FindCommandAction(QMenu& menu, int command) {
  // Searches depth first. An entry that has a pop-up is only a way down and its own data is not
  // compared; for the others the data is the command number. The result is null when the command
  // is nowhere in the menu.
  for (QAction* action : menu.actions()) {
    if (action->menu() != nullptr) {
      if (QAction* found = FindCommandAction(*action->menu(), command)) return found;
    } else if (action->data().toInt() == command) {
      return action;
    }
  }
  return nullptr;
}

}  // namespace

// The logger, GPS, relay, user-defined, traffic, broadcast, radio and Genisys
// instructions: each picked from the output column's menu, enabled, filled
// and confirmed; saved, reloaded and reopened from the cell (a two-way
// instruction in the direction its cell holds) showing what was typed.
TEST_F(InstructionDialogs, OutsideDeviceInstructionsArePlacedFromTheMenusSavedReloadedAndReopened) {
  // One instruction of this round, found in the menu by command number and not by text. Several
  // entries share a code, such as 7290 and 7291 with 208, so the command is also what tells the
  // direction when the caption is checked.
  struct Placed {
    int command;
    std::uint8_t code;
    int keptParams;
    std::vector<std::pair<int, QString>> fields;
    std::vector<std::pair<int, QString>> choices;  // list entries chosen before the fields are typed
    std::pair<int, QString> shown;                 // a field and what it shows when reopened
  };
  const std::vector<Placed> placed = {
      {7275, 192, 2, {{7901, "4"}}, {{7576, "Historical Data"}}, {7576, "Historical Data"}},
      {7277, 194, 8, {{7901, "2"}, {7902, "60"}, {7903, "#R11"}, {7907, "15"}}, {}, {7903, "#R11"}},
      {7278, 195, 4, {{7901, "3"}, {7902, "0"}, {7903, "#R2"}}, {{7576, "P14x"}}, {7576, "P14x"}},
      {7279, 196, 4, {{7901, "3"}, {7902, "20"}, {7903, ""}}, {}, {7902, "20"}},
      {7280, 197, 3, {{7901, "5"}, {7902, "15"}, {7903, "#R3"}}, {}, {7903, "#R3"}},
      {7284, 201, 1, {{7900, "Datran"}, {7901, "6"}}, {}, {7900, "Datran"}},
      {7282, 199, 5, {{7901, "9"}, {7902, "#R100"}, {7903, "250"}, {7904, "#R9"}}, {}, {7904, "#R9"}},
      {7283, 200, 7, {{7901, "9"}, {7902, "#R1"}, {7903, "200"}, {7904, "#R100"}, {7905, "10"}, {7906, ""}}, {},
       {7903, "200"}},
      {7285, 202, 4, {{7901, "1"}, {7902, "#R1"}, {7903, "#R2"}}, {{7576, "commands to TSC"}},
       {7576, "commands to TSC"}},
      {7290, 208, 3, {{7901, "1"}, {7902, "#R4"}}, {{7576, "Get All Data"}}, {7576, "Get All Data"}},
      {7291, 208, 3, {{7901, "1"}, {7902, "#R4"}}, {{7576, "RESET ON OFF    (FORM 4C)"}},
       {7576, "RESET ON OFF    (FORM 4C)"}},
      {7293, 210, 5, {{7901, "1"}, {7902, "90523"}, {7903, "#R5"}, {7904, "100"}}, {}, {7902, "90523"}},
      {7294, 210, 5, {{7901, "1"}, {7902, "#R5"}, {7903, "90523"}, {7904, "100"}}, {}, {7903, "90523"}},
      {7295, 211, 5, {{7901, "1"}, {7902, "12"}, {7903, "4"}, {7904, "50"}}, {{7576, "Read V-Plan"}},
       {7902, "12"}},
      {7296, 211, 5, {{7901, "1"}, {7903, "512"}, {7904, "#R6"}}, {{7576, "Write Data to Flag"}}, {7904, "#R6"}},
      {7286, 203, 3, {{7901, "1"}, {7902, "#R7"}}, {{7576, "Switch Over Unit poll"}}, {7576, "Switch Over Unit poll"}},
      {7287, 204, 3, {{7901, "1"}, {7902, "#R7"}}, {{7576, "Set SOU Suplly Unit 2 ON"}},
       {7576, "Set SOU Suplly Unit 2 ON"}},
      {7288, 205, 4, {{7901, "1"}, {7902, "#R8"}}, {{7576, "Get Service name"}, {7577, "Audio module 2"}},
       {7577, "Audio module 2"}},
      {7289, 206, 4, {{7901, "1"}, {7902, "#R8"}}, {{7576, "Set Carrier Mode"}}, {7576, "Set Carrier Mode"}},
      {7292, 209, 4, {{7901, "1"}, {7902, "#L3"}, {7903, "#R9"}}, {{7576, "Read Statistic Data"}}, {7902, "#L3"}},
      {7297, 212, 2, {{7901, "1"}, {7903, "#R10"}}, {}, {7903, "#R10"}},
      {7298, 213, 3, {{7901, "1"}, {7902, "#R11"}}, {{7576, "Get Unit On Line Status"}},
       {7576, "Get Unit On Line Status"}},
      {7299, 214, 3, {{7901, "1"}, {7902, "#R11"}}, {{7576, "Set Mute State"}}, {7576, "Set Mute State"}},
      {7300, 215, 3, {{7901, "127"}, {7902, "9"}}, {}, {7902, "9"}},
      {7301, 216, 3, {{7901, "127"}, {7902, "#R12"}}, {}, {7902, "#R12"}},
      {7303, 217, 2, {{7901, "1"}, {7902, "private"}}, {{7576, "Poll"}}, {7902, "private"}},
      {7108, 218, 4, {{7901, "1000"}, {7902, "255"}, {7903, "8"}}, {{7576, "Common Control"}}, {7902, "255"}},
      {7107, 219, 2, {{7901, "#R13"}}, {{7576, "Recall"}}, {7576, "Recall"}},
  };
  // The empty program has room for six output rows: a new program for each six.
  for (std::size_t first = 0; first < placed.size(); first += 6) {
    const std::size_t count = std::min<std::size_t>(6, placed.size() - first);
    LadderLogicView& view = Open(EmptyProgram());
    for (std::size_t row = 0; row < count; ++row) {
      const Placed& p = placed[first + row];
      bool enabled = false;
      LadderLogicView::runPopupMenu = [&p, &enabled](QMenu& menu, const QPoint&) {
        QAction* action = FindCommandAction(menu, p.command);
        enabled = action != nullptr && action->isEnabled();
        // The command is returned only if the menu really offers it. For a missing one the result
        // is 0, no dialog opens, and the check on the script reports it.
        return action != nullptr ? p.command : 0;
      };
      view.SetCursor(static_cast<int>(row), 5);
      ModalScript script;
      script.Then([this, &p](QDialog& dialog) {
        // Choices come first because they can decide which fields are shown or enabled, and typing
        // into a field that the choice does not offer would be lost or wrong.
        for (const auto& [id, item] : p.choices) ModalScript::Choose(dialog, id, item);
        for (const auto& [id, text] : p.fields) ModalScript::Type(dialog, id, text);
        ModalScript::Ok(dialog);
        // A refusal would keep the dialog open: its message is reported below.
        ModalScript::When(dialog, [this] { return !prompter.Questions().empty(); },
                          [&dialog] { ModalScript::Cancel(dialog); });
      });
      prompter.Answer(platform::IDOK);
      view.EditCurrentElement();
      ASSERT_TRUE(script.Done()) << p.command;
      // The failure text reads the first message, which is there whenever this fails: gtest
      // evaluates the streamed part only on a failure, and the failure means the list is not
      // empty.
      ASSERT_TRUE(prompter.Messages().empty()) << p.command << ": " << prompter.Messages().front();
      EXPECT_TRUE(enabled) << p.command;
      ASSERT_EQ(Cell(view, static_cast<int>(row), 5).code, p.code) << p.command;
      // Replaced at the end of each pass, because the hook above refers to locals of this pass.
      // With this one a menu asked for later simply gives no choice.
      LadderLogicView::runPopupMenu = [](QMenu&, const QPoint&) { return 0; };
    }
    ASSERT_TRUE(view.GetDocument().SaveLadderLogic());

    LadderLogicDocument reloaded;
    reloaded.SetDocPath(Path());
    ASSERT_EQ(reloaded.LoadLadderFile(), 0);
    for (std::size_t row = 0; row < count; ++row) {
      const Placed& p = placed[first + row];
      const FUNCTYPE& saved = Cell(view, static_cast<int>(row), 5);
      const FUNCTYPE& back = reloaded.stream.grid[row][5];
      EXPECT_EQ(back.code, p.code);
      EXPECT_EQ(CellText(back), CellText(saved));
      for (int i = 0; i < p.keptParams; ++i)
        EXPECT_EQ(std::memcmp(&saved.param[i], &back.param[i], sizeof(PARAMETER)), 0)
            << p.command << " parameter " << i;
      // `saved` refers to this very cell, so the comparisons above must come before it is
      // overwritten. From here on the window holds what the file gave back, and the dialogs opened
      // below show that.
      Cell(view, static_cast<int>(row), 5) = back;
    }
    // Reopened from the reloaded cell: the dialog of the cell's direction, showing what was typed.
    for (std::size_t row = 0; row < count; ++row) {
      const Placed& p = placed[first + row];
      QString caption;
      QString text;
      ModalScript script;
      script.Then([&p, &caption, &text](QDialog& dialog) {
        caption = dialog.windowTitle();
        const int id = p.shown.first;
        if (QLineEdit* edit = ModalScript::Find<QLineEdit>(dialog, id)) text = edit->text();
        if (QComboBox* list = ModalScript::Find<QComboBox>(dialog, id)) text = list->currentText();
        ModalScript::Cancel(dialog);
      });
      view.SetCursor(static_cast<int>(row), 5);
      view.EditCurrentElement();
      ASSERT_TRUE(script.Done()) << p.command;
      EXPECT_EQ(text, p.shown.second) << p.command;
      const InstructionFamily* family = FamilyOfCommand(p.command);
      const CommandSpec& spec = *family->FindCommand(p.command);
      // The same choice of caption as in the caption test: for a code with two directions the
      // reopened dialog must carry the caption of the command that placed it, which shows that the
      // direction was saved with the cell.
      const bool transmit = FindElement(p.code)->menu.transmit.command == p.command && spec.transmitCaption;
      const char* expected = family->caption ? family->caption : transmit ? spec.transmitCaption : spec.caption;
      EXPECT_EQ(caption, QString::fromLatin1(expected)) << p.command;
    }
  }
}

// Cancel after edits in a two-way dialog opened in the other direction: the
// cell and the document's modified flag stay as they were.
// Fields one choice shows give their room back when another hides them: the
// PEEK dialog is as high after each choice and back as it opened.
TEST_F(InstructionDialogs, ThePeekDialogShrinksBackWhenItsFieldsAreHiddenAgain) {
  LadderLogicView& view = Open(EmptyProgram());
  struct Step {
    const char* choice;
    int heightAgainstOpened;  // -1 lower, 0 the same, 1 higher
  };
  // Each of the three choices comes up at least twice, and from different neighbours. A dialog
  // that only ever grew, or that depended on the choice before, would give a different height on a
  // later visit.
  const std::vector<Step> steps = {{"Read V-Plan", 1}, {"Read Flags", 0}, {"Read Logbook", -1},
                                   {"Read Flags", 0},  {"Read V-Plan", 1}, {"Read Logbook", -1},
                                   {"Read Flags", 0}};
  std::vector<int> heights;
  int opened = 0;
  Edit(view, 0, 5, 7295, [&](QDialog& dialog) {
    opened = dialog.height();
    for (const Step& step : steps) {
      ModalScript::Choose(dialog, 7576, step.choice);
      // The layout adjusts the window through queued events. They are handled before the height is
      // read, or the height would still be that of the previous choice.
      QCoreApplication::processEvents();
      heights.push_back(dialog.height());
    }
    ModalScript::Cancel(dialog);
  });
  // Equal lengths are needed before the loop indexes both lists. A dialog action that ended early
  // would leave fewer heights than steps.
  ASSERT_EQ(heights.size(), steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const int against = heights[i] > opened ? 1 : heights[i] < opened ? -1 : 0;
    EXPECT_EQ(against, steps[i].heightAgainstOpened) << "after " << steps[i].choice << " (step " << i << "): "
                                                     << heights[i] << " against " << opened;
  }
}

// Places three instructions in one direction and then opens each cell with the command for the
// other one: 7290 with 7291, 7293 with 7294, 7295 with 7296. The cell's direction differs from the
// dialog's, so a dialog that converted the cell on opening would be caught even though it is
// cancelled.
TEST_F(InstructionDialogs, CancellingATwoWayDialogInTheOtherDirectionChangesNothing) {
  LadderLogicView& view = Open(EmptyProgram());
  Edit(view, 0, 5, 7290, TypeAndOk({{7901, "1"}, {7902, "#R4"}}));
  Edit(view, 1, 5, 7293, TypeAndOk({{7901, "1"}, {7902, "100"}, {7903, "#R5"}, {7904, "10"}}));
  Edit(view, 2, 5, 7295, TypeAndOk({{7901, "1"}, {7903, "4"}, {7904, "5"}}));
  ASSERT_TRUE(view.GetDocument().SaveLadderLogic());
  // Cleared after placing and saving, so that the last check speaks only of the three cancelled
  // dialogs.
  view.GetDocument().modified = false;
  for (const auto& [row, command] : std::vector<std::pair<int, int>>{{0, 7291}, {1, 7294}, {2, 7296}}) {
    const FUNCTYPE before = Cell(view, row, 5);
    Edit(view, row, 5, command, [](QDialog& dialog) {
      ModalScript::Type(dialog, 7900, "edited");
      ModalScript::Type(dialog, 7901, "200");
      // Not all three dialogs have the list, so it is changed only where it is found.
      if (QComboBox* list = ModalScript::Find<QComboBox>(dialog, 7576)) list->setCurrentIndex(1);
      ModalScript::Cancel(dialog);
    });
    EXPECT_EQ(std::memcmp(&before, &Cell(view, row, 5), sizeof before), 0) << command;
    EXPECT_LE(Cell(view, row, 5).param[1].value, 100) << command;
  }
  EXPECT_FALSE(view.GetDocument().modified);
}
