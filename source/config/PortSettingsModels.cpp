/*
 * Turns the settings in a port's side record into dialog fields and back for dial-up and GPRS,
 * private line, ZN-31 radio, spread spectrum and TMR ports. The constructors create the controls
 * and fill them from the record, or with defaults when its port field says it is unused. Until OK,
 * edits and button presses change the controls alone; Ok checks the number ranges first and then
 * has StoreRecord write through the reference taken at construction, so the record must outlive
 * the model. StoreRecord checks nothing itself and leaves the port field untouched, so marking the
 * record as taken is up to the caller. Four of the models share one record type and give its
 * numbered values different meanings.
 */
#include "config/PortSettingsModels.h"

#include <cstring>

#include "site/TextField.h"

namespace Korvane32 {

namespace {

constexpr const char* kModemString = "AT&FTE0V0S0=2&W";
constexpr const char* kOptionBoardString = "AT&FTE0V0S0=2&C1&W";
constexpr const char* kGsmString = "AT@|+CICB=0|+CBST=7|+DS=0|&W";
constexpr int kGprsPosition = 18;
constexpr int kGprs2Position = 20;
// Limits both the edit and the text read back from a record, so a loaded string fits the edit it
// is shown in.
constexpr std::size_t kInitStringLength = 29;

// Heads the refusals of ValidateFields; the other models pass their own dialog caption instead.
constexpr const char* kSsCaption = "SS Radio Config";

std::string Decimal(std::uint32_t value) { return std::to_string(value); }

// A text shorter than the limit comes back whole, since substr stops at the end of the text.
std::string InitStringOf(const PortModemConfig& record) {
  return std::string(FieldText(record.initString).substr(0, kInitStringLength));
}

}  // namespace

// ---- PSTN, GPRS and GPRS2 ----

PstnCfgModel::PstnCfgModel(PortModemConfig& entry, int typePosition)
    : ConfigDialogModel(typePosition == kGprsPosition    ? "GPRS Configuration"
                        : typePosition == kGprs2Position ? "GPRS2 Configuration"
                                                         : "PSTN Configuration"),
      entry(entry),
      gprs(typePosition == kGprsPosition || typePosition == kGprs2Position) {
  AddNumberEdit(kRetries, 3);
  AddNumberEdit(kTimeout, 5);
  AddNumberEdit(kInactivity, 5);
  AddNumberEdit(kHangUp, 5);
  AddLabel(kInitLabel, "Init String (max 30 chars):");
  AddEdit(kInitString, kInitStringLength);
  AddLabel(kStringGroup, " Modem String ");
  AddLabel(kDefaultLabel, "Select default string for:");
  AddButton(kExternalModem, "External Modem / GSM");
  AddButton(kM34Board, "M34-Q Option Board");
  AddButton(kM22Board, "M22-R Option Board");
  AddButton(kFalcomGsm, "ZN-31 Falcom GSM");
  // The controls are hidden rather than left out, because LoadRecord and StoreRecord still access
  // kInitString for GPRS ports.
  if (gprs)
    for (int id : {kInitString, kInitLabel, kDefaultLabel, kExternalModem, kM34Board, kM22Board, kFalcomGsm,
                   kStringGroup})
      Mutable(id).visible = false;
  // Has to follow the Add calls, as it sets the text of controls they create.
  LoadRecord(entry);
}

void PstnCfgModel::LoadRecord(const PortModemConfig& record) {
  const bool free = record.port == kSideRecordUnused;
  SetText(kRetries, free ? "2" : Decimal(record.value1));
  SetText(kTimeout, free ? "45" : Decimal(record.value2));
  SetText(kInactivity, free ? "45" : Decimal(record.value3));
  SetText(kHangUp, free ? "45" : Decimal(record.value4));
  SetText(kInitString, free ? kModemString : InitStringOf(record));
  // Overrides both the default and the stored string. The hidden edit is thus empty for GPRS, and
  // an accepted OK writes that empty string over whatever the record held.
  if (gprs) SetText(kInitString, "");
}

// The casts to unsigned would turn a negative entry into a huge value, so call this after the
// range check, as Ok does.
void PstnCfgModel::StoreRecord(PortModemConfig& record) const {
  record.value1 = static_cast<std::uint32_t>(ReadDecimalEntry(Text(kRetries)));
  record.value2 = static_cast<std::uint32_t>(ReadDecimalEntry(Text(kTimeout)));
  record.value3 = static_cast<std::uint32_t>(ReadDecimalEntry(Text(kInactivity)));
  record.value4 = static_cast<std::uint32_t>(ReadDecimalEntry(Text(kHangUp)));
  CopyField(record.initString, Text(kInitString));
}

Refusal PstnCfgModel::Ok() {
  // The dialog checks nothing but that the numbers are not negative.
  const NumberRange ranges[] = {{kRetries, FieldRanges::kDialRetries},
                                {kTimeout, FieldRanges::kDialTimeout},
                                {kInactivity, FieldRanges::kOnLineInactivity},
                                {kHangUp, FieldRanges::kHangUpAfter}};
  if (Refusal refused = FirstOutOfRange(*this, ranges, caption)) return refused;
  StoreRecord(entry);
  return std::nullopt;
}

// The external modem and M34-Q buttons share one string; the M22-R button sets the variant that
// adds &C1. The string reaches the record with the next accepted OK.
Refusal PstnCfgModel::Command(int id) {
  switch (id) {
    case kExternalModem: case kM34Board: CmModemDefault(); break;
    case kM22Board: CmOptionBoardDefault(); break;
    case kFalcomGsm: CmGsmDefault(); break;
    default: break;
  }
  return std::nullopt;
}

void PstnCfgModel::CmModemDefault() {
  // Without the guard a GPRS port could end up storing a modem string that its dialog doesn't
  // show.
  if (!gprs) SetText(kInitString, kModemString);
}

void PstnCfgModel::CmOptionBoardDefault() {
  if (!gprs) SetText(kInitString, kOptionBoardString);
}

void PstnCfgModel::CmGsmDefault() {
  if (!gprs) SetText(kInitString, kGsmString);
}

// ---- RADIO and PLINE ----

PLineCfgModel::PLineCfgModel(PortModemConfig& entry)
    : ConfigDialogModel("Radio / Private Line Configuration"), entry(entry) {
  AddNumberEdit(kAttenuation, 3, entry.port == kSideRecordUnused ? "0" : Decimal(entry.value1));
}

// Clears what this dialog doesn't use, so that values left by another port type sharing the record
// don't survive the change to a private line.
void PLineCfgModel::StoreRecord(PortModemConfig& record) const {
  record.value1 = static_cast<std::uint32_t>(ReadDecimalEntry(Text(kAttenuation)));
  record.value2 = record.value3 = record.value4 = 0;
  record.initString[0] = '\0';
}

Refusal PLineCfgModel::Ok() {
  // A level past 15 is refused rather than kept as 15.
  const NumberRange ranges[] = {{kAttenuation, FieldRanges::kAttenuation}};
  if (Refusal refused = FirstOutOfRange(*this, ranges, caption)) return refused;
  StoreRecord(entry);
  return std::nullopt;
}

// ---- ZN-31 radio port ----

Y2RadioCfgModel::Y2RadioCfgModel(PortModemConfig& entry)
    : ConfigDialogModel("ZN-31 Radio Port Configuration"), entry(entry) {
  AddNumberEdit(kRxFrequency, 15);
  AddNumberEdit(kTxFrequency, 15);
  AddNumberEdit(kDetectLevel, 15);
  // Both lists start at their first entry, which is what an unused record keeps because LoadRecord
  // returns before it sets the selections.
  AddList(kBandwidth, {"Narrow (12.5 kHz)", "Medium (20 kHz)", "Wide (25 kHz)"}, 0);
  AddList(kRadioMode, {"Async Mode", "Sync Mode (20bpp)", "Sync Mode (253bpp)"}, 0);
  LoadRecord(entry);
}

void Y2RadioCfgModel::LoadRecord(const PortModemConfig& record) {
  if (record.port == kSideRecordUnused) {
    SetText(kRxFrequency, "0");
    SetText(kTxFrequency, "0");
    SetText(kDetectLevel, "120");
    return;
  }
  // FrequencyOf yields a 64-bit value, which the 32-bit parameter of Decimal could cut off.
  SetText(kRxFrequency, std::to_string(FrequencyOf(record.value3)));
  SetText(kTxFrequency, std::to_string(FrequencyOf(record.value2)));
  SetText(kDetectLevel, Decimal(record.value1));
  // Four bits can hold 0 to 15 but the lists have three entries, so a larger position becomes -1,
  // no selection, instead of an index past the end.
  const auto inRange = [](int position, const Control& list) {
    return position < static_cast<int>(list.items.size()) ? position : -1;
  };
  // Bits 0 to 3 of value4 are the bandwidth and bits 4 to 7 the mode: 0x8012 selects position 2,
  // "Wide (25 kHz)", and position 1, "Sync Mode (20bpp)". The low band bit is not read, since
  // StoreRecord works it out again from the frequencies.
  Mutable(kBandwidth).selection = inRange(record.value4 & 0x0F, At(kBandwidth));
  Mutable(kRadioMode).selection = inRange((record.value4 >> 4) & 0x0F, At(kRadioMode));
}

void Y2RadioCfgModel::StoreRecord(PortModemConfig& record) const {
  const long long rx = ReadDecimalEntry(Text(kRxFrequency));
  const long long tx = ReadDecimalEntry(Text(kTxFrequency));
  // The division in ChannelOf drops the remainder, so a frequency between two channels is stored
  // as the lower one and shows that channel's frequency when loaded again.
  record.value3 = ChannelOf(static_cast<std::uint32_t>(rx));
  record.value2 = ChannelOf(static_cast<std::uint32_t>(tx));
  record.value1 = static_cast<std::uint32_t>(ReadDecimalEntry(Text(kDetectLevel)));
  // No selection is stored as the first entry; -1 would otherwise disturb the other bits packed
  // into value4.
  const int bandwidth = Selection(kBandwidth) < 0 ? 0 : Selection(kBandwidth);
  const int mode = Selection(kRadioMode) < 0 ? 0 : Selection(kRadioMode);
  // Mode 2 with bandwidth 1 gives 2 * 16 + 1 = 33, or 0x21; with the low band bit it becomes
  // 0x8021.
  record.value4 = static_cast<std::uint32_t>(mode * 16 + bandwidth);
  // One bit serves both directions: it is set as soon as either frequency lies below 380 MHz, and
  // exactly 380 MHz doesn't set it.
  if (rx < kLowBandHz || tx < kLowBandHz) record.value4 |= kLowBandBit;
  record.initString[0] = '\0';
}

Refusal Y2RadioCfgModel::Ok() {
  // A frequency below the band's base would wrap into a channel far above
  // it; one past the last channel the word holds would wrap into a low one.
  const NumberRange ranges[] = {{kRxFrequency, FieldRanges::kRxFrequency},
                                {kTxFrequency, FieldRanges::kTxFrequency},
                                {kDetectLevel, FieldRanges::kDetectLevel}};
  if (Refusal refused = FirstOutOfRange(*this, ranges, caption)) return refused;
  StoreRecord(entry);
  return std::nullopt;
}

// ---- Spread spectrum radio ----

SSRadioCfgModel::SSRadioCfgModel(PortModemConfig& entry)
    : ConfigDialogModel("Spread Spectrum Radio Configuration"), entry(entry) {
  AddLabel(601, "Default String:");
  // Disabled for typing; the text comes from the record or from the four buttons below.
  AddEdit(kDefaultString, kInitStringLength).enabled = false;
  AddNumberEdit(kVendorId, 6);
  AddNumberEdit(kDestination, 5);
  AddNumberEdit(kHopping, 3);
  AddButton(kRadioDefaults, "Radio Defaults");
  AddButton(kPointToPoint, "AUS / US (Point to Point)");
  AddButton(kPointToMultipoint, "AUS / US (Point to M/Point)");
  AddButton(kInternational, "International Radio");
  LoadRecord(entry);
}

void SSRadioCfgModel::LoadRecord(const PortModemConfig& record) {
  const bool free = record.port == kSideRecordUnused;
  SetText(kDefaultString, free ? "" : InitStringOf(record));
  SetText(kVendorId, free ? "13106" : Decimal(record.value2));
  SetText(kDestination, free ? "65535" : Decimal(record.value3));
  SetText(kHopping, free ? "0" : Decimal(record.value4));
}

// value1 has no control here and is zeroed, so nothing from another port type remains in it.
void SSRadioCfgModel::StoreRecord(PortModemConfig& record) const {
  record.value2 = static_cast<std::uint32_t>(ReadDecimalEntry(Text(kVendorId)));
  record.value3 = static_cast<std::uint32_t>(ReadDecimalEntry(Text(kDestination)));
  record.value4 = static_cast<std::uint32_t>(ReadDecimalEntry(Text(kHopping)));
  record.value1 = 0;
  CopyField(record.initString, Text(kDefaultString));
}

// Checks in the order listed and reports the first failure, with the id of the control concerned.
// The message is built from the same range that is tested, so the limits it names follow any
// change to FieldRanges.
Refusal SSRadioCfgModel::ValidateFields() const {
  for (const auto& [id, range] : {NumberRange{kVendorId, FieldRanges::kVendorId},
                                  NumberRange{kDestination, FieldRanges::kDestination},
                                  NumberRange{kHopping, FieldRanges::kHopping}})
    if (!range.Holds(ReadDecimalEntry(Text(id))))
      return FieldFailure{"Invalid " + std::string(range.label) + ".\nMust specify a number in the range " +
                              std::to_string(range.lowest) + " - " + std::to_string(range.highest) + ".",
                          kSsCaption, id, platform::MB_ICONEXCLAMATION};
  return std::nullopt;
}

Refusal SSRadioCfgModel::Ok() {
  if (Refusal refused = ValidateFields()) return refused;
  StoreRecord(entry);
  return std::nullopt;
}

Refusal SSRadioCfgModel::Command(int id) {
  // Runs before the id is looked at, so while a number is out of range every button is refused and
  // the default string stays as it was.
  if (Refusal refused = ValidateFields()) return refused;
  switch (id) {
    case kRadioDefaults: CmRadioDefaults(); break;
    case kPointToPoint: CmPointToPoint(); break;
    case kPointToMultipoint: CmPointToMultipoint(); break;
    case kInternational: CmInternational(); break;
    default: break;
  }
  return std::nullopt;
}

// Empties the default string alone; vendor id, destination and hopping pattern keep their entries.
void SSRadioCfgModel::CmRadioDefaults() { SetText(kDefaultString, ""); }
void SSRadioCfgModel::CmPointToPoint() { SetText(kDefaultString, "ATBR0,MT0,"); }
void SSRadioCfgModel::CmPointToMultipoint() { SetText(kDefaultString, "ATBR0,MT2,"); }
void SSRadioCfgModel::CmInternational() { SetText(kDefaultString, "AT"); }

// ---- TMR ----

TmrCfgModel::TmrCfgModel(TmrPortConfig& entry) : ConfigDialogModel("TMR Configuration"), entry(entry) {
  // An unused record may hold leftover times, so both fields start at 30 instead of showing them.
  const bool free = entry.port == kSideRecordUnused;
  AddNumberEdit(kInactivity, 5, free ? "30" : std::to_string(entry.inactivity));
  AddNumberEdit(kHangUp, 5, free ? "30" : std::to_string(entry.hangUp));
}

void TmrCfgModel::StoreRecord(TmrPortConfig& record) const {
  record.inactivity = static_cast<std::int32_t>(ReadDecimalEntry(Text(kInactivity)));
  record.hangUp = static_cast<std::int32_t>(ReadDecimalEntry(Text(kHangUp)));
}

Refusal TmrCfgModel::Ok() {
  // The download sends both times as 16-bit words.
  const NumberRange ranges[] = {{kInactivity, FieldRanges::kOnLineInactivity},
                                {kHangUp, FieldRanges::kHangUpAfter}};
  if (Refusal refused = FirstOutOfRange(*this, ranges, caption)) return refused;
  StoreRecord(entry);
  return std::nullopt;
}

}  // namespace Korvane32
