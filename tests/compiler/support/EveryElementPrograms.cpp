/*
 * Builds one-rung programs that place an element code with four operand forms, and judges compile
 * results against the element table. ElementPrograms makes the programs and marks those whose rung
 * reaches the output generators; CompiledAsItsRowSays uses that mark to decide which checks apply.
 * EveryGeneratedRowFindsItsHandler needs no compile: it compares the element table with a
 * generator table.
 */
#include "EveryElementPrograms.h"

#include <algorithm>
#include <iterator>

#include "compiler/LadderCompilerBase.h"
#include "compiler/OutputDispatch.h"

namespace compilertest {

namespace {

struct OperandForm {
  const char* name;
  std::uint8_t first;  // kind of slot 0
  std::uint8_t rest;   // kind of the other slots
};

constexpr OperandForm kForms[] = {
    {"registers", kParamRegister, kParamRegister},
    {"floats", kParamFloatRegister, kParamFloatRegister},
    {"longs", kParamLongRegister, kParamLongRegister},
    {"bit and constants", kParamDigitalOutBit, kParamIntConst},
};

// The code must be in the element table, which ElementPrograms checks first. Slots get distinct
// values from 20 up, so three slots hold 20, 21 and 22.
FUNCTYPE ElementCell(std::uint8_t code, const OperandForm& form) {
  FUNCTYPE cell = Output(code);
  const int slots = llfunc_param_count(code);
  for (int slot = 0; slot < slots; ++slot) {
    cell.param[slot].kind = slot == 0 ? form.first : form.rest;
    cell.param[slot].value = 20 + slot;
  }
  const ElementInfo* info = FindElement(code);
  if (info->record.string == RecordString::Name) SetCellName(cell, "TARGET");
  if (info->record.string == RecordString::Text) SetCellText(cell, "A COMMENT");
  return cell;
}

}  // namespace

std::vector<std::uint8_t> ElementTableCodes() {
  std::vector<std::uint8_t> codes;
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
  // end.
  for (int code = 0; code < 256; ++code)
    if (FindElement(static_cast<std::uint8_t>(code))) codes.push_back(static_cast<std::uint8_t>(code));
  return codes;
}

std::vector<ElementProgram> ElementPrograms(std::uint8_t code) {
  const ElementInfo* info = FindElement(code);
  std::vector<ElementProgram> programs;
  if (!info) return programs;
  for (const OperandForm& form : kForms) {
    const FUNCTYPE cell = ElementCell(code, form);
    Row row = info->side == ElementSide::Out ? RungRow({Contact(3)}, cell) : RungRow({cell}, Coil(5));
    const bool outputRung = info->side == ElementSide::Out && info->code != LadderFuncCode::EmptyOut &&
                            info->code != LadderFuncCode::TxBlock && info->code != LadderFuncCode::RxBlock;
    programs.push_back({code, form.name, {{row}}, outputRung});
  }
  return programs;
}

std::string ElementCaseName(const testing::TestParamInfo<std::uint8_t>& info) {
  return "Code" + std::to_string(info.param);
}

testing::AssertionResult CompiledAsItsRowSays(const ElementProgram& program, CodeTarget target, int result,
                                              const std::vector<std::string>& lines) {
  if (result != 0 && result != 1) return testing::AssertionFailure() << "result " << result;
  const int rtuType = target == CodeTarget::X86_32 ? 3 : 0;
  // An empty refusal means that the rule does not refuse the code on this target, or that the rung
  // is no output rung; the two refusal checks below are then skipped.
  const std::string refusal = program.outputRung ? RuleRefusalLine(CompileRuleOf(program.code, target), rtuType) : "";
  if (!refusal.empty() && result == 0) return testing::AssertionFailure() << "compiled, but its row refuses it";
  // The refusal is searched for inside a line because a reported line can carry more around it,
  // such as the page, row and column.
  const auto says = [&refusal](const std::string& line) { return line.find(refusal) != std::string::npos; };
  if (!refusal.empty() && std::find_if(lines.begin(), lines.end(), says) == lines.end())
    return testing::AssertionFailure() << "refused without the row's line \"" << refusal << "\"";
  const bool generated = program.outputRung && CompileRuleOf(program.code, target) == CompileRule::Generate;
  // A generated code may still fail with other lines; only this one, matched as a whole,
  // contradicts its rule.
  if (generated && std::find(lines.begin(), lines.end(), kOutputNotValid) != lines.end())
    return testing::AssertionFailure() << "its row generates it, but it was refused as no valid output";
  if (result == 1 && lines.empty()) return testing::AssertionFailure() << "failed without a line";
  return testing::AssertionSuccess();
}

testing::AssertionResult EveryGeneratedRowFindsItsHandler(const GeneratorTable& table,
                                                          std::initializer_list<CodeTarget> models) {
  using E = LadderFuncCode;
  // These input codes need a handler whatever the output rules say, so they are checked even when
  // no model's rule generates them.
  const E compiledInInputs[] = {E::PeriodicTimer, E::OnDelay, E::OffDelay, E::FbStart};
  std::string missing;
  for (const ElementInfo& row : AllElements()) {
    const std::uint8_t code = CodeByte(row.code);
    const auto generates = [code](CodeTarget model) { return CompileRuleOf(code, model) == CompileRule::Generate; };
    const bool generated = std::any_of(models.begin(), models.end(), generates) ||
                           std::find(std::begin(compiledInInputs), std::end(compiledInInputs), row.code) !=
                               std::end(compiledInInputs);
    // Gaps are gathered rather than returned at the first one, so a single failure lists all codes
    // without a handler.
    if (generated && !table.Find(row.compile.generator))
      missing += " " + std::to_string(code) + " (" + LadderCompilerBase::ElementName(code) + ")";
  }
  if (missing.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "no handler for the generated rows of codes" << missing;
}

}  // namespace compilertest
