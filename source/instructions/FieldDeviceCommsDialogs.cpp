// The dialogs of the instructions with which the RTU reads an outside field
// device on one of its ports: the shaft encoder, the STIC gauge and the
// Mercury corrector. The cell layouts here are the ones the code generators
// read.
#include <string>

#include "instructions/InstructionDialog.h"
#include "instructions/InstructionFamilies.h"
#include "ladder/ElementCodes.h"
#include "ladder/LadderRecords.h"
#include "ladder/ParameterText.h"

namespace Korvane32 {

namespace {

FieldSpec Comment() { return {.id = kCommentField, .label = "Comment:", .limit = 13, .bind = Bind::Text}; }

FieldSpec Operand(int id, const char* label, int slot, const char* message, std::vector<FieldRule> rules = {}) {
  return {.id = id, .label = label, .limit = 8, .bind = Bind::Param, .slot = slot, .parse = Parse::Operand,
          .message = message, .rules = std::move(rules)};
}

// ---- shaft encoder: the encoder and its port packed into parameter 0.

constexpr int kEncoderId = 7901;
constexpr int kEncoderPort = 7902;
constexpr int kEncoderDestination = 7903;

void LoadShaftEncoder(InstructionDialog& dialog) {
  const FUNCTYPE& cell = *dialog.Context().cell;
  dialog.SetText(kEncoderId, std::to_string(cell.param[0].sub1));
  dialog.SetText(kEncoderPort, std::to_string(cell.param[0].sub2));
  dialog.SetText(kEncoderDestination, dialog.OperandText(cell.param[1]));
}

Refusal FinishShaftEncoder(InstructionDialog& dialog) {
  FUNCTYPE& cell = dialog.Work();
  // The numbers are tested as read, before they are cut to a byte.
  const long long id = ReadDecimal(dialog.Text(kEncoderId));
  const long long port = ReadDecimal(dialog.Text(kEncoderPort));
  PARAMETER& packed = cell.param[0];
  packed.kind = kParamIntConst;
  packed.value = 0;
  packed.sub1 = static_cast<std::uint8_t>(id);
  packed.sub2 = static_cast<std::uint8_t>(port);
  if (id < 1 || id > 8) return dialog.Fail("Invalid ID.\nAllowed range is 1-8.", kEncoderId);
  if (port < 1 || port > 16) return dialog.Fail("Invalid port number.\nAllowed range is 1-16.", kEncoderPort);
  PARAMETER destination = cell.param[1];
  if (!dialog.ParseOperand(destination, dialog.Text(kEncoderDestination), Parse::Operand) ||
      destination.kind != kParamRegister)
    return dialog.Fail("Invalid RTU register.\nMust specify a local register (#R...).", kEncoderDestination);
  cell.param[1] = destination;
  return std::nullopt;
}

// ---- STIC gauge: receiver and probe numbers are constants 1 to 10.

bool OneToTen(const PARAMETER& parameter, std::uint8_t) {
  if (parameter.kind == kParamIntConst) return parameter.value >= 1 && parameter.value <= 10;
  if (parameter.kind == kParamLongConst) return parameter.LongConstant() >= 1 && parameter.LongConstant() <= 10;
  return false;
}

// ---- Mercury corrector: the readings to fetch, one bit each.

struct Reading {
  int id;
  const char* label;
  std::int32_t bit;
};

constexpr Reading kReadings[] = {
    {7556, "Time", 1},
    {7557, "Date", 2},
    {7558, "Battery Voltage", 4},
    {7559, "Corrected Volume", 8},
    {7560, "Uncorrected Volume", 16},
    {7561, "Gas Pressure", 32},
    {7562, "Gas Temperature", 64},
};

void LoadMercury(InstructionDialog& dialog) {
  const std::int32_t readings = dialog.Context().cell->param[1].value;
  for (const Reading& reading : kReadings) dialog.SetChecked(reading.id, (readings & reading.bit) != 0);
}

Refusal FinishMercury(InstructionDialog& dialog) {
  PARAMETER& readings = dialog.Work().param[1];
  readings.kind = kParamIntConst;
  readings.value = 0;
  for (const Reading& reading : kReadings)
    if (dialog.Checked(reading.id)) readings.value = static_cast<std::int32_t>(readings.value | reading.bit);
  return std::nullopt;
}

std::vector<FieldSpec> MercuryFields() {
  std::vector<FieldSpec> fields{Comment(), Operand(7901, "RTU:", 0, "Invalid RTU address.")};
  for (const Reading& reading : kReadings)
    fields.push_back({.id = reading.id, .label = reading.label, .bind = Bind::Check});
  return fields;
}

std::vector<InstructionFamily> MakeFamilies() {
  std::vector<InstructionFamily> families;
  families.push_back({.dialog = DialogFamily::ShaftEncoder, .className = "ladderShaftEncCommsDlg", .templateId = 7036,
                      .caption = "Data Comms: Get Shaft Encoder Position", .messageCaption = "Shaft Encoder",
                      .commands = {{LadderFuncCode::RxShaft, "Data Comms: Get Shaft Encoder Position"}},
                      .fields = {Comment(), {.id = kEncoderId, .label = "Shaft Encoder ID (1-8):", .limit = 4, .bind = Bind::Free},
                                 {.id = kEncoderPort, .label = "Port Number:", .limit = 8, .bind = Bind::Free},
                                 {.id = kEncoderDestination, .label = "Destination Register:", .limit = 8, .bind = Bind::Free}},
                      .hooks = {.load = LoadShaftEncoder, .finish = FinishShaftEncoder}});

  families.push_back(
      {.dialog = DialogFamily::SticGauge, .className = "ladderSTICCommsDlg", .templateId = 7054,
       .caption = "Comms: Data from ENRAF STIC Gauge", .messageCaption = "STIC Gauge",
       .commands = {{LadderFuncCode::RxStic, "Comms: Data from ENRAF STIC Gauge"}},
       .fields = {Comment(), Operand(7901, "RTU:", 0, "Invalid RTU address."),
                  Operand(7902, "Receiver No (1-10):", 1, "Invalid receiver.\nMust enter constant in range (1-10).",
                          {{OneToTen, "Invalid receiver.\nMust enter constant in range (1-10)."}}),
                  Operand(7903, "Probe No (1-10):", 2, "Invalid probe.\nMust enter constant in range (1-10).",
                          {{OneToTen, "Invalid probe.\nMust enter constant in range (1-10)."}})}});

  families.push_back({.dialog = DialogFamily::MercuryCorrector, .className = "ladderMercuryCommsDlg",
                      .templateId = 7055, .caption = "Comms: Rx Data from Mercury Corrector",
                      .messageCaption = "Mercury Flow",
                      .commands = {{LadderFuncCode::RxMercury, "Comms: Rx Data from Mercury Corrector"}},
                      .fields = MercuryFields(),
                      .hooks = {.load = LoadMercury, .finish = FinishMercury}});
  return families;
}

}  // namespace

const std::vector<InstructionFamily>& FieldDeviceCommsFamilies() {
  static const std::vector<InstructionFamily> families = MakeFamilies();
  return families;
}

}  // namespace Korvane32
