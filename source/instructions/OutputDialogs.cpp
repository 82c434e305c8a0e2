// The dialogs of the simple outputs: coils, increment and decrement, copy
// and the one-operand functions, the two-operand maths, logic and bit
// shifts, multiply/divide, multi-copy, block copy and the calculation block.
#include <string>

#include "instructions/InstructionDialog.h"
#include "instructions/InstructionFamilies.h"
#include "ladder/ElementCodes.h"
#include "ladder/LadderRecords.h"
#include "ladder/ParameterText.h"

namespace Korvane32 {

namespace {

// Sixteen pairs take parameter slots 0 to 31 and the 32 field ids from kFirstOperandField on.
// Raising the number needs as many slots in the cell and free ids.
constexpr int kMultiCopyPairs = 16;

FieldSpec Comment() { return {.id = kCommentField, .label = "Comment:", .limit = 13, .bind = Bind::Text}; }

// The message given here covers text that does not parse, while a rule may bring its own message
// for a value that parses but is not accepted. Without rules any operand the parse mode takes will
// do.
FieldSpec Field(int id, const char* label, int slot, Parse parse, const char* message,
                std::vector<FieldRule> rules = {}) {
  return {.id = id, .label = label, .limit = 32, .bind = Bind::Param, .slot = slot, .parse = parse,
          .message = message, .rules = std::move(rules)};
}

// The result operand sits in slot 0 for every family that uses this helper. It is read with
// Parse::Destination, unlike the sources, which use Parse::Operand.
FieldSpec Destination(int id = 7901, const char* label = "Destination:") {
  return Field(id, label, 0, Parse::Destination, "Invalid destination.");
}

// A rotate moves a word by 0 to 15 places.
bool ShiftCountFits(const PARAMETER& parameter, std::uint8_t code) {
  // The code is tested first because all three-operand instructions share this field: an Add with
  // the constant 100 passes, a Rol with 15 passes and a Rol with 16 is refused. A count held in a
  // register passes too, as its contents are not known while editing.
  return (code != LadderFuncCode::Rol && code != LadderFuncCode::Ror) || parameter.kind != kParamIntConst || parameter.value <= 15;
}

// Both constant kinds pass, since a block count may be stored as either; a register is refused.
bool IsConstant(const PARAMETER& parameter, std::uint8_t) {
  return parameter.kind == kParamIntConst || parameter.kind == kParamLongConst;
}

// Pairs in order; a blank destination stores an empty pair and drops its source.
Refusal StoreCopyPairs(InstructionDialog& dialog) {
  // This is a reference to the working cell, so pairs are written in place as the loop runs. When
  // a later pair is refused, the earlier ones have already been stored there.
  FUNCTYPE& cell = dialog.Work();
  for (int pair = 0; pair < kMultiCopyPairs; ++pair) {
    // Field ids and slots run in step, destination first: pair 3 uses ids kFirstOperandField + 6
    // and + 7 and slots 6 and 7. MultiCopyFields numbers its rows the same way, and the two must
    // agree.
    const int destinationId = kFirstOperandField + 2 * pair;
    PARAMETER& destination = cell.param[2 * pair];
    PARAMETER& source = cell.param[2 * pair + 1];
    // The source text of a blank row is never parsed, so leftover text there causes no refusal.
    // Rows are not closed up: with pair 0 blank and pair 1 filled, the copy stays in slots 2 and
    // 3.
    if (IsBlankParameter(&destination, dialog.Text(destinationId))) {
      source.kind = kParamNone;
      continue;
    }
    // The destination is checked before its source, so the first bad field in row order is the one
    // reported. The id given to Fail names that field.
    if (!dialog.ParseOperand(destination, dialog.Text(destinationId), Parse::Destination))
      return dialog.Fail("Invalid destination.", destinationId);
    if (!dialog.ParseOperand(source, dialog.Text(destinationId + 1), Parse::Operand))
      return dialog.Fail("Invalid source.", destinationId + 1);
  }
  return std::nullopt;
}

// Even positions are destinations and odd ones sources, so n = 5 is the source of pair 2 in slot
// 5. The specs carry no message or rules because StoreCopyPairs does the parsing and reports its
// own errors.
std::vector<FieldSpec> MultiCopyFields() {
  std::vector<FieldSpec> fields{Comment()};
  for (int n = 0; n < 2 * kMultiCopyPairs; ++n)
    fields.push_back({.id = kFirstOperandField + n, .label = n % 2 == 0 ? "Destination:" : "Source:", .limit = 32,
                      .bind = Bind::Param, .slot = n});
  return fields;
}

// Dialogs that serve several instructions list one command per element code, each with its own
// title, and set no caption. Those with a single command repeat its title as the caption.
std::vector<InstructionFamily> MakeFamilies() {
  std::vector<InstructionFamily> families;
  const char* const kConfiguration = "Ladder Configuration";

  // These instructions have a single operand that they act on, so it is stored in slot 0 and
  // parsed as a destination even though the label says "Parameter:".
  families.push_back({.dialog = DialogFamily::OneOperand, .className = "ladderCfgOneParamDlg", .templateId = 7011, .messageCaption = kConfiguration,
                      .commands = {{LadderFuncCode::Coil, "Coil: Normally Open"},
                                   {LadderFuncCode::NegatedCoil, "Coil: Normally Closed"},
                                   {LadderFuncCode::SetCoil, "Coil: Set"},
                                   {LadderFuncCode::ResetCoil, "Coil: Reset"},
                                   {LadderFuncCode::Increment, "Maths: Increment"},
                                   {LadderFuncCode::Decrement, "Maths: Decrement"}},
                      .fields = {Comment(), Destination(7901, "Parameter:")},
                      .pointLabelToComment = true});

  // All these functions read slot 1 and put the result in slot 0, so one field list serves them
  // and only the element code tells them apart.
  families.push_back({.dialog = DialogFamily::TwoOperands, .className = "ladderCfgTwoParamDlg", .templateId = 7012, .messageCaption = kConfiguration,
                      .commands = {{LadderFuncCode::Copy, "Copy"},
                                   {LadderFuncCode::SquareRoot, "Maths: Square Root Function"},
                                   {LadderFuncCode::Invert, "Logic: Invert (1's complement)"},
                                   {LadderFuncCode::Log10, "Maths: Logarithm (base 10)"},
                                   {LadderFuncCode::Sin, "Maths: Sine Function"},
                                   {LadderFuncCode::Cos, "Maths: Cosine Function"},
                                   {LadderFuncCode::Tan, "Maths: Tangent Function"},
                                   {LadderFuncCode::BcdToBin, "Maths: BCD-to-Binary Conversion"},
                                   {LadderFuncCode::BinToBcd, "Maths: Binary-to-BCD Conversion"}},
                      .fields = {Comment(), Destination(),
                                 Field(7902, "Source:", 1, Parse::Operand, "Invalid source.")},
                      .pointLabelToComment = true});

  // The field list is common to all the codes here. ShiftCountFits is attached to parameter 2 for
  // every one of them and decides by the element code whether its limit applies.
  families.push_back({.dialog = DialogFamily::ThreeOperands, .className = "ladderCfg3ParamDlg", .templateId = 7014, .messageCaption = kConfiguration,
                      .commands = {{LadderFuncCode::Add, "Maths: Add"},
                                   {LadderFuncCode::Subtract, "Maths: Subtract"},
                                   {LadderFuncCode::Multiply, "Maths: Multiply"},
                                   {LadderFuncCode::Divide, "Maths: Divide"},
                                   {LadderFuncCode::And, "Logic: AND"},
                                   {LadderFuncCode::Or, "Logic: OR"},
                                   {LadderFuncCode::Nand, "Logic: NAND"},
                                   {LadderFuncCode::Nor, "Logic: NOR"},
                                   {LadderFuncCode::Xor, "Logic: XOR"},
                                   {LadderFuncCode::Exp, "Maths: Exponential"},
                                   {LadderFuncCode::Modulus, "Maths: Modulus (remainder)"},
                                   {LadderFuncCode::Rol, "Bit Shift: Rotate Left"},
                                   {LadderFuncCode::Ror, "Bit Shift: Rotate Right"}},
                      .fields = {Comment(), Destination(),
                                 Field(7902, "Parameter 1:", 1, Parse::Operand, "Invalid parameter 1."),
                                 Field(7903, "Parameter 2:", 2, Parse::Operand, "Invalid parameter 2.",
                                       {{ShiftCountFits, "Invalid bit shift value."}})},
                      .pointLabelToComment = true});

  // The slots follow the fields: destination 0, source 1, multiplier 2, divisor 3. Changing that
  // order would make saved cells read differently.
  families.push_back({.dialog = DialogFamily::MultiplyDivide, .className = "ladderMulDivDlg", .templateId = 7015, .caption = "Maths: Multiply/Divide",
                      .messageCaption = "Multiply/Divide",
                      .commands = {{LadderFuncCode::MultiplyDivide, "Maths: Multiply/Divide"}},
                      .fields = {Comment(), Destination(),
                                 Field(7902, "Source:", 1, Parse::Operand, "Invalid source."),
                                 Field(7903, "Multiply By:", 2, Parse::Operand, "Invalid multiplier."),
                                 Field(7904, "Divide By:", 3, Parse::Operand, "Invalid divisor.")},
                      .pointLabelToComment = true});

  // The finish hook is needed because a row may be left blank as a whole, which depends on two
  // fields together and cannot be put as a rule on one field.
  families.push_back({.dialog = DialogFamily::MultiCopy, .className = "ladderMultiCopyDlg", .templateId = 7013, .caption = "MultiCopy",
                      .messageCaption = "Multiply/Copy",
                      .commands = {{LadderFuncCode::MultiCopy, "MultiCopy"}},
                      .fields = MultiCopyFields(),
                      .arrange = Arrange::CopyPairs,
                      .hooks = {.finish = StoreCopyPairs}});

  // Text that does not parse gives "Invalid count.", while a register, which parses, is turned
  // down by the rule with its own message.
  families.push_back({.dialog = DialogFamily::BlockCopy, .className = "ladderBlockCopyDlg", .templateId = 7047, .caption = "Block Copy",
                      .messageCaption = "Block Copy",
                      .commands = {{LadderFuncCode::BlockCopy, "Block Copy"}},
                      .fields = {Comment(), Destination(),
                                 Field(7902, "Source:", 1, Parse::Operand, "Invalid source."),
                                 Field(7903, "Count:", 2, Parse::Operand, "Invalid count.",
                                       {{IsConstant, "Count must be a constant."}})}});

  // The expression is bound as a memo of up to 256 characters and names no parameter slot. It has
  // no parse mode or rules here, so this table does not check its syntax.
  families.push_back({.dialog = DialogFamily::CalcBlock, .className = "ladderCalcBlockDlg", .templateId = 7084, .caption = "Calculation Block",
                      .commands = {{LadderFuncCode::CalcBlock, "Calculation Block"}},
                      .fields = {Comment(), {.id = 7901, .label = "Expression:", .limit = 256, .bind = Bind::Memo}}});
  return families;
}

}  // namespace

// The first call builds the table and later calls return the same object, so callers may keep
// references to its entries.
const std::vector<InstructionFamily>& OutputFamilies() {
  static const std::vector<InstructionFamily> families = MakeFamilies();
  return families;
}

}  // namespace Korvane32
