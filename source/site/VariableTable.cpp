// The site's variables: records in address order with a second index in label
// order, and the variables file beside the site file.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <unordered_set>
#include <utility>

#include "shell/Folders.h"
#include "shell/ProgramLogger.h"
#include "site/KorvaneSiteDocument.h"
#include "shell/SafeFile.h"
#include "shell/SideFile.h"
#include "shell/ReadWholeFile.h"
#include "shell/FileSizeLimits.h"
#include "site/SiteProject.h"
#include "site/TextField.h"

int korvaneSiteDocument::FindAddressPosition(std::string_view address) const {
  return FindSortedPosition(variableCount,
                            [&](int i) { return CompareAddresses(address, FieldText(variables[i].address)); });
}

// The place in labelIndex where `label` stands or would be inserted.
int korvaneSiteDocument::LabelSlot(std::string_view label) const {
  int low = 0;
  int high = variableCount;
  while (low < high) {
    const int middle = (low + high) / 2;
    if (CompareLabels(FieldText(variables[labelIndex[middle]].label), label) < 0)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

int korvaneSiteDocument::FindLabelPosition(std::string_view label) const {
  const int slot = LabelSlot(label);
  return slot < variableCount ? labelIndex[slot] : variableCount;
}

int korvaneSiteDocument::GetLabelByAddress(std::string_view address, std::string& labelOut) const {
  const int position = FindAddressPosition(address);
  if (position >= variableCount) return 1;
  const VariableRecord& record = variables[position];
  labelOut = FieldText(record.label);
  return FieldText(record.address) == address ? 0 : 2;
}

int korvaneSiteDocument::GetAddressByLabel(std::string_view label, std::string& addressOut) const {
  const int position = FindLabelPosition(label);
  if (position >= variableCount) return 1;
  const VariableRecord& record = variables[position];
  addressOut = FieldText(record.address);
  return FieldText(record.label) == label ? 0 : 2;
}

int korvaneSiteDocument::AddVariable(std::string_view label, std::uint8_t type,
                                     std::string_view address, std::string_view description) {
  // The table has room for kMaxVariables; a full table refuses rather than overrun.
  if (variableCount >= kMaxVariables) return -1;
  VariableRecord record;
  CopyField(record.label, label);
  record.type = type;
  CopyField(record.address, address);
  CopyField(record.description, description);
  const std::string_view storedLabel = FieldText(record.label);
  const std::string_view storedAddress = FieldText(record.address);

  // The address's place, and the label's place in label order; either one
  // taken already refuses the variable.
  const int position = FindAddressPosition(storedAddress);
  if (position < variableCount && FieldText(variables[position].address) == storedAddress) return -1;
  const int slot = LabelSlot(storedLabel);
  if (slot < variableCount && FieldText(variables[labelIndex[slot]].label) == storedLabel) return -1;

  std::move_backward(variables.begin() + position, variables.begin() + variableCount,
                     variables.begin() + variableCount + 1);
  variables[position] = record;
  if (position < variableCount)
    for (int i = 0; i < variableCount; ++i)
      if (labelIndex[i] >= position) ++labelIndex[i];
  // The new label goes where the label order puts it. (Looking up the record
  // that follows it and inserting before that record's entry goes wrong when
  // the label sorts last and the new record is not the last one.)
  std::move_backward(labelIndex.begin() + slot, labelIndex.begin() + variableCount,
                     labelIndex.begin() + variableCount + 1);
  labelIndex[slot] = position;
  ++variableCount;

  if (ISiteProject* project = OpenProject())
    project->AddVariable(storedLabel, type, static_cast<std::uint8_t>(siteAddress), storedAddress,
                         FieldText(record.description));
  modified = 1;
  return position;
}

void korvaneSiteDocument::DeleteVariable(int index) {
  if (index < 0 || index >= variableCount) return;
  const VariableRecord& record = variables[index];
  if (ISiteProject* project = OpenProject()) {
    const auto site = static_cast<std::uint8_t>(siteAddress);
    const std::string_view address = FieldText(record.address);
    const int position = project->FindVariablePosition(site, address);
    std::string label;
    if (project->GetLabelByAddress(site, address, label) == 0) project->DeleteVariable(position);
  }

  int out = 0;
  for (int i = 0; i < variableCount; ++i) {
    const int entry = labelIndex[i];
    if (entry == index) continue;
    labelIndex[out++] = entry > index ? entry - 1 : entry;
  }
  std::move(variables.begin() + index + 1, variables.begin() + variableCount,
            variables.begin() + index);
  --variableCount;
  variables[variableCount] = VariableRecord{};
  modified = 1;
}

std::filesystem::path korvaneSiteDocument::VariablesFilePath() const {
  return ChangeExtension(docPath.string(), ".VAR");
}

bool korvaneSiteDocument::LoadVariables(std::istream& in) {
  std::ostringstream text;
  text << in.rdbuf();
  return LoadVariables(std::string_view(text.str()));
}

namespace {

// Label order by whole numbers: a label field is zero-padded after its text
// and a label holds no NUL, so its bytes read big-endian and compared unsigned
// order as CompareLabels orders the texts, and equal fields mean equal labels.
// A key is one word: a chunk of the label (its next 52 bits from a byte
// offset) above the record number. A word sorts faster than a pair, and the
// number in the low bits keeps equal chunks in record order.
constexpr int kRecordBits = 12;
constexpr std::uint64_t kRecordMask = (std::uint64_t{1} << kRecordBits) - 1;
constexpr int kLabelBytes = sizeof VariableRecord::label;
// Whole bytes a chunk covers (it covers half a byte more): the offset of the
// next chunk of a run of keys that share one.
constexpr int kChunkBytes = 6;
static_assert(kMaxVariables <= (1 << kRecordBits), "a record number fits below a label chunk");

std::uint64_t BigEndianWord(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word;
}

// Whether record a's address text comes before b's byte by byte, as
// CompareLabels orders them: the field is zero-padded after its text, which
// holds no NUL, so its first sixteen bytes read big-endian compare the same.
bool AddressTextBefore(const VariableRecord& a, const VariableRecord& b) {
  static_assert(sizeof VariableRecord::address == 17, "an address text fits the field's first sixteen bytes");
  const std::uint64_t aHigh = BigEndianWord(a.address);
  const std::uint64_t bHigh = BigEndianWord(b.address);
  if (aHigh != bHigh) return aHigh < bHigh;
  return BigEndianWord(a.address + 8) < BigEndianWord(b.address + 8);
}

// Bytes [offset, offset + 8) of a label field, zeros past its end.
std::uint64_t LabelWord(const char (&label)[kLabelBytes], int offset) {
  constexpr int kLastWord = kLabelBytes - 8;
  if (offset <= kLastWord) return BigEndianWord(label + offset);
  if (offset >= kLabelBytes) return 0;
  return BigEndianWord(label + kLastWord) << (8 * (offset - kLastWord));
}

std::uint64_t ChunkKey(const VariableRecord& record, int offset, int number) {
  return (LabelWord(record.label, offset) & ~kRecordMask) | static_cast<std::uint64_t>(number);
}

// Sorts `count` keys of records whose labels agree before `offset` and writes
// their record numbers in label order to `out`. Each run of keys with the same
// chunk is sorted again by the labels' next chunk, in the keys' own room; a
// run past the label's end holds equal labels, which clears `distinct`.
void SortChunkKeys(const VariableRecord* records, std::uint64_t* keys, int* out, int count, int offset,
                   bool& distinct) {
  if (count <= 16) {
    // Most runs are this short: a plain insertion costs less than a sort call.
    for (int i = 1; i < count; ++i) {
      const std::uint64_t key = keys[i];
      int j = i;
      for (; j > 0 && key < keys[j - 1]; --j) keys[j] = keys[j - 1];
      keys[j] = key;
    }
  } else {
    std::sort(keys, keys + count);
  }
  for (int i = 0; i < count; ++i) out[i] = static_cast<int>(keys[i] & kRecordMask);
  const int next = offset + kChunkBytes;
  for (int i = 1; i < count; ++i) {
    if ((keys[i] ^ keys[i - 1]) > kRecordMask) continue;
    const int first = i - 1;
    int end = i + 1;
    while (end < count && (keys[end] ^ keys[first]) <= kRecordMask) ++end;
    i = end;
    if (next >= kLabelBytes) {
      distinct = false;
    } else if (end - first == 2) {
      // Two labels, the commonest run: compared directly, by their next
      // words and, when those agree, by the rest.
      const VariableRecord& a = records[out[first]];
      const VariableRecord& b = records[out[first + 1]];
      const std::uint64_t wordA = LabelWord(a.label, next);
      const std::uint64_t wordB = LabelWord(b.label, next);
      int order = wordA < wordB ? -1 : wordA > wordB ? 1 : 0;
      if (order == 0) order = std::memcmp(a.label + next, b.label + next, kLabelBytes - next);
      if (order == 0) distinct = false;
      if (order > 0) std::swap(out[first], out[first + 1]);
    } else {
      for (int k = first; k < end; ++k) keys[k] = ChunkKey(records[out[k]], next, out[k]);
      SortChunkKeys(records, keys + first, out + first, end - first, next, distinct);
    }
  }
}

// Puts the first `count` entries of `index` in the label order of the first
// `count` records (equal labels in record order); false when two records have
// the same label. The first chunk starts after the bytes every label shares.
bool SortByLabel(const std::vector<VariableRecord>& records, std::vector<int>& index, int count) {
  if (count == 0) return true;
  const std::unique_ptr<std::uint64_t[]> keys(new std::uint64_t[count]);
  const std::uint64_t first = BigEndianWord(records[0].label);
  std::uint64_t differing = 0;
  for (int i = 0; i < count; ++i) {
    const std::uint64_t word = BigEndianWord(records[i].label);
    differing |= word ^ first;
    keys[i] = (word & ~kRecordMask) | static_cast<std::uint64_t>(i);
  }
  const int shared = differing == 0 ? 8 : std::countl_zero(differing) / 8;
  if (shared > 0)
    for (int i = 0; i < count; ++i) keys[i] = ChunkKey(records[i], shared, i);
  bool distinct = true;
  SortChunkKeys(records.data(), keys.get(), index.data(), count, shared, distinct);
  return distinct;
}

struct AddressKey {
  RegisterAddress parsed;
  std::string_view text;
  int index;
};

bool AddressBefore(const AddressKey& a, const AddressKey& b) {
  return CompareParsedAddresses(a.parsed, a.text, b.parsed, b.text) < 0;
}

}  // namespace

// Gives the same table as adding the lines one by one with AddVariable (the
// first of two equal labels or addresses wins, duplicates do not count towards
// the limit), but sorts once instead of inserting 3000 times. A file without
// repeated labels or addresses (every file this program writes) is read
// straight into the table; one with repeats is read again line by line.
bool korvaneSiteDocument::LoadVariables(std::string_view text) {
  if (!LoadVariablesWithoutRepeats(text)) LoadVariablesOneByOne(text);
  modified = 0;
  return true;
}

bool korvaneSiteDocument::LoadVariablesWithoutRepeats(std::string_view text) {
  variableCount = 0;
  int count = 0;
  bool inOrder = true;  // a file this program wrote is in address order already
  std::uint64_t previousKey = 0;
  VariableFileReader reader(text);
  while (count < kMaxVariables && reader.Next(variables[count])) {
    const std::uint64_t key = AddressOrderKey(reader.Address());
    if (count > 0 && inOrder)
      inOrder = previousKey < key ||
                (previousKey == key && AddressTextBefore(variables[count - 1], variables[count]));
    previousKey = key;
    ++count;
  }

  // A repeated label or address sends the file the slow way.
  if (!SortByLabel(variables, labelIndex, count)) return false;
  std::vector<int> position;  // where each record of the file goes in address order
  if (!inOrder) {
    std::vector<AddressKey> order;
    order.reserve(count);
    for (int i = 0; i < count; ++i) {
      const std::string_view address = FieldText(variables[i].address);
      order.push_back({ParseRegisterAddress(address), address, i});
    }
    // Equal addresses sort next to each other.
    std::sort(order.begin(), order.end(), AddressBefore);
    for (int i = 1; i < count; ++i)
      if (!AddressBefore(order[i - 1], order[i])) return false;
    position.resize(count);
    for (int i = 0; i < count; ++i) position[order[i].index] = i;
  }

  if (ISiteProject* project = OpenProject())
    for (int i = 0; i < count; ++i) {
      const VariableRecord& record = variables[i];
      project->AddVariable(FieldText(record.label), record.type, static_cast<std::uint8_t>(siteAddress),
                           FieldText(record.address), FieldText(record.description));
    }

  if (!inOrder) {
    const std::vector<VariableRecord> fileOrder(variables.begin(), variables.begin() + count);
    for (int i = 0; i < count; ++i) variables[position[i]] = fileOrder[i];
    for (int i = 0; i < count; ++i) labelIndex[i] = position[labelIndex[i]];
  }
  variableCount = count;
  return true;
}

void korvaneSiteDocument::LoadVariablesOneByOne(std::string_view text) {
  variableCount = 0;
  // Room for every record up front: the sets below look into the records.
  std::vector<VariableRecord> loaded;
  loaded.reserve(kMaxVariables);
  std::unordered_set<std::string_view> labels(2 * kMaxVariables);
  std::unordered_set<std::string_view> addresses(2 * kMaxVariables);
  VariableFileReader reader(text);
  while (static_cast<int>(loaded.size()) < kMaxVariables) {
    VariableRecord& record = loaded.emplace_back();
    if (!reader.Next(record)) {
      loaded.pop_back();
      break;
    }
    // A label or address already present is dropped without a message.
    const std::string_view label = FieldText(record.label);
    const std::string_view address = FieldText(record.address);
    if (labels.contains(label) || addresses.contains(address)) {
      loaded.pop_back();
      continue;
    }
    labels.insert(label);
    addresses.insert(address);
    if (ISiteProject* project = OpenProject())
      project->AddVariable(label, record.type, static_cast<std::uint8_t>(siteAddress), address,
                           FieldText(record.description));
  }

  std::vector<AddressKey> order;
  order.reserve(loaded.size());
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    const std::string_view address = FieldText(loaded[i].address);
    order.push_back({ParseRegisterAddress(address), address, static_cast<int>(i)});
  }
  std::sort(order.begin(), order.end(), AddressBefore);
  variableCount = static_cast<int>(loaded.size());
  for (int i = 0; i < variableCount; ++i) variables[i] = loaded[order[i].index];
  SortByLabel(variables, labelIndex, variableCount);
}

bool korvaneSiteDocument::LoadVariablesFile() {
  variableCount = 0;
  if (docPath.empty()) return false;
  const auto read = [](const std::filesystem::path& path) {
    return ReadWholeFileTelling(path, FileSizeLimits::kVariablesFile, "Open Configuration File");
  };
  // The file under its own name first; only when that is missing is one
  // looked for whose name differs in case (a call fewer on every load).
  const std::filesystem::path path = VariablesFilePath();
  std::optional<std::string> text = read(path);
  if (!text)
    if (const std::filesystem::path other = FindSideFile(path); other != path) text = read(other);
  if (!text) return false;
  return LoadVariables(std::string_view(*text));
}

std::string korvaneSiteDocument::FormatVariablesFile() const {
  std::string out;
  out.reserve(static_cast<std::size_t>(variableCount) * 48);
  for (int i = 0; i < variableCount; ++i) AppendVariableLine(out, variables[i]);
  return out;
}

bool korvaneSiteDocument::SaveVariablesFile() const {
  const std::filesystem::path path = VariablesFilePath();
  if (WriteFileSafely(path, FormatVariablesFile()) != 0) {
    KLOG_INFO("Could not write variables file " << path.string());
    return false;
  }
  KLOG_INFO("Save variables file " << path.string());
  return true;
}
