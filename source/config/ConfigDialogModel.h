#pragma once
// The Qt-free half of a configuration dialog: its controls by id (texts,
// list items and selections, shown and enabled states), loaded from the
// record it edits, checked on OK in the dialog's own order and written back
// only when every check passes. A thin Qt form (config/gui) shows the controls
// and forwards the user's changes; tests drive the model directly.
#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/FieldRanges.h"
#include "platform/MessageBox.h"

namespace Korvane32 {

// The first field a dialog refuses: its message box and the control that
// takes the focus (with its whole text selected) while the dialog stays open.
struct FieldFailure {
  std::string message;
  std::string caption;
  int focus = 0;  // control id; 0 leaves the focus where it is
  unsigned icon = platform::MB_ICONSTOP;
  bool logged = false;  // the dialog also writes the message to the log at ERROR
};
using Refusal = std::optional<FieldFailure>;

// Shows the failure's message box through the prompter, and logs it when the
// dialog logs its refusals.
void ShowFailure(const FieldFailure& failure);

class ConfigDialogModel {
 public:
  enum class Kind { Edit, List, Label, Button, Check, ListBox };
  struct Control {
    Kind kind = Kind::Edit;
    std::string text;          // edit text, label or button text
    std::size_t limit = 0;     // characters an edit takes; 0: no limit
    std::vector<std::string> items;  // list entries; a list box's lines
    int selection = -1;        // list position; -1: none; a check box: 0 clear, 1 set
    bool visible = true;
    bool enabled = true;
    bool readOnly = false;
    // A number (or an operand that may be one): the edit takes the whole
    // text, however long, and the dialog's range check decides; `limit` is
    // then only the room it is drawn with.
    bool number = false;
  };

  explicit ConfigDialogModel(std::string caption) : caption(std::move(caption)) {}
  virtual ~ConfigDialogModel() = default;
  ConfigDialogModel(const ConfigDialogModel&) = delete;
  ConfigDialogModel& operator=(const ConfigDialogModel&) = delete;

  const std::string& Caption() const { return caption; }
  // Ids of the controls in the order the dialog creates them.
  const std::vector<int>& ControlIds() const { return order; }
  const Control& At(int id) const;
  bool Has(int id) const { return controls.count(id) != 0; }

  const std::string& Text(int id) const { return At(id).text; }
  // What the user typed: a text edit cuts it to its limit, as the edit itself
  // does; a number edit keeps it whole. Then the dialog reacts (TextChanged).
  void SetText(int id, std::string_view text);
  int Selection(int id) const { return At(id).selection; }
  // The selected entry's text; empty when nothing is selected.
  std::string SelectedItem(int id) const;
  // Selects a position (-1 or a bad position: none) and lets the dialog react.
  void Select(int id, int position);
  // Selects the entry with this text; false (and nothing changed) when absent.
  bool SelectItem(int id, std::string_view item);
  bool Checked(int id) const { return At(id).selection == 1; }
  void SetChecked(int id, bool checked) { Mutable(id).selection = checked ? 1 : 0; }
  bool Visible(int id) const { return At(id).visible; }
  bool Enabled(int id) const { return At(id).enabled; }

  // OK: the first refused field in the dialog's order, or nullopt once the
  // dialog has written its record (it then closes with OK).
  virtual Refusal Ok() = 0;
  // A push button other than OK and Cancel. Refusals are shown by the form.
  virtual Refusal Command(int id) { return std::nullopt; }

 protected:
  Control& AddEdit(int id, std::size_t limit, std::string text = {});
  // An edit of a number: never cut, its range check refuses what it cannot keep.
  Control& AddNumberEdit(int id, std::size_t room, std::string text = {});
  Control& AddReadOnly(int id, std::string text = {});
  Control& AddList(int id, std::vector<std::string> items, int selection = -1);
  Control& AddLabel(int id, std::string text);
  Control& AddButton(int id, std::string text);
  Control& AddCheck(int id, std::string text, bool checked);
  // A list box: one line per entry, the lines kept by the dialog.
  Control& AddListBox(int id, std::vector<std::string> lines = {}, int selection = -1);
  Control& Mutable(int id);
  // Selects the entry with this text without the dialog's reaction, as a
  // load does; false (nothing selected changed) when absent.
  bool SelectItemQuietly(int id, std::string_view item);
  // Called after the user changed a list's selection.
  virtual void SelectionChanged(int id) {}
  // Called after the user changed an edit's text.
  virtual void TextChanged(int id) {}

  std::string caption;

 private:
  Control& Add(int id, Control control);
  std::map<int, Control> controls;
  std::vector<int> order;
};

// ---- Reading number fields.

// A decimal number field as the dialogs read it: the whole text is the
// number, blanks around it and one sign allowed; a text that does not begin
// with a number (empty, "abc") reads 0. A number followed by anything else
// ("12abc", "1,5", "3 4") reads far below every field's range and a number
// too long for any field far outside it, so the field's range check refuses
// both with its own message, never keeping the number the text starts with.
long long ReadDecimal(std::string_view text);
// The same reading of an unsigned hexadecimal number (no sign, no "0x"),
// except that a number followed by anything else, or after a sign, reads far
// above every range.
long long ReadHex(std::string_view text);

// The readings of a field whose value goes to an RTU (through a site's
// configuration download): only an empty field (or one of blanks) reads 0;
// any other text that is no number ("abc" too) reads outside every range, so
// that the field's range check refuses it.
long long ReadDecimalEntry(std::string_view text);
long long ReadHexEntry(std::string_view text);

// A refusal of a number field that does not fit its record field.
FieldFailure RangeFailure(const FieldRange& range, std::string caption, int focus,
                          unsigned icon = platform::MB_ICONSTOP);

// A number field of a dialog by its control: its range names it.
struct NumberRange {
  int id;
  FieldRange range;
};

// The first of `ranges`, in order, whose text reads (ReadDecimalEntry) as a
// number outside its range or as none: refused with RangeFailure, under
// `caption` or, when it is empty, under the field's own label.
Refusal FirstOutOfRange(const ConfigDialogModel& model, std::span<const NumberRange> ranges,
                        std::string_view caption, unsigned icon = platform::MB_ICONSTOP);

// Removes every blank (phone and pager numbers are stored without them).
std::string WithoutBlanks(std::string_view text);

}  // namespace Korvane32
