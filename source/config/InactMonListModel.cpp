/*
 * Shows the site's inactivity monitors as list lines and takes edits back into the same table.
 * OpenLine copies an entry into a new entry dialog, that dialog's Ok checks the fields and keeps
 * the numbers in `typed`, and LineAccepted writes them to the table unless another monitor has the
 * port. Leaving the dialog without OK therefore changes nothing, while an accepted line is in the
 * table at once. Port 0 marks an unused monitor throughout.
 */
#include "config/InactMonListModel.h"

#include <cstdio>

namespace Korvane32 {

namespace {

constexpr const char* kListCaption = "Port Inactivity Monitor List";
// The position of a word is the unit number stored in an entry (0, 1 or 2), so reordering the
// words would change what existing entries mean.
const std::vector<std::string> kUnitWords = {"Seconds", "Minutes", "Hours"};

}  // namespace

korvaneInactMonPortCfgModel::korvaneInactMonPortCfgModel() : EntryDialogModel("Monitor Port Configuration") {
  AddRowEdit(kPort, "Target Port:", kTextLimit).number = true;
  AddRowEdit(kTime, "Inactivity Time:", kTextLimit).number = true;
  AddRowList(kUnits, "Units:", kUnitWords);
}

void korvaneInactMonPortCfgModel::LoadRecord(const InactivityMonitorEntry& entry) {
  if (entry.port == 0) {
    SetText(kPort, "");
    SetText(kTime, "");
    return;
  }
  SetText(kPort, std::to_string(entry.port));
  SetText(kTime, std::to_string(entry.time));
  // A stored unit outside 0 to 2 becomes "no selection" (-1).
  Mutable(kUnits).selection = entry.units >= 0 && entry.units < static_cast<int>(kUnitWords.size()) ? entry.units : -1;
}

Refusal korvaneInactMonPortCfgModel::Ok() {
  // The download sends the port as a byte and the time in seconds as a
  // 32-bit number: in minutes or hours it must fit once multiplied.
  const NumberRange ranges[] = {{kPort, FieldRanges::kTargetPort},
                                {kTime, FieldRanges::InactivityTimeRange(Selection(kUnits))}};
  // Must come before the casts below, which would cut a number too big for the entry's fields.
  if (Refusal refused = FirstOutOfRange(*this, ranges, caption)) return refused;
  const long long port = ReadDecimalEntry(Text(kPort));
  const long long time = ReadDecimalEntry(Text(kTime));
  typed = {static_cast<std::int32_t>(port), static_cast<std::uint32_t>(time), Selection(kUnits)};
  return std::nullopt;
}

korvaneInactMonListModel::korvaneInactMonListModel(InactivityMonitors& entries)
    : LineListModel(kListCaption, kHeading, kLines, FixedPitchWidth), entries(entries) {
  LoadList();
}

void korvaneInactMonListModel::LoadList() {
  for (int k = 0; k < kInactivityMonitorCount; ++k)
    SetLine(k, FormatMonitorLine(entries[k].port, entries[k].time, entries[k].units));
}

std::string korvaneInactMonListModel::FormatMonitorLine(int port, unsigned time, int unit) {
  if (port == 0) return " ";
  char number[16];
  std::snprintf(number, sizeof number, "%2d", port);
  std::string line = std::string(13, ' ') + number + std::string(43, ' ') + std::to_string(time) +
                     std::string(38, ' ');
  // A monitor saved without a unit shows none.
  if (unit >= 0 && unit < static_cast<int>(kUnitWords.size())) line += kUnitWords[unit];
  return line;
}

// `index` is skipped so that a monitor can keep its own port: with ports 5, 9, 0, 0, index 1 may
// stay on 9 but not change to 5.
bool korvaneInactMonListModel::IsPortUsed(int port, int index) const {
  if (port == 0) return false;
  for (int i = 0; i < kInactivityMonitorCount; ++i)
    if (i != index && entries[i].port == port) return true;
  return false;
}

EntryDialogModel* korvaneInactMonListModel::OpenLine(int line) {
  if (line < 0 || line >= kInactivityMonitorCount) return nullptr;
  // Destroys the previous entry dialog, so a pointer returned by an earlier call must no longer be
  // used.
  editing = std::make_unique<korvaneInactMonPortCfgModel>();
  editing->LoadRecord(entries[line]);
  return editing.get();
}

Refusal korvaneInactMonListModel::LineAccepted(int line) {
  if (!editing || line < 0 || line >= kInactivityMonitorCount) return std::nullopt;
  const InactivityMonitorEntry& typed = editing->Typed();
  if (IsPortUsed(typed.port, line))
    return FieldFailure{"Selected port is already on the list.", kListCaption, 0, platform::MB_ICONEXCLAMATION};
  entries[line] = typed;
  SetLine(line, FormatMonitorLine(typed.port, typed.time, typed.units));
  return std::nullopt;
}

Refusal korvaneInactMonListModel::Command(int id) {
  // With four monitors these are the ids 305 to 316.
  if (id >= kFirstButton + kInactivityMonitorCount && id < kFirstButton + kLines)
    return FieldFailure{"Only four monitors are available.", kListCaption, 0, platform::MB_ICONASTERISK};
  return std::nullopt;
}

}  // namespace Korvane32
