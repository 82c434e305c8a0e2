// The forgiving reader of the INI site file: known sections in any order,
// key lines found by their start, TAB-separated rows that begin with a digit.
// Every index and count is checked against its table; unknown names are
// reported and replaced, and reading goes on.
#include <cstring>
#include <limits>
#include <optional>
#include <sstream>
#include <utility>

#include "config/tables/ModuleTypes.h"
#include "config/tables/PagerTables.h"
#include "config/tables/PortTables.h"
#include "config/tables/RtuTypes.h"
#include "platform/MessageBox.h"
#include "shell/ProgramLogger.h"
#include "shell/ReaderMessages.h"
#include "site/KorvaneSiteDocument.h"
#include "site/LineReader.h"
#include "site/SiteFileFormat.h"
#include "site/SiteFileReading.h"
#include "site/SiteProject.h"
#include "site/TextField.h"

namespace {

using Korvane32::ReaderMessages;
using namespace Korvane32::SiteFileReading;

constexpr std::size_t kIniLineLimit = 254;
constexpr const char* kOpenCaption = "Open Configuration File";
constexpr std::int64_t kByteMax = 0xFF;

// The hex digits at the start of `text`, saturating; nullopt without one.
// `length` receives the count of digits.
std::optional<Wide> HexNumber(std::string_view text, std::size_t* length = nullptr) {
  const Korvane32::DigitRun run = Korvane32::ReadDigits(text, kWideCeiling, 16);
  if (length) *length = run.length;
  if (run.length == 0) return std::nullopt;
  return static_cast<Wide>(run.value);
}

// The number after `key` anywhere in `text`.
std::optional<Wide> NumberAfter(std::string_view text, std::string_view key) {
  const std::size_t at = text.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t pos = at + key.size();
  // The digit must follow the key at once: with key "#R", "#R12" gives 12 and "#R 12" gives
  // nullopt. The bounds test comes first because a key at the very end leaves `pos` equal to the
  // size.
  if (pos >= text.size() || !IsDigit(text[pos])) return std::nullopt;
  return Digits(text, pos);
}

std::optional<Wide> HexAfter(std::string_view text, std::string_view key) {
  const std::size_t at = text.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  return HexNumber(text.substr(at + key.size()));
}

// `rest` is written only on a match, so after a failed call it still holds what an earlier key
// left there. The blanks around '=' belong to the keys, so "NAME=X" does not match "NAME = ".
bool StripKey(std::string_view line, std::string_view key, std::string_view& rest) {
  if (!line.starts_with(key)) return false;
  rest = line.substr(key.size());
  return true;
}

// Run picks a section reader by header; that reader pulls lines through NextBodyLine and writes
// straight into `doc`, so whatever was read before a short row stays. A '[' line ends the section
// and is parked in pendingHeader for Run. Port types and the way ports are counted carry over from
// one section to the next.
class IniSiteReader {
 public:
  // Members are built in the order they are declared, not in this list's order, and `store` is
  // built on `messages`, so `messages` must stay declared before it. Whether a project is open is
  // asked once, here.
  IniSiteReader(korvaneSiteDocument& doc, std::string_view text)
      : doc(doc),
        lines(text, kIniLineLimit),
        projectOpen(OpenProject() != nullptr),
        messages(kOpenCaption, platform::MB_OK | platform::MB_ICONSTOP | platform::MB_TASKMODAL),
        store(messages) {}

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
  int PortIndex(Wide number);
  // The port index of the row's first field.
  int PortIndex(Row& row) {
    Wide number = 0;
    row.NextNumber(number);
    return PortIndex(number);
  }
  // Stores the row's next number fields in `fields` in turn; false when the
  // row ends first (the fields read until then keep their numbers).
  template <typename... Fields>
  bool StoreNumbers(Row& row, Fields&... fields) {
    Wide number = 0;
    // The comma makes a number count as read even when Set refuses it; only a missing field stops
    // the chain. Two byte fields given 300 and 5 leave the first as it was, set the second to 5
    // and return true.
    return ((row.NextNumber(number) && (store.Set(fields, number), true)) && ...);
  }
  void Complain(const char* text) {
    LogSectionsRead();
    messages.Show(text, text);
  }
  void ComplainAboutPort(const char* what, int index) {
    LogSectionsRead();
    messages.Show(what, what + std::to_string(index + 1) + " in SDB file.");
  }
  // The sections are logged in one line, not a line each: a log line costs
  // as much as reading a whole table. The line goes out before any complaint,
  // so that it still tells which section the complaint came from.
  void NoteSection(const char* logName);
  void LogSectionsRead();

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
  bool LoadNetworkRow(NetworkLinkEntry& link, Row row);
  void LoadIoModules();
  void LoadModuleParameters(IOModuleRecord& module, std::string_view text);
  void LoadQd40Parameters(std::string_view text, std::uint8_t* p);
  void LoadOtherParameters(std::string_view text, std::uint8_t* p);
  void LoadPhoneDirectory();
  void LoadTmrDirectory();
  void LoadInactivityMonitors();
  void LoadPagerConfig();
  void LoadPagerSequences();

  korvaneSiteDocument& doc;
  LineReader lines;
  bool projectOpen;
  ReaderMessages messages;
  FieldStore store;
  // The header line that ended the last section, still to be handled.
  std::optional<std::string_view> pendingHeader;
  // Until a row with port number 0, port numbers count from 1.
  bool portsCountedFromZero = false;
  // The sections read since the last line that named them.
  std::string sectionsRead;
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
    // Must be cleared before the section is read: at the end of the text NextBodyLine sets no new
    // header, and a stale one would keep this loop going for ever.
    pendingHeader.reset();
    const Section* section = nullptr;
    // The search goes on after a match, so the last table entry whose header fits wins. If one
    // header is the start of another, the longer one must stand later in kSections.
    for (const Section& candidate : kSections)
      if (header.starts_with(candidate.header)) section = &candidate;
    if (!section) {
      Complain("Unknown header found in SDB file.");
      SkipSection();
      continue;
    }
    NoteSection(section->logName);
    (this->*section->read)();
  }
  LogSectionsRead();
  // Older files gave port index 1 IP settings through keys of their own; they
  // stay only on an Ethernet port. Likewise a side row read while its port had
  // one type stays only when a later port list left the port that type.
  DropSideRecordsOfOtherPorts(doc);
}

void IniSiteReader::NoteSection(const char* logName) {
  if (!sectionsRead.empty()) sectionsRead += ',';
  sectionsRead += logName;
}

void IniSiteReader::LogSectionsRead() {
  if (sectionsRead.empty()) return;
  KLOG_DEBUG("Sections read:" << sectionsRead);
  sectionsRead.clear();
}

// False means either the end of the text or a new header; pendingHeader tells which. Each line is
// also announced to `store`, which lets it log one misfit again for the new line.
bool IniSiteReader::NextBodyLine(std::string_view& line) {
  if (!lines.Next(line)) return false;
  store.StartLine(line);
  if (line.starts_with('[')) {
    pendingHeader = line;
    return false;
  }
  return true;
}

// The empty loop works through NextBodyLine's side effect: the header that ends it is left in
// pendingHeader, so Run goes on with the next section.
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
  // `next >= N` is tested first, so table[next++] is not reached past the end, and it yields true
  // because false would mean a short row. With N = 2 the third row is taken and dropped. The entry
  // is claimed before its row is read.
  LoadRows([&](std::string_view line) { return next >= N || readRow(table[next++], Row(line)); });
}

// Gives -1 for a port outside the table. The switch to counting from zero is not undone: number 3
// is index 2 until a row numbered 0 or the marker in LoadPortList is seen, and index 3 from then
// on, in later sections too.
int IniSiteReader::PortIndex(Wide number) {
  if (number == 0) portsCountedFromZero = true;
  const Wide index = portsCountedFromZero ? number : number - 1;
  return index >= 0 && index < kPortCount ? static_cast<int>(index) : -1;
}

void IniSiteReader::LoadSystemParameters() {
  std::string_view line;
  std::string_view rest;
  while (NextBodyLine(line)) {
    if (StripKey(line, "NAME = ", rest)) {
      if (!projectOpen) CopyField(doc.siteName, rest.substr(0, 8));
    } else if (StripKey(line, "ADDRESS = ", rest)) {
      // The number is read from its first digit; a minus sign before it
      // still makes it negative, so it becomes 0, never its magnitude.
      const std::size_t sign = rest.find_first_not_of(" \t");
      const bool negative = sign != std::string_view::npos && rest[sign] == '-';
      if (const auto number = FirstNumber(rest); number && !projectOpen)
        doc.siteAddress = SiteAddressInRange(negative ? -*number : *number);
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
      store.Set(doc.ioScanInterval, FirstNumber(rest));
    } else if (StripKey(line, "SYSTEM_ID = ", rest)) {
      store.Set(doc.systemId, HexNumber(rest), kByteMax);
    } else if (StripKey(line, "STATUS_REGISTER = ", rest)) {
      // Register 5 is written as "#R5" and stored as 5 + kRegisterBase. The sum goes through Set,
      // so one too large for the field leaves it unchanged, as does a line without "#R" and a
      // digit.
      if (const auto number = NumberAfter(line, "#R")) store.Set(doc.statusRegister, *number + kRegisterBase);
    } else if (StripKey(line, "DNP3_BASE_REGISTER = ", rest)) {
      if (const auto number = NumberAfter(line, "#R")) store.Set(doc.dnp3BaseRegister, *number + kRegisterBase);
    } else {
      // These keys name no port, so they fill index 1 whatever its type; the call that closes Run
      // marks the record unused unless that port ends up as an Ethernet port.
      EthernetPortConfig& ethernet = doc.ethernetConfigs[1];
      const auto addressText = [&rest] {
        // substr throws when its start is past the end, so npos is cut down to the size and a
        // value without a digit becomes an empty text. Otherwise the text runs from the first
        // digit to the next blank or TAB.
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
      if (StripKey(line, entry.key, rest)) store.Set(doc.*entry.field, FirstNumber(rest));
    // Masks are hex after "16#": "16#00FF" stores 255. One without the prefix, or above 0xFFFF,
    // leaves the field as it was.
    for (const NumberKey& entry : kMasks)
      if (StripKey(line, entry.key, rest)) store.Set(doc.*entry.field, HexAfter(rest, "16#"), kMaskMax);
  }
}

void IniSiteReader::LoadPowerSaving() {
  static constexpr const char* kKeys[] = {"INTERVAL = ", "WARMUP_TIME = ", "SAMPLE_TIME = "};
  std::string_view line;
  std::string_view rest;
  while (NextBodyLine(line))
    for (int i = 0; i < 3; ++i)
      if (StripKey(line, kKeys[i], rest))
        store.Set(doc.powerSaving[i], FirstNumber(rest));
}

void IniSiteReader::LoadMemoryConfig() {
  MemoryConfig& memory = doc.memoryConfig;
  struct Key {
    const char* key;
    std::int32_t MemoryConfig::* word;
    Wide high;
  };
  static constexpr Key kSizes[] = {
      {"EVENTLOG_SIZE = ", &MemoryConfig::eventLogSize, kMemoryWordMax},
      {"COMPILED_LOGIC_SIZE = ", &MemoryConfig::logicSize, kMemoryWordMax},
      {"NETWORK_REGISTERS_SIZE = ", &MemoryConfig::networkSize, MemoryConfig::kSizeMask},
      {"PICTURE_BUFFER_SIZE = ", &MemoryConfig::imageSize, kMemoryWordMax},
      {"FIRMWARE_DRIVERS_SIZE = ", &MemoryConfig::driversSize, kMemoryWordMax},
  };
  // A flag line sets one bit in a word that a size line may also fill, as with networkSize. A size
  // line assigns the whole word, so the flag has to be read after it to last. A value other than Y
  // matches nothing and leaves the bit as it stands.
  static constexpr Key kFlags[] = {
      {"EVENTLOGS_IN_ZN31/32/33_EXP_MEM = Y", &MemoryConfig::eventLogStart, 0},
      {"NETWORK_REGS_OPTIMIZE_SPEED = Y", &MemoryConfig::networkSize, 0},
      {"PICTURES_IN_ZN31/32/33_EXP_MEM = Y", &MemoryConfig::imageStart, 0},
  };
  std::string_view line;
  std::string_view rest;
  while (NextBodyLine(line)) {
    for (const Key& entry : kSizes)
      if (StripKey(line, entry.key, rest)) store.Set(memory.*entry.word, FirstNumber(rest), entry.high);
    for (const Key& entry : kFlags)
      if (line.starts_with(entry.key)) memory.*entry.word |= MemoryConfig::kFlagBit;
    if (line.starts_with("SOURCE_FILES_IN_RTU = Y")) memory.sourceSize = 1;
  }
}

bool IsEthernetConfigHeader(std::string_view line) {
  // The first character is skipped unchecked, so the header is recognised whether or not it starts
  // with a bracket. The size test keeps substr(1) off an empty line.
  return line.size() > 1 && line.substr(1).starts_with(kEthernetConfigTail);
}

void IniSiteReader::LoadPortList() {
  std::string_view line;
  for (;;) {
    if (!NextBodyLine(line)) {
      // The Ethernet settings' header may begin with a bracket too.
      if (!pendingHeader || !IsEthernetConfigHeader(*pendingHeader)) return;
      // The header is taken up here, as part of the port list. Left pending, it would go back to
      // Run and be looked up as a section of its own. Setting `line` lets both forms of the header
      // go through the same test below.
      pendingHeader.reset();
      line = kEthernetConfigHeader;
    }
    if (IsEthernetConfigHeader(line)) {
      NoteSection(" Port list - Ethernet config");
      LoadRows([this](std::string_view row) { return LoadEthernetRow(row); });
      return;
    }
    // Written only when port 0 is not in use, so the list leaves it out.
    if (line.starts_with(kPortsFromZeroMarker)) {
      // With no row 0 to give it away, PortIndex would otherwise take rows 1 and 2 as index 0 and
      // 1 instead of 1 and 2.
      portsCountedFromZero = true;
      doc.ports[0].portType = kPortUnused;
    }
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
  const int index = PortIndex(row);
  // True although nothing is stored: a port outside the table costs only its own row, while false
  // would make LoadPortList skip the rest of the list.
  if (index < 0) return true;
  PortRecord& port = doc.ports[index];

  if (!row.Next(field)) return false;
  port.moduleCode = PortModuleCode(field);
  if (port.moduleCode == 0) ComplainAboutPort("Unknown module name found for port ", index);
  if (!StoreNumbers(row, port.slot)) return false;
  if (!row.Next(field)) return false;
  if (const auto type = ParsePortTypeKeyword(field)) {
    port.portType = *type;
  } else {
    ComplainAboutPort("Unknown port type found for port ", index);
    port.portType = kPortUnused;
  }
  // An Ethernet time-out past its range is kept as the file holds it: the
  // site names it and a download never sends it.
  if (!StoreNumbers(row, port.baudRate, port.preTxMs, port.postTxMs)) return false;
  if (!row.Next(field)) return false;
  port.protocolOptions[0] = 0;
  if (const ProtocolName* protocol = FindProtocolByPrefix(field)) {
    ApplyProtocol(*protocol, UserDefinedFormatOf(field), port.protocol, port.protocolOptions);
  } else {
    ComplainAboutPort("Unknown protocol found for port ", index);
    port.protocol = 0;
  }
  return StoreNumbers(row, port.securityLevel);
}

bool IniSiteReader::LoadEthernetRow(std::string_view line) {
  Row row(line);
  std::string_view field;
  const int index = PortIndex(row);
  if (index < 0) return true;
  EthernetPortConfig& ethernet = doc.ethernetConfigs[index];
  // The type is the one the port rows before this table left behind, which is why these rows must
  // follow them. For another type the rest of the row is ignored and the row still counts as good.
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
  // LoadRows is not used here because it would end the section at the first short row.
  while (NextBodyLine(line)) {
    if (line.empty() || !IsDigit(line[0])) continue;
    Row row(line);
    std::string_view field;
    const int index = PortIndex(row);
    if (index < 0) continue;
    PortModemConfig& modem = doc.portModemConfigs[index];
    // The type is tested as it stands now, so a port list that comes after this section is too
    // late to save the row.
    if (!PortTypeOwnsModemConfig(doc.ports[index].portType)) {
      modem.port = kSideRecordUnused;
      continue;
    }
    modem.port = static_cast<std::uint8_t>(index);
    // A short row keeps the fields it has; the next row is read as usual.
    if (StoreNumbers(row, modem.value1, modem.value2, modem.value3, modem.value4) && row.Next(field))
      CopyField(modem.initString, field);
  }
}

void IniSiteReader::LoadTmrConfig() {
  LoadRows([this](std::string_view line) { return LoadTmrRow(line); });
}

bool IniSiteReader::LoadTmrRow(std::string_view line) {
  Row row(line);
  const int index = PortIndex(row);
  if (index < 0) return true;
  TmrPortConfig& tmr = doc.tmrPortConfigs[index];
  if (doc.ports[index].portType != kPortTypeTmr) {
    tmr.port = kSideRecordUnused;
    return true;
  }
  tmr.port = static_cast<std::uint8_t>(index);
  return StoreNumbers(row, tmr.inactivity, tmr.hangUp);
}

bool IniSiteReader::LoadNetworkRow(NetworkLinkEntry& link, Row row) {
  std::string_view field;
  StoreNumbers(row, link.targetRtu);
  Wide number = 0;
  if (!row.NextHex(number)) return false;
  store.Set(link.systemId, number, kByteMax);
  char lead = '\0';
  if (!row.NextLeadAndNumber(lead, number)) return false;
  // "D3" gives direct 1 and the number 3; another first character gives direct 0 and the number
  // from the first digit on. Only a capital D counts.
  link.direct = lead == 'D' ? 1 : 0;
  store.Set(link.portOrVia, number);
  if (!StoreNumbers(row, link.retries, link.timeoutMs)) return false;
  if (!row.Next(field)) return false;
  // Octets the address lacks are 0.
  SeparatedFields<'.'> octets(field);
  for (std::uint8_t& octet : link.ipAddress) {
    Wide value = 0;
    // The result is ignored because `value` was set to 0 for this octet: "7.1" gives 7, 1 and then
    // zeros. An octet above 255 keeps its old value.
    octets.NextNumber(value);
    store.Set(octet, value);
  }
  if (!row.NextNumber(number)) return false;
  // The field holds the tone row; bit 8 is the WakeUp column's alone.
  std::int32_t tone = link.ctcss & kCtcssToneMask;
  store.Set(tone, number, kCtcssToneMask);
  link.ctcss = tone;
  if (!row.Next(field)) return false;
  if (field.starts_with('Y')) link.ctcss |= kCtcssWakeUp;
  return true;
}

void IniSiteReader::LoadNetworkList() {
  LoadRowsInOrder(doc.networkLinks, [this](NetworkLinkEntry& link, Row row) { return LoadNetworkRow(link, row); });
}

// Words are stored low byte first, except the status registers.
void IniSiteReader::LoadQd40Parameters(std::string_view text, std::uint8_t* p) {
  const auto lowFirst = [&](const char* key, int at) {
    // "SOEMask=12AB" puts 0xAB in p[0] and 0x12 in p[1]. A missing key or a value above 0xFFFF
    // leaves both bytes as they were, never just one.
    if (const auto value = HexAfter(text, key); value && store.Fits(*value, kMaskMax)) {
      p[at] = static_cast<std::uint8_t>(*value & 0xFF);
      p[at + 1] = static_cast<std::uint8_t>(*value >> 8);
    }
  };
  lowFirst("SOEMask=", 0);
  lowFirst("InvertMask=", 2);
  lowFirst("Filter=", 4);
  if (const std::size_t at = text.find("Channels="); at != std::string_view::npos) {
    std::string_view groups = text.substr(at + 9);
    // Seven groups go to p[6] to p[12]. "3,1F,0" sets p[6] to 3, p[7] to 0x1F and p[8] to 0, then
    // stops for want of a comma. A group without hex digits or above 0xFF also stops the loop, and
    // the bytes not reached stay as they were.
    for (int channel = 6; channel <= 12; ++channel) {
      std::size_t digits = 0;
      const auto value = HexNumber(groups, &digits);
      if (!value || !store.Set(p[channel], *value)) break;
      if (digits >= groups.size() || groups[digits] != ',') break;
      groups.remove_prefix(digits + 1);
    }
  }
  store.Set(p[13], HexAfter(text, "LogType="));
  // A missing Mapping or BaseReg counts as 0, so unlike the masks these two bytes are written even
  // when neither key is there. Mapping=2 with BaseReg=#R5 gives 2 * 4096 + 5 = 8197, which is
  // 0x2005: p[14] gets 0x20 and p[15] gets 0x05.
  const Wide mapping = NumberAfter(text, "Mapping=").value_or(0);
  const Wide baseRegister = NumberAfter(text, "BaseReg=#R").value_or(0);
  const Wide combined = mapping * 4096 + baseRegister;  // both below 2^40: no overflow
  if (store.Fits(combined, kMaskMax)) {
    p[14] = static_cast<std::uint8_t>(combined >> 8);
    p[15] = static_cast<std::uint8_t>(combined & 0xFF);
  }
  // The other byte order, and a decimal number: "OnStatusReg=#R300" is 0x012C, so p[16] gets 0x01
  // and p[17] gets 0x2C.
  const auto highFirst = [&](const char* key, int at) {
    if (const auto value = NumberAfter(text, key); value && store.Fits(*value, kMaskMax)) {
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
    // The place in this list gives the code, so its order must stay: "2.5" stands at i = 3 and
    // yields kQa40Set + 4. A name that matches no entry leaves kQa40Set alone.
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

void IniSiteReader::LoadOtherParameters(std::string_view text, std::uint8_t* p) {
  if (text.empty()) return;
  if (text.find("FailSafe") != std::string_view::npos) {
    // FailSafe stands in place of the numbers: only p[0] is written, and p[1] onwards keep what
    // they held.
    p[0] = kModuleFailSafe;
    return;
  }
  // The numbers end at the first field without a digit.
  Row numbers(text);
  Wide number = 0;
  // A number that does not fit still uses up its place. The fields "5", "300", "7" and "x" set
  // p[0] to 5 and p[2] to 7, leave p[1] as it was and stop at "x".
  for (int i = 0; i < 32 && numbers.NextNumberWithADigit(number); ++i) store.Set(p[i], number);
}

void IniSiteReader::LoadModuleParameters(IOModuleRecord& module, std::string_view text) {
  switch (module.moduleType) {
    case kModuleQd40:
      LoadQd40Parameters(text, module.params);
      break;
    case kModuleQa34:
      store.Set(module.params[0], NumberAfter(text, "ScanRate="));
      break;
    case kModuleQa40:
      LoadQa40Parameters(text, module.params);
      break;
    default:
      LoadOtherParameters(text, module.params);
      break;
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
    if (!StoreNumbers(row, module.slot, module.scanPriority) || !row.Next(field)) {
      SkipSection();
      return;
    }
    if (const auto type = ParseModuleSiteFileName(field)) {
      module.moduleType = *type;
    } else {
      Complain("Unknown module found for Modules List in SDB file.");
      module.moduleType = 0;
    }
    // Counted only once the name field was found. A row that ends earlier may have written slot
    // and scanPriority into the entry, but it stays outside the count. An unknown module is
    // counted with type 0. The count is not reset here, so rows are added behind those already
    // present.
    ++doc.ioModuleCount;
    LoadModuleParameters(module, row.Rest());
  }
}

void IniSiteReader::LoadPhoneDirectory() {
  LoadRowsInOrder(doc.phoneDirectory, [this](PhoneDirectoryEntry& entry, Row row) {
    StoreNumbers(row, entry.rtu);
    return row.NextWithoutBlanks(entry.primary) && row.NextWithoutBlanks(entry.secondary);
  });
}

void IniSiteReader::LoadTmrDirectory() {
  LoadRowsInOrder(doc.tmrDirectory, [this](TmrDirectoryEntry& entry, Row row) {
    return StoreNumbers(row, entry.rtu, entry.prefix, entry.identity);
  });
}

void IniSiteReader::LoadInactivityMonitors() {
  LoadRowsInOrder(doc.inactivityMonitors, [this](InactivityMonitorEntry& monitor, Row row) {
    return StoreNumbers(row, monitor.port, monitor.time, monitor.units);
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
      store.Set(pager.routing, FirstNumber(rest));
    } else if (StripKey(line, "PAGER_VIA = ", rest)) {
      store.Set(pager.via, FirstNumber(rest));
    } else if (StripKey(line, "PAGER_PHONE = ", rest)) {
      CopyWithoutBlanks(pager.phone, rest);
    } else if (StripKey(line, "PAGER_NUMBER_", rest)) {
      std::size_t pos = 0;
      if (rest.empty() || !IsDigit(rest[0])) {
        SkipSection();
        return;
      }
      // "PAGER_NUMBER_3 = 12 34" leaves "3 = 12 34" in `rest`: Digits returns 3 and moves `pos`
      // past it, the loop passes over " = ", and "1234" goes to numbers[2]. Numbers outside
      // 1..kPagerNumberCount are ignored, which also keeps the index from going below 0.
      const Wide number = Digits(rest, pos);
      while (pos < rest.size() && (rest[pos] == ' ' || rest[pos] == '\t' || rest[pos] == '=')) ++pos;
      if (number >= 1 && number <= kPagerNumberCount)
        CopyWithoutBlanks(pager.numbers[number - 1], rest.substr(pos));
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
    // A row is a run of group and wait pairs. One that ends between the two, such as "A", "5",
    // "B", keeps group "B" without a new wait, and then the rest of the section is skipped.
    for (int call = 0; call < kPagerCallsPerSequence && complete; ++call) {
      complete = row.Next(field);
      if (complete) CopyField(calls[call].group, field);
      complete = complete && StoreNumbers(row, calls[call].waitMinutes);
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
  // The temporary string lives until the end of this full expression, and so through the whole
  // read. A string_view variable set from text.str() would dangle before the call.
  return LoadSite_IniFormat(std::string_view(text.str()));
}
