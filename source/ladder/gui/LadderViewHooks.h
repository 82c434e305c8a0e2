#pragma once
// Where the instruction dialogs and the editor tools plug into the ladder
// window. Each is registered once at start-up (the program's main, or a
// test); until then the window leaves the matching commands disabled, or
// opens nothing for an instruction command.
#include <functional>

class LadderLogicDocument;
class LadderLogicView;
struct FUNCTYPE;

// One run of an instruction dialog on the cursor cell.
struct InstructionEditRequest {
  LadderLogicView& view;          // the parent window
  LadderLogicDocument& document;
  FUNCTYPE* cell;                 // the cursor cell of the unpacked page, edited in place
  FUNCTYPE* rowStart;             // the first cell of the cursor row (the comment dialog's)
  int column;                     // the cursor column
  int command;                    // 7107..7303: which element to create or edit
};

// Runs the dialog of the command modally and answers its result: IDOK only
// after the element has been written into the cell; anything else leaves
// the cell as it was (a command without a dialog answers IDCANCEL at once).
using InstructionDialogRunner = std::function<int(const InstructionEditRequest& request)>;
void SetInstructionDialogRunner(InstructionDialogRunner runner);
const InstructionDialogRunner& GetInstructionDialogRunner();
// Which commands have a dialog; the others stay disabled and open nothing.
// Unset, every instruction command counts once a runner is registered.
using InstructionDialogFilter = std::function<bool(int command)>;
void SetInstructionDialogFilter(InstructionDialogFilter filter);
bool HasInstructionDialog(int command);

// The editor tools' commands: print to text file (7304), report file (7305),
// debug on and off (7116, 11842), find, repeat find and translate
// (7217-7219). A handler runs on the active ladder window; the window's
// enablers (access level) still decide whether it may run.
using LadderToolCommand = std::function<void(LadderLogicView& view)>;
void SetLadderToolCommand(int id, LadderToolCommand handler);
// Null when nothing handles the command yet.
const LadderToolCommand* FindLadderToolCommand(int id);
