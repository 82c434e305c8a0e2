#pragma once
// What one family of instruction dialogs is, as data: the element codes it
// edits with their captions, and its fields with the part of the cell each
// edits, how its text is read, what it must hold and what the user is told
// when it does not. The engine (InstructionDialog) runs every family from
// such a table; a family whose cell layout no table can say adds a hook.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "config/ConfigDialogModel.h"
#include "ladder/ElementCodes.h"

struct PARAMETER;

namespace Korvane32 {

class InstructionDialog;

// Control ids shared by all instruction dialog templates.
inline constexpr int kCommentField = 7900;
inline constexpr int kFirstOperandField = 7901;
inline constexpr int kVerticalBarBox = 7535;
inline constexpr int kSearchButton = 7546;

// Which part of the cell a field edits.
enum class Bind : std::uint8_t {
  Text,       // the 14-byte text (comment or label)
  Name,       // the 34-byte name
  Param,      // parameter `slot`, shown with ParameterToText
  Flags,      // check box: the flags byte
  Sub2List,   // drop-down list: sub2 of parameter `slot`, set after that parameter parsed
  ValueList,  // drop-down list: value of parameter `slot` (kind 11)
  Memo,       // a text the cell does not keep; the family remembers it between runs
  IntConst,   // a plain decimal number `lowest` to `highest` kept as the integer constant (kind 11, sub1 0)
              // of parameter `slot`; its rules test the stored parameter
  Free,       // filled and read by the family's hooks alone
  FreeList,   // a drop-down list whose entries and choice the family's hooks alone set and read
  Check,      // a check box filled and read by the family's hooks alone
};

// How an operand field's text is read on OK.
enum class Parse : std::uint8_t {
  None,         // plain text
  Operand,      // GetParameter, destination 0
  Destination,  // GetParameter, destination 1: writable operands only
};

// How a parameter is shown when the dialog opens.
enum class Show : std::uint8_t {
  Text,         // ParameterToText
  UnsignedInt,  // kind 11: the value as an unsigned number; other kinds as Text
  Cut30,        // ParameterToText, at most 30 characters
};

// A further condition on a parsed operand; `code` is the element code the
// dialog is about to store.
struct FieldRule {
  using Accepts = bool (*)(const PARAMETER& parameter, std::uint8_t code);
  Accepts accepts;
  const char* message;
};

// How the form arranges a family's fields (the template's layout).
enum class Arrange : std::uint8_t {
  Rows,       // a label and a control per row; a run of fields of one `group` in its group box
  CopyPairs,  // the operand fields as destination/source pairs, two columns of 8 rows under
              // "Destination:" and "Source:"
  Variables,  // fields with a `variableRow` on the numbered rows " 1." to "32." of the group
              // "Variables", two columns of 16; the other fields in rows above it
  Groups,     // fields with a `group` in the family's group boxes, each in the two columns its fields'
              // `groupColumn` name; the other fields side by side in one row above them
};

// The largest integer constant (kind 11) a cell keeps: the ladder file holds
// 16 bits of its value.
inline constexpr long long kHighestIntConst = 0xFFFF;

struct FieldSpec {
  int id = 0;
  const char* label = "";
  int labelId = 0;  // a label control of the dialog shown instead of `label`
  int limit = 0;  // as the template's edit: counts the closing NUL; 0 = no limit
  Bind bind = Bind::Param;
  int slot = 0;
  Parse parse = Parse::None;
  Show show = Show::Text;
  bool optional = false;          // a blank text clears the parameter instead of failing
  const char* message = nullptr;  // the text does not parse
  const char* messageCaption = nullptr;  // this field's refusals under another caption than the family's
  std::vector<FieldRule> rules{};   // tested in order after a parse
  std::vector<std::string> items{};  // drop-down lists
  int variableRow = 0;             // Arrange::Variables: 1-32, the numbered row the field sits on
  int group = 0;                   // Arrange::Groups and Rows: 1-based entry of the family's `groups`
  int groupColumn = 0;             // Arrange::Groups: 0 left, 1 right
  const char* note = "";           // a hint beside the control ("(0 for CPU daughterboard)")
  bool shownOnly = false;          // a disabled edit: shows a value the user cannot type
  bool sameRow = false;            // Arrange::Rows: beside the previous field, without a label
  bool number = false;             // Bind::Free: the hooks read a number or operand from it (taken whole)
  std::int32_t lowest = 0;         // Bind::IntConst: the numbers the field takes
  std::int32_t highest = static_cast<std::int32_t>(kHighestIntConst);
};

// A field whose text is read as a number or an operand: its edit takes the
// whole text, however long, and the field's check refuses what the cell
// cannot keep; cut to the edit's room it could read as another number.
inline bool TakesWholeNumber(const FieldSpec& field) {
  return field.number || field.bind == Bind::IntConst || (field.bind == Bind::Param && field.parse != Parse::None);
}

// The text with which an IntConst field refuses a text that is no number
// from `lowest` to `highest`: its own message, else its first rule's (every
// such field has one of them).
inline const char* IntConstRefusal(const FieldSpec& field) {
  if (field.message != nullptr) return field.message;
  return field.rules.empty() ? "" : field.rules.front().message;
}

// A code the family edits and the caption its dialog shows for it; the
// command that opens it is the one the code's row names.
struct CommandSpec {
  LadderFuncCode code = LadderFuncCode::EmptyIn;
  const char* caption = "";
  // A code edited in both directions: the caption when its row's transmit
  // command opens the dialog.
  const char* transmitCaption = nullptr;
};

// The hooks a family may add to the engine's steps.
struct FamilyHooks {
  // After the fields were filled from the cell.
  std::function<void(InstructionDialog&)> load{};
  // After every field passed: the family's own checks and cell writes.
  std::function<Refusal(InstructionDialog&)> finish{};
  // Puts the accepted result in place (default: the working cell into the cell).
  std::function<void(InstructionDialog&)> commit{};
  // A push button other than OK and Cancel.
  std::function<Refusal(InstructionDialog&, int id)> command{};
  // The user chose another entry of list `id` (fields it enables or empties).
  std::function<void(InstructionDialog&, int id)> selectionChanged{};
};

struct InstructionFamily {
  DialogFamily dialog = DialogFamily::None;  // the dialog the element rows of its codes name
  const char* className = "";
  int templateId = 0;
  const char* caption = nullptr;  // a fixed caption; null: the command's
  const char* messageCaption = "";
  std::vector<CommandSpec> commands;
  std::vector<FieldSpec> fields;
  bool storesComment = true;  // the comment field 7900 goes into the cell's text
  // A variable picked for the first operand (7901) puts its label in the comment.
  bool pointLabelToComment = false;
  int helpContext = 0;        // the help context of every code; 0: the command of the code
  Arrange arrange = Arrange::Rows;
  std::vector<const char*> groups{};  // Arrange::Groups and Rows: the group boxes' titles, top to bottom
  FamilyHooks hooks{};
  // Arrange::Rows: the field ids top to bottom where the screen order is not
  // the order OK reads them in; empty: the table's order.
  std::vector<int> screenOrder{};

  // The code of the row that the command offers, if the family edits it.
  const CommandSpec* FindCommand(int command) const;
  const CommandSpec* FindCode(std::uint8_t code) const;
};

}  // namespace Korvane32
