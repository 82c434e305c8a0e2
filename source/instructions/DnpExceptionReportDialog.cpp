// The DNP3 slave's exception report: the RTU to report to, an optional status
// register, the data class (or the history) to report and a limit on the
// event logs sent, which class 0 never uses.
#include <algorithm>
#include <string>

#include "instructions/InstructionDialog.h"
#include "instructions/InstructionFamilies.h"
#include "ladder/ElementCodes.h"
#include "ladder/LadderRecords.h"

namespace Korvane32 {

namespace {

constexpr int kDataList = 7576;
constexpr int kMaxLogsField = 7903;
constexpr int kDataSlot = 2;
constexpr int kMaxLogsSlot = 3;

bool IsLocalRegister(const PARAMETER& parameter, std::uint8_t) { return parameter.kind == kParamRegister; }

PARAMETER IntConstant(std::int32_t value) {
  PARAMETER parameter;
  parameter.kind = kParamIntConst;
  parameter.sub1 = 0;
  parameter.sub2 = 0;
  parameter.value = value;
  return parameter;
}

// The data item is a plain constant; the event-log limit is read only for the
// classes that have event logs.
Refusal FinishReport(InstructionDialog& dialog) {
  FUNCTYPE& cell = dialog.Work();
  // No entry chosen: the stored choice stays, with the limit its field holds.
  const int item = dialog.KeepsStoredChoice(kDataList) ? -1 : std::max(dialog.Selection(kDataList), 0);
  if (item >= 0) cell.param[kDataSlot] = IntConstant(item);
  if (item == 0) {
    cell.param[kMaxLogsSlot] = IntConstant(0);
    return std::nullopt;
  }
  PARAMETER limit = cell.param[kMaxLogsSlot];
  if (!dialog.ParseOperand(limit, dialog.Text(kMaxLogsField), Parse::Operand) ||
      (limit.kind != kParamIntConst && limit.kind != kParamRegister))
    return dialog.Fail("Invalid max logs.\nMust enter a register or constant (0 for no limit)", kMaxLogsField);
  cell.param[kMaxLogsSlot] = limit;
  return std::nullopt;
}

std::vector<InstructionFamily> MakeFamilies() {
  std::vector<InstructionFamily> families;
  families.push_back(
      {.dialog = DialogFamily::DnpExceptionReport, .className = "ladderErDNP3CommsDlg", .templateId = 7075, .caption = "DNP-3 Comms: Exception Report",
       .messageCaption = "DNP3 Comms",
       .commands = {{LadderFuncCode::ErDnp3, "DNP-3 Comms: Exception Report"}},
       .fields = {{.id = kCommentField, .label = "Comment:", .limit = 13, .bind = Bind::Text},
                  {.id = 7901, .label = "RTU number:", .limit = 32, .bind = Bind::Param, .slot = 0,
                   .parse = Parse::Operand, .message = "Invalid RTU address.",
                   .rules = {{RtuAddressFits, "Invalid RTU address."}}},
                  {.id = kDataList, .label = "Data:", .bind = Bind::ValueList, .slot = kDataSlot,
                   .items = {"class 0", "class 1", "class 2", "class 3", "MITS History"}},
                  {.id = 7902, .label = "Status Register:", .limit = 32, .bind = Bind::Param, .slot = 1,
                   .parse = Parse::Operand, .optional = true,
                   .message = "Invalid status register.\nMust enter a local register.",
                   .rules = {{IsLocalRegister, "Invalid status register.\nMust enter a local register."}}},
                  // Read by FinishReport: whether it is read depends on the data chosen.
                  {.id = kMaxLogsField, .label = "Max. Event Logs:", .limit = 32, .bind = Bind::Param,
                   .slot = kMaxLogsSlot}},
       .hooks = {.finish = FinishReport}});
  return families;
}

}  // namespace

const std::vector<InstructionFamily>& DnpExceptionReportFamilies() {
  static const std::vector<InstructionFamily> families = MakeFamilies();
  return families;
}

}  // namespace Korvane32
