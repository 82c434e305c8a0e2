// The dialogs of the instructions that move a block of values between the
// RTU and an outside PLC or RTU on one of its ports: Fuji Micrex-F and NJ
// PLCs, the TS5000 RTU, Minitran/Microtran PLCs and GE-Fanuc PLCs over
// SNP-X. Each edits a receive and a transmit; the command that opens it
// fixes the direction. The cell layouts here are the ones the code
// generators read.
#include <string>
#include <vector>

#include "instructions/FujiAddress.h"
#include "instructions/InstructionDialog.h"
#include "instructions/InstructionFamilies.h"
#include "ladder/ElementCodes.h"
#include "ladder/LadderRecords.h"

namespace Korvane32 {

namespace {

// Ids of the two captions whose wording depends on the direction. Field specs point to them
// through labelId, and the load hooks supply the text with AddLabel.
constexpr int kFirstLabel = 32101;
constexpr int kSecondLabel = 32102;

FieldSpec Comment() { return {.id = kCommentField, .label = "Comment:", .limit = 13, .bind = Bind::Text}; }

// A field with a fixed caption leaves labelId at 0. One whose caption depends on the direction
// passes an id, and the load hook sets the words.
FieldSpec Operand(int id, const char* label, int slot, const char* message, std::vector<FieldRule> rules = {},
                  int labelId = 0) {
  return {.id = id, .label = label, .labelId = labelId, .limit = 32, .bind = Bind::Param, .slot = slot,
          .parse = Parse::Operand, .message = message, .rules = std::move(rules)};
}

// Any code not listed counts as a transmit. A new receive instruction must be added here, or its
// dialog would show the transmit captions and apply the transmit limits.
bool IsReceive(std::uint8_t code) {
  return code == CodeByte(LadderFuncCode::RxMicrex) || code == CodeByte(LadderFuncCode::RxFujiNj) ||
         code == CodeByte(LadderFuncCode::RxTs5000) || code == CodeByte(LadderFuncCode::RxMtran) ||
         code == CodeByte(LadderFuncCode::RxGeSnpx);
}

bool IsLocalRegister(const PARAMETER& parameter, std::uint8_t) { return parameter.kind == kParamRegister; }

// ---- Fuji Micrex-F and NJ: the PLC's data address in parameter 1 as an
// area code and a number, shown and read in the PLC's own notation.

constexpr int kPlcNumber = 7901;
// These ids name screen rows, not cell slots. The upper row is the source and the lower the
// destination, so which slot a row shows changes with the direction, while the slots stay fixed: 1
// for the PLC address, 2 for the local register, 3 for the count.
constexpr int kFujiSource = 7902;
constexpr int kFujiDestination = 7903;
constexpr int kFujiCount = 7904;

// The two conversions in which the Fuji families differ: show turns a stored address into text,
// and read parses text into a parameter, returning false when the text is not a valid address.
// LoadFuji and FinishFuji work for either PLC through this pair.
struct FujiPlc {
  std::string (*show)(const PARAMETER&);
  bool (*read)(PARAMETER&, std::string_view);
};

// The PLC address is the source of a receive and the destination of a
// transmit; the local register takes the other row.
int PlcAddressField(const InstructionDialog& dialog) { return IsReceive(dialog.Code()) ? kFujiSource : kFujiDestination; }
// Must remain the exact opposite of PlcAddressField, so that the two operands never claim the same
// row.
int LocalRegisterField(const InstructionDialog& dialog) { return IsReceive(dialog.Code()) ? kFujiDestination : kFujiSource; }

// Fills the three unbound rows from the stored cell. On a receive, row 7902 shows slot 1 and row
// 7903 slot 2; on a transmit the two are swapped.
void LoadFuji(InstructionDialog& dialog, const FujiPlc& plc) {
  const FUNCTYPE& cell = *dialog.Context().cell;
  const bool rx = IsReceive(dialog.Code());
  dialog.AddLabel(kFirstLabel, rx ? "PLC Source Address:" : "RTU Source Register:");
  dialog.AddLabel(kSecondLabel, rx ? "RTU Destination Register:" : "PLC Destination Address:");
  dialog.SetText(PlcAddressField(dialog), plc.show(cell.param[1]));
  dialog.SetText(LocalRegisterField(dialog), dialog.OperandText(cell.param[2]));
  dialog.SetText(kFujiCount, dialog.OperandText(cell.param[3]));
}

// Checks the PLC address, then the local register, then the count, and stops at the first refusal.
// The rows are looked up through the same two helpers as in LoadFuji, so each text returns to the
// slot it came from.
Refusal FinishFuji(InstructionDialog& dialog, const FujiPlc& plc) {
  FUNCTYPE& cell = dialog.Work();
  const bool rx = IsReceive(dialog.Code());
  // Parsing works on a copy and the slot is written only after the check has passed, so refused
  // text does not alter it. The register and the count below are handled the same way.
  PARAMETER address = cell.param[1];
  if (!plc.read(address, dialog.Text(PlcAddressField(dialog))))
    return dialog.Fail("Invalid PLC data address.", PlcAddressField(dialog));
  cell.param[1] = address;
  PARAMETER local = cell.param[2];
  // Parsing alone is not enough: a constant is also a valid operand, so the kind has to be tested
  // as well.
  if (!dialog.ParseOperand(local, dialog.Text(LocalRegisterField(dialog)), Parse::Operand) ||
      local.kind != kParamRegister)
    return dialog.Fail("Invalid local register address.", LocalRegisterField(dialog));
  cell.param[2] = local;
  // A receive moves up to 106 registers, a transmit up to 58.
  const int most = rx ? 106 : 58;
  // The limit depends on the direction: a count of 60 is accepted on a receive and refused on a
  // transmit.
  PARAMETER count = cell.param[3];
  // The kind is tested before the range because a register's value is its number, not a count; a
  // register is therefore refused here even if that number would fit.
  if (!dialog.ParseOperand(count, dialog.Text(kFujiCount), Parse::Operand) || count.kind != kParamIntConst ||
      count.value < 1 || count.value > most)
    return dialog.Fail(rx ? "Invalid number of registers.\nMust enter constant in range (1-106)."
                          : "Invalid number of registers.\nMust enter constant in range (1-58).",
                       kFujiCount);
  cell.param[3] = count;
  return std::nullopt;
}

// The conversions are plain function pointers, so each PLC description is a compile-time constant
// that the hook lambdas can use without capturing it.
constexpr FujiPlc kMicrex{MicrexAddressToText, GetMicrexAddress};
constexpr FujiPlc kFujiNJ{FujiNJAddressToText, GetFujiNJAddress};

// Only the PLC number is bound to a slot, slot 0. The other three rows are Free and have no slot,
// as their meaning or limit depends on the direction, so LoadFuji and FinishFuji carry their
// values.
std::vector<FieldSpec> FujiFields() {
  FieldSpec plcNumber = Operand(kPlcNumber, "PLC number:", 0, "Invalid PLC number.");
  plcNumber.limit = 8;
  return {Comment(), plcNumber,
          {.id = kFujiSource, .labelId = kFirstLabel, .limit = 32, .bind = Bind::Free},
          {.id = kFujiDestination, .labelId = kSecondLabel, .limit = 32, .bind = Bind::Free},
          {.id = kFujiCount, .label = "Number of registers:", .limit = 32, .bind = Bind::Free}};
}

// ---- TS5000 RTU: every field a local register or a constant in its range.

void LoadTs5000(InstructionDialog& dialog) {
  // Slots 0 and 1 are bound through the field specs, so only slots 2 and 3 are shown here. Their
  // rows keep the same slots in both directions; just the captions change.
  const FUNCTYPE& cell = *dialog.Context().cell;
  const bool rx = IsReceive(dialog.Code());
  dialog.AddLabel(kFirstLabel, rx ? "No. of DI :" : "DO point no. :");
  dialog.AddLabel(kSecondLabel, rx ? "No. of AI :" : "DO data :");
  dialog.SetText(7903, dialog.OperandText(cell.param[2]));
  dialog.SetText(7904, dialog.OperandText(cell.param[3]));
}

// The ranges in these messages repeat the RegisterOrConstant limits in FinishTs5000. Change both
// together, or the user is told a range that is not the one applied.
constexpr const char* kDiPoints = "Invalid DI points.\nSpecify a constant in range (0-16)\nor a local register.";
constexpr const char* kAiPoints = "Invalid AI points.\nSpecify a constant in range (0-4)\nor a local register.";
constexpr const char* kDoPoint = "Invalid DO point number.\nSpecify a constant in range (1-4)\nor a local register.";
constexpr const char* kDoData = "Invalid DO data.\nSpecify a constant in range (0-1)\nor a local register.";

// The address and frame messages are given twice, for text that does not parse and for a value the
// rule refuses, so the user sees the same advice either way.
std::vector<FieldSpec> Ts5000Fields() {
  constexpr const char* rtu = "Invalid RTU address.\nSpecify RTU address in range (1-255)\nor a local register.";
  constexpr const char* frame = "Invalid frame number.\nSpecify a constant in range (1-256)\nor a local register.";
  return {Comment(),
          Operand(7901, "RTU # (1-255):", 0, rtu, {{RegisterOrConstant<1, 255>, rtu}}),
          Operand(7902, "Frame number:", 1, frame, {{RegisterOrConstant<1, 256>, frame}}),
          // The message of a text that does not parse is the direction's: the hook picks it.
          {.id = 7903, .labelId = kFirstLabel, .limit = 32, .bind = Bind::Free},
          {.id = 7904, .labelId = kSecondLabel, .limit = 32, .bind = Bind::Free}};
}

// Validates the two rows whose limits depend on the direction and stores them in slots 2 and 3. It
// pairs with LoadTs5000, which fills the same rows.
Refusal FinishTs5000(InstructionDialog& dialog) {
  const bool rx = IsReceive(dialog.Code());
  struct Rule {
    int id;
    int slot;
    bool (*accepts)(const PARAMETER&, std::uint8_t);
    const char* message;
  };
  // The RegisterOrConstant instances share one function type, so the direction can pick between
  // them at run time. In row 7903 a constant 16 passes on a receive as a number of DI; on a
  // transmit the row is a DO point, so 16 and 0 are both refused.
  const Rule rules[] = {{7903, 2, rx ? RegisterOrConstant<0, 16> : RegisterOrConstant<1, 4>, rx ? kDiPoints : kDoPoint},
                        {7904, 3, rx ? RegisterOrConstant<0, 4> : RegisterOrConstant<0, 1>, rx ? kAiPoints : kDoData}};
  for (const Rule& rule : rules) {
    // Parses into a copy, so a refused row leaves its own slot unchanged. If the second row fails,
    // the first has already been stored in the working cell.
    PARAMETER parsed = dialog.Work().param[rule.slot];
    if (!dialog.ParseOperand(parsed, dialog.Text(rule.id), Parse::Operand) || !rule.accepts(parsed, dialog.Code()))
      return dialog.Fail(rule.message, rule.id);
    dialog.Work().param[rule.slot] = parsed;
  }
  return std::nullopt;
}

// ---- Minitran/Microtran PLCs: the data type is an index in the direction's list.

constexpr int kMtranType = 7576;

// Sets the caption of the register row and swaps in the list for the direction before the stored
// type is selected.
void LoadMtran(InstructionDialog& dialog) {
  const bool rx = IsReceive(dialog.Code());
  dialog.AddLabel(kFirstLabel, rx ? "Destination Reg :" : "Data Source Reg :");
  // The list order is part of the stored format: index 1 is "Tx_Control_Data" on a receive but
  // "Digital_Out" on a transmit. Index 3 exists only for a transmit, so a receive cell holding 3
  // opens on "Ack".
  std::vector<std::string> items = rx ? std::vector<std::string>{"Ack", "Tx_Control_Data", "Tx_SF_Flags"}
                                      : std::vector<std::string>{"Time_Date", "Digital_Out", "Analog_Out", "Pump_Setpt"};
  // A stored index the list does not hold opens on the first entry.
  dialog.OfferStoredChoice(kMtranType, std::move(items), dialog.Context().cell->param[2].value, 0);
}

// Every field is bound to a slot, with the type index in slot 2, so the family needs a load hook
// but no finish hook. The register row leaves its label empty because kFirstLabel supplies the
// caption.
std::vector<FieldSpec> MtranFields() {
  constexpr const char* rtu = "Invalid RTU address.\nSpecify RTU address in range (0-255)\nor a local register.";
  constexpr const char* station =
      "Invalid station number.\nSpecify station number in range (0-255)\nor a local register.";
  constexpr const char* local = "Invalid local register address.";
  return {Comment(),
          Operand(7901, "RTU number:", 0, rtu, {{RegisterOrConstant<0, 255>, rtu}}),
          Operand(7902, "Station number:", 1, station, {{RegisterOrConstant<0, 255>, station}}),
          // The direction's entries replace these when the dialog opens.
          {.id = kMtranType, .label = "Type:", .bind = Bind::ValueList, .slot = 2,
           .items = {"Ack", "Tx_Control_Data", "Tx_SF_Flags"}},
          Operand(7903, "", 3, local, {{IsLocalRegister, local}}, kFirstLabel)};
}

// ---- GE-Fanuc over SNP-X: the PLC's name as free text in the cell's name.

std::vector<FieldSpec> GeSnpxFields() {
  // The PLC name is bound to the cell's name and takes no slot, so ids and slots are offset: 7902
  // goes to slot 0, 7903 to slot 1 and 7904 to slot 2. A constant length may be 0 to 100. Captions
  // and limits are the same for both directions.
  constexpr const char* address = "Invalid data address.";
  constexpr const char* length = "Invalid data length.";
  return {Comment(),
          {.id = 7901, .label = "PLC name:", .limit = 32, .bind = Bind::Name},
          Operand(7902, "RTU number:", 0, "Invalid RTU address.", {{RtuAddressFits, "Invalid RTU address."}}),
          Operand(7903, "Start Address:", 1, address, {{RegisterOrAnyConstant, address}}),
          Operand(7904, "Data Length:", 2, length, {{RegisterOrConstant<0, 100>, length}})};
}

std::vector<InstructionFamily> MakeFamilies() {
  std::vector<InstructionFamily> families;
  // The hooks receive only the dialog, so the lambdas add the PLC description. A Micrex dialog
  // must use kMicrex in both hooks, otherwise an address would be shown in one notation and read
  // in another.
  families.push_back({.dialog = DialogFamily::Micrex, .className = "ladderMicrexCommsDlg", .templateId = 7056,
                      .messageCaption = "Fuji Micrex-F",
                      .commands = {{LadderFuncCode::RxMicrex, "Data Comms: Rx from Fuji Micrex-F PLC"},
                                   {LadderFuncCode::TxMicrex, "Data Comms: Tx to Fuji Micrex-F PLC"}},
                      .fields = FujiFields(),
                      .hooks = {.load = [](InstructionDialog& dialog) { LoadFuji(dialog, kMicrex); },
                                .finish = [](InstructionDialog& dialog) { return FinishFuji(dialog, kMicrex); }}});

  // Uses the same fields, captions and count limits as the Micrex family; only the address
  // notation differs.
  families.push_back({.dialog = DialogFamily::FujiNJ, .className = "ladderFujiNJCommsDlg", .templateId = 7067,
                      .messageCaption = "Fuji NJ Series",
                      .commands = {{LadderFuncCode::RxFujiNj, "Data Comms: Rx from Fuji NJ Series PLC"},
                                   {LadderFuncCode::TxFujiNj, "Data Comms: Tx to Fuji NJ Series PLC"}},
                      .fields = FujiFields(),
                      .hooks = {.load = [](InstructionDialog& dialog) { LoadFuji(dialog, kFujiNJ); },
                                .finish = [](InstructionDialog& dialog) { return FinishFuji(dialog, kFujiNJ); }}});

  families.push_back({.dialog = DialogFamily::Ts5000, .className = "ladderTS5000CommsDlg", .templateId = 7063,
                      .messageCaption = "TS5000",
                      .commands = {{LadderFuncCode::RxTs5000, "Comms: Receive Data from TS5000 RTU"},
                                   {LadderFuncCode::TxTs5000, "Comms: Transmit Data to TS5000 RTU"}},
                      .fields = Ts5000Fields(),
                      .hooks = {.load = LoadTs5000, .finish = FinishTs5000}});

  // A load hook alone is enough: it replaces the type list for the direction, and the bound fields
  // store their own values.
  families.push_back({.dialog = DialogFamily::Mtran, .className = "ladderMtranCommsDlg", .templateId = 7064,
                      .messageCaption = "Microtran Comms",
                      .commands = {{LadderFuncCode::RxMtran, "Comms: Receive Data from Minitran/Microtran PLC"},
                                   {LadderFuncCode::TxMtran, "Comms: Transmit Data to Minitran/Microtran PLC"}},
                      .fields = MtranFields(),
                      .hooks = {.load = LoadMtran}});

  // Needs no hooks, as nothing in this dialog depends on the direction; the two commands differ
  // only in element code and title.
  families.push_back({.dialog = DialogFamily::GeSnpx, .className = "ladderGESNPXCommsDlg", .templateId = 7077,
                      .messageCaption = "GE SNP-X",
                      .commands = {{LadderFuncCode::RxGeSnpx, "Data Comms: Rx from GE-Fanuc (SNP-X protocol)"},
                                   {LadderFuncCode::TxGeSnpx, "Data Comms: Tx to GE-Fanuc (SNP-X protocol)"}},
                      .fields = GeSnpxFields()});
  return families;
}

}  // namespace

// Built once on the first call and then shared. The hooks keep no state of their own and work
// through the dialog they are given, so one table can serve every dialog opened.
const std::vector<InstructionFamily>& PlcDataTransferFamilies() {
  static const std::vector<InstructionFamily> families = MakeFamilies();
  return families;
}

}  // namespace Korvane32
