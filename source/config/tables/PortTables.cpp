/*
 * Looks up port vocabulary in constant tables, in both directions between stored codes and text.
 * Prefix searches return the first row that matches, so row order is part of the behaviour. For
 * protocols, a name is resolved to a row, ApplyProtocol writes that row's code and option bytes
 * into the record, and PortProtocolName later recovers the name by testing the same bytes. Its
 * names and option values are written out in the branches, so a change to a table row with a
 * shared code has to be repeated there.
 */
#include "config/tables/PortTables.h"

#include <array>

#include "config/tables/TableNames.h"

namespace {

// A code is the module type plus 64 for each port after the first: "VK-x P4" is 30 + 3 * 64 = 222.
// Trailing blanks belong to the names and are compared on reading too, so "VK-R" without its
// blanks does not match. Row 0 must stay the "no module" row, because PortModuleName falls back to
// it and PortModuleCode skips it.
constexpr ModulePortName kModulePortNames[] = {
    {0, "NONE   "},   {30, "VK-x P1"},  {94, "VK-x P2"},  {158, "VK-x P3"}, {222, "VK-x P4"},
    {45, "RW-31 P1"}, {109, "RW-31 P2"}, {29, "VK-R   "},  {59, "HB-x P1"}, {123, "HB-x P2"},
    {187, "HB-x P3"}, {58, "MV-31   "}, {57, "WE-31   "}, {25, "WE-32 P1"}, {89, "WE-32 P2"},
};

// Names accepted on reading that are never produced.
constexpr ModulePortName kOlderModulePortNames[] = {
    {59, "HB-31 P1"}, {123, "HB-31 P2"}, {187, "HB-31 P3"}};

// The row index is the dialog position and is independent of the code: "RS-422" is position 2 with
// code 9. RS-232 has to stay first, since unknown codes and bad positions both fall back to 0.
constexpr PortTypeChoice kPortTypeChoices[] = {
    {"RS-232", kPortTypeRs232, "RS232"},
    {"RS-485", kPortTypeRs485, "RS485"},
    {"RS-422", kPortTypeRs422, "RS422"},
    {"RADIO", kPortTypeRadio, "RADIO"},
    {"PLINE", kPortTypePline, "PLINE"},
    {"PSTN", kPortTypePstn, "PSTN"},
    {"TMR", kPortTypeTmr, "TMR"},
    {"RADIO_HOT", kPortTypeMvHot, "RADIO_HOT"},
    {"Mobitex", kPortTypeMobitex, "Mobitex"},
    {"Ethernet", kPortTypeEther, "Ethernet"},
    {"Image Capture", kPortTypeImage, "Image"},
    {"RS232 RADIO", kPortTypeRs232Radio, "RS232 Radio"},
    {"ZN-31 FSK P3", kPortTypeY2Fsk, "ZN-31 FSK P3"},
    {"ZN-31 FFSK P3", kPortTypeY2Ffsk, "ZN-31 FFSK P3"},
    {"GPS Internal", kPortTypeGpsInt, "GPS (Int)"},
    {"GPS External", kPortTypeGpsExt, "GPS (Ext)"},
    {"Line-2", kPortTypeLine2, "Line-2"},
    {"Line-2 HOT", kPortTypeLine2Hot, "Line-2 HOT"},
    {"GPRS", kPortTypeGprs, "GPRS"},
    {"SS_RADIO", kPortTypeSsRadio, "SS_Radio"},
    {"GPRS2", kPortTypeGprs2, "GPRS2"},
};

// One table serves both directions. Reading goes by keyword prefix, so "RS232RD" placed after
// "RS232" would be read as plain RS232; writing goes by code, so code 11 is written "IMAGE"
// although "VIDEO" is read as 11 too.
struct PortKeyword {
  const char* keyword;
  std::uint8_t code;
};
// Site file keywords in the order the reader tries them: a keyword that
// begins another comes after it. The first keyword of a code is the one
// written.
constexpr PortKeyword kPortKeywords[] = {
    {"RS232RD", kPortTypeRs232Radio}, {"RS232", kPortTypeRs232},    {"RS485", kPortTypeRs485},
    {"RADIO", kPortTypeRadio},        {"PLINE", kPortTypePline},    {"PSTN", kPortTypePstn},
    {"TMR", kPortTypeTmr},            {"MV_HOT", kPortTypeMvHot},   {"MOBITEX", kPortTypeMobitex},
    {"RS422", kPortTypeRs422},        {"ETHER", kPortTypeEther},    {"IMAGE", kPortTypeImage},
    {"VIDEO", kPortTypeImage},        {"Y2_FSK", kPortTypeY2Fsk},   {"Y2_FFSK", kPortTypeY2Ffsk},
    {"GPS_INT", kPortTypeGpsInt},     {"GPS_EXT", kPortTypeGpsExt}, {"LINE2_HOT", kPortTypeLine2Hot},
    {"LINE2", kPortTypeLine2},        {"GPRS2", kPortTypeGprs2},    {"GPRS", kPortTypeGprs},
    {"SS_RADIO", kPortTypeSsRadio},
};

constexpr const char* kBaudRateTexts[] = {"   300", "   600", "  1200", "  2400", "  4800",
                                          "  9600", " 19200", " 38400", " 57600", "115200"};
// Runs parallel to kBaudRateTexts: position 7 is " 38400" there and 38400 here, so a rate has to
// be added to both at the same place.
constexpr std::uint32_t kBaudRates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// The row index is the stored frame format byte, so rows cannot move without changing what
// existing records mean. It counts parity (none, even, odd) as 0 to 2, adds 3 for seven data bits
// and 6 for two stop bits: 7E2 is 1 + 3 + 6 = 10.
constexpr FrameFormat kFrameFormats[] = {
    {"8 None 1", "User-Defined 8N1"}, {"8 Even 1", "User-Defined 8E1"},
    {"8 Odd   1", "User-Defined 8O1"}, {"7 None 1", "User-Defined 7N1"},
    {"7 Even 1", "User-Defined 7E1"}, {"7 Odd   1", "User-Defined 7O1"},
    {"8 None 2", "User-Defined 8N2"}, {"8 Even 2", "User-Defined 8E2"},
    {"8 Odd   2", "User-Defined 8O2"}, {"7 None 2", "User-Defined 7N2"},
    {"7 Even 2", "User-Defined 7E2"}, {"7 Odd   2", "User-Defined 7O2"},
};

constexpr const char* kSecurityLevelNames[] = {"Level 0 (Unlimited)", "Level 1", "Level 2",
                                               "Level 3", "Level 4", "Level 5 (no access)"};

// Marks an option byte that a protocol row leaves alone. In the first column it still ends as 0,
// because ApplyProtocol clears o1 before it looks at the row.
constexpr std::int16_t K = kOptionKept;
// Every protocol name, in the order the site file reader tries them (a name
// that begins another comes after it).
constexpr ProtocolName kProtocols[] = {
    {"Vela 2", 0, {1, 0, K, K}, false},
    {"V1 Ctrl, Mbus, V2", 0, {3, 0, 5, 2}, false},
    {"V1 Outstn, V2", 0, {2, 0, 5, K}, false},
    {"V1 Ctrl,noCRC,V2", 4, {3, 0, 5, 2}, false},
    {"V1 Out,noCRC,V2", 4, {2, 0, 5, K}, false},
    {"Mbus SCADA, V2", 0, {2, 0, 2, K}, false},
    {"Mbus master, V2", 0, {2, 0, 2, K}, true},
    {"Mbus slave, V2", 0, {2, 0, 1, K}, false},
    {"Mbus init, V2", 2, {1, 0, K, K}, false},
    {"Mbus init&resp, V2", 2, {2, 0, 1, K}, false},
    {"Form 4C", 6, {K, K, K, K}, false},
    {"ADS DataLogger", 7, {K, K, K, K}, false},
    {"MAC-800", 10, {K, K, K, K}, false},
    {"Microtran", 11, {K, K, K, K}, false},
    {"Minitran", 12, {K, K, K, K}, false},
    {"G&F Minitran", 18, {K, K, K, K}, false},
    {"DATAC", 14, {K, K, K, K}, false},
    {"Modem Sw Unit", 15, {K, K, K, K}, false},
    {"INTRAC", 16, {K, K, K, K}, false},
    {"OMRON", 19, {K, K, K, K}, false},
    {"Allen Bradley", 21, {K, K, K, K}, false},
    {"NEC DCU", 22, {K, K, K, K}, false},
    {"Hart", 23, {K, K, K, K}, false},
    {"Shaft Encoder", 20, {K, K, K, K}, false},
    {"INLINE2", 55, {K, K, K, K}, false},
    {"INLINE", 17, {K, K, K, K}, false},
    {"MultiTrode 2PC", 25, {K, K, K, K}, false},
    {"GE CCM", 26, {K, K, K, K}, false},
    {"STIC Gauge", 27, {K, K, K, K}, false},
    {"Mercury", 28, {K, K, K, K}, false},
    {"FUJI Micrex-F", 29, {K, K, K, K}, false},
    {"TS5000", 30, {K, K, K, K}, false},
    {"MTran Host", 33, {K, K, K, K}, false},
    {"DV1000", 34, {K, K, K, K}, false},
    {"FUJI NJ-Series", 36, {K, K, K, K}, false},
    {"DNP-3 SCADA", 38, {1, 38, 0, K}, false},
    {"DNP-3 Master", 38, {1, 38, 0, K}, true},
    {"DNP-3 Limited Relay", 38, {2, 38, 2, K}, false},
    {"DNP-3 Local", 38, {3, 38, 3, K}, false},
    {"DNP-3 No Relay", 38, {4, 38, 4, K}, false},
    {"DNP-3", 38, {0, K, 0, K}, false},
    {"Remote Data Logger", 39, {K, K, K, K}, false},
    {"Monitor WeatherStn", 45, {K, K, K, K}, false},
    {"Traffic Light Ctlr", 61, {K, K, K, K}, false},
    {"Mier Transposer", 62, {K, K, K, K}, false},
    {"Tandberg", 63, {K, K, K, K}, false},
    {"SER_SSPA", 77, {K, K, K, K}, false},
    {"SM6615", 78, {K, K, K, K}, false},
    {"TT4030", 79, {K, K, K, K}, false},
    {"Conitel", 80, {K, K, K, K}, false},
    {"Genisys Master", 81, {K, K, K, K}, false},
    {"Cooper", 64, {K, K, K, K}, false},
    {"PEEK", 74, {K, K, K, K}, false},
    {"Mbus ASCII Init", 66, {K, K, K, K}, false},
    {"Mbus init&parity", 130, {1, 0, K, K}, false},
    {"Mbus init&resp&par", 130, {2, 0, 1, K}, false},
    {"Mbus SCADA&parity", 129, {2, 0, 2, K}, false},
    {"Mbus mstr&parity", 129, {2, 0, 2, K}, true},
    {"Mbus slave&parity", 129, {2, 0, 1, K}, false},
    {"JZA Train Control", 41, {K, K, K, K}, false},
    {"YSI Logger", 42, {K, K, K, K}, false},
    {"ASCII No Parity", 43, {K, K, K, K}, false},
    {"ASCII Even Parity", 53, {K, K, K, K}, false},
    {"Genisys", 44, {K, K, K, K}, false},
    {"Datataker", 46, {K, K, K, K}, false},
    {"GE SNP-X", 47, {K, K, K, K}, false},
    {"IDEC PLC", 48, {K, K, K, K}, false},
    {"GPS_NMEA", 76, {K, K, K, K}, false},
    {"GPS", 49, {K, K, K, K}, false},
    {"Alstom Relay", 50, {K, K, K, K}, false},
    {"GE T60 Relay", 51, {K, K, K, K}, false},
    {"BCL ARC device", 52, {K, K, K, K}, false},
    {"User-Defined", kUserDefinedProtocol, {1, 0, K, K}, false},
    {"Datran DT300", 58, {K, K, K, K}, false},
    {"TRIO Eseries", 70, {K, K, K, K}, false},
    {"ALERT", 71, {K, K, K, K}, false},
    {"Simatic TI", 72, {K, K, K, K}, false},
};

// Spelled exactly as in kProtocols, because DialogList finds the rows by full name and a name
// without a row would leave a null pointer in the list. The read-only names are left out.
constexpr const char* kDialogOrder[] = {
    "Vela 2", "ADS DataLogger", "ALERT", "Allen Bradley", "Alstom Relay", "ASCII No Parity",
    "ASCII Even Parity", "BCL ARC device", "Conitel", "Cooper", "DATAC", "Datataker",
    "Datran DT300", "DNP-3", "DNP-3 Limited Relay", "DNP-3 Local", "DNP-3 No Relay",
    "DNP-3 SCADA", "DV1000", "Form 4C", "FUJI Micrex-F", "FUJI NJ-Series", "GE CCM",
    "GE T60 Relay", "GE SNP-X", "Genisys", "Genisys Master", "GPS", "GPS_NMEA", "Hart",
    "IDEC PLC", "INLINE", "INLINE2", "INTRAC", "JZA Train Control", "MAC-800", "Mercury",
    "Microtran", "Mier Transposer", "Minitran", "G&F Minitran", "MTran Host", "Mbus ASCII Init",
    "Mbus init, V2", "Mbus init&resp, V2", "Mbus SCADA, V2", "Mbus slave, V2", "Mbus init&parity",
    "Mbus init&resp&par", "Mbus SCADA&parity", "Mbus slave&parity", "Modem Sw Unit",
    "Monitor WeatherStn", "MultiTrode 2PC", "NEC DCU", "OMRON", "PEEK", "Remote Data Logger",
    "V1 Ctrl, Mbus, V2", "V1 Outstn, V2", "V1 Ctrl,noCRC,V2", "V1 Out,noCRC,V2", "SER_SSPA",
    "Shaft Encoder", "Simatic TI", "SM6615", "STIC Gauge", "Tandberg", "Traffic Light Ctlr",
    "TRIO Eseries", "TS5000", "TT4030", "User-Defined", "YSI Logger",
};
constexpr std::size_t kDialogCount = std::size(kDialogOrder);

const std::array<const ProtocolName*, kDialogCount>& DialogList() {
  // Built once, on the first call. The entries point into kProtocols, which lives as long as the
  // program, so callers may keep them.
  static const std::array<const ProtocolName*, kDialogCount> list = [] {
    std::array<const ProtocolName*, kDialogCount> entries{};
    for (std::size_t i = 0; i < kDialogCount; ++i) entries[i] = FindProtocolByName(kDialogOrder[i]);
    return entries;
  }();
  return list;
}

// The name of a code that has exactly one.
const char* SingleProtocolName(std::uint8_t code) {
  // Reached from PortProtocolName for codes whose options do not affect the name. Codes shared by
  // several names, such as 38, are handled there first; here the first row would win whatever the
  // options hold.
  for (const ProtocolName& entry : kProtocols)
    if (entry.code == code && !entry.readOnly) return entry.name;
  return nullptr;
}

}  // namespace

std::span<const ModulePortName> ModulePortNames() { return kModulePortNames; }

const char* PortModuleName(std::uint8_t moduleCode) {
  for (const ModulePortName& entry : kModulePortNames)
    if (entry.code == moduleCode) return entry.name;
  return kModulePortNames[0].name;
}

std::uint8_t PortModuleCode(std::string_view text) {
  for (const ModulePortName& entry : std::span(kModulePortNames).subspan(1))
    if (StartsWithName(text, entry.name)) return entry.code;
  // Reading "HB-31 P2" gives 123, which PortModuleName then writes as "HB-x P2".
  for (const ModulePortName& entry : kOlderModulePortNames)
    if (StartsWithName(text, entry.name)) return entry.code;
  return 0;
}

std::span<const PortTypeChoice> PortTypeChoices() { return kPortTypeChoices; }

std::uint8_t PortTypeCodeOfPosition(int position) {
  if (position < 0 || position >= static_cast<int>(std::size(kPortTypeChoices))) return 0;
  return kPortTypeChoices[position].code;
}

int PortTypePositionOfCode(std::uint8_t code) {
  for (std::size_t i = 0; i < std::size(kPortTypeChoices); ++i)
    if (kPortTypeChoices[i].code == code) return static_cast<int>(i);
  return 0;
}

const char* PortTypeListName(std::uint8_t code) {
  for (const PortTypeChoice& choice : kPortTypeChoices)
    if (choice.code == code) return choice.portListName;
  return "NONE";
}

const char* PortTypeKeyword(std::uint8_t code) {
  for (const PortKeyword& entry : kPortKeywords)
    if (entry.code == code) return entry.keyword;
  return "NONE";
}

std::optional<std::uint8_t> ParsePortTypeKeyword(std::string_view field) {
  // "NONE", which PortTypeKeyword returns for unknown codes, has no row, so it reads back as no
  // value rather than as a code.
  for (const PortKeyword& entry : kPortKeywords)
    if (StartsWithName(field, entry.keyword)) return entry.code;
  return std::nullopt;
}

bool PortTypeOwnsModemConfig(std::uint8_t code) {
  switch (code) {
    case kPortTypeRadio:
    case kPortTypePline:
    case kPortTypePstn:
    case kPortTypeY2Ffsk:
    case kPortTypeGprs:
    case kPortTypeSsRadio:
    case kPortTypeGprs2:
      return true;
    default:
      return false;
  }
}

std::span<const char* const> BaudRateTexts() { return kBaudRateTexts; }

std::uint32_t BaudRateOfPosition(int position) {
  if (position < 0 || position >= static_cast<int>(std::size(kBaudRates))) return 9600;
  return kBaudRates[position];
}

int BaudRatePosition(std::uint32_t speed) {
  for (std::size_t i = 1; i < std::size(kBaudRates); ++i)
    if (kBaudRates[i] == speed) return static_cast<int>(i);
  return 0;
}

std::span<const FrameFormat> FrameFormats() { return kFrameFormats; }

const char* UserDefinedProtocolName(std::uint8_t format) {
  return format < std::size(kFrameFormats) ? kFrameFormats[format].protocolName
                                           : kFrameFormats[0].protocolName;
}

std::span<const char* const> SecurityLevelNames() { return kSecurityLevelNames; }

std::span<const ProtocolName* const> ProtocolDialogList() { return DialogList(); }

const ProtocolName* FindProtocolByName(std::string_view name) {
  for (const ProtocolName& entry : kProtocols)
    if (name == entry.name) return &entry;
  return nullptr;
}

const ProtocolName* FindProtocolByPrefix(std::string_view field) {
  // User-defined names match the bare "User-Defined" row whatever follows, so the frame format has
  // to be taken from the same field with UserDefinedFormatOf. "INLINE2" and "GPS_NMEA" depend on
  // standing before "INLINE" and "GPS".
  for (const ProtocolName& entry : kProtocols)
    if (StartsWithName(field, entry.name)) return &entry;
  return nullptr;
}

std::uint8_t UserDefinedFormatOf(std::string_view field) {
  // "User-Defined 7E1" matches row 4; the bare name is shorter than the table's names and falls
  // through to 0.
  for (std::size_t i = 0; i < std::size(kFrameFormats); ++i)
    if (StartsWithName(field, kFrameFormats[i].protocolName)) return static_cast<std::uint8_t>(i);
  return 0;
}

// Needs room for four option bytes. Bytes the row keeps survive from the previous protocol: going
// from options 3, 0, 5, 2 to "Form 4C" stores code 6 with 0, 0, 5, 2.
void ApplyProtocol(const ProtocolName& entry, std::uint8_t frameFormat, std::uint8_t& protocol,
                   std::uint8_t* options) {
  options[0] = 0;
  protocol = entry.code;
  for (int i = 0; i < 4; ++i)
    if (entry.options[i] != kOptionKept) options[i] = static_cast<std::uint8_t>(entry.options[i]);
  // Has to come after the loop, since the row itself writes 0 to this byte and would wipe out the
  // chosen format.
  if (entry.code == kUserDefinedProtocol) options[1] = frameFormat;
}

// Inverse of ApplyProtocol for the codes that several names share: the option bytes decide, and
// combinations no row writes fall to a default name of the code. Older names are not produced, so
// a port read as "Mbus master, V2" shows as "Mbus SCADA, V2".
const char* PortProtocolName(std::uint8_t protocol, const std::uint8_t* o) {
  switch (protocol) {
    case 0:
      if (o[0] == 2) {
        if (o[2] == 2) return "Mbus SCADA, V2";
        if (o[2] == 1) return "Mbus slave, V2";
        if (o[2] == 5) return "V1 Outstn, V2";
      }
      // Both V1 rows of code 0 set o3 to 5, so the controller is told apart by o1 = 3 together
      // with o4 = 2.
      if (o[0] == 3 && o[3] == 2) return "V1 Ctrl, Mbus, V2";
      return "Vela 2";
    case 2:
      return o[0] == 2 && o[2] == 1 ? "Mbus init&resp, V2" : "Mbus init, V2";
    case 4:
      return o[0] == 3 && o[3] == 2 ? "V1 Ctrl,noCRC,V2" : "V1 Out,noCRC,V2";
    case 38:
      // The relay rows write the same number to o1 and o3, and either byte is enough to select the
      // name. Testing from 4 down lets the higher one win: o1 = 2 with o3 = 4 gives "DNP-3 No
      // Relay". The SCADA row writes 0 to o3, so its test looks at o1 alone.
      if (o[0] == 4 || o[2] == 4) return "DNP-3 No Relay";
      if (o[0] == 3 || o[2] == 3) return "DNP-3 Local";
      if (o[0] == 2 || o[2] == 2) return "DNP-3 Limited Relay";
      if (o[0] == 1) return "DNP-3 SCADA";
      return "DNP-3";
    case kUserDefinedProtocol:
      return UserDefinedProtocolName(o[1]);
    case 129:
      return o[0] == 2 && o[2] == 1 ? "Mbus slave&parity" : "Mbus SCADA&parity";
    case 130:
      return o[0] == 2 && o[2] == 1 ? "Mbus init&resp&par" : "Mbus init&parity";
    default:
      if (const char* name = SingleProtocolName(protocol)) return name;
      return kUnnamedProtocol;
  }
}
