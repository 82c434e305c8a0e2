// The dialogs of the process calculations the RTU runs: the PID control
// block and its advanced form with anti-reset bands, AGA-8 gas
// compressibility by the gross and the detail method, and AGA-9 steam flow.
// The cell layouts here are the ones the code generators read.
#include <array>
#include <map>
#include <optional>
#include <string>

#include "instructions/InstructionDialog.h"
#include "instructions/InstructionFamilies.h"
#include "ladder/ElementCodes.h"
#include "ladder/LadderRecords.h"

namespace Korvane32 {

namespace {

constexpr int kPidHelp = 7182;

FieldSpec Comment() { return {.id = kCommentField, .label = "Comment:", .limit = 13, .bind = Bind::Text}; }

FieldSpec Operand(int id, const char* label, int slot, Parse parse, const char* message,
                  std::vector<FieldRule> rules = {}) {
  return {.id = id, .label = label, .limit = 32, .bind = Bind::Param, .slot = slot, .parse = parse,
          .message = message, .rules = std::move(rules)};
}

FieldSpec Source(int id, const char* label, int slot, const char* message, std::vector<FieldRule> rules = {}) {
  return Operand(id, label, slot, Parse::Operand, message, std::move(rules));
}

FieldSpec Destination(int id, const char* label, int slot, const char* message, std::vector<FieldRule> rules = {}) {
  return Operand(id, label, slot, Parse::Destination, message, std::move(rules));
}

// Places a field in group box `group` (1-based), left or right column.
FieldSpec In(int group, int column, FieldSpec field) {
  field.group = group;
  field.groupColumn = column;
  return field;
}

bool IsFloatRegister(const PARAMETER& parameter, std::uint8_t) { return parameter.kind == kParamFloatRegister; }

bool IsFloat(const PARAMETER& parameter, std::uint8_t) {
  return parameter.kind == kParamFloatRegister || parameter.kind == kParamFloatConst;
}

// ---- PID and advanced PID

constexpr int kBlockField = 7902;
constexpr int kSampleField = 7901;
constexpr int kControlField = 7903;
constexpr int kProcessField = 7904;
constexpr int kSetPointField = 7905;
constexpr int kMaxPidBlock = 16;

// What a new block opens with, by field.
const std::map<int, const char*> kPidDefaults = {
    {kBlockField, "1"}, {kSampleField, "5"}, {7910, "1000"}, {7911, "1000"}, {7912, "5"},
    {7913, "1"},        {7916, "100"},       {7917, "0"},    {7914, "0"},    {7915, "0"},
    {7906, "1"},        {7907, "0"},         {7908, "1"},    {7909, "0"},    {7918, "0"},
    {7919, "0"}};

// The loop's variables as the last accepted dialog of each family left them:
// several blocks placed in a row mostly control the same plant.
constexpr std::array<int, 3> kRememberedPidFields = {kControlField, kProcessField, kSetPointField};
using PidMemory = std::map<int, std::string>;
PidMemory& RememberedPid(const InstructionFamily& family) {
  static std::map<const InstructionFamily*, PidMemory> memory;
  return memory[&family];
}

// An existing block shows its cell; a cell without a block number is a new
// block and opens with the defaults.
void LoadPid(InstructionDialog& dialog) {
  if (dialog.Context().cell->param[0].value != 0) return;
  for (const auto& [id, text] : kPidDefaults)
    if (dialog.Has(id)) dialog.SetText(id, text);
  const PidMemory& remembered = RememberedPid(dialog.Family());
  for (int id : kRememberedPidFields)
    if (const auto found = remembered.find(id); found != remembered.end()) dialog.SetText(id, found->second);
}

void CommitPid(InstructionDialog& dialog) {
  *dialog.Context().cell = dialog.Work();
  PidMemory& remembered = RememberedPid(dialog.Family());
  for (int id : kRememberedPidFields) remembered[id] = dialog.Text(id);
}

std::vector<FieldSpec> PidFields(bool advanced) {
  // The loop in the first group box, the tuning and limits in the second.
  std::vector<FieldSpec> fields{
      Comment(),
      In(1, 0, {.id = kBlockField, .label = "Block Number (1-16):", .limit = 6, .bind = Bind::IntConst, .slot = 0,
                .show = Show::UnsignedInt, .message = "Invalid block number.", .lowest = 1,
                .highest = kMaxPidBlock}),
      In(1, 0, Destination(kControlField, "Control Variable:", 1, "Invalid control variable.")),
      In(1, 0, Source(kProcessField, "Process Variable:", 2, "Invalid process variable.")),
      In(1, 0, Source(kSetPointField, "Set Point:", 3, "Invalid setpoint.")),
      In(2, 0, Source(7910, "Kp Proportional Gain (100 = 1%):", 4, "Invalid proportional gain Kp.")),
      In(2, 0, Source(7911, "Ki Integral Factor (100 = 1rpt/min):", 5, "Invalid integral factor Ki.")),
      In(2, 0, Source(7912, "Kd Derivative Factor (sec):", 6, "Invalid derivative factor Kd.")),
      In(1, 1, Source(7906, "Direct (0) / Reverse (1):", 7,
                      advanced ? "Invalid direct/rev Field." : "Invalid direct/rev field.")),
      In(1, 1, Source(7907, "Auto (0) / Man (1):", 8, "Invalid auto/manual Field.")),
      In(1, 1, Source(7908, "Raise (1 = Raise O/P):", 9, "Invalid raise field.")),
      In(1, 1, Source(7909, "Lower (1 = Lower O/P):", 10, "Invalid lower field.")),
      In(2, 1, Source(7914, "Dead Band +:", 11, "Invalid dead band +.")),
      In(2, 1, Source(7915, "Dead Band -:", 12, "Invalid dead band -.")),
      In(2, 0, Source(7913, "Slew Time (sec):", 13, "Invalid slew time.")),
      In(2, 1, Source(7916, "Output Max:", 14, "Invalid maximum output.")),
      In(2, 1, Source(7917, "Output Min:", 15, "Invalid minimum output.")),
      // Beside the comment. Left empty it is 0; a number past the 16 bits
      // the cell keeps, or a text that is no number, is refused.
      {.id = kSampleField, .label = "Sample Period (x100 msec):", .limit = 6, .bind = Bind::IntConst, .slot = 16,
       .show = Show::UnsignedInt, .message = "Invalid sample period."},
  };
  if (advanced) {
    // Each band's message names the band its own label names.
    fields.push_back(In(2, 1, Source(7918, "Anti Reset Band -:", 17, "Invalid anti-reset band -.")));
    fields.push_back(In(2, 1, Source(7919, "Anti Reset Band +:", 18, "Invalid anti-reset band +.")));
  }
  return fields;
}

// ---- AGA-8 detail: the components in the order of the characterisation method.

constexpr int kFirstComponentField = 7905;
constexpr int kFirstComponentSlot = 4;
constexpr const char* kComponents[] = {
    "Methane:",   "Nitrogen:", "Carbon Dioxide:", "Ethane:",    "Propane:",   "Water:",   "Hydrogen Sulphide:",
    "Hydrogen:",  "Carbon Monoxide:", "Oxygen:",  "i-Butane:",  "n-Butane:",  "i-Pentane:", "n-Pentane:",
    "n-Hexane:",  "n-Heptane:", "n-Octane:",      "n-Nonane:",  "n-Decane:",  "Helium:",  "Argon:"};
constexpr int kComponentCount = static_cast<int>(std::size(kComponents));

// A component that holds no float yet opens as the float constant 0.
void LoadAga8Detail(InstructionDialog& dialog) {
  const FUNCTYPE& cell = *dialog.Context().cell;
  for (int i = 0; i < kComponentCount; ++i)
    if (!IsFloat(cell.param[kFirstComponentSlot + i], 0)) dialog.SetText(kFirstComponentField + i, "0.0");
}

std::vector<FieldSpec> Aga8DetailFields() {
  std::vector<FieldSpec> fields{
      Comment(),
      In(1, 0, Destination(7901, "Compressibility:", 0, "Invalid parameter.",
                           {{IsFloatRegister, "Invalid parameter."}})),
      In(1, 1, Destination(7902, "Status:", 1, "Invalid status.")),
      In(2, 0, Source(7903, "Temperature (deg C):", 2, "Invalid temperature.", {{IsFloat, "Invalid temperature."}})),
      In(2, 1, Source(7904, "Pressure (MPa):", 3, "Invalid pressure.", {{IsFloat, "Invalid pressure."}})),
  };
  // The first ten components on the left, the other eleven on the right.
  for (int i = 0; i < kComponentCount; ++i)
    fields.push_back(In(3, i < 10 ? 0 : 1,
                        Source(kFirstComponentField + i, kComponents[i], kFirstComponentSlot + i,
                               "Invalid component.", {{IsFloat, "Invalid component."}})));
  return fields;
}

std::vector<InstructionFamily> MakeFamilies() {
  std::vector<InstructionFamily> families;

  families.push_back({.dialog = DialogFamily::Pid, .className = "ladderPIDDlg", .templateId = 7021, .caption = "P.I.D. Control Block",
                      .messageCaption = "PID Logic",
                      .commands = {{LadderFuncCode::Pid, "P.I.D. Control Block"}},
                      .fields = PidFields(false),
                      .helpContext = kPidHelp,
                      .arrange = Arrange::Groups,
                      .groups = {" System Parameters ", " System Parameters "},
                      .hooks = {.load = LoadPid, .commit = CommitPid}});

  families.push_back({.dialog = DialogFamily::PidAdvanced, .className = "ladderPID_ADVDlg", .templateId = 7098, .caption = "PID Advanced Control Block",
                      .messageCaption = "Advanced PID Logic",
                      .commands = {{LadderFuncCode::PidAdvanced, "PID Advanced Control Block"}},
                      .fields = PidFields(true),
                      .helpContext = kPidHelp,  // shares the PID block's help
                      .arrange = Arrange::Groups,
                      .groups = {" System Parameters ", " System Parameters "},
                      .hooks = {.load = LoadPid, .commit = CommitPid}});

  families.push_back(
      {.dialog = DialogFamily::Aga8, .className = "ladderAGA8Dlg", .templateId = 7035, .caption = "AGA-8 Gas Compressibility (Gross calculation)",
       .messageCaption = "AGA-8",
       .commands = {{LadderFuncCode::Aga8, "AGA-8 Gas Compressibility (Gross calculation)"}},
       .fields = {Comment(), In(2, 0, Destination(7901, "Compressibility:", 0, "Invalid parameter.")),
                  In(1, 0, Source(7903, "Temperature (deg C):", 1, "Invalid temperature.")),
                  In(1, 0, Source(7904, "Pressure (MPa):", 2, "Invalid pressure.")),
                  In(1, 0, Source(7905, "Mole Fraction N2:", 3, "Invalid parameter Xn2.")),
                  In(1, 0, Source(7906, "Mole Fraction CO2:", 4, "Invalid parameter Xco2.")),
                  In(1, 1, Source(7907, "Specific Gravity:", 5, "Invalid parameter Gr.")),
                  In(1, 1, Source(7908, "Ref Temp (deg C):", 6, "Invalid parameter Tgr.")),
                  In(1, 1, Source(7909, "Ref Press (MPa):", 7, "Invalid parameter Pgr.")),
                  In(2, 1, Destination(7910, "Status:", 8, "Invalid status."))},
       .arrange = Arrange::Groups,
       .groups = {"Input Parameters", "Output Parameters"}});

  families.push_back({.dialog = DialogFamily::Aga8Detail, .className = "ladderAGA8DetailDlg", .templateId = 7076,
                      .caption = "AGA-8 Gas Compressibility (Detail calculation)", .messageCaption = "AGA-8 Detail",
                      .commands = {{LadderFuncCode::Aga8Detail, "AGA-8 Gas Compressibility (Detail calculation)"}},
                      .fields = Aga8DetailFields(),
                      .arrange = Arrange::Groups,
                      .groups = {"Output Parameters", "Input Parameters", "Input Components, Molar Fractions"},
                      .hooks = {.load = LoadAga8Detail}});

  // The flow and density outputs take any operand; only the status must be writable.
  families.push_back({.dialog = DialogFamily::SteamFlow, .className = "ladderSteamDlg", .templateId = 7105, .caption = "AGA-9 Steam Flow Calculation",
                      .messageCaption = "AGA-9",
                      .commands = {{LadderFuncCode::SteamFlow, "AGA-9 Steam Flow Calculation"}},
                      .fields = {Comment(), In(1, 0, Source(7901, "Temperature (deg C):", 0, "Invalid temperature.")),
                                 In(1, 0, Source(7902, "Pressure (kPa):", 1, "Invalid pressure.")),
                                 In(1, 1, Source(7903, "Diff. Pressure (kPa):", 2, "Invalid diff. pressure.")),
                                 In(1, 1, Source(7904, "K (calculation constant):", 3, "Invalid K-parameter.")),
                                 In(2, 0, Source(7905, "Volumetric Steam Flow:", 4, "Invalid flow.")),
                                 In(2, 0, Source(7906, "Steam Density:", 5, "Invalid density.")),
                                 In(2, 1, Destination(7907, "Status:", 6, "Invalid status."))},
                      .arrange = Arrange::Groups,
                      .groups = {"Input Parameters", "Output Parameters"}});
  return families;
}

}  // namespace

const std::vector<InstructionFamily>& ProcessCalcFamilies() {
  static const std::vector<InstructionFamily> families = MakeFamilies();
  return families;
}

}  // namespace Korvane32
