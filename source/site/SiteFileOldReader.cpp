// The older letter-tagged site file: blocks in a fixed order, each begun by a
// line whose first character is its tag letter, with a value on the tag line
// or rows on the lines after it up to the next line that begins with a
// letter. Numbers are found by skipping to the next digit. Read only; no
// message is shown for what it cannot use.
#include <limits>

#include "config/tables/PortTables.h"
#include "platform/MessageBox.h"
#include "shell/NumberText.h"
#include "shell/ProgramLogger.h"
#include "shell/ReaderMessages.h"
#include "site/KorvaneSiteDocument.h"
#include "site/LineReader.h"
#include "site/SiteFileReading.h"
#include "site/SiteProject.h"
#include "site/TextField.h"

namespace {

using Korvane32::ReaderMessages;
using namespace Korvane32::SiteFileReading;

constexpr std::size_t kOldLineLimit = 254;
constexpr Wide kHighestSystemId = 255;
constexpr Wide kHighestPriority = 2;
constexpr Wide kHighestRetries = 255;
constexpr Wide kLongestTime = 10000;  // time-out and quiet time, ms
constexpr Wide kHighestRtuType = 10;
constexpr int kStoredOptions = 9;  // o2 to o10
constexpr std::size_t kPhoneNumberWidth = 29;

using Korvane32::IsLetter;
using Korvane32::IsLetterOrDigit;
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Port type keywords, compared as prefixes without regard to case, in order.
struct OldPortType {
  const char* keyword;
  std::uint8_t code;
};
constexpr OldPortType kOldPortTypes[] = {
    {"RS232_RADIO", kPortTypeRs232Radio}, {"Y2_RADIO", kPortTypeY2Ffsk}, {"Y2RADIO", kPortTypeY2Ffsk},
    {"Y2_FFSK", kPortTypeY2Ffsk},         {"Y2_FSK", kPortTypeY2Fsk},    {"RS232", kPortTypeRs232},
    {"RS485", kPortTypeRs485},            {"RADIO", kPortTypeRadio},     {"PLINE", kPortTypePline},
    {"PSTN", kPortTypePstn},              {"TMR", kPortTypeTmr},         {"MV_HOT", kPortTypeMvHot},
    {"MOBITEX", kPortTypeMobitex},        {"RS422", kPortTypeRs422},     {"ETHERNET", kPortTypeEther},
    {"VIDEO", kPortTypeImage},            {"IMAGE", kPortTypeImage},     {"GPS_INT", kPortTypeGpsInt},
    {"GPS_EXT", kPortTypeGpsExt},         {"LINE2_HOT", kPortTypeLine2Hot}, {"LINE2", kPortTypeLine2},
    {"GPRS2", kPortTypeGprs2},            {"GPRS", kPortTypeGprs},       {"SS_RADIO", kPortTypeSsRadio},
};

std::optional<std::uint8_t> OldPortTypeCode(std::string_view word) {
  for (const OldPortType& type : kOldPortTypes)
    if (Korvane32::StartsWithIgnoringCase(word, type.keyword)) return type.code;
  return std::nullopt;
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Walks one line: numbers found by skipping to the next digit, words and
// texts between them.
class Scan {
 public:
  explicit Scan(std::string_view text) : text(text) {}

  // The next number; nullopt when no digit is left.
  std::optional<Wide> Number() {
    std::size_t end = 0;
    const std::optional<Wide> number = Korvane32::FirstNumber(text.substr(pos), kWideCeiling, &end);
    pos = number ? pos + end : text.size();
    return number;
  }
  // The next word of letters, digits and '_' that begins with a letter.
  std::string_view Word() {
    while (pos < text.size() && !IsLetter(text[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < text.size() && (IsLetterOrDigit(text[pos]) || text[pos] == '_')) ++pos;
    return text.substr(start, pos - start);
  }
  // Moves past the next `c`; false when there is none.
  bool SkipPast(char c) {
    const std::size_t at = text.find(c, pos);
    if (at == std::string_view::npos) return false;
    pos = at + 1;
    return true;
  }
  // Moves past the next blank; false when there is none.
  bool SkipPastBlank() {
    while (pos < text.size() && !IsBlank(text[pos])) ++pos;
    if (pos == text.size()) return false;
    ++pos;
    return true;
  }
  void SkipBlanks() {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
  }
  // Text up to the next blank.
  std::string_view Field() {
    const std::size_t start = pos;
    while (pos < text.size() && !IsBlank(text[pos])) ++pos;
    return text.substr(start, pos - start);
  }
  std::string_view Rest() const { return text.substr(pos); }
  void Skip(std::size_t count) { pos = std::min(text.size(), pos + count); }

 private:
  std::string_view text;
  std::size_t pos = 0;
};

class OldSiteReader {
 public:
  OldSiteReader(korvaneSiteDocument& doc, std::string_view text)
      : doc(doc),
        lines(text, kOldLineLimit),
        projectOpen(OpenProject() != nullptr),
        messages("Open Configuration File", platform::MB_OK | platform::MB_ICONSTOP | platform::MB_TASKMODAL),
        store(messages) {}

  bool Run();

 private:
  bool NextLine(std::string_view& line);
  // Reads lines until one begins with `tag`, starting with the letter line
  // that ended the last rows; false at the end of the file. A line that
  // begins with `noted` on the way is handed to `onNoted`.
  template <typename OnNoted>
  bool FindTag(char tag, char noted, OnNoted onNoted);
  bool FindTag(char tag) {
    return FindTag(tag, '\0', [](std::string_view) {});
  }
  // An optional block: taken only when the letter line carries its tag.
  bool AtTag(char tag);
  // Hands every line up to the next letter line to `readRow`.
  template <typename ReadRow>
  void ReadRows(ReadRow readRow);
  // The value on the tag line, limited to 0..high.
  std::optional<Wide> TagValue(Wide high) const;
  // The scan's next number into `field` where it fits; false when the line
  // has no number left.
  template <typename Field>
  bool Take(Field& field, Scan& scan, Wide high = std::numeric_limits<Field>::max()) {
    const std::optional<Wide> number = scan.Number();
    if (!number) return false;
    store.Set(field, *number, high);
    return true;
  }

  bool ReadHeader();
  void ReadPortRow(std::string_view line);
  void ReadRoutes();
  void ReadModules();
  void ReadMonitors();
  void ReadModems();
  void ReadTmrPorts();
  void ReadSystemValues(std::string_view line);
  void ReadPhoneDirectory();
  void ReadTmrDirectory();
  void ReadMemoryConfig(std::string_view line);
  void ReadPager();

  korvaneSiteDocument& doc;
  LineReader lines;
  bool projectOpen;
  ReaderMessages messages;
  FieldStore store;
  std::string_view tagLine;
  // The letter line that ended the last rows: the candidate for the next tag.
  std::optional<std::string_view> candidate;
};

bool OldSiteReader::NextLine(std::string_view& line) {
  if (!lines.Next(line)) return false;
  store.StartLine(line);
  return true;
}

template <typename OnNoted>
bool OldSiteReader::FindTag(char tag, char noted, OnNoted onNoted) {
  std::string_view line;
  if (candidate) {
    line = *candidate;
    candidate.reset();
    store.StartLine(line);
  } else if (!NextLine(line)) {
    return false;
  }
  for (;;) {
    if (line.starts_with(tag)) {
      tagLine = line;
      return true;
    }
    if (noted != '\0' && line.starts_with(noted)) onNoted(line);
    if (!NextLine(line)) return false;
  }
}

bool OldSiteReader::AtTag(char tag) {
  if (!candidate || !candidate->starts_with(tag)) return false;
  tagLine = *candidate;
  store.StartLine(tagLine);
  candidate.reset();
  return true;
}

template <typename ReadRow>
void OldSiteReader::ReadRows(ReadRow readRow) {
  std::string_view line;
  while (NextLine(line)) {
    if (!line.empty() && IsLetter(line[0])) {
      candidate = line;
      return;
    }
    readRow(line);
  }
}

std::optional<Wide> OldSiteReader::TagValue(Wide high) const {
  const std::optional<Wide> value = FirstNumber(tagLine.substr(1));
  if (!value) return std::nullopt;
  return std::min(*value, high);
}

// Blocks A to Q: the site's identity and comms parameters, one value each.
bool OldSiteReader::ReadHeader() {
  if (!FindTag('A')) return false;
  if (const auto address = TagValue(kHighestSiteAddress); address && !projectOpen)
    doc.siteAddress = static_cast<int>(*address);
  const auto systemId = [this](std::string_view line) {
    if (const auto id = FirstNumber(line.substr(1))) doc.systemId = static_cast<int>(std::min(*id, kHighestSystemId));
  };
  if (!FindTag('D', 'S', systemId)) return false;
  if (!projectOpen) {
    const std::size_t blank = tagLine.find(' ');
    CopyField(doc.description, blank == std::string_view::npos ? std::string_view() : tagLine.substr(blank + 1, 32));
  }
  struct ValueBlock {
    char tag;
    int korvaneSiteDocument::* field;
    Wide high;
  };
  static constexpr ValueBlock kValues[] = {
      {'P', &korvaneSiteDocument::commsPriority, kHighestPriority},
      {'R', &korvaneSiteDocument::commsRetries, kHighestRetries},
      {'T', &korvaneSiteDocument::commsTimeout, kLongestTime},
      {'Q', &korvaneSiteDocument::quietBeforeTx, kLongestTime},
  };
  for (const ValueBlock& block : kValues) {
    if (!FindTag(block.tag)) return false;
    if (const auto value = TagValue(block.high)) doc.*block.field = static_cast<int>(*value);
  }
  return true;
}

void OldSiteReader::ReadPortRow(std::string_view line) {
  Scan scan(line);
  const std::optional<Wide> index = scan.Number();
  if (!index || *index >= kPortCount) return;
  PortRecord& port = doc.ports[*index];
  if (!Take(port.moduleCode, scan)) return;
  const std::string_view keyword = scan.Word();
  if (keyword.empty()) return;
  if (const auto type = OldPortTypeCode(keyword)) port.portType = *type;
  if (!Take(port.baudRate, scan) || !Take(port.preTxMs, scan) || !Take(port.postTxMs, scan)) return;
  if (!scan.SkipPast('\t')) return;
  if (!Take(port.slot, scan) || !Take(port.protocol, scan)) return;
  const std::optional<Wide> count = scan.Number();
  if (!count) return;
  store.Set(port.protocolOptions[0], *count);
  for (Wide i = 0; i < *count; ++i) {
    const std::optional<Wide> option = scan.Number();
    if (!option) return;
    if (i < kStoredOptions) store.Set(port.protocolOptions[1 + i], *option);
  }
  Take(port.securityLevel, scan);
}

void OldSiteReader::ReadRoutes() {
  int next = 0;
  ReadRows([&](std::string_view line) {
    if (next >= kNetworkLinkCount) return;
    NetworkLinkEntry& link = doc.networkLinks[next];
    Scan scan(line);
    if (!Take(link.targetRtu, scan)) return;
    const std::string_view route = scan.Word();
    if (route.empty()) return;
    link.direct = route[0] == 'D' || route[0] == 'd' ? 1 : 0;
    if (!Take(link.portOrVia, scan) || !Take(link.retries, scan) || !Take(link.timeoutMs, scan)) return;
    if (!Take(link.systemId, scan, kHighestSystemId)) return;
    ++next;  // the entry is taken: later rows fill the next one
    if (const auto ctcss = scan.Number()) store.Set(link.ctcss, std::max<Wide>(*ctcss, 0));
    for (std::uint8_t& octet : link.ipAddress)
      if (!Take(octet, scan)) break;
  });
}

void OldSiteReader::ReadModules() {
  // The ninth character of the tag line says whether rows carry a scan priority.
  const bool withPriority = tagLine.size() > 8 && tagLine[8] == '/';
  ReadRows([&](std::string_view line) {
    if (doc.ioModuleCount >= kIoModuleCapacity) return;
    IOModuleRecord& module = doc.ioModules[doc.ioModuleCount];
    IOModuleRecord read;
    read.hardwareVersion = module.hardwareVersion;
    Scan scan(line);
    if (!Take(read.slot, scan) || !Take(read.moduleType, scan)) return;
    if (!withPriority || Take(read.scanPriority, scan))
      for (std::uint8_t& parameter : read.params)
        if (!Take(parameter, scan)) break;
    module = read;
    ++doc.ioModuleCount;
  });
}

void OldSiteReader::ReadMonitors() {
  int next = 0;
  ReadRows([&](std::string_view line) {
    if (next >= kInactivityMonitorCount) return;
    Scan scan(line);
    const std::optional<Wide> port = scan.Number();
    const std::optional<Wide> time = scan.Number();
    const std::optional<Wide> units = scan.Number();
    if (!port || !time || !units) return;
    InactivityMonitorEntry& monitor = doc.inactivityMonitors[next++];
    store.Set(monitor.port, *port);
    store.Set(monitor.time, *time);
    store.Set(monitor.units, *units);
  });
}

void OldSiteReader::ReadModems() {
  int complete = 0;
  ReadRows([&](std::string_view line) {
    if (line.empty() || complete >= kPortCount) return;
    Scan scan(line);
    const std::optional<Wide> index = scan.Number();
    std::optional<Wide> values[4];
    for (auto& value : values)
      if (!(value = scan.Number())) return;
    ++complete;
    if (!index || *index >= kPortCount) return;
    PortModemConfig& modem = doc.portModemConfigs[*index];
    modem.port = static_cast<std::uint8_t>(*index);
    store.Set(modem.value1, *values[0]);
    store.Set(modem.value2, *values[1]);
    store.Set(modem.value3, *values[2]);
    store.Set(modem.value4, *values[3]);
    std::string_view init = scan.SkipPastBlank() ? scan.Rest() : std::string_view();
    std::size_t end = 0;
    while (end < init.size() && static_cast<unsigned char>(init[end]) >= 0x20) ++end;
    CopyField(modem.initString, init.substr(0, std::min<std::size_t>(end, 29)));
  });
}

void OldSiteReader::ReadTmrPorts() {
  int complete = 0;
  ReadRows([&](std::string_view line) {
    if (complete >= kPortCount) return;
    Scan scan(line);
    const std::optional<Wide> index = scan.Number();
    const std::optional<Wide> inactivity = scan.Number();
    const std::optional<Wide> hangUp = scan.Number();
    if (!index || !inactivity || !hangUp) return;
    ++complete;
    if (*index >= kPortCount) return;
    TmrPortConfig& tmr = doc.tmrPortConfigs[*index];
    tmr.port = static_cast<std::uint8_t>(*index);
    store.Set(tmr.inactivity, *inactivity);
    store.Set(tmr.hangUp, *hangUp);
  });
}

// A gateway or subnet mask follows when the next field begins with a digit
// and a digit or '.'.
bool StartsAddress(std::string_view field) {
  return field.size() >= 2 && IsDigit(field[0]) && (IsDigit(field[1]) || field[1] == '.');
}

void OldSiteReader::ReadSystemValues(std::string_view line) {
  Scan scan(line);
  unsigned* const unsignedFields[] = {&doc.ioScanInterval, &doc.powerSaving[0], &doc.powerSaving[1],
                                      &doc.powerSaving[2]};
  for (unsigned* field : unsignedFields)
    if (!Take(*field, scan)) return;
  const std::pair<int*, Wide> intFields[] = {{&doc.updateRegBlocks, kMaskMax},
                                             {&doc.updateHwBlocks, kMaskMax},
                                             {&doc.statusRegister, std::numeric_limits<int>::max()},
                                             {&doc.dnp3BaseRegister, std::numeric_limits<int>::max()}};
  for (const auto& [field, high] : intFields)
    if (!Take(*field, scan, high)) return;

  std::size_t digit = 0;
  const std::string_view rest = scan.Rest();
  while (digit < rest.size() && !IsDigit(rest[digit])) ++digit;
  if (digit == rest.size()) return;
  scan.Skip(digit);
  EthernetPortConfig& ethernet = doc.ethernetConfigs[1];
  ethernet.port = 1;
  ethernet.ipType = 0;  // TCP/IP
  CopyField(ethernet.ipAddress, scan.Field());
  for (char (*text)[32] : {&ethernet.gateway, &ethernet.subnetMask}) {
    scan.SkipBlanks();
    if (!StartsAddress(scan.Rest())) break;
    CopyField(*text, scan.Field());
  }
  store.Set(doc.rtuType, scan.Number(), kHighestRtuType);
}

void OldSiteReader::ReadPhoneDirectory() {
  int next = 0;
  ReadRows([&](std::string_view line) {
    if (line.empty() || next >= kPhoneDirectorySize) return;
    PhoneDirectoryEntry& entry = doc.phoneDirectory[next++];
    Scan scan(line);
    if (!Take(entry.rtu, scan)) return;
    scan.Skip(1);  // the separator
    const std::string_view numbers = scan.Rest();
    CopyField(entry.primary, WithoutTrailingBlanks(numbers.substr(0, kPhoneNumberWidth)));
    if (numbers.size() > kPhoneNumberWidth)
      CopyField(entry.secondary, WithoutTrailingBlanks(numbers.substr(kPhoneNumberWidth, kPhoneNumberWidth)));
  });
}

void OldSiteReader::ReadTmrDirectory() {
  int next = 0;
  ReadRows([&](std::string_view line) {
    if (line.empty() || next >= kTmrDirectorySize) return;
    TmrDirectoryEntry& entry = doc.tmrDirectory[next++];
    Scan scan(line);
    if (Take(entry.rtu, scan) && Take(entry.prefix, scan)) Take(entry.identity, scan);
  });
}

void OldSiteReader::ReadMemoryConfig(std::string_view line) {
  Scan scan(line);
  for (int word = 0; word < MemoryConfig::kWordCount; ++word)
    if (!Take(doc.memoryConfig.Word(word), scan, kMemoryWordMax)) return;
}

// One value a line, to the end of the settings or of the file.
void OldSiteReader::ReadPager() {
  PagerConfig& pager = doc.pagerConfig;
  std::string_view line;
  if (!NextLine(line)) return;
  Scan first(line);
  for (std::uint8_t* value : {&pager.pagerType, &pager.routing, &pager.via})
    if (!Take(*value, first)) break;
  if (!NextLine(line)) return;
  CopyField(pager.phone, line.substr(0, 29));
  for (auto& sequence : pager.sequences) {
    for (PagerCall& call : sequence) {
      if (!NextLine(line)) return;
      CopyField(call.group, line.substr(0, 13));
      if (!NextLine(line)) return;
      store.Set(call.waitMinutes, FirstNumber(line));
    }
  }
  for (char(&number)[15] : pager.numbers) {
    if (!NextLine(line)) return;
    CopyField(number, line.substr(0, 14));
  }
  if (!NextLine(line)) return;
  CopyField(pager.password, line.substr(0, 15));
}

bool OldSiteReader::Run() {
  if (!ReadHeader()) return false;
  if (!FindTag('P')) return true;
  ReadRows([this](std::string_view line) { ReadPortRow(line); });
  if (!FindTag('R')) return true;
  ReadRoutes();
  if (AtTag('H')) ReadModules();
  if (!FindTag('I')) return true;
  ReadMonitors();
  if (!FindTag('M')) return true;
  ReadModems();
  if (!FindTag('T')) return true;
  ReadTmrPorts();
  // The optional blocks follow only in turn.
  const auto firstRow = [this](auto read) {
    bool taken = false;
    ReadRows([&](std::string_view line) {
      if (!taken) read(line);
      taken = true;
    });
  };
  if (AtTag('I')) firstRow([this](std::string_view line) { ReadSystemValues(line); });
  if (AtTag('P')) ReadPhoneDirectory();
  if (AtTag('T')) ReadTmrDirectory();
  if (AtTag('M')) firstRow([this](std::string_view line) { ReadMemoryConfig(line); });
  if (AtTag('P')) ReadPager();
  return true;
}

}  // namespace

bool korvaneSiteDocument::LoadSite_OldFormat(std::string_view text) {
  KLOG_DEBUG("Reading site file in the older letter-tagged format");
  const bool complete = OldSiteReader(*this, text).Run();
  Korvane32::SiteFileReading::DropSideRecordsOfOtherPorts(*this);
  return complete;
}
