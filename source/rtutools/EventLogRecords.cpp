/*
 * Decodes event log entries and definitions from RTU bytes and renders them as display lines or
 * tab-separated export text. The firmware level picks one of two layouts: current entries carry
 * their own address, RTU and class, while older ones carry an index into the view's definitions. A
 * record does not store its layout, so the view must hold the same level that decoded it. Both
 * renderers break down the time, format the value by kind or value type, and share
 * EventLogAddressName for register names and labels. The remaining functions encode the filter
 * fields.
 */
#include "rtutools/EventLogRecords.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "shell/IProjectLookup.h"
#include "shell/NumberText.h"
#include "shell/ProgramLogger.h"
#include "shell/SafeFile.h"
#include "rtutools/RtuClockCommand.h"
#include "shell/TypedNumber.h"

namespace Korvane32 {
namespace {

std::uint32_t Be32(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}
std::uint16_t Be16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

template <typename... Args>
std::string Format(const char* format, Args... args) {
  char buffer[256];
  // Text beyond 255 characters is cut off, so each call should format a single short field.
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

// The leading decimal number of a text as atoi reads it: blanks, a sign, digits.
long AtoiNumber(std::string_view text) { return static_cast<long>(ReadSigned(text, 100000000L).value); }

struct Civil {
  int year, month, day, hour, minute, second;
};

// Seconds since 1970 read as UTC, without the C library's shared state.
Civil BreakDown(std::int64_t seconds) {
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  // Division rounds toward zero, so times before 1970 need a step back: -1 gives day 0 and rest
  // -1, which becomes day -1 and 86399, or 23:59:59 on 31/12/1969.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Moves day zero to 1 March of year 0, which puts the leap day at the end of each counted year.
  // 1 January 1970 becomes day 719468.
  days += 719468;
  // An era is 400 years, or 146097 days. The offset for negative days makes the division round
  // down. Day 719468 falls in era 4 with 135080 days left over.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  // Takes the leap days out before dividing by 365: for 135080 this is (135080 - 92 + 3 - 0) / 365
  // = 369, and the day of that year comes to 306.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March, and five of them in a row span 153 days. Day 306 gives month 10,
  // which is January, so the year goes up by one: 369 + 1600 + 1 = 1970.
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day, static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60)};
}

// The top two address bits give the kind: 0 a system event, 1 a 16-bit number, 2 an on/off state,
// 3 a 32-bit value. The low 14 bits hold the register address or event code.
int Kind(const EventLogRecord& r) { return (r.address >> 14) & 3; }
// The class byte packs the priority in its top three bits and the user type in the low five: 0x65
// is priority 3, user type 5.
int Priority(std::uint8_t logClass) { return logClass >> 5; }
int UserType(std::uint8_t logClass) { return logClass & 0x1F; }

// A 32-bit value has its high half in the milliseconds field: 0x3F80 there and 0 in the value make
// 0x3F800000, which is 1.0 as a float.
std::uint32_t Value32(const EventLogRecord& r) {
  return (static_cast<std::uint32_t>(r.msecs & 0xFFFF) << 16) | static_cast<std::uint32_t>(r.value & 0xFFFF);
}

std::string PadTo(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// A 32-bit value: signed integer when address bit 0 is set, float otherwise.
std::string Value32Text(const EventLogRecord& r, const char* prefix) {
  const std::uint32_t bits = Value32(r);
  if (r.address & 1) return Format("%s%ld", prefix, static_cast<long>(static_cast<std::int32_t>(bits)));
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return Format("%s%10.7g", prefix, static_cast<double>(f));
}

std::string FloatText(const EventLogRecord& r) {
  const std::uint32_t bits = Value32(r);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return Format("%10.7g", static_cast<double>(f));
}

const char* BuiltInSysLogName(unsigned code) {
  static const char* const names[] = {"cold started", "warm started", "coldst cmd", "warmst cmd",
                                      "set time",     "dl_config",    "dl_ladder",  "reset logs"};
  return code >= 1 && code <= 8 ? names[code - 1] : nullptr;
}

std::string BuiltInOrNumber(unsigned code) {
  const char* name = BuiltInSysLogName(code);
  return name ? std::string(name) : Format("%u", code);
}

// The first line of "SYSLOGS.TXT" whose leading number is the code names it.
bool FindSysLogName(unsigned code, const SysLogNames& file, std::string& name) {
  if (!file.present) return false;
  std::istringstream in(file.text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 79) line.resize(79);
    // The line must start with a digit, so an indented number does not match even though
    // AtoiNumber would skip the blanks.
    if (line.empty() || line[0] < '0' || line[0] > '9' || AtoiNumber(line) != static_cast<long>(code)) continue;
    const auto tab = line.find('\t');
    // A matching line without a tab still counts as found and gives an empty name, so no later
    // line is tried.
    name = tab == std::string::npos ? std::string() : line.substr(tab + 1);
    return true;
  }
  return false;
}

std::string SystemEventText(unsigned code, const SysLogNames& file) {
  // The built-in names serve only when there is no file. With a file, a code it does not list
  // shows as its number.
  if (!file.present) return BuiltInOrNumber(code);
  std::string name;
  return FindSysLogName(code, file, name) ? name : Format("%u", code);
}

const EventLogDefinition* DefinitionOf(const EventLogRecord& r, const EventLogView& view) {
  if (r.address < 0) return nullptr;
  const auto index = static_cast<std::size_t>(r.address);
  return index < view.definitions.size() ? &view.definitions[index] : nullptr;
}

std::string DateTimePrefix(const Civil& c) { return Format("%02d/%02d/%04d ", c.day, c.month, c.year); }

std::string SystemRegisterName(int low) {
  switch (low) {
    case 0: return "#YADDRESS";
    case 1: return "#YPRIORITY";
    case 2: return "#YRETRIES";
    case 3: return "#YTIMEOUT";
    case 4: return "#YQUIET";
    case 5: return "#YSYSID";
    case 6: return "#YSTAT";
    case 7: return "#YDIAG";
    case 8: return "#YFIRMW";
    case 9: return "#YIMPL";
    case 10: return "#YEXCEP";
    case 26: return "#YFLAGS";
    case 30: return "#Y2NDRTU";
    case 31: return "#Y2NDSTAT";
    case 33: return "#YRELAYRTU";
    case 35: return "#YMATHSTAT";
    case 37: return "#YPDTIME";
    case 38: return "#YPDSTAT";
    case 39: return "#YPAGERS";
    case 40: return "#YLOGIDX";
    case 55: return "#YMODE";
    case 65: return "#YIPADDR1";
    case 66: return "#YIPADDR2";
    case 67: return "#YSYS.SCAN1";
    case 68: return "#YSYS.WARMST";
    case 112: return "#YSYS.ENABLE";
    default: break;
  }
  // Items 79 to 110 are sockets 1 to 32.
  if (low >= 79 && low <= 110) return Format("#YSOCKET%d", low - 78);
  return "#Y????";
}

std::string PortRegisterName(int item) {
  switch (item) {
    case 0: return "#YPMOD";
    case 1: return "#YPADDR";
    case 2: return "#YPTYP";
    case 3: return "#YPSPEED";
    case 4: return "#YPPRE";
    case 5: return "#YPPOS";
    case 6: return "#YPINAC";
    case 7: return "#YPPCOL";
    case 13: return "#YPERR";
    case 14: return "#YPRXC";
    case 15: return "#YPSIG";
    case 21: return "#YPST";
    default: return "#YP????";
  }
}

const char* const kFirstLinkNames[] = {"#YLDIR", "#YLVIA", "#YLTOUT", "#YLST", "#YLFC", "#YLFAIL", "#YLSUCC", "#YLSID"};
const char* const kSecondLinkNames[] = {"#YLRETRIES", "#YLPENDING", "#YLUPDC", "#YLLOGIDX",
                                        "#YLIPADH",   "#YLIPADL",   "#YL????", "#YL????"};

// The register name without labels; false for an address no table names.
bool RegisterName(int address, int bit, std::string& name) {
  // The high address byte selects the register family, and the low bits give the item number,
  // mostly shown counting from 1. For example, 0x0012 becomes #A2.3.
  const int h = (address >> 8) & 0xFF;
  if (h <= 3) {
    name = Format("#A%d.%d", ((address >> 4) & 0x3F) + 1, (address & 0x0F) + 1);
  } else if (h == 8) {
    name = Format("#D%d", (address & 0xFF) + 1);
  } else if (h >= 16 && h <= 23) {
    // Bit 17 stands for a 32-bit value. The address's low bit then marks an integer, as in
    // Value32Text: 0x1002 gives #F3 and 0x1003 gives #L3. It returns early because no bit suffix
    // applies.
    if (bit == 17) {
      name = (address & 1) ? Format("#L%d", address & 0x7FF) : Format("#F%d", (address & 0x7FF) + 1);
      return true;
    }
    name = Format("#R%d", (address & 0x7FF) + 1);
  } else if (h == 32) {
    name = Format("#T%d", (address & 0xFF) + 1);
  } else if (h == 33) {
    name = Format("#YM%d", (address & 0xFF) + 1);
  } else if (h == 36) {
    name = SystemRegisterName(address & 0xFF);
  } else if (h == 40 || h == 41) {
    // The low five bits pick the item and the next four the port: 0x2823 is item 3 of port 2,
    // #YPSPEED2.
    name = PortRegisterName(address & 0x1F) + std::to_string(((address >> 5) & 0x0F) + 1);
  } else if (h >= 48 && h <= 55) {
    // The low three bits pick the name and the next eight the link number, which is not raised by
    // one: 0x3015 gives #YLFAIL2.
    name = kFirstLinkNames[address & 7] + std::to_string((address >> 3) & 0xFF);
  } else if (h >= 56 && h <= 63) {
    name = kSecondLinkNames[address & 7] + std::to_string((address >> 3) & 0xFF);
  } else {
    // The placeholder is set even though the call fails. The export prints it, while the display
    // lines leave the name out.
    name = "#????";
    return false;
  }
  // Bit 0 means the whole register and gets no suffix. The two excepted addresses are #YSYS.SCAN1
  // and #YSYS.WARMST, which keep their names as they are.
  if (bit >= 1 && bit <= 16 && address != 0x2443 && address != 0x2444) name += Format(".%d", bit);
  return true;
}

bool FindLabel(const IProjectLookup& project, int rtu, const std::string& name, std::string& label) {
  return project.GetLabelByAddress(static_cast<std::uint8_t>(rtu), name, label) == 0;
}

void ApplyLabel(const IProjectLookup& project, int rtu, std::string& name) {
  std::string label;
  bool found = false;
  // These names do not tell input from output, so both spellings are tried, input first: #A2.3 is
  // looked up as #AI2.3, then as #AO2.3.
  if (name.starts_with("#A") || name.starts_with("#D")) {
    const std::string head = name.substr(0, 2), rest = name.substr(2);
    found = FindLabel(project, rtu, head + "I" + rest, label) || FindLabel(project, rtu, head + "O" + rest, label);
  } else {
    found = FindLabel(project, rtu, name, label);
  }
  // A label is cut to 17 characters; without one the register name stays.
  if (found) name = label.substr(0, 17);
}

std::string CurrentLine(const EventLogRecord& r, const EventLogView& view, const Civil& c) {
  const int kind = Kind(r);
  std::string line = DateTimePrefix(c);
  // The milliseconds of a 32-bit entry hold half of its value, so four blanks take their place and
  // keep the columns aligned.
  line += kind == 3 ? Format("%02d:%02d:%02d    ", c.hour, c.minute, c.second)
                    : Format("%02d:%02d:%02d:%03u", c.hour, c.minute, c.second, static_cast<unsigned>(r.msecs % 1000));
  line += Format("  %-3d", r.rtu);
  std::string name;
  if (kind == 0) {
    name = "System Log :";
  } else {
    // An on/off entry carries its bit number above the low four bits of the value and its state in
    // bit 0: 0x0031 is bit 4, ON.
    const int bit = kind == 1 ? 0 : kind == 2 ? ((r.value & 0xFFFF) >> 4) + 1 : 17;
    if (!EventLogAddressName(r.rtu, r.address & 0x3FFF, bit, view.labels, name)) name.clear();
  }
  line += Format("  %-13s", name.c_str());
  const unsigned code = static_cast<unsigned>(r.address & 0x3FFF);
  switch (kind) {
    case 0: line += Format("  %-12s", SystemEventText(code, view.sysLogs).c_str()); break;
    case 1: line += Format("  %-12u", static_cast<unsigned>(r.value & 0xFFFF)); break;
    case 2: line += (r.value & 1) ? "  ON          " : "  OFF         "; break;
    // The other kinds fill two blanks and twelve characters, so this one is padded to the same 14.
    default: line += PadTo(Value32Text(r, "  "), 14); break;
  }
  line += Format("  %-4d", Priority(r.logClass));
  line += Format("  %d", UserType(r.logClass));
  return line;
}

// A value type from 1 to 16 is a bit number counted from 1. Callers must handle 0 first, as it
// would shift by a negative amount.
bool BitOfValue(const EventLogRecord& r, int valueType) { return (r.value >> (valueType - 1)) & 1; }

std::string OlderLine(const EventLogRecord& r, const EventLogView& view, const Civil& c) {
  std::string line = DateTimePrefix(c);
  line += Format("%02d:%02d:%02d:%03u", c.hour, c.minute, c.second, static_cast<unsigned>(r.msecs % 1000));
  const EventLogDefinition* d = DefinitionOf(r, view);
  // An index without a definition leaves label, address and value unknown, so the line ends after
  // the time.
  if (!d) return line + " ??????? ";
  line += Format("  %-13s", d->label.c_str());
  line += Format("  %-4d", Priority(d->logClass));
  line += Format("  %-3d", d->rtu);
  std::string name;
  if (EventLogAddressName(d->rtu, d->address, d->valueType, view.labels, name)) line += Format("  %-10s", name.c_str());
  if (d->valueType == 0) {
    line += Format("  %-5u", static_cast<unsigned>(r.value & 0xFFFF));
  } else if (d->valueType <= 16) {
    line += BitOfValue(r, d->valueType) ? "  ON   " : "  OFF  ";
  } else {
    line += PadTo(FloatText(r), 7);
  }
  line += Format("  %d", UserType(d->logClass));
  return line;
}

}  // namespace

bool IsCurrentEventLogFormat(int firmwareLevel) { return firmwareLevel >= kCurrentEventLogLevel; }

std::size_t EventLogEntrySize(int firmwareLevel) { return IsCurrentEventLogFormat(firmwareLevel) ? 12 : 10; }

EventLogRecord DecodeEventLogEntry(std::span<const std::uint8_t> entry, int firmwareLevel) {
  EventLogRecord r;
  // An entry that is too short gives a default record, not a partly filled one.
  if (entry.size() < EventLogEntrySize(firmwareLevel)) return r;
  r.time = Be32(entry, 0);
  r.msecs = Be16(entry, 4);
  r.value = Be16(entry, 6);
  if (IsCurrentEventLogFormat(firmwareLevel)) {
    r.address = Be16(entry, 8);
    r.rtu = entry[10];
    r.logClass = entry[11];
  } else {
    // Here the address is an index into the definitions. Being one byte, it also makes Kind return
    // 0.
    r.address = entry[8];
  }
  return r;
}

EventLogDefinition DecodeEventLogDefinition(std::span<const std::uint8_t> bytes) {
  EventLogDefinition d;
  if (bytes.size() < 18) return d;
  std::size_t length = 0;
  while (length < 12 && bytes[length] != 0) ++length;
  // The label ends at its first zero byte or after 12 characters, so it needs no terminator.
  d.label.assign(reinterpret_cast<const char*>(bytes.data()), length);
  d.valueType = bytes[13];
  d.logClass = bytes[14];
  d.rtu = bytes[15];
  // Low byte first, unlike the words of a log entry: 0x05, 0x10 is address 0x1005.
  d.address = static_cast<std::uint16_t>(bytes[16] | (bytes[17] << 8));
  return d;
}

// The level is data1 followed by the high half of data0: 0x50 and 0x12 give 0x125.
int EventLogFirmwareLevel(std::uint8_t data0, std::uint8_t data1) { return (data1 << 4) + (data0 >> 4); }

std::int64_t SecondsSince1970(int year, int month, int day, int hour, int minute, int second) {
  static const int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  std::int64_t y = year - 1970;
  // A year before 1970 is taken as one in the next century, so 1905 counts as 2005.
  if (y < 0) y += 100;
  const int m = month < 0 ? 0 : month > 11 ? 11 : month;
  // The month counts from 0. Every fourth year is a leap year, which holds from 1970 through 2099;
  // (y + 1) / 4 counts the leap days of earlier years. 1 March 1972 has y = 2 and m = 2: 730 + 0 +
  // 59 + 1 + 1 - 1 = 790 days.
  std::int64_t days = y * 365 + (y + 1) / 4 + kDaysBefore[m] + (m > 1 && y % 4 == 2 ? 1 : 0) + day - 1;
  return days * 86400 + std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
}

std::int64_t EventLogFilterTime(std::string_view date, std::string_view time) {
  // Checked by the dialog whenever a date filter applies; none reads as 0.
  const ClockEntry entry = CheckClockEntry(std::string(date), std::string(time));
  if (!entry.setting) return 0;
  const ClockSetting& at = *entry.setting;
  // The clock entry counts months from 1, SecondsSince1970 from 0.
  return SecondsSince1970(at.year, at.month - 1, at.day, at.hour, at.minute, at.second);
}

std::uint8_t EventLogFilterByte(int comparison, std::string_view value) {
  const int index = comparison & 3;
  const int bits = index == 0 ? 0 : static_cast<int>(AtoiNumber(value)) & 0x3F;
  // The comparison takes the top two bits and the value the low six: comparison 2 with "5" gives
  // 0x85. Comparison 0 ignores the value, and a value above 63 keeps only its low six bits.
  return static_cast<std::uint8_t>((index << 6) | bits);
}

std::uint8_t EventLogRtuFilter(std::string_view text) {
  return static_cast<std::uint8_t>(ReadTypedEntryOrEmpty(text, 0, 0, kHighestRtuFilter).value.value_or(0));
}

bool EventLogAddressName(int rtu, int address, int bit, const IProjectLookup* labels, std::string& name) {
  if (!RegisterName(address & 0xFFFF, bit, name)) return false;
  if (labels) ApplyLabel(*labels, rtu, name);
  return true;
}

// Asks the file alone, with no fallback to the built-in names or the number as in SystemEventText.
std::string LookupSysLogName(unsigned code, const SysLogNames& file) {
  std::string name;
  return FindSysLogName(code, file, name) ? name : "  ???????  ";
}

std::string EventLogHeader(int firmwareLevel, bool labelMode) {
  if (!IsCurrentEventLogFormat(firmwareLevel))
    return "DATE       TIME         LABEL          PRI   RTU  ADDRESS     VALUE  USER";
  return labelMode ? "DATE       TIME          RTU  LABEL          VALUE         PRI   USERTYPE"
                   : "DATE       TIME          RTU  ADDRESS        VALUE         PRI   USERTYPE";
}

std::string EventLogLine(const EventLogRecord& record, const EventLogView& view) {
  const Civil c = BreakDown(record.time);
  return IsCurrentEventLogFormat(view.firmwareLevel) ? CurrentLine(record, view, c) : OlderLine(record, view, c);
}

std::vector<std::string> EventLogLines(std::span<const EventLogRecord> records, std::size_t first,
                                       const EventLogView& view) {
  // The result has kEventLogLines lines whatever the record count; rows past the last record stay
  // empty.
  std::vector<std::string> lines(kEventLogLines);
  for (std::size_t j = 0; j < lines.size(); ++j) {
    if (first + j < records.size()) lines[j] = EventLogLine(records[first + j], view);
  }
  return lines;
}

const char kEventLogExportHeader[] = "DATE\tTIME\tMSECS\tLABEL\tPRIORITY\tRTU\tADDRESS\tVALUE\tUSERTYPE\n";

std::string EventLogExportLine(const EventLogRecord& r, const EventLogView& view) {
  const Civil c = BreakDown(r.time);
  const int kind = Kind(r);
  std::string line = Format("%02d/%02d/%04d\t%02d:%02d:%02d\t", c.day, c.month, c.year, c.hour, c.minute, c.second);
  // A 32-bit entry exports 000, since its milliseconds field holds half of the value. Older
  // entries are kind 0 and keep theirs.
  line += Format("%03u\t", kind == 3 ? 0u : static_cast<unsigned>(r.msecs % 1000));
  std::string name;
  if (IsCurrentEventLogFormat(view.firmwareLevel)) {
    line += Format("Label\t%d\t%d\t", Priority(r.logClass), r.rtu);
    if (kind == 0) {
      line += "SystemLog\t";
    } else {
      const int bit = kind == 1 ? 0 : kind == 2 ? ((r.value & 0xFFFF) >> 4) + 1 : 17;
      EventLogAddressName(r.rtu, r.address & 0x3FFF, bit, view.labels, name);
      line += name + "\t";
    }
    switch (kind) {
      // The export uses the built-in names even when the view has a system log file, so its text
      // can differ from the display line.
      case 0: line += BuiltInOrNumber(static_cast<unsigned>(r.address & 0x3FFF)); break;
      case 1: line += Format("%u", static_cast<unsigned>(r.value & 0xFFFF)); break;
      case 2: line += (r.value & 1) ? "ON" : "OFF"; break;
      default: line += PadTo(Value32Text(r, ""), 14); break;
    }
    return line + Format("\t%d\n", UserType(r.logClass));
  }
  const EventLogDefinition* d = DefinitionOf(r, view);
  if (!d) return line + "\n";
  line += d->label + Format("\t%d\t%d\t", Priority(d->logClass), d->rtu);
  EventLogAddressName(d->rtu, d->address, d->valueType, view.labels, name);
  line += name + "\t";
  if (d->valueType == 0) {
    line += Format("%u", static_cast<unsigned>(r.value & 0xFFFF));
  } else if (d->valueType <= 16) {
    line += BitOfValue(r, d->valueType) ? "ON" : "OFF";
  } else {
    line += FloatText(r);
  }
  return line + Format("\t%d\n", UserType(d->logClass));
}

bool SaveEventLogsAsText(const std::string& path, std::span<const EventLogRecord> records,
                         const EventLogView& view, const std::function<void(std::size_t)>& afterRecord, int* error) {
  // Every line ends in a single line feed; the old file stays until the new one is whole.
  std::string text = kEventLogExportHeader;
  for (std::size_t i = 0; i < records.size(); ++i) {
    text += EventLogExportLine(records[i], view);
    // Called as each line is built, before anything is written, so the last call does not mean the
    // file is saved.
    if (afterRecord) afterRecord(i);
  }
  const int why = WriteFileSafely(path, text);
  if (why == 0) return true;
  // The error code is stored only on failure, and the caller may pass null.
  if (error) *error = why;
  KLOG_ERROR("Failed to open/create file for writing" << path);
  return false;
}

}  // namespace Korvane32
