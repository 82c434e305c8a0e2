/*
 * Turns one site document into numbered text lines, computing each from the document on request
 * and storing none. An index is halved to a content line, which resolves to a printing header, a
 * fixed line or a line inside one of four optional sections. The sections come from one table of
 * titles, captions, counts and line functions, used for the line count, the lines and the table
 * row lookup, so these agree on what is present. Port and network entries are first built as
 * separate fields, then either joined with tabs for the text or handed out as table rows.
 */
#include "siteview/SitePrintout.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "config/tables/CtcssToneTable.h"
#include "config/tables/PortTables.h"
#include "platform/MessageBox.h"
#include "shell/Folders.h"
#include "shell/ProgramLogger.h"
#include "shell/SafeFile.h"
#include "site/KorvaneSiteDocument.h"
#include "site/TextField.h"

namespace Korvane32 {
namespace {

// The number of cases in FixedLine. A fixed line added there must raise this too, because
// SectionLine and PrintoutTableRow both start the first section at this content line.
constexpr int kFixedContentLines = 18;
constexpr int kHeaderLines = 3;
constexpr int kSectionExtraLines = 3;  // dash, title, column header
// Room for the lines that are not entries: 18 fixed, 3 printing headers and 3 for each of four
// sections make 33, so 36 is enough in either mode. Sections that are left out do not lower it;
// the spare lines at the end come out empty.
constexpr int kCountBase = 36;

const std::string& DashLine() {
  static const std::string dash = " " + std::string(96, '-');
  return dash;
}

// printf into a line, cut at the printout's line length.
std::string Format(const char* format, ...) {
  // One byte more than the line limit, for the terminating zero: vsnprintf cuts longer output to
  // 255 characters and still ends it. As with printf, arguments must match the format, so strings
  // are passed as C strings.
  char line[kPrintoutLineMax + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  return line;
}

// ---- used-entry tests, shared by the count and the lines ----
bool PortUsed(const PortRecord& port) { return port.portType != kPortUnused; }
// A zero RTU number, or a zero port in a monitor, marks an empty table row; its other fields are
// then not looked at.
bool LinkUsed(const NetworkLinkEntry& link) { return link.targetRtu != 0; }
bool MonitorUsed(const InactivityMonitorEntry& monitor) { return monitor.port != 0; }
bool PhoneUsed(const PhoneDirectoryEntry& entry) { return entry.rtu != 0; }

template <typename Entry>
int CountUsed(std::span<const Entry> entries, bool (*used)(const Entry&)) {
  int count = 0;
  for (const Entry& entry : entries)
    if (used(entry)) ++count;
  return count;
}

// The `n`-th used entry's table position (n counted from 0).
template <typename Entry>
int NthUsed(std::span<const Entry> entries, bool (*used)(const Entry&), int n) {
  // The order of the two tests matters: n is counted down only on used entries. With entries used,
  // empty, used and n = 1, position 0 lowers n to 0, position 1 leaves it alone and position 2 is
  // returned. When n is not below the number of used entries the result is -1.
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (used(entries[i]) && n-- == 0) return static_cast<int>(i);
  return -1;
}

// ---- fixed lines ----
std::string BlocksLine(const char* label, int mask) {
  if (mask == 0) return Format(" %s\t: NONE", label);
  if (mask == 0xFFFF) return Format(" %s\t: ALL", label);
  return Format(" %s\t: 16#%4X", label, mask);
}

std::string RegisterLine(const char* label, int stored) {
  if (stored == 0) return Format(" %s\t: NONE", label);
  return Format(" %s\t: #R%u", label, static_cast<unsigned>(stored) - static_cast<unsigned>(kRegisterBase));
}

const char* PriorityName(int priority) {
  switch (priority) {
    case 0: return "HIGH";
    case 1: return "MEDIUM";
    case 2: return "LOW";
    default: return "";
  }
}

// Content line k of the fixed part, for k from 0 to 17; other values give an empty line. The
// std::string copies made for %s live until Format has returned, so their C strings stay valid
// during the call.
std::string FixedLine(const korvaneSiteDocument& site, int k) {
  switch (k) {
    case 0: return Format(" SITE NAME\t\t: %s", std::string(FieldText(site.siteName)).c_str());
    case 1: return Format(" DESCRIPTION\t\t: %s", std::string(FieldText(site.description)).c_str());
    case 2: return Format(" ADDRESS\t\t: %d", site.siteAddress);
    case 3: return Format(" SYSTEM ID\t\t: %X", static_cast<unsigned>(site.systemId));
    case 4: return Format(" COMMS PRIORITY\t\t: %s", PriorityName(site.commsPriority));
    case 5: return Format(" COMMS RETRIES\t\t: %d", site.commsRetries);
    case 6: return Format(" GLOBAL TIMEOUT\t\t: %d msec", site.commsTimeout);
    case 7: return Format(" QUIET BEFORE Tx\t\t: %d msec", site.quietBeforeTx);
    case 8: return Format(" I/O SCAN INTERVAL\t: %u msec", site.ioScanInterval);
    case 9: return BlocksLine("UPDATE REG BLOCKS", site.updateRegBlocks);
    case 10: return BlocksLine("UPDATE H/W BLOCKS", site.updateHwBlocks);
    case 11: return RegisterLine("STATUS REGISTER", site.statusRegister);
    case 12: return RegisterLine("DNP3 BASE REGISTER", site.dnp3BaseRegister);
    case 13: return DashLine();
    case 14: return " I/O POWER SAVING CONTROL:";
    case 15: return Format(" INTERVAL\t\t: %u sec", site.powerSaving[0]);
    case 16: return Format(" WARMUP TIME\t\t: %u sec", site.powerSaving[1]);
    case 17: return Format(" SAMPLE TIME\t\t: %u sec", site.powerSaving[2]);
    default: return {};
  }
}

// ---- entry lines ----
const char* PortTypeText(std::uint8_t type) {
  // Each name brings the tabs that follow it in the printed line: two for names under 8
  // characters, one for longer ones, so that with stops 8 apart the next column starts at the same
  // place. A new name needs its tabs by the same rule. Codes without a case give an empty text
  // with no tab.
  switch (type) {
    case 0: return "RS232\t\t";
    case 1: return "RS485\t\t";
    case 2: return "RADIO\t\t";
    case 3: return "PLINE\t\t";
    case 4: return "PSTN\t\t";
    case 5: return "TMR\t\t";
    case 6: return "MV_HOT\t\t";
    case 8: return "MOBITEX\t\t";
    case 9: return "RS422\t\t";
    case 10: return "ETHERNET\t";
    case 11: return "IMAGE\t\t";
    case 12: return "RS232_RADIO\t";
    case 13: return "ZN-31_FFSK_P3\t";
    case 14: return "GPS_Internal\t";
    case 15: return "GPS_External\t";
    case 16: return "Line-2\t\t";
    case 17: return "ZN-31_FSK_P3\t";
    case 18: return "Line-2 HOT\t";
    case 20: return "GPRS\t\t";
    case 21: return "SS_RADIO\t";
    case 22: return "GPRS2\t\t";
    default: return "";
  }
}

constexpr const char* kPortHeader = " Port\tModule\tSlot\tType\t\tBaud\tProtocol\t\tAccess";

// The texts between a line's tabs, the empty ones left out.
std::vector<std::string> TabFields(std::string_view line) {
  std::vector<std::string> fields;
  // Doubled tabs, there for alignment, yield an empty piece that is skipped: "Type\t\tBaud" gives
  // Type from 0 to 4, nothing at 5, then Baud from 6. At the last piece find reports no tab, min
  // turns that into the line's length, and the next start lies past the end, which stops the loop.
  for (std::size_t start = 0; start <= line.size();) {
    const std::size_t end = std::min(line.find('\t', start), line.size());
    if (end > start) fields.emplace_back(line.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

// Column positions in the order of the captions in kPortHeader; the last enumerator is the number
// of columns. Captions and fields are matched by position, so a column must be added to both at
// the same place.
enum PortField { kNumber, kModule, kSlot, kType, kBaud, kProtocol, kAccess, kPortFields };

}  // namespace

std::vector<std::string> PrintoutPortFields(const PortRecord& port, int position) {
  std::vector<std::string> fields(kPortFields);
  fields[kNumber] = Format(" %-2d", position + 1);
  fields[kModule] = std::string(PortModuleName(port.moduleCode)) + " ";
  fields[kSlot] = Format("%-2d", port.slot);
  const std::string_view type = PortTypeText(port.portType);
  // Drops the tabs the type text carries for the printed line, since a table cell needs the bare
  // name. Without a tab, find gives npos and substr keeps the whole text.
  fields[kType] = type.substr(0, type.find('\t'));
  fields[kBaud] = std::to_string(port.baudRate);
  fields[kProtocol] = PortProtocolName(port.protocol, port.protocolOptions);
  fields[kAccess] = port.securityLevel != 0 ? Format("Level %i", port.securityLevel) : "Unlimited";
  return fields;
}

namespace {

// The fields joined by the tabs the printout has: the type's text brings
// its own, a protocol name of at most 8 characters gets two.
std::string PortLine(const PortRecord& port, int position) {
  const std::vector<std::string> f = PrintoutPortFields(port, position);
  // The raw type text is used here in place of the type field, because its own tabs separate it
  // from the baud rate.
  return f[kNumber] + "\t" + f[kModule] + "\t" + f[kSlot] + "\t" + PortTypeText(port.portType) + f[kBaud] + "\t" +
         f[kProtocol] + (f[kProtocol].size() <= 8 ? "\t\t" : "\t") + f[kAccess];
}

const char* CtcssToneName(std::int32_t ctcss) {
  // The tone's row shares its word with the wake-up flag, so it is masked out before it is used as
  // an index. A row past the end of the tone table gives an empty name.
  const int row = ctcss & kCtcssToneMask;
  return row < kCtcssToneCount ? CtcssToneTable()[row].text : "";
}

constexpr const char* kNetworkHeader = " RTU\tSys ID\tNetwork Route\tRetries\tTimeout\tIP Addr\t\tCTCSS freq\tWakeUp?";

// Same order as the captions in kNetworkHeader, with the column count last.
enum LinkField { kRtu, kSystemId, kRoute, kRetries, kTimeout, kIpAddress, kCtcss, kWakeUp, kLinkFields };

}  // namespace

std::vector<std::string> PrintoutLinkFields(const NetworkLinkEntry& link) {
  std::vector<std::string> fields(kLinkFields);
  fields[kRtu] = Format(" %-2d", link.targetRtu);
  fields[kSystemId] = Format("%-2X", static_cast<unsigned>(link.systemId));
  // portOrVia has two meanings: the port to send through when the link is direct, otherwise the
  // number of the RTU that passes the traffic on.
  fields[kRoute] = (link.direct != 0 ? "Direct via Port " : "Indirect: RTU ") + Format("%-2d", link.portOrVia);
  fields[kRetries] = Format("%-2d", link.retries);
  fields[kTimeout] = Format("%-6d", link.timeoutMs);
  fields[kIpAddress] =
      Format("%u.%u.%u.%u", link.ipAddress[0], link.ipAddress[1], link.ipAddress[2], link.ipAddress[3]);
  fields[kCtcss] = CtcssToneName(link.ctcss);
  fields[kWakeUp] = (link.ctcss & kCtcssWakeUp) != 0 ? "Y" : "N";
  return fields;
}

namespace {

// The fields joined by the tabs the printout has: an address of at most 7
// characters gets two.
std::string LinkLine(const NetworkLinkEntry& link) {
  const std::vector<std::string> f = PrintoutLinkFields(link);
  return f[kRtu] + "\t" + f[kSystemId] + "\t" + f[kRoute] + "\t" + f[kRetries] + "\t" + f[kTimeout] + "\t" +
         f[kIpAddress] + (f[kIpAddress].size() <= 7 ? "\t\t" : "\t") + f[kCtcss] + "\t\t" + f[kWakeUp];
}

}  // namespace

const char* InactivityUnitsName(std::int32_t units) {
  switch (units) {
    case 0: return "Seconds";
    case 1: return "Minutes";
    case 2: return "Hours";
    default: return "";
  }
}

namespace {

std::string MonitorLine(const InactivityMonitorEntry& monitor) {
  return Format(" %-2d\t\t%-6u\t\t%s", monitor.port, monitor.time, InactivityUnitsName(monitor.units));
}

std::string PhoneLine(const PhoneDirectoryEntry& entry) {
  // The width of 30 pads shorter numbers but does not cut longer ones, which push the second
  // column to the right.
  return Format(" %2d\t\t%-30s\t%-30s", entry.rtu, std::string(FieldText(entry.primary)).c_str(),
                std::string(FieldText(entry.secondary)).c_str());
}

// ---- sections ----
struct Section {
  // One optional block of the printout. The texts point to string literals, so a Section can be
  // copied and returned freely.
  const char* title;
  const char* header;
  // Number of used entries when the table was built; 0 leaves out the whole block, its dash, title
  // and captions included. entryLine is called with n below this number.
  int used;
  // Line of the n-th used entry.
  std::string (*entryLine)(const korvaneSiteDocument&, int n);
};

template <typename Entry>
std::string NthLine(std::span<const Entry> entries, bool (*used)(const Entry&),
                    std::string (*line)(const Entry&), int n) {
  const int position = NthUsed(entries, used, n);
  return position < 0 ? std::string() : line(entries[position]);
}

// The span is spelled out because template deduction does not convert the document's table to a
// span by itself.
int UsedPorts(const korvaneSiteDocument& site) { return CountUsed(std::span<const PortRecord>(site.ports), PortUsed); }
int UsedLinks(const korvaneSiteDocument& site) {
  return CountUsed(std::span<const NetworkLinkEntry>(site.networkLinks), LinkUsed);
}

std::string NthPortLine(const korvaneSiteDocument& site, int n) {
  // Ports do not go through NthLine, since a port's printed number is its table position plus one
  // and PortLine therefore needs the position as well as the record.
  const int position = NthUsed(std::span<const PortRecord>(site.ports), PortUsed, n);
  return position < 0 ? std::string() : PortLine(site.ports[position], position);
}
std::string NthLinkLine(const korvaneSiteDocument& site, int n) {
  return NthLine(std::span<const NetworkLinkEntry>(site.networkLinks), LinkUsed, LinkLine, n);
}
std::string NthMonitorLine(const korvaneSiteDocument& site, int n) {
  return NthLine(std::span<const InactivityMonitorEntry>(site.inactivityMonitors), MonitorUsed,
                 MonitorLine, n);
}
std::string NthPhoneLine(const korvaneSiteDocument& site, int n) {
  return NthLine(std::span<const PhoneDirectoryEntry>(site.phoneDirectory), PhoneUsed, PhoneLine, n);
}

// The order is the printed order, and PrintoutTableRow uses the PrintoutTable values as indices
// into it: ports must stay at 0 and the network list at 1. The counts are taken afresh on each
// call, so they follow edits to the document.
std::array<Section, 4> SectionsOf(const korvaneSiteDocument& site) {
  return {{
      {" PORT LIST:", kPortHeader, UsedPorts(site), NthPortLine},
      {" NETWORK LIST:", kNetworkHeader, UsedLinks(site), NthLinkLine},
      {" INACTIVITY MONITOR LIST:", " Target Port\tInactivity Time\tUnits",
       CountUsed(std::span<const InactivityMonitorEntry>(site.inactivityMonitors), MonitorUsed),
       NthMonitorLine},
      {" PHONE DIRECTORY:", " Target RTU\tPrimary Phone #\t\tSecondary Phone #",
       CountUsed(std::span<const PhoneDirectoryEntry>(site.phoneDirectory), PhoneUsed),
       NthPhoneLine},
  }};
}

// Content line `k` from 18 on: walks the present sections.
std::string SectionLine(const korvaneSiteDocument& site, int k) {
  // Example with 2 used ports, no links and 1 monitor: k = 23 gives offset 5. The port block is 2
  // + 3 = 5 lines long, so offset becomes 0, the network block is skipped, and the line is the
  // dash that opens the monitor block.
  int offset = k - kFixedContentLines;
  for (const Section& section : SectionsOf(site)) {
    if (section.used == 0) continue;
    const int length = section.used + kSectionExtraLines;
    if (offset < length) {
      if (offset == 0) return DashLine();
      if (offset == 1) return section.title;
      if (offset == 2) return section.header;
      return section.entryLine(site, offset - kSectionExtraLines);
    }
    offset -= length;
  }
  return {};
}

std::string ContentLine(const korvaneSiteDocument& site, int k, bool printing) {
  if (printing) {
    if (k == 0) return " TARNELL VELA II";
    if (k == 1) return " SITE CONFIGURATION PRINTOUT";
    if (k == 2) return DashLine();
    // After the three header lines the numbering continues as without printing: k = 3 becomes 0,
    // the site name.
    k -= kHeaderLines;
  }
  if (k < kFixedContentLines) return FixedLine(site, k);
  return SectionLine(site, k);
}

}  // namespace

int GetPrintoutLineCount(const korvaneSiteDocument& site) {
  int used = 0;
  for (const Section& section : SectionsOf(site)) used += section.used;
  // Doubled for the empty line before each content line: 5 used entries give 2 x 41 = 82 lines.
  return 2 * (kCountBase + used);
}

std::string PrintoutLine(const korvaneSiteDocument& site, int index, bool printing) {
  if (index < 0 || index % 2 == 0) return {};
  std::string line = ContentLine(site, index / 2, printing);
  // Port and network lines are joined from fields without passing through Format as a whole, so
  // the length limit has to be applied here.
  if (line.size() > kPrintoutLineMax) line.resize(kPrintoutLineMax);
  return line;
}

bool GetPrintoutLine(const korvaneSiteDocument& site, char* buffer, unsigned size, int index,
                     bool printing) {
  const std::string line = PrintoutLine(site, index, printing);
  // The terminating zero counts too: a line of 10 characters needs size 11. A buffer of
  // kPrintoutLineMax + 1 bytes holds any line.
  if (line.size() + 1 > size) return false;
  std::memcpy(buffer, line.c_str(), line.size() + 1);
  return true;
}

std::vector<std::string> PrintoutTableCaptions(PrintoutTable table) {
  return TabFields(table == PrintoutTable::kPorts ? kPortHeader : kNetworkHeader);
}

std::vector<std::vector<std::string>> PrintoutTableRows(const korvaneSiteDocument& site, PrintoutTable table) {
  std::vector<std::vector<std::string>> rows;
  if (table == PrintoutTable::kPorts && UsedPorts(site) > 0) {
    // Row 0 holds the captions and row r the r-th used entry in table order, the numbering
    // PrintoutTableRow returns; the two must change together.
    rows.push_back(PrintoutTableCaptions(table));
    for (std::size_t i = 0; i < std::size(site.ports); ++i)
      if (PortUsed(site.ports[i])) rows.push_back(PrintoutPortFields(site.ports[i], static_cast<int>(i)));
  }
  if (table == PrintoutTable::kNetwork && UsedLinks(site) > 0) {
    rows.push_back(PrintoutTableCaptions(table));
    for (const NetworkLinkEntry& link : site.networkLinks)
      if (LinkUsed(link)) rows.push_back(PrintoutLinkFields(link));
  }
  return rows;
}

int PrintoutTableRow(const korvaneSiteDocument& site, PrintoutTable table, int index, bool printing) {
  if (index < 0 || index % 2 == 0) return -1;
  // In printing mode the header lines give a negative k here, which ends as a negative row and so
  // as -1.
  const int k = index / 2 - (printing ? kHeaderLines : 0);
  // The tables are the first sections, in order: each a dash and a title,
  // then its captions and entries; a section without entries is left out.
  int dash = kFixedContentLines;
  const std::array<Section, 4> sections = SectionsOf(site);
  for (int s = 0; s < static_cast<int>(table); ++s)
    if (sections[s].used > 0) dash += sections[s].used + kSectionExtraLines;
  // Two lines, dash and title, precede the captions. With 2 used ports and 1 link the network dash
  // is at 18 + 5 = 23, so index 51 (k = 25) is row 0, the captions, and index 53 is row 1, the
  // link. The title at k = 24 gives -1.
  const int row = k - dash - 2;
  const int used = sections[static_cast<int>(table)].used;
  return used > 0 && row >= 0 && row <= used ? row : -1;
}

std::filesystem::path PrintoutFilePath(const korvaneSiteDocument& site) {
  return ChangeExtension(site.GetDocPath().string(), ".TXT");
}

std::string FormatPrintoutFile(const korvaneSiteDocument& site) {
  std::string text;
  // The count includes the spare lines at the end, so the file closes with some empty ones.
  const int count = GetPrintoutLineCount(site);
  for (int i = 0; i < count; ++i) {
    text += PrintoutLine(site, i, false);
    text += "\r\n";
  }
  return text;
}

void PrintSiteToTextFile(const korvaneSiteDocument& site) {
  const std::string path = PrintoutFilePath(site).string();
  if (WriteFileSafely(path, FormatPrintoutFile(site)) != 0) return;
  platform::MessageBox("SDB printed to file\n" + path, "Print to Text File",
                       platform::MB_OK | platform::MB_ICONINFORMATION);
  KLOG_INFO("Print SDB to Text File " << path);
}

}  // namespace Korvane32
