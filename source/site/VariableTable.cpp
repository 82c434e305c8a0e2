// The site's variables: records in address order with a second index in label
// order, and the variables file beside the site file.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <span>
#include <sstream>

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
  // A variables file there under another letter case is the site's, read
  // and saved under its own name, never beside a second one.
  return FindSideFile(ChangeExtension(docPath.string(), ".VAR"));
}

bool korvaneSiteDocument::LoadVariables(std::istream& in) {
  std::ostringstream text;
  text << in.rdbuf();
  return LoadVariables(std::string_view(text.str()));
}

namespace {

// The records read from a variables file, in file order, with their two
// orders: record numbers in label order and in address order, and for each
// record the number of its run of equal labels and of equal addresses.
struct ReadRecords {
  explicit ReadRecords(std::span<const VariableRecord> records);

  // Which records stay when the lines are added one by one: a record whose
  // label or address an earlier one that stayed has is dropped, and at most
  // kMaxVariables stay.
  std::vector<char> FirstOfEach() const;

  std::vector<int> byLabel;
  std::vector<int> byAddress;
  std::vector<int> labelRun;
  std::vector<int> addressRun;
};

// The run of equal texts each record of `order` belongs to, numbered in order.
template <typename Same>
std::vector<int> Runs(const std::vector<int>& order, Same same) {
  std::vector<int> runs(order.size());
  int run = 0;
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (k > 0 && !same(order[k - 1], order[k])) ++run;
    runs[order[k]] = run;
  }
  return runs;
}

ReadRecords::ReadRecords(std::span<const VariableRecord> records)
    : byLabel(records.size()), byAddress(records.size()) {
  std::vector<std::string_view> labels;
  std::vector<std::string_view> addresses;
  std::vector<RegisterAddress> parsed;
  labels.reserve(records.size());
  addresses.reserve(records.size());
  parsed.reserve(records.size());
  for (const VariableRecord& record : records) {
    labels.push_back(FieldText(record.label));
    addresses.push_back(FieldText(record.address));
    parsed.push_back(ParseRegisterAddress(addresses.back()));
  }
  const auto labelBefore = [&](int a, int b) { return CompareLabels(labels[a], labels[b]) < 0; };
  const auto addressBefore = [&](int a, int b) {
    return CompareParsedAddresses(parsed[a], addresses[a], parsed[b], addresses[b]) < 0;
  };
  std::iota(byLabel.begin(), byLabel.end(), 0);
  std::sort(byLabel.begin(), byLabel.end(), labelBefore);
  std::iota(byAddress.begin(), byAddress.end(), 0);
  // A file this program wrote is in address order already.
  std::sort(byAddress.begin(), byAddress.end(), addressBefore);
  labelRun = Runs(byLabel, [&](int a, int b) { return labels[a] == labels[b]; });
  addressRun = Runs(byAddress, [&](int a, int b) { return addresses[a] == addresses[b]; });
}

std::vector<char> ReadRecords::FirstOfEach() const {
  const std::size_t count = byLabel.size();
  std::vector<char> kept(count), labelTaken(count), addressTaken(count);
  int keptCount = 0;
  for (std::size_t i = 0; i < count && keptCount < kMaxVariables; ++i) {
    if (labelTaken[labelRun[i]] || addressTaken[addressRun[i]]) continue;
    kept[i] = labelTaken[labelRun[i]] = addressTaken[addressRun[i]] = 1;
    ++keptCount;
  }
  return kept;
}

}  // namespace

// Gives the table that adding the lines one by one with AddVariable gives
// (the first of two equal labels or addresses stays, repeats do not count
// towards the limit), but sorts once instead of inserting 3000 times.
bool korvaneSiteDocument::LoadVariables(std::string_view text) {
  VariableFileReader reader(text);
  // A table's worth of lines straight into the table: a file this program
  // wrote (no repeats, in address order) is then in place once its label
  // order is known. Any other is read again with its repeats.
  variableCount = 0;
  while (variableCount < kMaxVariables && reader.Next(variables[variableCount])) ++variableCount;
  SortLabelIndex();
  if (!InAddressOrderWithoutRepeats()) {
    std::vector<VariableRecord> lines(variables.begin(), variables.begin() + variableCount);
    LoadRecords(reader, std::move(lines), variableCount == kMaxVariables);
  } else if (ISiteProject* project = OpenProject()) {
    for (int i = 0; i < variableCount; ++i) AddToProject(*project, variables[i]);
  }
  variablesLeftOut = LinesLeftOut(text);
  modified = 0;
  return true;
}

namespace {

bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

bool SameVariable(const VariableRecord& a, const VariableRecord& b) {
  return a.type == b.type && FieldText(a.label) == FieldText(b.label) && FieldText(a.address) == FieldText(b.address) &&
         FieldText(a.description) == FieldText(b.description);
}

// "Line 7: FLOW INT #R5 level: why", the line's TABs shown as blanks.
std::string LineLeftOut(int number, std::string_view line, const std::string& why) {
  std::string shown(line);
  std::replace(shown.begin(), shown.end(), '\t', ' ');
  return "Line " + std::to_string(number) + ": " + shown + ": " + why;
}

}  // namespace

// Each line in file order either is the record the table kept for it (the
// first of its kind) or is named; a line the reader cannot take ends the
// reading, so every line after it is named as well. Blank lines hold nothing
// and are not named.
std::vector<std::string> korvaneSiteDocument::LinesLeftOut(std::string_view text) const {
  std::vector<std::string> leftOut;
  std::vector<char> claimed(static_cast<std::size_t>(variableCount));
  LineReader lines(text, kVariableLineLimit);
  std::string_view line;
  int number = 0;
  int stoppedAt = 0;
  while (lines.Next(line)) {
    ++number;
    const bool blank = IsBlankLine(line);
    if (stoppedAt != 0) {
      if (!blank)
        leftOut.push_back(LineLeftOut(number, line, "after line " + std::to_string(stoppedAt) +
                                                        ", where the reading stopped"));
      continue;
    }
    const std::optional<VariableLine> parsed = ParseVariableLine(line);
    if (!parsed) {
      stoppedAt = number;
      if (!blank) leftOut.push_back(LineLeftOut(number, line, "not a variable's line; the reading stopped here"));
      continue;
    }
    VariableRecord record;
    CopyField(record.label, parsed->label);
    record.type = parsed->type;
    CopyField(record.address, parsed->address);
    CopyField(record.description, parsed->description);
    const int position = FindAddressPosition(FieldText(record.address));
    if (position < variableCount && !claimed[static_cast<std::size_t>(position)] &&
        SameVariable(variables[position], record)) {
      claimed[static_cast<std::size_t>(position)] = 1;
      continue;
    }
    leftOut.push_back(LineLeftOut(number, line, WhyLeftOut(record)));
  }
  return leftOut;
}

std::string korvaneSiteDocument::WhyLeftOut(const VariableRecord& record) const {
  const std::string label(FieldText(record.label));
  const std::string address(FieldText(record.address));
  const int slot = LabelSlot(label);
  const VariableRecord* byLabel =
      slot < variableCount && FieldText(variables[labelIndex[slot]].label) == label ? &variables[labelIndex[slot]]
                                                                                     : nullptr;
  const int position = FindAddressPosition(address);
  const VariableRecord* byAddress =
      position < variableCount && FieldText(variables[position].address) == address ? &variables[position] : nullptr;
  if (byLabel && byLabel == byAddress) return "a second line for the variable " + label;
  if (byAddress) return "the register " + address + " is named " + std::string(FieldText(byAddress->label)) + " already";
  if (byLabel)
    return "the label " + label + " names the register " + std::string(FieldText(byLabel->address)) + " already";
  return "past the " + std::to_string(kMaxVariables) + " variables a site holds";
}

// Label order of whole fields: a label field is zero-padded after its text,
// which holds no NUL, so its bytes order as CompareLabels orders the texts.
bool korvaneSiteDocument::LabelBefore(int a, int b) const {
  return std::memcmp(variables[a].label, variables[b].label, sizeof variables[a].label) < 0;
}

void korvaneSiteDocument::SortLabelIndex() {
  std::iota(labelIndex.begin(), labelIndex.begin() + variableCount, 0);
  // A merge sort makes fewer comparisons than std::sort, and comparing
  // labels is what costs here.
  std::stable_sort(labelIndex.begin(), labelIndex.begin() + variableCount,
                   [this](int a, int b) { return LabelBefore(a, b); });
}

bool korvaneSiteDocument::InAddressOrderWithoutRepeats() const {
  // In label order already: a repeat stands next to its twin. Equal fields
  // mean equal labels (zero-padded after the text).
  const auto sameLabel = [this](int a, int b) {
    return std::memcmp(variables[a].label, variables[b].label, sizeof variables[a].label) == 0;
  };
  const auto labelsEnd = labelIndex.begin() + variableCount;
  if (std::adjacent_find(labelIndex.begin(), labelsEnd, sameLabel) != labelsEnd) return false;
  RegisterAddress previous;
  std::string_view previousText;
  for (int i = 0; i < variableCount; ++i) {
    const std::string_view address = FieldText(variables[i].address);
    const RegisterAddress parsed = ParseRegisterAddress(address);
    if (i > 0 && CompareParsedAddresses(previous, previousText, parsed, address) >= 0) return false;
    previous = parsed;
    previousText = address;
  }
  return true;
}

void korvaneSiteDocument::AddToProject(ISiteProject& project, const VariableRecord& record) const {
  project.AddVariable(FieldText(record.label), record.type, static_cast<std::uint8_t>(siteAddress),
                      FieldText(record.address), FieldText(record.description));
}

void korvaneSiteDocument::LoadRecords(VariableFileReader& reader, std::vector<VariableRecord> records, bool more) {
  for (;;) {
    const ReadRecords read(records);
    const std::vector<char> kept = read.FirstOfEach();
    if (!more || std::count(kept.begin(), kept.end(), 1) == kMaxVariables) {
      FillTable(records, kept, read.byAddress, read.byLabel);
      return;
    }
    // Repeats do not count: the records kept, then the next lines.
    std::erase_if(records, [&](const VariableRecord& record) { return !kept[&record - records.data()]; });
    for (int n = 0; n < kMaxVariables && more; ++n)
      if (!(more = reader.Next(records.emplace_back()))) records.pop_back();
  }
}

void korvaneSiteDocument::FillTable(const std::vector<VariableRecord>& records, const std::vector<char>& kept,
                                    const std::vector<int>& byAddress, const std::vector<int>& byLabel) {
  std::vector<int> position(records.size());
  variableCount = 0;
  for (const int i : byAddress)
    if (kept[i]) {
      position[i] = variableCount;
      variables[variableCount++] = records[i];
    }
  int slot = 0;
  for (const int i : byLabel)
    if (kept[i]) labelIndex[slot++] = position[i];
  // The project learns the variables in file order, as adding them tells it.
  if (ISiteProject* project = OpenProject())
    for (std::size_t i = 0; i < records.size(); ++i)
      if (kept[i]) AddToProject(*project, records[i]);
}

bool korvaneSiteDocument::LoadVariablesFile() {
  variableCount = 0;
  variablesLeftOut.clear();
  if (docPath.empty()) return false;
  const auto read = [](const std::filesystem::path& path) {
    return ReadWholeFileTelling(path, FileSizeLimits::kVariablesFile, "Open Configuration File");
  };
  const std::optional<std::string> text = read(VariablesFilePath());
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
