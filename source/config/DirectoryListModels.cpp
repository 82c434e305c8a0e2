/*
 * Runs two paged directory lists and the small dialogs that edit one line of them. OpenLine builds
 * a dialog model from the entry behind a line, its Ok checks the fields and keeps them as a typed
 * entry, and LineAccepted then refuses duplicates or writes the entry into the site's table and
 * redraws. LineAccepted therefore does nothing unless OpenLine came first. Target RTU 0 marks an
 * empty entry in both tables.
 */
#include "config/DirectoryListModels.h"

#include <cstdio>
#include <span>

#include "config/CombSort.h"
#include "shell/Folders.h"
#include "site/TextField.h"

namespace Korvane32 {

namespace {

constexpr const char* kPhoneCaption = "Site Phone Directory";
constexpr const char* kTmrCaption = "Site TMR Directory";
// Both number arrays of an entry must have this length: NumberWithoutBlanks takes a reference to
// an array of exactly this size, so it would not compile for another.
constexpr std::size_t kNumberField = sizeof PhoneDirectoryEntry{}.primary;
constexpr std::size_t kPrefixColumn = 30;
constexpr std::size_t kIdentityColumn = 70;

std::string NumberWithoutBlanks(const char (&number)[kNumberField]) {
  std::string text(FieldText(number));
  RemoveBlanks(text, kNumberField);
  return text;
}

// The RTU decides, not the value: a prefix of 0 under RTU 5 shows as "0", while under RTU 0 the
// field stays blank.
std::string EmptyOr(int rtu, long long value) { return rtu == 0 ? std::string() : std::to_string(value); }

}  // namespace

// ---- Phone Directory Configuration ----

korvanePhoneDirCfgModel::korvanePhoneDirCfgModel() : EntryDialogModel("Phone Directory Configuration") {
  AddRowEdit(kTarget, "Target RTU:", 3).number = true;
  AddRowEdit(kPrimary, "Primary Phone Number:", kNumberLimit);
  AddRowEdit(kSecondary, "Secondary Phone Number:", kNumberLimit);
}

void korvanePhoneDirCfgModel::LoadRecord(const PhoneDirectoryEntry& entry) {
  SetText(kTarget, EmptyOr(entry.rtu, entry.rtu));
  SetText(kPrimary, entry.rtu == 0 ? std::string_view() : FieldText(entry.primary));
  SetText(kSecondary, entry.rtu == 0 ? std::string_view() : FieldText(entry.secondary));
}

// `typed` changes only once the target is in range, so a refused OK leaves the previously accepted
// entry in place. Target 0 passes and makes the entry empty.
Refusal korvanePhoneDirCfgModel::Ok() {
  const long long target = ReadDecimalEntry(Text(kTarget));
  if (!FieldRanges::kTargetRtu.Holds(target)) return RangeFailure(FieldRanges::kTargetRtu, caption, kTarget);
  PhoneDirectoryEntry entry;
  entry.rtu = static_cast<std::uint8_t>(target);
  CopyField(entry.primary, Text(kPrimary));
  CopyField(entry.secondary, Text(kSecondary));
  typed = entry;
  return std::nullopt;
}

// ---- Site Phone Directory ----

korvanePhoneDirModel::korvanePhoneDirModel(PhoneDirectoryWork& work, TextMeasure measure)
    : PagedLineListModel(kPhoneCaption, kHeading, kLinesPerPage, kPageCount, std::move(measure)),
      entries(work.entries) {
  AddPageUpDown(kPageUp, kPageDown);
  ShowPage();
}

void korvanePhoneDirModel::ShowPage() {
  SortEntries();
  PagedLineListModel::ShowPage();
}

// Reorders the site's own table, not a copy, so an index taken before this call may name another
// entry afterwards.
void korvanePhoneDirModel::SortEntries() {
  CombSortByAddress(std::span<PhoneDirectoryEntry>(entries, kPhoneDirectorySize),
                    [](const PhoneDirectoryEntry& entry) { return entry.rtu; });
}

std::string korvanePhoneDirModel::FormatEntryLine(const PhoneDirectoryEntry& entry) const {
  if (entry.rtu == 0) return " ";
  std::string line = std::to_string(entry.rtu);
  PadToColumn(line, 125);
  line += NumberWithoutBlanks(entry.primary);
  PadToColumn(line, 322);
  line += NumberWithoutBlanks(entry.secondary);
  return line;
}

// The entry at `index` is skipped so that an edited line may keep its own RTU. Address 0 is never
// a duplicate, since many lines can be empty at once.
bool korvanePhoneDirModel::IsRtuListed(int rtu, int index) const {
  if (rtu == 0) return false;
  for (int i = 0; i < kPhoneDirectorySize; ++i)
    if (i != index && entries[i].rtu == rtu) return true;
  return false;
}

// `line` counts within the current page and IndexOf turns it into a table index. The list owns the
// returned model, which lives until the next OpenLine replaces it.
EntryDialogModel* korvanePhoneDirModel::OpenLine(int line) {
  if (line < 0 || line >= kLinesPerPage) return nullptr;
  editing = std::make_unique<korvanePhoneDirCfgModel>();
  editing->LoadRecord(entries[IndexOf(line)]);
  return editing.get();
}

Refusal korvanePhoneDirModel::LineAccepted(int line) {
  if (!editing || line < 0 || line >= kLinesPerPage) return std::nullopt;
  PhoneDirectoryEntry scratch;
  editing->StoreRecord(scratch);
  RemoveBlanks(scratch.primary, kNumberField);
  RemoveBlanks(scratch.secondary, kNumberField);
  // The index must be taken and used before ShowPage, which sorts the table again and may move the
  // new entry to another line or page.
  const int index = IndexOf(line);
  if (IsRtuListed(scratch.rtu, index))
    return FieldFailure{"Selected RTU is already in the list.", kPhoneCaption, 0, platform::MB_ICONHAND};
  entries[index] = scratch;
  ShowPage();
  return std::nullopt;
}

// ---- TMR Directory Configuration ----

korvaneTMRDirCfgModel::korvaneTMRDirCfgModel() : EntryDialogModel("TMR Directory Configuration") {
  AddRowEdit(kTarget, "Target RTU:", 3).number = true;
  AddRowEdit(kPrefix, "TMR Prefix:", 3).number = true;
  AddRowEdit(kIdentity, "TMR Identity:", 5).number = true;
}

void korvaneTMRDirCfgModel::LoadRecord(const TmrDirectoryEntry& entry) {
  SetText(kTarget, EmptyOr(entry.rtu, entry.rtu));
  SetText(kPrefix, EmptyOr(entry.rtu, entry.prefix));
  SetText(kIdentity, EmptyOr(entry.rtu, entry.identity));
}

Refusal korvaneTMRDirCfgModel::Ok() {
  // Target and prefix are bytes; the download sends the identity as a 16-bit word.
  const NumberRange ranges[] = {{kTarget, FieldRanges::kTargetRtu},
                                {kPrefix, FieldRanges::kTmrPrefix},
                                {kIdentity, FieldRanges::kTmrIdentity}};
  // All three ranges are checked before the casts below, so narrowing loses nothing. The first
  // field that fails is the one reported.
  if (Refusal refused = FirstOutOfRange(*this, ranges, caption)) return refused;
  TmrDirectoryEntry entry;
  entry.rtu = static_cast<std::uint8_t>(ReadDecimalEntry(Text(kTarget)));
  entry.prefix = static_cast<std::uint8_t>(ReadDecimalEntry(Text(kPrefix)));
  entry.identity = static_cast<std::int32_t>(ReadDecimalEntry(Text(kIdentity)));
  typed = entry;
  return std::nullopt;
}

// ---- Site TMR Directory ----

korvaneTMRDirModel::korvaneTMRDirModel(TmrDirectoryWork& work)
    : PagedLineListModel(kTmrCaption, kHeading, kLinesPerPage, kPageCount, FixedPitchWidth), work(work) {
  AddPaging({{kTogglePage, "Page &Up/Down"}});
  // The first page is shown here rather than by the base constructor because EntryLine reads
  // `work`, which is bound only after the base is built.
  LoadList();
}

// Columns count characters here. RTU 5, prefix 12 and identity 345 give seven characters ending in
// "5", blanks up to column 30, "12", blanks up to column 70, then "345".
std::string korvaneTMRDirModel::FormatTmrLine(const TmrDirectoryEntry& entry) {
  if (entry.rtu == 0) return " ";
  char rtu[16];
  std::snprintf(rtu, sizeof rtu, "    %3d", entry.rtu);
  std::string line = rtu;
  line.resize(kPrefixColumn, ' ');
  line += std::to_string(entry.prefix);
  line.resize(kIdentityColumn, ' ');
  return line + std::to_string(entry.identity);
}

Refusal korvaneTMRDirModel::IsEntryRefused(int rtu, int index) const {
  // An empty target clears the entry, whatever the site's own address.
  if (rtu == 0) return std::nullopt;
  if (rtu == work.siteAddress)
    return FieldFailure{"Cannot dial this site.", kTmrCaption, 0, platform::MB_ICONEXCLAMATION};
  for (int i = 0; i < kTmrDirectorySize; ++i)
    if (i != index && work.entries[i].rtu == rtu)
      return FieldFailure{"Selected RTU is already on the list.", kTmrCaption, 0, platform::MB_ICONASTERISK};
  return std::nullopt;
}

EntryDialogModel* korvaneTMRDirModel::OpenLine(int line) {
  if (line < 0 || line >= kLinesPerPage) return nullptr;
  editing = std::make_unique<korvaneTMRDirCfgModel>();
  editing->LoadRecord(work.entries[IndexOf(line)]);
  return editing.get();
}

Refusal korvaneTMRDirModel::LineAccepted(int line) {
  if (!editing || line < 0 || line >= kLinesPerPage) return std::nullopt;
  const TmrDirectoryEntry& typed = editing->Typed();
  const int index = IndexOf(line);
  if (Refusal refused = IsEntryRefused(typed.rtu, index)) return refused;
  // Unlike the phone directory, this table is not sorted on acceptance, so the entry stays at the
  // index it was opened from.
  work.entries[index] = typed;
  ShowPage();
  return std::nullopt;
}

Refusal korvaneTMRDirModel::Command(int id) {
  if (id == kTogglePage) TogglePage();
  return std::nullopt;
}

}  // namespace Korvane32
