/*
 * Edits a working copy of the module entries; only the last steps of Ok write to the site. Adding,
 * deleting, configuring and importing all take the same path: change the entries, set the modified
 * flag, rebuild the list box text with ShowLines, then choose a line. Because the lines are
 * rebuilt in entry order, the selected line number is also the index into the entries. An import
 * replaces the entries only after the RTU has sent a usable reply.
 */
#include "config/IOModulesListModel.h"

#include <algorithm>
#include <cstdio>

#include "comms/FunctionCode.h"
#include "comms/KorvaneV2Comms.h"
#include "platform/MessageBox.h"
#include "site/KorvaneSiteDocument.h"

namespace Korvane32 {

namespace {

constexpr const char* kAddCaption = "Add IO Module";
constexpr const char* kImportCaption = "Import I/O Module List";
constexpr const char* kOkCaption = "IO Modules";
// The two columns sit under kHeaderText: "Slot #" with three spaces makes 9 characters, and
// "Module Type" with three more ends at 23.
constexpr int kSlotColumnEnd = 9;
constexpr int kTypeColumnEnd = 23;

// The RTU's module report: the hardware overview block.
constexpr std::uint8_t kModuleBlock = 0x84;
// Counts the bytes filled in below. The frame's own length byte says 11, two more, and the request
// buffer has room for them.
constexpr int kRequestLength = 9;
constexpr int kCountByte = 9;
constexpr int kFirstEntryByte = 10;  // slot s: type at 10 + 2s, version at 11 + 2s
// From this version on, a module reported as kModuleFy31 is listed as kModuleFy4x.
constexpr std::uint8_t kNewerFyVersion = 11;

// Only lengthens: a text that already fills its column is kept whole and pushes the next one
// right.
void PadTo(std::string& line, std::size_t width) {
  if (line.size() < width) line.append(width - line.size(), ' ');
}

void AppendNumber(std::string& line, int value) { line += std::to_string(value); }

// Bytes 6 to 12 hold one counter each: the high half picks the letter, the low half is the channel
// minus one. So 0x23 gives "P4,". The comma after the last option stays.
std::string Qd40Options(const IOModuleRecord& record) {
  std::string options;
  if (record.params[0] != 0 || record.params[1] != 0) options += "SOE,";
  for (int k = 6; k <= 12; ++k) {
    const std::uint8_t counter = record.params[k];
    // Up to 15 the high half is zero, so no counter type is set and nothing is shown.
    if (counter <= 15) continue;
    switch (counter >> 4) {
      case 1: options += 'F'; break;
      case 2: options += 'P'; break;
      case 3: options += 'Q'; break;
      default: break;
    }
    AppendNumber(options, (counter & 0x0F) + 1);
    options += ',';
  }
  return options;
}

// The low three bits choose the range. Bit 3 matters for range 1 alone: 0x01 reads 0-20mA and 0x09
// reads 4-20mA.
std::string Qa40Options(const IOModuleRecord& record) {
  switch (record.params[0] & 0x07) {
    case 1: return record.params[0] & 0x08 ? "Range=4-20mA" : "Range=0-20mA";
    case 2: return "Range=+/-10V";
    case 3: return "Range=+/-5V, 20mA";
    case 4: return "Range=+/-2.5V, 10mA";
    case 5: return "Range= +/-1.25V, 5mA";
    default: return {};
  }
}

// The same parameter byte means something different for each module type, so the type has to be
// decided before a byte is read.
std::string Options(const IOModuleRecord& record) {
  const std::uint8_t* p = record.params;
  char text[32];
  switch (record.moduleType) {
    case kModuleQd40: return Qd40Options(record);
    case kModuleQa34:
      if (p[0] == 0) return {};
      std::snprintf(text, sizeof text, "ScanRate=%i secs", p[0]);
      return text;
    case kModuleQa40: return Qa40Options(record);
    case kModuleFy4x:
      // The capacity is kept in tenths: 75 becomes "Batt=SLA,7.5AH", and 0 leaves the capacity
      // out.
      if (p[1] == 0) return "Batt=SLA";
      std::snprintf(text, sizeof text, "Batt=SLA,%i.%iAH", p[1] / 10, p[1] % 10);
      return text;
    default: return p[0] & 0x80 ? "FailSafe" : "";
  }
}

// The entries the reply's length byte leaves room for, at most 64.
int ReportedSlots(const std::uint8_t* reply) {
  // A frame length of 27 leaves room for (27 - 1 - 10) / 2 = 8 entries. A reply too short for one
  // would give a negative number and counts as 0, so a large count byte cannot carry the import
  // loop past the data received.
  const int room = std::max(0, (FrameLength(reply) - 1 - kFirstEntryByte) / 2);
  return std::min({int{reply[kCountByte]}, kIoModuleCapacity, room});
}

}  // namespace

IOModulesListModel::IOModulesListModel(korvaneSiteDocument& site, korvaneV2Comms& comms)
    : ConfigDialogModel("I/O Modules List"), site(site), comms(comms), modified(site.modified) {
  // A stored count outside the table's range is clamped, so the loop never reads beyond the
  // capacity.
  const int count = std::clamp(site.ioModuleCount, 0, kIoModuleCapacity);
  for (int i = 0; i < count; ++i) entries.push_back(EntryOf(site.ioModules[i]));
  AddLabel(kHeader, kHeaderText);
  AddListBox(kList);
  AddButton(kAdd, "&Add");
  AddButton(kDelete, "&Delete");
  AddButton(kConfigure, "&Configure");
  AddButton(kReadFromRtu, "&Read I/O Module types from RTU");
  // The list box must exist by now, since both calls work on its items and selection.
  ShowLines();
  SelectLine(entries.empty() ? -1 : 0);
}

// Slot 5 becomes " 5" padded to 9 characters, then the type name padded to 23, then the options,
// which may be empty.
std::string IOModulesListModel::ModuleDescription(const IOModuleEntry& entry) {
  std::string line = " ";
  AppendNumber(line, entry.slotNumber);
  PadTo(line, kSlotColumnEnd);
  line += ModuleListLineName(entry.record.moduleType);
  PadTo(line, kTypeColumnEnd);
  return line + Options(entry.record);
}

// Leaves the selection alone, so callers set it afterwards to a line that exists in the new list.
void IOModulesListModel::ShowLines() {
  std::vector<std::string>& lines = Mutable(kList).items;
  lines.clear();
  for (const IOModuleEntry& entry : entries) lines.push_back(ModuleDescription(entry));
}

// A full list is refused before the dialog opens, and a duplicate slot after it; cancelling
// changes nothing.
Refusal IOModulesListModel::CmAddModule(const ModuleDialogRun& run) {
  if (static_cast<int>(entries.size()) >= kIoModuleCapacity)
    return FieldFailure{"Cannot add new I/O Module.\nMaximum number of modules reached.", kAddCaption};
  IOModuleAddModel add;
  if (!run(add, IOModuleAddModel::kResource)) return std::nullopt;
  IOModuleEntry entry = add.Entry();
  const auto sameSlot = [&](const IOModuleEntry& e) { return e.slotNumber == entry.slotNumber; };
  if (std::any_of(entries.begin(), entries.end(), sameSlot))
    return FieldFailure{"Cannot add new I/O Module.\nDuplicate address.", kAddCaption};
  if (entry.record.moduleType == kModuleQa34) entry.record.params[0] = 2;  // scan every 2 seconds
  const auto at = std::find_if(entries.begin(), entries.end(),
                               [&](const IOModuleEntry& e) { return e.slotNumber > entry.slotNumber; });
  // Taken before the insert, which invalidates the iterator.
  const int line = static_cast<int>(at - entries.begin());
  entries.insert(at, entry);
  modified = 1;
  ShowLines();
  SelectLine(line);
  return std::nullopt;
}

void IOModulesListModel::CmDeleteModule() {
  const int line = Selection(kList);
  if (line < 0 || line >= static_cast<int>(entries.size())) return;
  entries.erase(entries.begin() + line);
  modified = 1;
  ShowLines();
  SelectLine(entries.empty() ? -1 : std::min(line, static_cast<int>(entries.size()) - 1));
}

void IOModulesListModel::CmConfigureModule(const ModuleDialogRun& run) {
  const int line = Selection(kList);
  if (line < 0 || line >= static_cast<int>(entries.size())) return;
  // The dialog holds a reference to this copy, so the copy is declared first and outlives it.
  // Cancelling drops the copy and the list entry stays as it was.
  IOModuleEntry edited = entries[line];
  std::unique_ptr<IOModuleConfigModel> dialog = MakeModuleConfigModel(edited);
  if (!run(*dialog, dialog->Resource())) return;
  // The entry keeps its place even when its slot changed; OK checks the slots.
  entries[line] = edited;
  modified = 1;
  ShowLines();
  SelectLine(line);
}

// Asks before overwriting unless the list is empty. Until the reply's code has been checked, each
// way out leaves the entries and the modified flag unchanged.
Refusal IOModulesListModel::ImportFromRtu() {
  if (!entries.empty() &&
      platform::MessageBox("This will overwrite the existing I/O Module List.\nDo you want to do this?",
                           kImportCaption, platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
    return std::nullopt;
  // The request and its acknowledgement belong together: no poll between them.
  auto conversation = comms.Conversation();
  comms.ReDetectPort(comms.RtuAddress() == 0);
  std::uint8_t request[kRequestLength + 2] = {static_cast<std::uint8_t>(comms.RtuAddress()),
                                              kRequestLength + 2,
                                              static_cast<std::uint8_t>(comms.PcAddress()),
                                              0,
                                              0,
                                              static_cast<std::uint8_t>(GetDataBlocks::kCode),
                                              0x01,
                                              0x00,
                                              kModuleBlock};
  std::uint8_t reply[kMaxFrameSize] = {};
  // A failed exchange adds no message here; the old list stays and its first line is selected.
  if (!comms.ConverseWait(request, kRequestLength, reply, 0)) {
    SelectLine(entries.empty() ? -1 : 0);
    return std::nullopt;
  }
  if (FrameCode(reply) != SendDataBlock::kCode)
    return FieldFailure{"Comms Error. I/O Module List was not modified.", kImportCaption};
  // The acknowledgement repeats the reply's frame number and is sent only for a reply with the
  // expected code.
  comms.SendSimpleAck(comms.RtuAddress(), 0, reply[kFrameNumberAt]);

  // The report gives only type and version, so parameters configured earlier are dropped with the
  // old entries.
  entries.clear();
  modified = 1;
  const int slots = ReportedSlots(reply);
  for (int s = 0; s < slots; ++s) {
    // The slot follows from the position: s = 4 reads bytes 18 and 19 and becomes slot 5. Skipped
    // types therefore leave gaps and do not shift later slots.
    std::uint8_t code = reply[kFirstEntryByte + 2 * s];
    const std::uint8_t version = reply[kFirstEntryByte + 2 * s + 1];
    // Looked up with the code as reported, before the version can change it below.
    const ModuleType* type = FindModuleType(code);
    if (!type || !type->takenFromRtu) continue;
    if (code == kModuleFy31 && version >= kNewerFyVersion) code = kModuleFy4x;
    IOModuleEntry entry;
    entry.record.slot = static_cast<std::uint8_t>(s);
    entry.record.moduleType = code;
    entry.slotNumber = s + 1;
    entries.push_back(entry);
  }
  ShowLines();
  SelectLine(entries.empty() ? -1 : 0);
  return std::nullopt;
}

// Both checks run over the whole list before the first write, so a refusal leaves the site's table
// as it was.
Refusal IOModulesListModel::Ok() {
  for (std::size_t i = 0; i < entries.size(); ++i)
    for (std::size_t j = i + 1; j < entries.size(); ++j)
      if (entries[i].slotNumber == entries[j].slotNumber)
        return FieldFailure{"Module slot numbers must be unique.", kOkCaption, 0, platform::MB_ICONEXCLAMATION};
  for (const IOModuleEntry& entry : entries)
    if (entry.slotNumber < 1 || entry.slotNumber > kIoModuleCapacity)
      return FieldFailure{"Module slot numbers must be between 1 and " + std::to_string(kIoModuleCapacity) + ".",
                          kOkCaption, 0, platform::MB_ICONEXCLAMATION};
  // Clears the whole table first, so that no old record remains behind a list that has become
  // shorter.
  for (int i = 0; i < kIoModuleCapacity; ++i) site.ioModules[i] = IOModuleRecord{};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    site.ioModules[i] = entries[i].record;
    // The range check above makes this fit the byte: slots 1 to 64 are stored as 0 to 63.
    site.ioModules[i].slot = static_cast<std::uint8_t>(entries[i].slotNumber - 1);
  }
  site.ioModuleCount = static_cast<int>(entries.size());
  // Without an edit this is the value copied at construction, so OK alone does not mark the site
  // as modified.
  site.modified = modified;
  return std::nullopt;
}

}  // namespace Korvane32
