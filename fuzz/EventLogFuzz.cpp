// Event-log entries and definitions as uploaded from the RTU, decoded by
// firmware level and made into window and export lines.
#include <vector>

#include "FuzzTarget.h"
#include "rtutools/EventLogRecords.h"

K32_FUZZ_TARGET(event_log) {
  using namespace Korvane32;
  const int level = EventLogFirmwareLevel(input.Byte(), input.Byte());
  std::vector<EventLogDefinition> definitions;
  // The remainder gives 0 to 7 definitions: a byte of 10 gives 2.
  const int definitionCount = input.Byte() % 8;
  for (int i = 0; i < definitionCount; ++i) {
    const auto bytes = input.Take(18);
    // Take returns a short piece once the input runs out, and a partial definition ends the run
    // before any entry is decoded.
    if (bytes.size() < 18) return;
    definitions.push_back(DecodeEventLogDefinition(bytes));
  }
  EventLogView view;
  view.firmwareLevel = level;
  view.definitions = definitions;
  view.sysLogs.present = true;
  view.sysLogs.text = "1 Power up\r\n2 Cold start\r\n";
  std::vector<EventLogRecord> records;
  const std::size_t size = EventLogEntrySize(level);
  // A short last piece ends the loop undecoded. The size must be above 0, or an empty piece would
  // match it forever.
  for (auto entry = input.Take(size); entry.size() == size; entry = input.Take(size))
    records.push_back(DecodeEventLogEntry(entry, level));
  for (const EventLogRecord& record : records) (void)EventLogExportLine(record, view);
  (void)EventLogLines(records, 0, view);
}
