// The forgiving reader of the INI site file: known sections in any order,
// key lines found by their start, TAB-separated rows that begin with a digit.
// Every index and count is checked against its table; unknown names are
// reported and replaced, and reading goes on.
#include <cctype>
#include <sstream>
#include <limits>

#include "config/tables/ModuleTypes.h"
#include "config/tables/PagerTables.h"
#include "config/tables/PortTables.h"
#include "config/tables/RtuTypes.h"
#include "platform/MessageBox.h"
#include "shell/ProgramLogger.h"
#include "site/KorvaneSiteDocument.h"
#include "site/LineReader.h"
#include "site/SiteFileFormat.h"
#include "site/SiteProject.h"
#include "site/TextField.h"

namespace {

constexpr std::size_t kIniLineLimit = 254;
constexpr const char* kOpenCaption = "Open Configuration File";
constexpr int kHighestSiteAddress = 249;
constexpr std::uint32_t kEthernetPostTxLimit = 600;
constexpr long kNumberCeiling = std::numeric_limits<std::uint32_t>::max();

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

void Complain(const std::string& text) {
  platform::MessageBox(text, kOpenCaption,
                       platform::MB_OK | platform::MB_ICONSTOP | platform::MB_TASKMODAL);
  KLOG_INFO(text);
}

void ComplainAboutPort(const char* what, int index) {
  Complain(std::string(what) + std::to_string(index + 1) + " in SDB file.");
}

// Decimal digits at the start of `text` (after `pos`), saturating.
long Digits(std::string_view text, std::size_t& pos) {
  long value = 0;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos)
    if (value < kNumberCeiling) value = std::min(value * 10 + (text[pos] - '0'), kNumberCeiling);
  return value;
}

// The number from the first digit of `text` on; nullopt without a digit.
std::optional<long> FirstNumber(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && !IsDigit(text[pos])) ++pos;
  if (pos == text.size()) return std::nullopt;
  return Digits(text, pos);
}

// A number field read from its start as the C library's atoi does.
long FieldNumber(std::string_view field) {
  std::size_t pos = 0;
  while (pos < field.size() && (field[pos] == ' ' || field[pos] == '\t')) ++pos;
  bool negative = false;
  if (pos < field.size() && (field[pos] == '-' || field[pos] == '+')) negative = field[pos++] == '-';
  const long value = Digits(field, pos);
  return negative ? -value : value;
}

unsigned HexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  return static_cast<unsigned>(std::toupper(static_cast<unsigned char>(c)) - 'A' + 10);
}

// Up to `count` hex digits at the start of `text`; nullopt without one.
std::optional<unsigned> HexNumber(std::string_view text, std::size_t count) {
  unsigned value = 0;
  std::size_t pos = 0;
  for (; pos < text.size() && pos < count && IsHexDigit(text[pos]); ++pos)
    value = value * 16 + HexValue(text[pos]);
  if (pos == 0) return std::nullopt;
  return value;
}

// The number after `key` anywhere in `text`.
std::optional<long> NumberAfter(std::string_view text, std::string_view key) {
  const std::size_t at = text.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t pos = at + key.size();
  if (pos >= text.size() || !IsDigit(text[pos])) return std::nullopt;
  return Digits(text, pos);
}

std::optional<unsigned> HexAfter(std::string_view text, std::string_view key, std::size_t count) {
  const std::size_t at = text.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  return HexNumber(text.substr(at + key.size()), count);
}

std::string WithoutBlanks(std::string_view text) {
  std::string result;
  for (char c : text)
    if (c != ' ') result += c;
  return result;
}

bool StripKey(std::string_view line, std::string_view key, std::string_view& rest) {
  if (!line.starts_with(key)) return false;
  rest = line.substr(key.size());
  return true;
}

// The TAB-separated fields of a table row.
class Row {
 public:
  explicit Row(std::string_view line) : rest(line), done(false) {}
  bool Next(std::string_view& field) {
    if (done) return false;
    const std::size_t tab = rest.find('\t');
    field = rest.substr(0, tab);
    if (tab == std::string_view::npos)
      done = true;
    else
      rest.remove_prefix(tab + 1);
    return true;
  }
  // What is left after the fields taken so far.
  std::string_view Rest() const { return done ? std::string_view() : rest; }

 private:
  std::string_view rest;
  bool done;
};

class IniSiteReader {
 public:
  IniSiteReader(korvaneSiteDocument& doc, std::string_view text)
      : doc(doc), lines(text, kIniLineLimit), projectOpen(OpenProject() != nullptr) {}

  void Run();

 private:
  using SectionReader = void (IniSiteReader::*)();
  struct Section {
    const char* header;
    const char* logName;
    SectionReader read;
  };
  static const Section kSections[];

  bool NextBodyLine(std::string_view& line);
  void SkipSection();
  // Reads the rows (lines that begin with a digit) of a section; a row that
  // `readRow` finds short ends the section.
  template <typename ReadRow>
  void LoadRows(ReadRow readRow);
  // The same for tables whose rows fill the entries in order; further rows
  // are ignored, and the entry a short row began keeps what it read.
  template <typename Entry, std::size_t N, typename ReadRow>
  void LoadRowsInOrder(Entry (&table)[N], ReadRow readRow);
  int PortIndex(long number);

  void LoadSystemParameters();
  void LoadCommsParameters();
  void LoadPowerSaving();
  void LoadMemoryConfig();
  void LoadPortList();
  bool LoadPortRow(std::string_view line);
  bool LoadEthernetRow(std::string_view line);
  void LoadPstnConfig();
  void LoadTmrConfig();
  bool LoadTmrRow(std::string_view line);
  void LoadNetworkList();
  void LoadIoModules();
  void LoadPhoneDirectory();
  void LoadTmrDirectory();
  void LoadInactivityMonitors();
  void LoadPagerConfig();
  void LoadPagerSequences();

  korvaneSiteDocument& doc;
  LineReader lines;
  bool projectOpen;
  // The header line that ended the last section, still to be handled.
  std::optional<std::string_view> pendingHeader;
  // Until a row with port number 0, port numbers count from 1.
  bool portsCountedFromZero = false;
};

const IniSiteReader::Section IniSiteReader::kSections[] = {
    {kSystemParametersHeader, " System parameters", &IniSiteReader::LoadSystemParameters},
    {kCommsParametersHeader, " Comms parameters", &IniSiteReader::LoadCommsParameters},
    {kPowerSavingHeader, " Power saving parameters", &IniSiteReader::LoadPowerSaving},
    {kMemoryConfigHeader, " Memory config", &IniSiteReader::LoadMemoryConfig},
    {kPortListHeader, " Port list", &IniSiteReader::LoadPortList},
    {kPstnConfigHeader, " Port list - PSTN config", &IniSiteReader::LoadPstnConfig},
    {kTmrConfigHeader, " Port list - TMR config", &IniSiteReader::LoadTmrConfig},
    {kNetworkListHeader, " Network list", &IniSiteReader::LoadNetworkList},
    {kIoModulesHeader, " I/O modules", &IniSiteReader::LoadIoModules},
    {kPhoneDirectoryHeader, " Phone directory", &IniSiteReader::LoadPhoneDirectory},
    {kTmrDirectoryHeader, " TMR directory", &IniSiteReader::LoadTmrDirectory},
    {kInactivityMonitorsHeader, " Inactivity monitors", &IniSiteReader::LoadInactivityMonitors},
    {kPagerConfigHeader, " Pager config", &IniSiteReader::LoadPagerConfig},
    {kPagerSequencesHeader, " Pager sequences", &IniSiteReader::LoadPagerSequences},
};

void IniSiteReader::Run() {
  std::string_view line;
  while (lines.Next(line)) {
    if (line.starts_with('[')) {
      pendingHeader = line;
      break;
    }
  }
  while (pendingHeader) {
    const std::string_view header = *pendingHeader;
    pendingHeader.reset();
    const Section* section = nullptr;
    for (const Section& candidate : kSections)
      if (header.starts_with(candidate.header)) section = &candidate;
    if (!section) {
      Complain("Unknown header found in SDB file.");
      SkipSection();
      continue;
    }
    KLOG_DEBUG(section->logName);
    (this->*section->read)();
  }
  // Older files gave port index 1 IP settings through keys of their own; they
  // stay only on an Ethernet port.
  if (doc.ports[1].portType != kPortTypeEther) doc.ethernetConfigs[1].port = kSideRecordUnused;
}

bool IniSiteReader::NextBodyLine(std::string_view& line) {
  if (!lines.Next(line)) return false;
  if (line.starts_with('[')) {
    pendingHeader = line;
    return false;
  }
  return true;
}

void IniSiteReader::SkipSection() {
  std::string_view line;
  while (NextBodyLine(line)) {
  }
}

template <typename ReadRow>
void IniSiteReader::LoadRows(ReadRow readRow) {
  std::string_view line;
  while (NextBodyLine(line)) {
    if (line.empty() || !IsDigit(line[0])) continue;
    if (!readRow(line)) {
      SkipSection();
      return;
    }
  }
}

template <typename Entry, std::size_t N, typename ReadRow>
void IniSiteReader::LoadRowsInOrder(Entry (&table)[N], ReadRow readRow) {
  std::size_t next = 0;
  LoadRows([&](std::string_view line) { return next >= N || readRow(table[next++], Row(line)); });
}

int IniSiteReader::PortIndex(long number) {
  if (number == 0) portsCountedFromZero = true;
  const long index = portsCountedFromZero ? number : number - 1;
  return index >= 0 && index < kPortCount ? static_cast<int>(index) : -1;
}

void IniSiteReader::LoadSystemParameters() {
  std::string_view line;
  std::string_view rest;
  while (NextBodyLine(line)) {
    if (StripKey(line, "NAME = ", rest)) {
      if (!projectOpen) CopyField(doc.siteName, rest.substr(0, 8));
    } else if (StripKey(line, "ADDRESS = ", rest)) {
      if (const auto number = FirstNumber(rest); number && !projectOpen)
        doc.siteAddress = static_cast<int>(std::min<long>(*number, kHighestSiteAddress));
    } else if (StripKey(line, "DESCRIPTION = ", rest)) {
      if (!projectOpen) CopyField(doc.description, rest.substr(0, 32));
    } else if (StripKey(line, "RTU_TYPE = ", rest)) {
      if (const auto type = ParseRtuTypeName(rest)) {
        doc.rtuType = *type;
      } else {
        Complain("Unknown RTU type found in SDB file.");
        doc.rtuType = 0;
      }
    } else if (StripKey(line, "IO_SCAN_INTERVAL = ", rest)) {
      if (const auto number = FirstNumber(rest)) doc.ioScanInterval = static_cast<unsigned>(*number);
    } else if (StripKey(line, "SYSTEM_ID = ", rest)) {
      if (const auto id = HexNumber(rest, 2)) doc.systemId = static_cast<int>(*id);
    } else if (StripKey(line, "STATUS_REGISTER = ", rest)) {
      if (const auto number = NumberAfter(line, "#R"))
        doc.statusRegister = static_cast<int>(*number + kRegisterBase);
    } else if (StripKey(line, "DNP3_BASE_REGISTER = ", rest)) {
      if (const auto number = NumberAfter(line, "#R"))
        doc.dnp3BaseRegister = static_cast<int>(*number + kRegisterBase);
    } else {
      EthernetPortConfig& ethernet = doc.ethernetConfigs[1];
      const auto addressText = [&rest] {
        const std::size_t start = std::min(rest.find_first_of("0123456789"), rest.size());
        const std::string_view text = rest.substr(start);
        return text.substr(0, text.find_first_of(" \t"));
      };
      if (StripKey(line, "IP_ADDRESS = ", rest)) {
        ethernet.port = 1;
        ethernet.ipType = 0;
        CopyField(ethernet.ipAddress, addressText());
      } else if (StripKey(line, "GATEWAY_IP_ADDRESS = ", rest)) {
        CopyField(ethernet.gateway, addressText());
      } else if (StripKey(line, "SUBNET_MASK = ", rest)) {
        CopyField(ethernet.subnetMask, addressText());
      }
    }
  }
}

void IniSiteReader::LoadCommsParameters() {
  struct NumberKey {
    const char* key;
    int korvaneSiteDocument::* field;
  };
  static constexpr NumberKey kNumbers[] = {
      {"COMMS_PRIORITY = ", &korvaneSiteDocument::commsPriority},
      {"COMMS_RETRIES = ", &korvaneSiteDocument::commsRetries},
      {"COMMS_TIMEOUT = ", &korvaneSiteDocument::commsTimeout},
      {"QUIET_BEFORE_TX = ", &korvaneSiteDocument::quietBeforeTx},
  };
  static constexpr NumberKey kMasks[] = {
      {"UPDATE_REG_BLOCKS = ", &korvaneSiteDocument::updateRegBlocks},
      {"UPDATE_H/W_BLOCKS = ", &korvaneSiteDocument::updateHwBlocks},
  };
  std::string_view line;
  std::string_view rest;
  while (NextBodyLine(line)) {
    for (const NumberKey& entry : kNumbers)
      if (StripKey(line, entry.key, rest))
        if (const auto number = FirstNumber(rest)) doc.*entry.field = static_cast<int>(*number);
    for (const NumberKey& entry : kMasks)
      if (StripKey(line, entry.key, rest))
        if (const auto mask = HexAfter(rest, "16#", 4)) doc.*entry.field = static_cast<int>(*mask);
  }
}

void IniSiteReader::LoadPowerSaving() {
  static constexpr const char* kKeys[] = {"INTERVAL = ", "WARMUP_TIME = ", "SAMPLE_TIME = "};
  std::string_view line;
  std::string_view rest;
  while (NextBodyLine(line))
    for (int i = 0; i < 3; ++i)
      if (StripKey(line, kKeys[i], rest))
        if (const auto number = FirstNumber(rest)) doc.powerSaving[i] = static_cast<unsigned>(*number);
}

void IniSiteReader::LoadMemoryConfig() {
  MemoryConfig& memory = doc.memoryConfig;
  struct Key {
    const char* key;
    std::int32_t MemoryConfig::* word;
  };
  static constexpr Key kSizes[] = {
      {"EVENTLOG_SIZE = ", &MemoryConfig::eventLogSize},
      {"COMPILED_LOGIC_SIZE = ", &MemoryConfig::logicSize},
      {"NETWORK_REGISTERS_SIZE = ", &MemoryConfig::networkSize},
      {"PICTURE_BUFFER_SIZE = ", &MemoryConfig::imageSize},
      {"FIRMWARE_DRIVERS_SIZE = ", &MemoryConfig::driversSize},
  };
  static constexpr Key kFlags[] = {
      {"EVENTLOGS_IN_ZN31/32/33_EXP_MEM = Y", &MemoryConfig::eventLogStart},
      {"NETWORK_REGS_OPTIMIZE_SPEED = Y", &MemoryConfig::networkSize},
      {"PICTURES_IN_ZN31/32/33_EXP_MEM = Y", &MemoryConfig::imageStart},
  };
  std::string_view line;
  std::string_view rest;
  while (NextBodyLine(line)) {
    for (const Key& entry : kSizes)
      if (StripKey(line, entry.key, rest))
        if (const auto number = FirstNumber(rest)) memory.*entry.word = static_cast<std::int32_t>(*number);
    for (const Key& entry : kFlags)
      if (line.starts_with(entry.key)) memory.*entry.word |= MemoryConfig::kFlagBit;
    if (line.starts_with("SOURCE_FILES_IN_RTU = Y")) memory.sourceSize = 1;
  }
}

bool IsEthernetConfigHeader(std::string_view line) {
  return line.size() > 1 && line.substr(1).starts_with(kEthernetConfigTail);
}

void IniSiteReader::LoadPortList() {
  std::string_view line;
  for (;;) {
    if (!NextBodyLine(line)) {
      // The Ethernet settings' header may begin with a bracket too.
      if (!pendingHeader || !IsEthernetConfigHeader(*pendingHeader)) return;
      pendingHeader.reset();
      line = kEthernetConfigHeader;
    }
    if (IsEthernetConfigHeader(line)) {
      KLOG_DEBUG(" Port list - Ethernet config");
      LoadRows([this](std::string_view row) { return LoadEthernetRow(row); });
      return;
    }
    if (line.starts_with(kPortsFromZeroMarker)) portsCountedFromZero = true;
    if (line.empty() || !IsDigit(line[0])) continue;
    if (!LoadPortRow(line)) {
      SkipSection();
      return;
    }
  }
}

// False when the row ends before its Access field.
bool IniSiteReader::LoadPortRow(std::string_view line) {
  Row row(line);
  std::string_view field;
  row.Next(field);
  const int index = PortIndex(FieldNumber(field));
  if (index < 0) return true;
  PortRecord& port = doc.ports[index];

  if (!row.Next(field)) return false;
  port.moduleCode = PortModuleCode(field);
  if (port.moduleCode == 0) ComplainAboutPort("Unknown module name found for port ", index);
  if (!row.Next(field)) return false;
  port.slot = static_cast<std::uint8_t>(FieldNumber(field));
  if (!row.Next(field)) return false;
  if (const auto type = ParsePortTypeKeyword(field)) {
    port.portType = *type;
  } else {
    ComplainAboutPort("Unknown port type found for port ", index);
    port.portType = kPortUnused;
  }
  if (!row.Next(field)) return false;
  port.baudRate = static_cast<std::uint32_t>(FieldNumber(field));
  if (!row.Next(field)) return false;
  port.preTxMs = static_cast<std::uint32_t>(FieldNumber(field));
  if (!row.Next(field)) return false;
  port.postTxMs = static_cast<std::uint32_t>(FieldNumber(field));
  if (port.portType == kPortTypeEther) port.postTxMs = std::min(port.postTxMs, kEthernetPostTxLimit);
  if (!row.Next(field)) return false;
  port.protocolOptions[0] = 0;
  if (const ProtocolName* protocol = FindProtocolByPrefix(field)) {
    ApplyProtocol(*protocol, UserDefinedFormatOf(field), port.protocol, port.protocolOptions);
  } else {
    ComplainAboutPort("Unknown protocol found for port ", index);
    port.protocol = 0;
  }
  if (!row.Next(field)) return false;
  port.securityLevel = static_cast<std::uint8_t>(FieldNumber(field));
  return true;
}

bool IniSiteReader::LoadEthernetRow(std::string_view line) {
  Row row(line);
  std::string_view field;
  row.Next(field);
  const int index = PortIndex(FieldNumber(field));
  if (index < 0) return true;
  EthernetPortConfig& ethernet = doc.ethernetConfigs[index];
  if (doc.ports[index].portType != kPortTypeEther) {
    ethernet.port = kSideRecordUnused;
    return true;
  }
  ethernet.port = static_cast<std::uint8_t>(index);
  if (!row.Next(field)) return false;
  CopyField(ethernet.ipAddress, field);
  if (!row.Next(field)) return false;
  CopyField(ethernet.gateway, field);
  if (!row.Next(field)) return false;
  CopyField(ethernet.subnetMask, field);
  if (!row.Next(field)) return false;
  ethernet.ipType = field.starts_with(kUdpText) ? kIpTypeUdp : 0;
  return true;
}

void IniSiteReader::LoadPstnConfig() {
  std::string_view line;
  while (NextBodyLine(line)) {
    if (line.empty() || !IsDigit(line[0])) continue;
    Row row(line);
    std::string_view field;
    row.Next(field);
    const int index = PortIndex(FieldNumber(field));
    if (index < 0) continue;
    PortModemConfig& modem = doc.portModemConfigs[index];
    if (!PortTypeOwnsModemConfig(doc.ports[index].portType)) {
      modem.port = kSideRecordUnused;
      continue;
    }
    modem.port = static_cast<std::uint8_t>(index);
    // A short row keeps the fields it has; the next row is read as usual.
    std::uint32_t* values[] = {&modem.value1, &modem.value2, &modem.value3, &modem.value4};
    bool complete = true;
    for (std::uint32_t* value : values) {
      if (!(complete = row.Next(field))) break;
      *value = static_cast<std::uint32_t>(FieldNumber(field));
    }
    if (complete && row.Next(field)) CopyField(modem.initString, field);
  }
}

void IniSiteReader::LoadTmrConfig() {
  LoadRows([this](std::string_view line) { return LoadTmrRow(line); });
}

bool IniSiteReader::LoadTmrRow(std::string_view line) {
  Row row(line);
  std::string_view field;
  row.Next(field);
  const int index = PortIndex(FieldNumber(field));
  if (index < 0) return true;
  TmrPortConfig& tmr = doc.tmrPortConfigs[index];
  if (doc.ports[index].portType != kPortTypeTmr) {
    tmr.port = kSideRecordUnused;
    return true;
  }
  tmr.port = static_cast<std::uint8_t>(index);
  if (!row.Next(field)) return false;
  tmr.inactivity = static_cast<std::int32_t>(FieldNumber(field));
  if (!row.Next(field)) return false;
  tmr.hangUp = static_cast<std::int32_t>(FieldNumber(field));
  return true;
}

bool LoadNetworkRow(NetworkLinkEntry& link, Row row) {
  std::string_view field;
  row.Next(field);
  link.targetRtu = static_cast<std::uint8_t>(FieldNumber(field));
  if (!row.Next(field)) return false;
  link.systemId = static_cast<std::int32_t>(HexNumber(field, 2).value_or(0));
  if (!row.Next(field)) return false;
  link.direct = field.starts_with('D') ? 1 : 0;
  link.portOrVia = static_cast<std::uint8_t>(FirstNumber(field).value_or(0));
  if (!row.Next(field)) return false;
  link.retries = static_cast<std::uint8_t>(FieldNumber(field));
  if (!row.Next(field)) return false;
  link.timeoutMs = static_cast<std::int32_t>(FieldNumber(field));
  if (!row.Next(field)) return false;
  std::string_view octets = field;
  for (std::uint8_t& octet : link.ipAddress) {
    const std::size_t dot = octets.find('.');
    octet = static_cast<std::uint8_t>(FieldNumber(octets.substr(0, dot)));
    octets = dot == std::string_view::npos ? std::string_view() : octets.substr(dot + 1);
  }
  if (!row.Next(field)) return false;
  // The field holds the tone row; bit 8 is the WakeUp column's alone.
  link.ctcss = static_cast<std::int32_t>(FieldNumber(field)) & kCtcssToneMask;
  if (!row.Next(field)) return false;
  if (field.starts_with('Y')) link.ctcss |= kCtcssWakeUp;
  return true;
}

void IniSiteReader::LoadNetworkList() { LoadRowsInOrder(doc.networkLinks, LoadNetworkRow); }

void LoadQd40Parameters(std::string_view text, std::uint8_t* p) {
  const auto lowFirst = [&](const char* key, int at) {
    if (const auto value = HexAfter(text, key, 4)) {
      p[at] = static_cast<std::uint8_t>(*value & 0xFF);
      p[at + 1] = static_cast<std::uint8_t>(*value >> 8);
    }
  };
  lowFirst("SOEMask=", 0);
  lowFirst("InvertMask=", 2);
  lowFirst("Filter=", 4);
  if (const std::size_t at = text.find("Channels="); at != std::string_view::npos) {
    std::string_view groups = text.substr(at + 9);
    for (int channel = 6; channel <= 12; ++channel) {
      std::size_t digits = 0;
      while (digits < 2 && digits < groups.size() && IsHexDigit(groups[digits])) ++digits;
      if (digits == 0) break;
      p[channel] = static_cast<std::uint8_t>(*HexNumber(groups, 2));
      if (digits >= groups.size() || groups[digits] != ',') break;
      groups.remove_prefix(digits + 1);
    }
  }
  if (const auto logType = HexAfter(text, "LogType=", 2)) p[13] = static_cast<std::uint8_t>(*logType);
  const long mapping = NumberAfter(text, "Mapping=").value_or(0);
  const long baseRegister = NumberAfter(text, "BaseReg=#R").value_or(0);
  const long combined = mapping * 4096 + baseRegister;
  p[14] = static_cast<std::uint8_t>(combined >> 8);
  p[15] = static_cast<std::uint8_t>(combined & 0xFF);
  const auto highFirst = [&](const char* key, int at) {
    if (const auto value = NumberAfter(text, key)) {
      p[at] = static_cast<std::uint8_t>(*value >> 8);
      p[at + 1] = static_cast<std::uint8_t>(*value & 0xFF);
    }
  };
  highFirst("OnStatusReg=#R", 16);
  highFirst("OffStatusReg=#R", 18);
}

void LoadQa40Parameters(std::string_view text, std::uint8_t* p) {
  std::uint8_t range = kQa40Set;
  if (const std::size_t at = text.find("Range="); at != std::string_view::npos) {
    const std::string_view name = text.substr(at + 6);
    static constexpr const char* kPrefixes[] = {"0-20", "10", "5", "2.5", "1.25"};
    for (int i = 0; i < 5; ++i)
      if (name.starts_with(kPrefixes[i])) {
        range = static_cast<std::uint8_t>(kQa40Set + i + 1);
        break;
      }
  }
  if (text.find("LiveZero") != std::string_view::npos) range |= kQa40LiveZero;
  for (int i = 0; i < 8; ++i) p[i] = range;
}

void LoadOtherParameters(std::string_view text, std::uint8_t* p) {
  if (text.empty()) return;
  if (text.find("FailSafe") != std::string_view::npos) {
    p[0] = kModuleFailSafe;
    return;
  }
  Row numbers(text);
  std::string_view field;
  for (int i = 0; i < 32 && numbers.Next(field); ++i) {
    if (field.find_first_of("0123456789") == std::string_view::npos) break;
    p[i] = static_cast<std::uint8_t>(FieldNumber(field));
  }
}

void IniSiteReader::LoadIoModules() {
  std::string_view line;
  while (NextBodyLine(line)) {
    if (line.empty() || !IsDigit(line[0])) continue;
    if (doc.ioModuleCount >= kIoModuleCapacity) continue;
    IOModuleRecord& module = doc.ioModules[doc.ioModuleCount];
    Row row(line);
    std::string_view field;
    row.Next(field);
    module.slot = static_cast<std::uint8_t>(FieldNumber(field));
    bool complete = row.Next(field);
    if (complete) module.scanPriority = static_cast<std::uint8_t>(FieldNumber(field));
    if (!complete || !row.Next(field)) {
      SkipSection();
      return;
    }
    if (const auto type = ParseModuleSiteFileName(field)) {
      module.moduleType = *type;
    } else {
      Complain("Unknown module found for Modules List in SDB file.");
      module.moduleType = 0;
    }
    ++doc.ioModuleCount;
    const std::string_view parameters = row.Rest();
    switch (module.moduleType) {
      case kModuleQd40:
        LoadQd40Parameters(parameters, module.params);
        break;
      case kModuleQa34:
        if (const auto rate = NumberAfter(parameters, "ScanRate="))
          module.params[0] = static_cast<std::uint8_t>(*rate);
        break;
      case kModuleQa40:
        LoadQa40Parameters(parameters, module.params);
        break;
      default:
        LoadOtherParameters(parameters, module.params);
        break;
    }
  }
}

void IniSiteReader::LoadPhoneDirectory() {
  LoadRowsInOrder(doc.phoneDirectory, [](PhoneDirectoryEntry& entry, Row row) {
    std::string_view field;
    row.Next(field);
    entry.rtu = static_cast<std::uint8_t>(FieldNumber(field));
    if (!row.Next(field)) return false;
    CopyField(entry.primary, WithoutBlanks(field));
    if (!row.Next(field)) return false;
    CopyField(entry.secondary, WithoutBlanks(field));
    return true;
  });
}

void IniSiteReader::LoadTmrDirectory() {
  LoadRowsInOrder(doc.tmrDirectory, [](TmrDirectoryEntry& entry, Row row) {
    std::string_view field;
    row.Next(field);
    entry.rtu = static_cast<std::uint8_t>(FieldNumber(field));
    if (!row.Next(field)) return false;
    entry.prefix = static_cast<std::uint8_t>(FieldNumber(field));
    if (!row.Next(field)) return false;
    entry.identity = static_cast<std::int32_t>(FieldNumber(field));
    return true;
  });
}

void IniSiteReader::LoadInactivityMonitors() {
  LoadRowsInOrder(doc.inactivityMonitors, [](InactivityMonitorEntry& monitor, Row row) {
    std::string_view field;
    row.Next(field);
    monitor.port = static_cast<std::int32_t>(FieldNumber(field));
    if (!row.Next(field)) return false;
    monitor.time = static_cast<std::uint32_t>(FieldNumber(field));
    if (!row.Next(field)) return false;
    monitor.units = static_cast<std::int32_t>(FieldNumber(field));
    return true;
  });
}

void IniSiteReader::LoadPagerConfig() {
  PagerConfig& pager = doc.pagerConfig;
  std::string_view line;
  std::string_view rest;
  while (NextBodyLine(line)) {
    if (StripKey(line, "PAGER_TYPE = ", rest)) {
      if (const auto type = ParsePagerTypeName(rest)) {
        pager.pagerType = *type;
      } else {
        Complain("Unknown pager type found in SDB file.");
        pager.pagerType = 0;
      }
    } else if (StripKey(line, "PAGER_PASSWORD = ", rest)) {
      CopyField(pager.password, rest.substr(0, 15));
    } else if (StripKey(line, "PAGER_DIRECT = ", rest)) {
      if (const auto number = FirstNumber(rest)) pager.routing = static_cast<std::uint8_t>(*number);
    } else if (StripKey(line, "PAGER_VIA = ", rest)) {
      if (const auto number = FirstNumber(rest)) pager.via = static_cast<std::uint8_t>(*number);
    } else if (StripKey(line, "PAGER_PHONE = ", rest)) {
      CopyField(pager.phone, WithoutBlanks(rest));
    } else if (StripKey(line, "PAGER_NUMBER_", rest)) {
      std::size_t pos = 0;
      if (rest.empty() || !IsDigit(rest[0])) {
        SkipSection();
        return;
      }
      const long number = Digits(rest, pos);
      while (pos < rest.size() && (rest[pos] == ' ' || rest[pos] == '\t' || rest[pos] == '=')) ++pos;
      if (number >= 1 && number <= kPagerNumberCount)
        CopyField(pager.numbers[number - 1], WithoutBlanks(rest.substr(pos)));
    }
  }
}

// Rows are told from the column header by their text, not by their first
// character: a sequence whose first group is empty begins with a TAB.
void IniSiteReader::LoadPagerSequences() {
  int next = 0;
  std::string_view line;
  while (NextBodyLine(line)) {
    if (line.empty() || line.starts_with("Grp1") || next >= kPagerSequenceCount) continue;
    PagerCall* calls = doc.pagerConfig.sequences[next++];
    Row row(line);
    std::string_view field;
    bool complete = true;
    for (int call = 0; call < kPagerCallsPerSequence && complete; ++call) {
      complete = row.Next(field);
      if (complete) CopyField(calls[call].group, field);
      complete = complete && row.Next(field);
      if (complete) calls[call].waitMinutes = static_cast<std::uint8_t>(FieldNumber(field));
    }
    if (!complete) {
      SkipSection();
      return;
    }
  }
}

}  // namespace

bool korvaneSiteDocument::LoadSite_IniFormat(std::string_view text) {
  IniSiteReader(*this, text).Run();
  return true;
}

bool korvaneSiteDocument::LoadSite_IniFormat(std::istream& in) {
  std::ostringstream text;
  text << in.rdbuf();
  return LoadSite_IniFormat(std::string_view(text.str()));
}
