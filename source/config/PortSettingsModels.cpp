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
constexpr std::size_t kInitStringLength = 29;
constexpr std::uint32_t kMostAttenuation = 15;
constexpr long long kLargestWord = 0xFFFFFFFFLL;

constexpr const char* kSsCaption = "SS Radio Config";

std::string Decimal(std::uint32_t value) { return std::to_string(value); }

std::string InitStringOf(const PortModemConfig& record) {
  return std::string(FieldText(record.initString).substr(0, kInitStringLength));
}

// The first of `fields` (label, id) whose text is not a number 0 .. highest.
Refusal FirstOutOfRange(const ConfigDialogModel& model, std::initializer_list<std::pair<const char*, int>> fields,
                        long long highest) {
  for (const auto& [label, id] : fields) {
    const long long value = ReadDecimal(model.Text(id));
    if (value < 0 || value > highest) return RangeFailure(label, 0, highest, model.Caption(), id);
  }
  return std::nullopt;
}

}  // namespace

// ---- PSTN, GPRS and GPRS2 ----

PstnCfgModel::PstnCfgModel(PortModemConfig& entry, int typePosition)
    : ConfigDialogModel(typePosition == kGprsPosition    ? "GPRS Configuration"
                        : typePosition == kGprs2Position ? "GPRS2 Configuration"
                                                         : "PSTN Configuration"),
      entry(entry),
      gprs(typePosition == kGprsPosition || typePosition == kGprs2Position) {
  AddEdit(kRetries, 3);
  AddEdit(kTimeout, 5);
  AddEdit(kInactivity, 5);
  AddEdit(kHangUp, 5);
  AddLabel(kInitLabel, "Init String (max 30 chars):");
  AddEdit(kInitString, kInitStringLength);
  AddLabel(kStringGroup, " Modem String ");
  AddLabel(kDefaultLabel, "Select default string for:");
  AddButton(kExternalModem, "External Modem / GSM");
  AddButton(kM34Board, "M34-Q Option Board");
  AddButton(kM22Board, "M22-R Option Board");
  AddButton(kFalcomGsm, "ZN-31 Falcom GSM");
  if (gprs)
    for (int id : {kInitString, kInitLabel, kDefaultLabel, kExternalModem, kM34Board, kM22Board, kFalcomGsm,
                   kStringGroup})
      Mutable(id).visible = false;
  LoadRecord(entry);
}

void PstnCfgModel::LoadRecord(const PortModemConfig& record) {
  const bool free = record.port == kSideRecordUnused;
  SetText(kRetries, free ? "2" : Decimal(record.value1));
  SetText(kTimeout, free ? "45" : Decimal(record.value2));
  SetText(kInactivity, free ? "45" : Decimal(record.value3));
  SetText(kHangUp, free ? "45" : Decimal(record.value4));
  SetText(kInitString, free ? kModemString : InitStringOf(record));
  if (gprs) SetText(kInitString, "");
}

void PstnCfgModel::StoreRecord(PortModemConfig& record) const {
  record.value1 = static_cast<std::uint32_t>(ReadDecimal(Text(kRetries)));
  record.value2 = static_cast<std::uint32_t>(ReadDecimal(Text(kTimeout)));
  record.value3 = static_cast<std::uint32_t>(ReadDecimal(Text(kInactivity)));
  record.value4 = static_cast<std::uint32_t>(ReadDecimal(Text(kHangUp)));
  CopyField(record.initString, Text(kInitString));
}

Refusal PstnCfgModel::Ok() {
  // The dialog checks nothing but that the numbers are not negative.
  if (Refusal refused = FirstOutOfRange(*this,
                                        {{"Dial Retries", kRetries},
                                         {"Dial Timeout", kTimeout},
                                         {"On Line Inactivity", kInactivity},
                                         {"Hang Up After", kHangUp}},
                                        kLargestWord))
    return refused;
  StoreRecord(entry);
  return std::nullopt;
}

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
  AddEdit(kAttenuation, 3, entry.port == kSideRecordUnused ? "0" : Decimal(entry.value1));
}

void PLineCfgModel::StoreRecord(PortModemConfig& record) const {
  // Compared as an unsigned number: a negative level is above 15 too.
  const long long level = ReadDecimal(Text(kAttenuation));
  record.value1 = level < 0 || level > kMostAttenuation ? kMostAttenuation : static_cast<std::uint32_t>(level);
  record.value2 = record.value3 = record.value4 = 0;
  record.initString[0] = '\0';
}

Refusal PLineCfgModel::Ok() {
  StoreRecord(entry);
  return std::nullopt;
}

// ---- ZN-31 radio port ----

Y2RadioCfgModel::Y2RadioCfgModel(PortModemConfig& entry)
    : ConfigDialogModel("ZN-31 Radio Port Configuration"), entry(entry) {
  AddEdit(kRxFrequency, 15);
  AddEdit(kTxFrequency, 15);
  AddEdit(kDetectLevel, 15);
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
  SetText(kRxFrequency, std::to_string(FrequencyOf(record.value3)));
  SetText(kTxFrequency, std::to_string(FrequencyOf(record.value2)));
  SetText(kDetectLevel, Decimal(record.value1));
  const auto inRange = [](int position, const Control& list) {
    return position < static_cast<int>(list.items.size()) ? position : -1;
  };
  Mutable(kBandwidth).selection = inRange(record.value4 & 0x0F, At(kBandwidth));
  Mutable(kRadioMode).selection = inRange((record.value4 >> 4) & 0x0F, At(kRadioMode));
}

void Y2RadioCfgModel::StoreRecord(PortModemConfig& record) const {
  const long long rx = ReadDecimal(Text(kRxFrequency));
  const long long tx = ReadDecimal(Text(kTxFrequency));
  record.value3 = ChannelOf(static_cast<std::uint32_t>(rx));
  record.value2 = ChannelOf(static_cast<std::uint32_t>(tx));
  record.value1 = static_cast<std::uint32_t>(ReadDecimal(Text(kDetectLevel)));
  const int bandwidth = Selection(kBandwidth) < 0 ? 0 : Selection(kBandwidth);
  const int mode = Selection(kRadioMode) < 0 ? 0 : Selection(kRadioMode);
  record.value4 = static_cast<std::uint32_t>(mode * 16 + bandwidth);
  if (rx < kLowBandHz || tx < kLowBandHz) record.value4 |= kLowBandBit;
  record.initString[0] = '\0';
}

Refusal Y2RadioCfgModel::Ok() {
  // A frequency below the band's base would wrap into a channel far above it.
  for (const auto& [label, id] : {std::pair{"Rx Frequency (Hz)", +kRxFrequency}, {"Tx Frequency (Hz)", +kTxFrequency}}) {
    const long long hertz = ReadDecimal(Text(id));
    if (hertz < kBaseHz || hertz > kLargestWord) return RangeFailure(label, kBaseHz, kLargestWord, caption, id);
  }
  if (Refusal refused = FirstOutOfRange(*this, {{"Min Rx Detection Level (dB)", kDetectLevel}}, kLargestWord))
    return refused;
  StoreRecord(entry);
  return std::nullopt;
}

// ---- Spread spectrum radio ----

SSRadioCfgModel::SSRadioCfgModel(PortModemConfig& entry)
    : ConfigDialogModel("Spread Spectrum Radio Configuration"), entry(entry) {
  AddLabel(601, "Default String:");
  AddEdit(kDefaultString, kInitStringLength).enabled = false;
  AddEdit(kVendorId, 6);
  AddEdit(kDestination, 5);
  AddEdit(kHopping, 3);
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

void SSRadioCfgModel::StoreRecord(PortModemConfig& record) const {
  record.value2 = static_cast<std::uint32_t>(ReadDecimal(Text(kVendorId)));
  record.value3 = static_cast<std::uint32_t>(ReadDecimal(Text(kDestination)));
  record.value4 = static_cast<std::uint32_t>(ReadDecimal(Text(kHopping)));
  record.value1 = 0;
  CopyField(record.initString, Text(kDefaultString));
}

Refusal SSRadioCfgModel::ValidateFields() const {
  auto outside = [this](int id, long long lowest, long long highest) {
    const long long value = ReadDecimal(Text(id));
    return value < lowest || value > highest;
  };
  auto refuse = [](const char* message, int id) {
    return FieldFailure{message, kSsCaption, id, platform::MB_ICONEXCLAMATION};
  };
  if (outside(kVendorId, 16, 32767))
    return refuse("Invalid Vendor Id.\nMust specify a number in the range 16 - 32767.", kVendorId);
  if (outside(kDestination, 0, 65535))
    return refuse("Invalid Destination Address.\nMust specify a number in the range 0 - 65535.", kDestination);
  if (outside(kHopping, 0, 6))
    return refuse("Invalid Hopping Pattern.\nMust specify a number in the range 0 - 6.", kHopping);
  return std::nullopt;
}

Refusal SSRadioCfgModel::Ok() {
  if (Refusal refused = ValidateFields()) return refused;
  StoreRecord(entry);
  return std::nullopt;
}

Refusal SSRadioCfgModel::Command(int id) {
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

void SSRadioCfgModel::CmRadioDefaults() { SetText(kDefaultString, ""); }
void SSRadioCfgModel::CmPointToPoint() { SetText(kDefaultString, "ATBR0,MT0,"); }
void SSRadioCfgModel::CmPointToMultipoint() { SetText(kDefaultString, "ATBR0,MT2,"); }
void SSRadioCfgModel::CmInternational() { SetText(kDefaultString, "AT"); }

// ---- TMR ----

TmrCfgModel::TmrCfgModel(TmrPortConfig& entry) : ConfigDialogModel("TMR Configuration"), entry(entry) {
  const bool free = entry.port == kSideRecordUnused;
  AddEdit(kInactivity, 5, free ? "30" : std::to_string(entry.inactivity));
  AddEdit(kHangUp, 5, free ? "30" : std::to_string(entry.hangUp));
}

void TmrCfgModel::StoreRecord(TmrPortConfig& record) const {
  // Five characters always fit the 32-bit fields.
  record.inactivity = static_cast<std::int32_t>(ReadDecimal(Text(kInactivity)));
  record.hangUp = static_cast<std::int32_t>(ReadDecimal(Text(kHangUp)));
}

Refusal TmrCfgModel::Ok() {
  StoreRecord(entry);
  return std::nullopt;
}

}  // namespace Korvane32
