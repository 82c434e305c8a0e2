/*
 * Maintains the site's variable table together with the list box that shows it, where line i
 * stands for site.variables[i]. Variables come from the add dialog, from replicating one variable
 * through text patterns, from the channels of the configured I/O modules, or from the ladder
 * report. In each case the site's AddVariable picks the position or refuses with a negative value,
 * and a line is inserted at that position only on success. Adding or deleting a record without its
 * line would make later selections act on the wrong variable.
 */
#include "config/VariablesListModel.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "config/tables/ModuleTypes.h"
#include "shell/Folders.h"
#include "shell/NumberText.h"
#include "shell/ReadWholeFile.h"
#include "shell/TypedNumber.h"
#include "shell/FileSizeLimits.h"
#include "site/KorvaneSiteDocument.h"
#include "site/LineReader.h"
#include "site/TextField.h"

namespace Korvane32 {

namespace {

constexpr std::size_t kLabelRoom = 17;
constexpr std::size_t kAddressRoom = 16;
constexpr std::size_t kDescriptionRoom = 32;
constexpr std::size_t kPatternLimit = 50;
constexpr std::size_t kReportLineLimit = 127;
// Copies one Replicate run makes at most: far beyond what fits the table,
// small enough that a mistyped number does not hang the program.
constexpr long long kMostCopies = 1000000;
// Digit runs are capped here so later arithmetic stays in range: a million copies times a step of
// 1000000000 is 10^15, which fits a long long.
constexpr long long kNumberSaturation = 1000000000;

// The position in this array is the type code itself: VariableAddModel fills its list from it and
// returns the selection as the type, so the entries must not be reordered.
constexpr const char* kTypeNames[] = {"Bit", "Integer", "Long", "Float"};
// These serve as the opening type pattern in the replicate dialog. CmReplicate looks at the first
// letter of the result, so the initials must stay distinct.
constexpr const char* kPaddedTypeNames[] = {"Bit     ", "Integer ", "Long    ", "Float   "};
// Columns of a line in pixels: label, type, address, description.
constexpr int kColumns[] = {10, 170, 245, 360};

std::string Cut(std::string_view text, std::size_t room) { return std::string(text.substr(0, room)); }

const char* TypeName(std::uint8_t type) { return type < std::size(kTypeNames) ? kTypeNames[type] : "   ???"; }

// The texts the two small dialogs keep for the program's run.
struct AddTexts {
  std::string label, parameter, description;
};
// One static instance is shared by all VariableAddModel dialogs. Modify uses that dialog too, so
// its Ok also changes what the next Add opens with.
AddTexts& LastAddTexts() {
  static AddTexts texts;
  return texts;
}
std::string& LastReplicationCount() {
  static std::string count;
  return count;
}

// ---- Replication patterns.

// Decimal digits at `at` (none reads 0), saturating; moves `at` past them.
long long ReadDigits(std::string_view text, std::size_t& at) {
  // substr throws when its start lies past the end, hence the clamp; at the end of the text the
  // run is empty and reads 0.
  const Korvane32::DigitRun run = Korvane32::ReadDigits(text.substr(std::min(at, text.size())), kNumberSaturation);
  at += run.length;
  return static_cast<long long>(run.value);
}

// A sign and the digits after it at `at`: a pattern takes no white space,
// unlike the shared ReadSigned. Moves `at` past them.
long long PatternSigned(std::string_view text, std::size_t& at) {
  const bool negative = at < text.size() && text[at] == '-';
  if (negative || (at < text.size() && text[at] == '+')) ++at;
  const long long value = ReadDigits(text, at);
  return negative ? -value : value;
}

// One counting group of a pattern, written as count, kind, signed step, then optionally "/divisor"
// and ",low,high". "(3n+1/2,0,99)" takes three characters as a number, adds 1 on every second copy
// and wraps within 0 to 99. The initial values apply to whatever the pattern omits.
struct Group {
  long long count = 1;
  char kind = 0;
  long long step = 0;
  long long divisor = 1;
  long long low = -9999999;
  long long high = 9999999;
};

// A group after its "(", up to and past its ")"; nullopt when malformed.
std::optional<Group> ParseGroup(std::string_view pattern, std::size_t& at) {
  Group group;
  // A missing or zero count becomes 1, so a group consumes at least one source character.
  group.count = std::max(1LL, ReadDigits(pattern, at));
  if (at >= pattern.size() || (pattern[at] != 'c' && pattern[at] != 'n')) return std::nullopt;
  group.kind = pattern[at++];
  if (at >= pattern.size()) return std::nullopt;
  // Exactly one character is consumed as the sign, and anything other than '-' counts as plus.
  const bool negative = pattern[at++] == '-';
  group.step = ReadDigits(pattern, at) * (negative ? -1 : 1);
  // The divisor is kept at 1 or more because ReplicateText divides the copy number by it.
  if (at < pattern.size() && pattern[at] == '/') group.divisor = std::max(1LL, ReadDigits(pattern, ++at));
  if (at < pattern.size() && pattern[at] == ',') {
    group.low = PatternSigned(pattern, ++at);
    if (at < pattern.size() && pattern[at] == ',') group.high = PatternSigned(pattern, ++at);
  }
  if (at >= pattern.size() || pattern[at] != ')') return std::nullopt;
  ++at;
  return group;
}

// Moves `value` into the range below `limit` (or above it) in steps of
// `span`, counting the steps into `carry`; the closed form of repeating the
// adjustment while its condition holds.
void WrapBelow(long long& value, long long limit, long long span, long long& carry) {
  // The step count is the distance divided by `span`, rounded up. For limit 'A' (65), value 64 and
  // span 26 it is (1 + 25) / 26 = 1, giving 90 ('Z') and a carry of -1.
  if (value >= limit) return;
  const long long steps = (limit - value + span - 1) / span;
  value += steps * span;
  carry -= steps;
}
void WrapAbove(long long& value, long long limit, long long span, long long& carry) {
  if (value <= limit) return;
  const long long steps = (value - limit + span - 1) / span;
  value -= steps * span;
  carry += steps;
}

// Counts the characters like a number of one digit each: letters wrap
// within their case, digits within 0 to 9, other characters only shift.
std::string CountCharacters(std::string group, long long amount) {
  // The whole amount enters at the last character and each wrap passes its carry to the left: "Az"
  // plus 1 turns 'z' into 'a' and 'A' into 'B', giving "Ba". A carry out of the first character is
  // dropped, so "ZZ" plus 1 gives "AA".
  long long carry = amount;
  for (std::size_t i = group.size(); i-- > 0;) {
    const long long before = static_cast<unsigned char>(group[i]);
    long long value = before + carry;
    carry = 0;
    // The tests use the original character, not the shifted one, so that its class selects the
    // wrap; 'Z' plus 1 has already left the letters when it is wrapped.
    if (before >= 'A') WrapBelow(value, 'A', 26, carry);
    if (before <= 'Z') WrapAbove(value, 'Z', 26, carry);
    if (before >= 'a') WrapBelow(value, 'a', 26, carry);
    if (before <= 'z') WrapAbove(value, 'z', 26, carry);
    if (before >= '0') WrapBelow(value, '0', 10, carry);
    if (before <= '9') WrapAbove(value, '9', 10, carry);
    group[i] = static_cast<char>(static_cast<unsigned char>(value & 0xFF));
  }
  return group;
}

// Adds the amount and wraps the sum into low to high: "99" plus 1 with limits 0 and 99 has span
// 100 and gives 100 - 100 = "0". The result is printed at its natural width, so it can be shorter
// or longer than the group: "007" plus 1 gives "8", "9" plus 1 gives "10".
std::string CountNumber(std::string_view group, long long amount, const Group& rule) {
  std::size_t at = 0;
  long long value = PatternSigned(group, at) + amount;
  const long long span = rule.high - rule.low + 1;
  // Limits given in reverse order make the span zero or negative; wrapping is then skipped, which
  // also avoids a division by zero.
  if (span > 0) {
    if (value < rule.low) value += ((rule.low - value + span - 1) / span) * span;
    if (value > rule.high) value -= ((value - rule.high + span - 1) / span) * span;
  }
  return std::to_string(value);
}

// ---- Generating from the module list.

enum class Kind { AI, AO, DI, DO };
// A run of channels of one kind, `first` to `last` inclusive. The description may hold a %i, which
// AddChannelVariables fills with the position inside the run rather than the channel number.
struct ChannelGroup {
  Kind kind;
  int first;
  int last;
  const char* description;
  std::uint8_t type;
};
struct ModuleChannels {
  std::vector<std::uint8_t> codes;
  std::vector<ChannelGroup> groups;
};

constexpr const char* kDigitalInput = "Digital input";
constexpr const char* kDigitalOutput = "Digital output";
constexpr const char* kAnalogInput = "Analog input";
constexpr const char* kAnalogOutput = "Analog output";

// Built once and kept for the program's run, so the pointers ChannelsOf returns into it stay
// valid.
const std::vector<ModuleChannels>& ChannelTable() {
  static const std::vector<ModuleChannels> table = {
      {{1, 19}, {{Kind::AI, 1, 8, kAnalogInput, kVarInt}}},
      {{2, 15}, {{Kind::AO, 1, 4, kAnalogOutput, kVarInt}}},
      {{3}, {{Kind::AI, 1, 4, "Resistance Temperature input", kVarInt}}},
      {{5}, {{Kind::DI, 1, 16, kDigitalInput, kVarBit}}},
      {{6, 9},
       {{Kind::DI, 1, 16, kDigitalInput, kVarBit},
        {Kind::AI, 2, 5, "Digital pulse count of ch %i", kVarInt},
        {Kind::AI, 6, 7, "Digital freq count of ch %i", kVarInt},
        {Kind::AI, 8, 8, "Digital freq count of ch 3/4", kVarInt}}},
      {{7}, {{Kind::DO, 1, 8, kDigitalOutput, kVarBit}}},
      {{8}, {{Kind::DO, 1, 16, kDigitalOutput, kVarBit}}},
      {{10}, {{Kind::AI, 1, 4, kAnalogInput, kVarInt}, {Kind::AO, 5, 8, kAnalogOutput, kVarInt}}},
      {{11}, {{Kind::DI, 1, 8, kDigitalInput, kVarBit}, {Kind::DO, 9, 16, kDigitalOutput, kVarBit}}},
      {{12},
       {{Kind::DI, 1, 4, kDigitalInput, kVarBit},
        {Kind::DO, 9, 12, kDigitalOutput, kVarBit},
        {Kind::AI, 2, 5, kAnalogInput, kVarInt},
        {Kind::AO, 6, 6, kAnalogOutput, kVarInt}}},
      {{14},
       {{Kind::DI, 1, 8, kDigitalInput, kVarBit},
        {Kind::DO, 9, 10, kDigitalOutput, kVarBit},
        {Kind::AI, 2, 3, kAnalogInput, kVarInt}}},
      {{17}, {{Kind::AI, 1, 4, kAnalogInput, kVarInt}}},
      {{18}, {{Kind::AO, 1, 8, kAnalogOutput, kVarInt}}},
  };
  return table;
}

// Returns nullptr for a module type without an entry; GenerateFromModules then skips that module.
const ModuleChannels* ChannelsOf(std::uint8_t code) {
  for (const ModuleChannels& entry : ChannelTable())
    if (std::find(entry.codes.begin(), entry.codes.end(), code) != entry.codes.end()) return &entry;
  return nullptr;
}

struct KindFormats {
  const char* label;
  const char* address;
};
KindFormats FormatsOf(Kind kind) {
  switch (kind) {
    case Kind::AI: return {"Mod%i_AI%i", "#AI%i.%i"};
    case Kind::AO: return {"Mod%i_AO%i", "#AO%i.%i"};
    case Kind::DI: return {"Mod%i_DI%i", "#DI%i.%i"};
    // DO leaves the switch so that the function ends in a return for any value of `kind`.
    case Kind::DO: break;
  }
  return {"Mod%i_DO%i", "#DO%i.%i"};
}

// snprintf cuts at 63 characters plus the terminator, so a long result is shortened instead of
// overrunning the buffer. Module 3, channel 2 with "Mod%i_AI%i" gives "Mod3_AI2".
std::string Format(const char* format, int a, int b) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

std::string Format(const char* format, const std::string& text) {
  char out[64];
  std::snprintf(out, sizeof out, format, text.c_str());
  return out;
}

// ---- Importing from the ladder report.

// The variable type of a report address; nullopt for a line to skip.
std::optional<std::uint8_t> ReportAddressType(std::string_view address) {
  if (address.empty() || address[0] != '#') return std::nullopt;
  const char second = address.size() > 1 ? ToUpper(address[1]) : 0;
  switch (second) {
    case 'A': return kVarInt;
    case 'D': return kVarBit;
    case 'F': return kVarReal;
    case 'L': return kVarLint;
    case 'N': return std::nullopt;
    // For other letters a dot marks a single bit of a register: "#R10.5" is a bit, "#R10" an
    // integer.
    default: return address.find('.') != std::string_view::npos ? kVarBit : kVarInt;
  }
}

struct ReportLine {
  std::string address;
  std::string label;
};

// Page, row, column, register type, register number, label; TAB-separated.
std::optional<ReportLine> ParseReportLine(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (std::size_t tab = line.find('\t'); tab != std::string_view::npos; tab = line.find('\t', start)) {
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  // Only fields closed by a TAB are in the vector, so a line needs at least five TABs to be used.
  if (fields.size() < 5) return std::nullopt;
  const std::string_view type = fields[3];
  const std::string_view number = fields[4];
  // An overlong address is dropped instead of cut, because a cut one would name a different
  // register.
  if (type.size() + number.size() > kAddressRoom) return std::nullopt;
  // With exactly five TABs the label is the rest of the line; with more it is the sixth field. A
  // line whose last fields are "#R", "10" and "Pump" yields address "#R10" and label "Pump".
  std::string_view label = line.substr(start);
  if (fields.size() > 5) label = fields[5];
  return ReportLine{std::string(type) + std::string(number), Cut(label, kLabelRoom)};
}

}  // namespace

// Walks source and pattern together and stops when either runs out. '#' copies one source
// character, '*' copies the rest and ends, a group counts, and any other character replaces one
// source character. "Pump09" with "####(2n+1)" gives "Pump10" for n = 1 and "Pump11" for n = 2.
std::string ReplicateText(std::string_view source, std::string_view pattern, long long n) {
  std::string result;
  std::size_t from = 0;
  std::size_t at = 0;
  while (from < source.size() && at < pattern.size()) {
    const char c = pattern[at];
    if (c == '#') {
      result += source[from++];
      ++at;
    } else if (c == '*') {
      result += source.substr(from);
      return result;
    } else if (c == '(') {
      const std::optional<Group> group = ParseGroup(pattern, ++at);
      // A malformed group, or one wanting more characters than the source has left, ends the
      // result with what was built so far.
      if (!group || source.size() - from < static_cast<std::size_t>(group->count)) return result;
      const std::string_view characters = source.substr(from, static_cast<std::size_t>(group->count));
      from += static_cast<std::size_t>(group->count);
      // The integer division comes first, so with divisor 2 and step 1 copies 1, 2, 3 and 4 add 0,
      // 1, 1 and 2.
      const long long amount = (n / group->divisor) * group->step;
      result += group->kind == 'c' ? CountCharacters(std::string(characters), amount)
                                   : CountNumber(characters, amount, *group);
    } else {
      result += c;
      ++from;
      ++at;
    }
  }
  return result;
}

// ---- Add Variable.

VariableAddModel::VariableAddModel() : ConfigDialogModel("Add Variable") {
  const AddTexts& last = LastAddTexts();
  AddEdit(kLabel, kLabelRoom, last.label);
  AddList(kType, {std::begin(kTypeNames), std::end(kTypeNames)}, 0);
  AddEdit(kParameter, kAddressRoom, last.parameter);
  AddEdit(kDescription, kDescriptionRoom, last.description);
}

void VariableAddModel::Fill(std::string_view label, std::uint8_t type, std::string_view address,
                            std::string_view description) {
  SetText(kLabel, label);
  // A type code beyond the list falls back to the first entry, so a selection always exists.
  Mutable(kType).selection = type < std::size(kTypeNames) ? type : 0;
  SetText(kParameter, address);
  SetText(kDescription, description);
}

std::string VariableAddModel::Label() const { return Cut(Text(kLabel), kLabelRoom); }
std::uint8_t VariableAddModel::VariableType() const {
  // With nothing selected the index is negative; it is raised to 0 before the cast, which would
  // otherwise turn -1 into 255.
  return static_cast<std::uint8_t>(std::max(0, Selection(kType)));
}
// Upper-casing makes "#r10" and "#R10" the same address before the site compares or stores it.
std::string VariableAddModel::Address() const { return UpperCased(Cut(Text(kParameter), kAddressRoom)); }
std::string VariableAddModel::Description() const { return Cut(Text(kDescription), kDescriptionRoom); }

// Remembers the texts but does not test for duplicates; that is left to the list's commands, since
// they hold the site.
Refusal VariableAddModel::Ok() {
  LastAddTexts() = {Text(kLabel), Text(kParameter), Text(kDescription)};
  return std::nullopt;
}

// ---- Replicate Variables.

VariableReplicateModel::VariableReplicateModel(std::string_view label, std::string_view typeText,
                                               std::string_view address, std::string_view description)
    : ConfigDialogModel("Replicate Variables") {
  // Each pattern opens as the source's own text, which reproduces it if left unchanged. The '#'
  // that starts an address such as "#R10" works as a copy mark and yields the same '#'.
  AddEdit(kLabel, kPatternLimit, std::string(label));
  AddEdit(kType, kPatternLimit, std::string(typeText));
  AddEdit(kParameter, kPatternLimit, std::string(address));
  AddEdit(kDescription, kPatternLimit, std::string(description));
  AddNumberEdit(kCount, 20, LastReplicationCount());
}

Refusal VariableReplicateModel::Ok() {
  // A count followed by anything else is no count, never the number it
  // begins with.
  if (!ReadTypedIntegerOrZero(Text(kCount)))
    return FieldFailure{"Number of replications must be a whole number.", caption, kCount};
  // Remembered only after the check, so a refused count is not offered the next time.
  LastReplicationCount() = Text(kCount);
  return std::nullopt;
}

// ---- The list.

VariablesListModel::VariablesListModel(korvaneSiteDocument& site, TextMeasure measure)
    : ConfigDialogModel("Variables List"), site(site), measure(std::move(measure)) {
  // The constructor's parameter hides the member and has already been moved from, so the member
  // has to be named explicitly.
  AddLabel(kHeader, HeaderLine(this->measure));
  AddListBox(kList);
  AddButton(kAdd, "&Add");
  AddButton(kDelete, "&Delete");
  AddButton(kModify, "&Modify");
  AddButton(kReplicate, "&Replicate");
  AddButton(kFromModules, "&Import from I/O Modules List");
  AddButton(kFromLadder, "Import from &Ladder Logic");
  for (int i = 0; i < site.variableCount; ++i) InsertVariableLine(i);
  SelectLine(site.variableCount > 0 ? 0 : -1);
}

std::string VariablesListModel::VariableLine(int i) const {
  const VariableRecord& record = site.variables[i];
  const std::string_view fields[] = {FieldText(record.label), TypeName(record.type), FieldText(record.address),
                                     FieldText(record.description)};
  return PortListModel::InColumns(measure, kColumns, std::vector<std::string>(std::begin(fields), std::end(fields)));
}

std::string VariablesListModel::HeaderLine(const TextMeasure& measure) {
  return PortListModel::InColumns(measure, kColumns, PortListModel::HeaderWords(kHeaderText));
}

// Call it after the record is in the table, because the line's text is read from
// site.variables[i]. The position is clamped to the present lines, which keeps the insertion
// iterator valid.
void VariablesListModel::InsertVariableLine(int i) {
  std::vector<std::string>& lines = Mutable(kList).items;
  const auto at = static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(lines.size())));
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), VariableLine(i));
}

// Returns false, with the list untouched, when the site refuses the variable.
bool VariablesListModel::AddWithLine(std::string_view label, std::uint8_t type, std::string_view address,
                                     std::string_view description) {
  const int position = site.AddVariable(label, type, address, description);
  if (position < 0) return false;
  InsertVariableLine(position);
  return true;
}

void VariablesListModel::CmAddVariable(const VariableDialogRun& run) {
  if (site.variableCount >= kMaxVariables) {
    ShowFailure({"Cannot add new point.\n Maximum number of points reached.", "Add IO Point"});
    return;
  }
  int type = kVarBit;
  // Each pass builds a fresh dialog. Its texts come back through LastAddTexts, but the type is not
  // kept there, so the local `type` carries it over. Cancelling leaves without a change.
  for (;;) {
    VariableAddModel add;  // opens with what was last accepted
    add.Select(VariableAddModel::kType, type);
    if (!run(add, VariableAddModel::kResource)) return;
    type = add.VariableType();  // a refused variable is offered again as entered
    const int position = site.AddVariable(add.Label(), add.VariableType(), add.Address(), add.Description());
    if (position >= 0) {
      InsertVariableLine(position);
      SelectLine(position);
      return;
    }
    ShowFailure({"Variable already exists.\nLabel and parameter fields must be unique\nwithin this RTU.",
                 "Add Variable"});
  }
}

void VariablesListModel::CmDeleteVariable() {
  const int line = Selection(kList);
  if (line < 0 || line >= site.variableCount) return;
  site.DeleteVariable(line);
  std::vector<std::string>& lines = Mutable(kList).items;
  lines.erase(lines.begin() + line);
  // The selection stays on the same index, now the following variable, or moves to the new last
  // line: deleting index 4 of five lines selects 3. An empty list selects -1.
  SelectLine(lines.empty() ? -1 : std::min(line, static_cast<int>(lines.size()) - 1));
}

Refusal VariablesListModel::CmModifyVariable(const VariableDialogRun& run) {
  const int line = Selection(kList);
  if (line < 0 || line >= site.variableCount) return std::nullopt;
  // A copy, not a reference: the record is deleted below, and its texts are still needed to
  // restore it.
  const VariableRecord old = site.variables[line];
  VariableAddModel edit;
  edit.Fill(FieldText(old.label), old.type, FieldText(old.address), FieldText(old.description));
  if (!run(edit, VariableAddModel::kResource)) return std::nullopt;
  const std::string label = edit.Label();
  const std::string address = edit.Address();
  std::string found;
  // Only a changed text is looked up, because an unchanged one would find the variable being
  // edited. Both lookups come before the deletion, so a refusal leaves table and list alone.
  if (address != FieldText(old.address) && site.GetLabelByAddress(address, found) == 0)
    return FieldFailure{"This parameter already exists in variables List.\nVariable was not modified.",
                        "Modify Variable"};
  if (label != FieldText(old.label) && site.GetAddressByLabel(label, found) == 0)
    return FieldFailure{"This label already exists in variables List.\nVariable was not modified.",
                        "Modify Variable"};
  // The variable is removed and added anew, as its changed texts may belong at another position;
  // the line and the selection then follow the position returned.
  CmDeleteVariable();
  int position = site.AddVariable(label, edit.VariableType(), address, edit.Description());
  if (position < 0)  // a text the table cannot take: the variable stays as it was
    position = site.AddVariable(FieldText(old.label), old.type, FieldText(old.address), FieldText(old.description));
  if (position >= 0) {
    InsertVariableLine(position);
    SelectLine(position);
  }
  return std::nullopt;
}

Refusal VariablesListModel::CmReplicate(const VariableDialogRun& run) {
  const int line = Selection(kList);
  if (line < 0 || line >= site.variableCount) return std::nullopt;
  if (site.variableCount >= kMaxVariables)
    return FieldFailure{"Cannot add any new points.\nMaximum number of points reached.", "Replicate IO Points"};
  // Copied because the loop below adds records, which can shift the table while the source is
  // still being read.
  const VariableRecord source = site.variables[line];
  const char* typeText = source.type < std::size(kPaddedTypeNames) ? kPaddedTypeNames[source.type] : "   ???  ";
  VariableReplicateModel replicate(FieldText(source.label), typeText, FieldText(source.address),
                                   FieldText(source.description));
  if (!run(replicate, VariableReplicateModel::kResource)) return std::nullopt;
  const long long copies = std::min(ReadDecimal(replicate.Text(VariableReplicateModel::kCount)), kMostCopies);
  // A single digit, so a type pattern starting with a letter yields just that letter: "Bit     "
  // against this one-character source stops after "B".
  const std::string typeCode = std::to_string(source.type % 10);
  // Counting starts at 1, so the first copy already differs from the source by one step. Refused
  // copies use up their number, and the run ends early when the table is full.
  for (long long n = 1; n <= copies && site.variableCount < kMaxVariables; ++n) {
    const std::string label =
        Cut(ReplicateText(FieldText(source.label), replicate.Text(VariableReplicateModel::kLabel), n), kLabelRoom);
    const std::string type =
        Cut(ReplicateText(typeCode, replicate.Text(VariableReplicateModel::kType), n), kAddressRoom);
    const std::string address =
        Cut(ReplicateText(FieldText(source.address), replicate.Text(VariableReplicateModel::kParameter), n),
            kAddressRoom);
    const std::string description = Cut(
        ReplicateText(FieldText(source.description), replicate.Text(VariableReplicateModel::kDescription), n),
        kDescriptionRoom);
    std::uint8_t code = kVarInt;
    // Only the first character matters, in either case; an empty result or any letter not listed
    // keeps kVarInt.
    switch (type.empty() ? 0 : ToUpper(type[0])) {
      case 'B': code = kVarBit; break;
      case 'F': code = kVarReal; break;
      case 'L': code = kVarLint; break;
      default: break;
    }
    AddWithLine(label, code, address, description);
  }
  return std::nullopt;
}

void VariablesListModel::AddChannelVariables(int module, int count, int firstChannel, const char* labelFormat,
                                             const char* addressFormat, const char* description,
                                             std::uint8_t type) {
  for (int channel = firstChannel; channel < firstChannel + count; ++channel) {
    if (site.variableCount >= kMaxVariables) return;
    const std::string address = Format(addressFormat, module, channel);
    std::string found;
    // An address already in the table is passed over, so repeating the import keeps existing
    // variables and their edited labels.
    if (site.GetLabelByAddress(address, found) == 0) continue;
    const std::string_view text = description;
    // A '%' marks the description as a format. For the pulse counters on channels 2 to 5 the
    // number runs from 1 to 4; the surplus 0 argument is ignored by snprintf.
    const std::string describe = text.find('%') != std::string_view::npos
                                     ? Format(description, channel - firstChannel + 1, 0)
                                     : Cut(text, kDescriptionRoom);
    AddWithLine(Format(labelFormat, module, channel), type, address, describe);
  }
}

void VariablesListModel::GenerateFromModules() {
  // The stored count is clamped to the array's capacity before it is used to index ioModules.
  const int modules = std::clamp(site.ioModuleCount, 0, kIoModuleCapacity);
  for (int i = 0; i < modules; ++i) {
    const IOModuleRecord& module = site.ioModules[i];
    const ModuleChannels* channels = ChannelsOf(module.moduleType);
    if (!channels) continue;
    for (const ChannelGroup& group : channels->groups) {
      const KindFormats formats = FormatsOf(group.kind);
      // Slots are stored from 0 but named from 1. A module of type 10 in slot 2 gives #AI3.1 to
      // #AI3.4, then #AO3.5 to #AO3.8.
      AddChannelVariables(module.slot + 1, group.last - group.first + 1, group.first, formats.label,
                          formats.address, group.description, group.type);
    }
  }
}

Refusal VariablesListModel::ImportLadderVariables() {
  // The report is expected beside the site document under the same name, with the extension .RPT.
  const std::string path = ChangeExtension(site.GetDocPath().string(), ".RPT");
  const std::optional<std::string> text = ReadWholeFile(path, FileSizeLimits::kReportFile);
  if (!text)
    return FieldFailure{"Cannot open file " + path + " for reading.\nSelect Ladder / Report File to generate this file.",
                        "Import Ladder Variables", 0, platform::MB_ICONSTOP | platform::MB_TASKMODAL};
  LineReader lines(*text, kReportLineLimit);
  std::string_view line;
  int counter = 1;
  while (lines.Next(line) && site.variableCount < kMaxVariables) {
    const std::optional<ReportLine> report = ParseReportLine(line);
    if (!report) continue;
    const std::optional<std::uint8_t> type = ReportAddressType(report->address);
    if (!type) continue;
    // A line without a label is named after its address: "#R10" becomes "L_#R10".
    std::string label = report->label.empty() ? Format("L_%s", report->address) : report->label;
    std::string found;
    // One counter serves all clashing labels: if "Pump" is taken it becomes "Pump1", and the next
    // clash, whatever its label, gets 2. The new label is not looked up again; AddWithLine simply
    // leaves out a variable the site refuses.
    if (site.GetAddressByLabel(label, found) == 0) label += std::to_string(counter++);
    AddWithLine(label, *type, report->address, "");
  }
  return std::nullopt;
}

}  // namespace Korvane32
