/*
 * Holds a dialog's controls in a map by id, with a separate list for creation order, and turns
 * typed text into numbers that range checks can judge. A derived dialog fills the model through
 * the Add calls, which run no hooks. User changes then go through SetText, Select or SelectItem,
 * which store the new state first and call the dialog's hook afterwards. The field readers never
 * report an error themselves: unreadable text becomes a huge value, so FirstOutOfRange or a
 * dialog's own check refuses it with a FieldFailure, which ShowFailure displays.
 */
#include "config/ConfigDialogModel.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "shell/NumberText.h"
#include "shell/ProgramLogger.h"
#include "shell/TypedNumber.h"

namespace Korvane32 {

namespace {

// Far outside any field's range, yet small enough that its negative also fits in a long long.
constexpr long long kSaturation = 1LL << 62;

}  // namespace

void ShowFailure(const FieldFailure& failure) {
  // The entry is written before the box opens, so it does not depend on the user closing the box.
  if (failure.logged) KLOG_ERROR(failure.message);
  platform::MessageBox(failure.message, failure.caption, platform::MB_OK | failure.icon);
}

const ConfigDialogModel::Control& ConfigDialogModel::At(int id) const {
  const auto found = controls.find(id);
  // A control the dialog does not have is a fault of the program, never of the user's input.
  if (found == controls.end()) throw std::out_of_range("the dialog has no control " + std::to_string(id));
  return found->second;
}

ConfigDialogModel::Control& ConfigDialogModel::Mutable(int id) {
  // Shares At's lookup and its exception for an unknown id; the cast only takes off the const that
  // as_const added.
  return const_cast<Control&>(std::as_const(*this).At(id));
}

void ConfigDialogModel::SetText(int id, std::string_view text) {
  Control& control = Mutable(id);
  // With a limit of 4, "ABCDE" is stored as "ABCD". Cutting a number the same way could turn a
  // refused 12345 into an accepted 1234.
  if (!control.number && control.limit != 0 && text.size() > control.limit) text = text.substr(0, control.limit);
  control.text = std::string(text);
  TextChanged(id);
}

std::string ConfigDialogModel::SelectedItem(int id) const {
  const Control& control = At(id);
  // AddList and AddListBox store the selection they are given unchecked, so both bounds are tested
  // here.
  if (control.selection < 0 || control.selection >= static_cast<int>(control.items.size())) return {};
  return control.items[control.selection];
}

void ConfigDialogModel::Select(int id, int position) {
  Control& control = Mutable(id);
  // With three items, position 3 becomes -1. The hook runs even when the selection stays the same.
  control.selection = position >= 0 && position < static_cast<int>(control.items.size()) ? position : -1;
  SelectionChanged(id);
}

bool ConfigDialogModel::SelectItem(int id, std::string_view item) {
  if (!SelectItemQuietly(id, item)) return false;
  SelectionChanged(id);
  return true;
}

// The comparison is exact, and the first of several equal entries wins.
bool ConfigDialogModel::SelectItemQuietly(int id, std::string_view item) {
  Control& control = Mutable(id);
  for (std::size_t i = 0; i < control.items.size(); ++i)
    if (control.items[i] == item) {
      control.selection = static_cast<int>(i);
      return true;
    }
  return false;
}

ConfigDialogModel::Control& ConfigDialogModel::Add(int id, Control control) {
  // Adding an id again replaces its control but keeps its first place in the order, so no id is
  // listed twice.
  if (!controls.count(id)) order.push_back(id);
  // The reference stays valid while further controls are added, because a std::map does not move
  // its elements.
  return controls[id] = std::move(control);
}

ConfigDialogModel::Control& ConfigDialogModel::AddEdit(int id, std::size_t limit, std::string text) {
  Control control;
  control.text = std::move(text);
  control.limit = limit;
  return Add(id, std::move(control));
}

ConfigDialogModel::Control& ConfigDialogModel::AddNumberEdit(int id, std::size_t room, std::string text) {
  Control& control = AddEdit(id, room, std::move(text));
  control.number = true;
  return control;
}

ConfigDialogModel::Control& ConfigDialogModel::AddReadOnly(int id, std::string text) {
  Control control;
  control.text = std::move(text);
  control.readOnly = true;
  return Add(id, std::move(control));
}

ConfigDialogModel::Control& ConfigDialogModel::AddList(int id, std::vector<std::string> items, int selection) {
  Control control;
  control.kind = Kind::List;
  control.items = std::move(items);
  control.selection = selection;
  return Add(id, std::move(control));
}

ConfigDialogModel::Control& ConfigDialogModel::AddLabel(int id, std::string text) {
  Control control;
  control.kind = Kind::Label;
  control.text = std::move(text);
  return Add(id, std::move(control));
}

ConfigDialogModel::Control& ConfigDialogModel::AddButton(int id, std::string text) {
  Control control;
  control.kind = Kind::Button;
  control.text = std::move(text);
  return Add(id, std::move(control));
}

ConfigDialogModel::Control& ConfigDialogModel::AddCheck(int id, std::string text, bool checked) {
  Control control;
  control.kind = Kind::Check;
  control.text = std::move(text);
  // A check box has no items, so Select would set this to -1; SetChecked is the call that changes
  // it.
  control.selection = checked ? 1 : 0;
  return Add(id, std::move(control));
}

ConfigDialogModel::Control& ConfigDialogModel::AddListBox(int id, std::vector<std::string> lines, int selection) {
  Control control;
  control.kind = Kind::ListBox;
  control.items = std::move(lines);
  control.selection = selection;
  return Add(id, std::move(control));
}

namespace {

// Which texts read 0: those that do not begin as a number ("abc" too), or
// only an empty one.
enum class Zero { kNoNumber, kEmpty };

// A typed number brought within the saturation bounds; `notANumber` for
// any other text that is no number.
long long ReadField(std::string_view text, int base, long long notANumber, Zero zero) {
  // The two modes differ only for text such as "abc": kNoNumber reads it as 0, kEmpty as no
  // number.
  const std::optional<std::int64_t> number =
      zero == Zero::kEmpty ? (SkipWhiteSpace(text).empty() ? 0 : ReadTypedInteger(text, base))
                           : ReadTypedIntegerOrZero(text, base);
  return number ? std::clamp<long long>(*number, -kSaturation, kSaturation) : notANumber;
}

long long ReadHexField(std::string_view text, Zero zero) {
  // A sign is no part of a hexadecimal field: "-1" is no number, never 0 or 1.
  const std::string_view number = SkipWhiteSpace(text);
  const bool sign = number.starts_with('+') || number.starts_with('-');
  // An empty optional also compares unequal to 0, so a signed text that fails to read is refused
  // too. In kNoNumber mode a signed text that reads 0 goes on to ReadField.
  if (sign && (zero == Zero::kEmpty || ReadTypedIntegerOrZero(text, 16) != 0)) return kSaturation;
  return ReadField(text, 16, kSaturation, zero);
}

}  // namespace

long long ReadDecimal(std::string_view text) { return ReadField(text, 10, -kSaturation, Zero::kNoNumber); }

long long ReadHex(std::string_view text) { return ReadHexField(text, Zero::kNoNumber); }

long long ReadDecimalEntry(std::string_view text) { return ReadField(text, 10, -kSaturation, Zero::kEmpty); }

long long ReadHexEntry(std::string_view text) { return ReadHexField(text, Zero::kEmpty); }

FieldFailure RangeFailure(const FieldRange& range, std::string caption, int focus, unsigned icon) {
  return FieldFailure{std::string(range.label) + " must be a number from " + std::to_string(range.lowest) + " to " +
                          std::to_string(range.highest) + ".",
                      std::move(caption), focus, icon};
}

Refusal FirstOutOfRange(const ConfigDialogModel& model, std::span<const NumberRange> ranges,
                        std::string_view caption, unsigned icon) {
  // The order of the ranges decides which field is reported and focused. An empty field reads 0,
  // so a range starting at 1 refuses it.
  for (const auto& [id, range] : ranges)
    if (!range.Holds(ReadDecimalEntry(model.Text(id))))
      return RangeFailure(range, std::string(caption.empty() ? std::string_view(range.label) : caption), id, icon);
  return std::nullopt;
}

std::string WithoutBlanks(std::string_view text) {
  std::string result;
  for (char c : text)
    if (c != ' ') result += c;
  return result;
}

}  // namespace Korvane32
