#pragma once
// The event logs an RTU keeps, as the PC copies them: decoding a log entry of
// a Send Event Logging reply in either format (by firmware level), the
// filter values sent with the requests, and the text of each log as the event
// log window shows it and as the text export writes it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane32 {

class IProjectLookup;

// From this firmware level on the RTU sends 12-byte entries with their own
// class and RTU; below it 10-byte entries that point into a definition table.
constexpr int kCurrentEventLogLevel = 0x30A;

struct EventLogRecord {
  std::int64_t time = 0;  // seconds since 1970 of the RTU's clock
  std::int32_t msecs = 0;  // or the high word of a 32-bit value
  std::int32_t value = 0;  // or the low word of a 32-bit value
  std::int32_t address = 0;  // address word; older format: definition index
  std::uint8_t rtu = 0;
  std::uint8_t logClass = 0;  // priority in bits 7-5, user type in bits 4-0
  bool operator==(const EventLogRecord&) const = default;
};

struct EventLogDefinition {
  std::string label;  // at most 12 characters
  std::uint8_t valueType = 0;  // 0 word, 1-16 bit number, 17+ float
  std::uint8_t logClass = 0;
  std::uint8_t rtu = 0;
  std::uint16_t address = 0;
};

bool IsCurrentEventLogFormat(int firmwareLevel);
std::size_t EventLogEntrySize(int firmwareLevel);
// `entry` holds at least EventLogEntrySize(firmwareLevel) bytes.
EventLogRecord DecodeEventLogEntry(std::span<const std::uint8_t> entry, int firmwareLevel);
// One 18-byte definition as the RTU's memory holds it.
EventLogDefinition DecodeEventLogDefinition(std::span<const std::uint8_t> bytes);

// Firmware level from the status reply's first two data bytes (x.30a: 0x30A).
int EventLogFirmwareLevel(std::uint8_t data0, std::uint8_t data1);

// The filter time: month 0-11, no time-zone conversion.
std::int64_t SecondsSince1970(int year, int month, int day, int hour, int minute, int second);
// The filter time from the upload dialog's "dd/mm/yyyy" and "hh:mm:ss" texts
// as the clock entry reads them; 0 for an entry it refuses.
std::int64_t EventLogFilterTime(std::string_view date, std::string_view time);

// Comparison 0 "ALL", 1 ">=", 2 "<=", 3 "="; the value is a decimal text.
std::uint8_t EventLogFilterByte(int comparison, std::string_view value);
// The RTU filter from the dialog's RTU text, checked there to be 0 to 255
// or empty (0).
inline constexpr std::int64_t kHighestRtuFilter = 255;
std::uint8_t EventLogRtuFilter(std::string_view text);

// The name of a logged register (#R5.3, #YSYS.SCAN1, ...); "#????" and false
// when the address word names none. With `labels` the project's label
// replaces the name where it has one.
bool EventLogAddressName(int rtu, int address, int bit, const IProjectLookup* labels, std::string& name);

// The names of system events from "SYSLOGS.TXT"'s contents; empty when the
// file is missing.
struct SysLogNames {
  bool present = false;
  std::string text;
};
// "  ???????  " when the file does not list the code.
std::string LookupSysLogName(unsigned code, const SysLogNames& file);

struct EventLogView {
  int firmwareLevel = 0;
  std::span<const EventLogDefinition> definitions;  // older format: the ones read
  const IProjectLookup* labels = nullptr;  // label mode
  SysLogNames sysLogs;
};

std::string EventLogHeader(int firmwareLevel, bool labelMode);
std::string EventLogLine(const EventLogRecord& record, const EventLogView& view);
// The fourteen window lines from record `first` on; empty past the records.
constexpr int kEventLogLines = 14;
std::vector<std::string> EventLogLines(std::span<const EventLogRecord> records, std::size_t first,
                                       const EventLogView& view);

extern const char kEventLogExportHeader[];
// One line of the text export, line feed included (built-in event names).
std::string EventLogExportLine(const EventLogRecord& record, const EventLogView& view);
// Writes the header and a line per record, each ending in a single line feed;
// `afterRecord(i)` runs after record i is written. False (and logged) when the
// file cannot be created or written, with the system's reason in `error`.
bool SaveEventLogsAsText(const std::string& path, std::span<const EventLogRecord> records,
                         const EventLogView& view, const std::function<void(std::size_t)>& afterRecord = {},
                         int* error = nullptr);

}  // namespace Korvane32
