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

constexpr int kMultiCopyPairs = 16;

FieldSpec Comment() { return {.id = kCommentField, .label = "Comment:", .limit = 13, .bind = Bind::Text}; }

FieldSpec Field(int id, const char* label, int slot, Parse parse, const char* message,
                std::vector<FieldRule> rules = {}) {
  return {.id = id, .label = label, .limit = 32, .bind = Bind::Param, .slot = slot, .parse = parse,
          .message = message, .rules = std::move(rules)};
}

FieldSpec Destination(int id = 7901, const char* label = "Destination:") {
  return Field(id, label, 0, Parse::Destination, "Invalid destination.");
}

// A rotate moves a word by 0 to 15 places.
bool ShiftCountFits(const PARAMETER& parameter, std::uint8_t code) {
  return (code != LadderFuncCode::Rol && code != LadderFuncCode::Ror) || parameter.kind != kParamIntConst || parameter.value <= 15;
}

bool IsConstant(const PARAMETER& parameter, std::uint8_t) {
  return parameter.kind == kParamIntConst || parameter.kind == kParamLongConst;
}

// Pairs in order; a blank destination stores an empty pair and drops its source.
Refusal StoreCopyPairs(InstructionDialog& dialog) {
  FUNCTYPE& cell = dialog.Work();
  for (int pair = 0; pair < kMultiCopyPairs; ++pair) {
    const int destinationId = kFirstOperandField + 2 * pair;
    PARAMETER& destination = cell.param[2 * pair];
    PARAMETER& source = cell.param[2 * pair + 1];
    if (IsBlankParameter(&destination, dialog.Text(destinationId))) {
      source.kind = kParamNone;
      continue;
    }
    if (!dialog.ParseOperand(destination, dialog.Text(destinationId), Parse::Destination))
      return dialog.Fail("Invalid destination.", destinationId);
    if (!dialog.ParseOperand(source, dialog.Text(destinationId + 1), Parse::Operand))
      return dialog.Fail("Invalid source.", destinationId + 1);
  }
  return std::nullopt;
}

std::vector<FieldSpec> MultiCopyFields() {
  std::vector<FieldSpec> fields{Comment()};
  for (int n = 0; n < 2 * kMultiCopyPairs; ++n)
    fields.push_back({.id = kFirstOperandField + n, .label = n % 2 == 0 ? "Destination:" : "Source:", .limit = 32,
                      .bind = Bind::Param, .slot = n});
  return fields;
}

std::vector<InstructionFamily> MakeFamilies() {
  std::vector<InstructionFamily> families;
  const char* const kConfiguration = "Ladder Configuration";

  families.push_back({.className = "ladderCfgOneParamDlg", .templateId = 7011, .messageCaption = kConfiguration,
                      .commands = {{7151, "Coil: Normally Open", LadderFuncCode::Coil},
                                   {7152, "Coil: Normally Closed", LadderFuncCode::NegatedCoil},
                                   {7153, "Coil: Set", LadderFuncCode::SetCoil},
                                   {7154, "Coil: Reset", LadderFuncCode::ResetCoil},
                                   {7156, "Maths: Increment", LadderFuncCode::Increment},
                                   {7157, "Maths: Decrement", LadderFuncCode::Decrement}},
                      .fields = {Comment(), Destination(7901, "Parameter:")}});

  families.push_back({.className = "ladderCfgTwoParamDlg", .templateId = 7012, .messageCaption = kConfiguration,
                      .commands = {{7155, "Copy", LadderFuncCode::Copy},
                                   {7162, "Maths: Square Root Function", LadderFuncCode::SquareRoot},
                                   {7196, "Logic: Invert (1's complement)", LadderFuncCode::Invert},
                                   {7227, "Maths: Logarithm (base 10)", LadderFuncCode::Log10},
                                   {7228, "Maths: Sine Function", LadderFuncCode::Sin},
                                   {7229, "Maths: Cosine Function", LadderFuncCode::Cos},
                                   {7230, "Maths: Tangent Function", LadderFuncCode::Tan},
                                   {7259, "Maths: BCD-to-Binary Conversion", LadderFuncCode::BcdToBin},
                                   {7260, "Maths: Binary-to-BCD Conversion", LadderFuncCode::BinToBcd}},
                      .fields = {Comment(), Destination(),
                                 Field(7902, "Source:", 1, Parse::Operand, "Invalid source.")}});

  families.push_back({.className = "ladderCfg3ParamDlg", .templateId = 7014, .messageCaption = kConfiguration,
                      .commands = {{7158, "Maths: Add", LadderFuncCode::Add},
                                   {7159, "Maths: Subtract", LadderFuncCode::Subtract},
                                   {7160, "Maths: Multiply", LadderFuncCode::Multiply},
                                   {7161, "Maths: Divide", LadderFuncCode::Divide},
                                   {7197, "Logic: AND", LadderFuncCode::And},
                                   {7198, "Logic: OR", LadderFuncCode::Or},
                                   {7199, "Logic: NAND", LadderFuncCode::Nand},
                                   {7200, "Logic: NOR", LadderFuncCode::Nor},
                                   {7201, "Logic: XOR", LadderFuncCode::Xor},
                                   {7226, "Maths: Exponential", LadderFuncCode::Exp},
                                   {7238, "Maths: Modulus (remainder)", LadderFuncCode::Modulus},
                                   {7245, "Bit Shift: Rotate Left", LadderFuncCode::Rol},
                                   {7246, "Bit Shift: Rotate Right", LadderFuncCode::Ror}},
                      .fields = {Comment(), Destination(),
                                 Field(7902, "Parameter 1:", 1, Parse::Operand, "Invalid parameter 1."),
                                 Field(7903, "Parameter 2:", 2, Parse::Operand, "Invalid parameter 2.",
                                       {{ShiftCountFits, "Invalid bit shift value."}})}});

  families.push_back({.className = "ladderMulDivDlg", .templateId = 7015, .caption = "Maths: Multiply/Divide",
                      .messageCaption = "Multiply/Divide",
                      .commands = {{7163, "Maths: Multiply/Divide", LadderFuncCode::MultiplyDivide}},
                      .fields = {Comment(), Destination(),
                                 Field(7902, "Source:", 1, Parse::Operand, "Invalid source."),
                                 Field(7903, "Multiply By:", 2, Parse::Operand, "Invalid multiplier."),
                                 Field(7904, "Divide By:", 3, Parse::Operand, "Invalid divisor.")}});

  families.push_back({.className = "ladderMultiCopyDlg", .templateId = 7013, .caption = "MultiCopy",
                      .messageCaption = "Multiply/Copy",
                      .commands = {{7164, "MultiCopy", LadderFuncCode::MultiCopy}},
                      .fields = MultiCopyFields(),
                      .arrange = Arrange::CopyPairs,
                      .hooks = {.finish = StoreCopyPairs}});

  families.push_back({.className = "ladderBlockCopyDlg", .templateId = 7047, .caption = "Block Copy",
                      .messageCaption = "Block Copy",
                      .commands = {{7232, "Block Copy", LadderFuncCode::BlockCopy}},
                      .fields = {Comment(), Destination(),
                                 Field(7902, "Source:", 1, Parse::Operand, "Invalid source."),
                                 Field(7903, "Count:", 2, Parse::Operand, "Invalid count.",
                                       {{IsConstant, "Count must be a constant."}})}});

  families.push_back({.className = "ladderCalcBlockDlg", .templateId = 7084, .caption = "Calculation Block",
                      .commands = {{7281, "Calculation Block", LadderFuncCode::CalcBlock}},
                      .fields = {Comment(), {.id = 7901, .label = "Expression:", .limit = 256, .bind = Bind::Memo}}});
  return families;
}

}  // namespace

const std::vector<InstructionFamily>& OutputFamilies() {
  static const std::vector<InstructionFamily> families = MakeFamilies();
  return families;
}

}  // namespace Korvane32
