#pragma once
// The vocabulary of a site's port records: module/port codes, port types in
// their two numberings and their site file keywords, baud rates, the frame
// formats of the user-defined protocol, security levels and protocols. The
// dialogs, the site file and the printout all name ports through these tables.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// Stored port type codes (`PortRecord::portType`); 7 and 19 are not assigned.
enum PortTypeCode : std::uint8_t {
  kPortTypeRs232 = 0,
  kPortTypeRs485 = 1,
  kPortTypeRadio = 2,
  kPortTypePline = 3,
  kPortTypePstn = 4,
  kPortTypeTmr = 5,
  kPortTypeMvHot = 6,
  kPortTypeMobitex = 8,
  kPortTypeRs422 = 9,
  kPortTypeEther = 10,
  kPortTypeImage = 11,
  kPortTypeRs232Radio = 12,
  kPortTypeY2Ffsk = 13,
  kPortTypeGpsInt = 14,
  kPortTypeGpsExt = 15,
  kPortTypeLine2 = 16,
  kPortTypeY2Fsk = 17,
  kPortTypeLine2Hot = 18,
  kPortTypeGprs = 20,
  kPortTypeSsRadio = 21,
  kPortTypeGprs2 = 22,
};

// ---- Module/port codes: module type in bits 0-5, port on the module - 1 in
// bits 6-7; 0 = no module.
struct ModulePortName {
  std::uint8_t code;
  const char* name;  // exact, trailing blanks included
};
// The codes in use, "NONE   " (code 0) first.
std::span<const ModulePortName> ModulePortNames();
// "NONE   " for any code not in the table.
const char* PortModuleName(std::uint8_t moduleCode);
// The code of the first name `text` begins with (the older "HB-31 Pn" names
// included); 0 when none matches.
std::uint8_t PortModuleCode(std::string_view text);

// ---- Port types.
struct PortTypeChoice {
  const char* listName;      // the port dialog's Type list, in list order
  std::uint8_t code;         // stored code
  const char* portListName;  // the port list's column
};
std::span<const PortTypeChoice> PortTypeChoices();
// List position to stored code; no selection (-1) or a bad position gives 0.
std::uint8_t PortTypeCodeOfPosition(int position);
// Stored code to list position; codes not in the list give position 0.
int PortTypePositionOfCode(std::uint8_t code);
// The port list's name; "NONE" for codes not in the list.
const char* PortTypeListName(std::uint8_t code);
// The site file keyword; "NONE" for codes without one.
const char* PortTypeKeyword(std::uint8_t code);
// The first keyword the field begins with, in the site file's order.
std::optional<std::uint8_t> ParsePortTypeKeyword(std::string_view field);
// RADIO, PLINE, PSTN, Y2_FFSK, GPRS, SS_RADIO and GPRS2 carry modem settings.
bool PortTypeOwnsModemConfig(std::uint8_t code);

// ---- Baud rates, right-aligned in six characters.
std::span<const char* const> BaudRateTexts();
// No selection (-1) or a bad position gives 9600.
std::uint32_t BaudRateOfPosition(int position);
// 600 to 115200 give positions 1 to 9; 300 and any other speed give 0.
int BaudRatePosition(std::uint32_t speed);

// ---- Frame formats of the user-defined protocol (option byte o2).
struct FrameFormat {
  const char* listEntry;     // the Data Parity Stop list
  const char* protocolName;  // "User-Defined 8N1" ...
};
std::span<const FrameFormat> FrameFormats();
// The name of a format; any other code is named "User-Defined 8N1".
const char* UserDefinedProtocolName(std::uint8_t format);

// ---- Security levels, stored as the position.
std::span<const char* const> SecurityLevelNames();

// ---- Protocols: a code with option bytes o1 to o4.
inline constexpr std::int16_t kOptionKept = -1;
inline constexpr std::uint8_t kUserDefinedProtocol = 57;
struct ProtocolName {
  const char* name;
  std::uint8_t code;
  // The bytes a name writes into o1 to o4; kOptionKept leaves a byte as it
  // was. A name with a single code writes none. For the user-defined
  // protocol o2 is the frame format.
  std::int16_t options[4];
  bool readOnly;  // an older name, accepted on reading only
};
// The port dialog's 74 names, in its order.
std::span<const ProtocolName* const> ProtocolDialogList();
// The entry whose name is exactly `name` (older names included), or nullptr.
const ProtocolName* FindProtocolByName(std::string_view name);
// The first name (in the site file's order) that `field` begins with, or nullptr.
const ProtocolName* FindProtocolByPrefix(std::string_view field);
// The frame format a user-defined protocol name carries after "User-Defined";
// 0 for the bare name or an unknown suffix.
std::uint8_t UserDefinedFormatOf(std::string_view field);
// Writes `entry` into a record's code and options: o1 is cleared first, then
// the bytes the entry gives; `frameFormat` goes to o2 of the user-defined
// protocol.
void ApplyProtocol(const ProtocolName& entry, std::uint8_t frameFormat, std::uint8_t& protocol,
                   std::uint8_t* options);
// The name shown for a protocol code that has none.
inline constexpr char kUnnamedProtocol[] = "?????";
// The display name of a protocol code with option bytes o1 to o4;
// kUnnamedProtocol for codes without one.
const char* PortProtocolName(std::uint8_t protocol, const std::uint8_t* options);
