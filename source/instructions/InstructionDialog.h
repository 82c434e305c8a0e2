#pragma once
// The Qt-free half of every instruction dialog: controls made from the
// family's table and filled from the cell, and OK, which reads the fields in
// table order into a working copy of the cell and puts the copy in place only
// when every field and the family's own checks passed. Cancel, or an OK that
// a check refuses, leaves the cell (and the document) exactly as it was.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "config/ConfigDialogModel.h"
#include "instructions/InstructionFamily.h"
#include "ladder/LadderRecords.h"
#include "shell/AppSettings.h"

class LadderLogicDocument;

namespace Korvane32 {

// What a dialog edits: the cursor cell of the document's unpacked page, the
// first cell of that row and the column (the comment spans the row's input
// cells), the document (operand texts, function-block tables) and the
// application's settings (labels, project look-ups); the last two may be null.
struct InstructionContext {
  FUNCTYPE* cell = nullptr;
  FUNCTYPE* rowStart = nullptr;
  int column = 0;
  LadderLogicDocument* document = nullptr;
  const AppSettings* app = nullptr;
};

class InstructionDialog : public ConfigDialogModel {
 public:
  // `command` must be one of the family's commands.
  InstructionDialog(const InstructionFamily& family, const InstructionContext& context, int command);

  Refusal Ok() override;
  Refusal Command(int id) override;

  const InstructionFamily& Family() const { return family; }
  const InstructionContext& Context() const { return context; }
  std::uint8_t Code() const { return code; }
  // The menu command the dialog was opened with (a code edited in both
  // directions takes its direction from it).
  int OpenedWith() const { return openedWith; }
  // Opened with the transmit command of a code edited in both directions.
  bool OpenedToTransmit() const;
  // The help context: the command of the element code the dialog holds.
  int HelpContext() const;
  // A message to show before the dialog opens (exclamation icon), if any.
  const std::optional<FieldFailure>& OpeningNotice() const { return openingNotice; }

  // ---- for the families' hooks ----
  // The cell as OK builds it; copied from the cell at the start of each OK.
  FUNCTYPE& Work() { return work; }
  // A refusal under the family's caption with the focus on `field`.
  FieldFailure Fail(std::string message, int field) const;
  void SetOpeningNotice(FieldFailure notice) { openingNotice = std::move(notice); }
  // Changes an edit's limit in characters (the text is cut to it).
  void SetLimit(int id, std::size_t characters);
  void SetLabelText(int id, std::string text);
  void SetEnabled(int id, bool enabled);
  // Gives a list its entries and selects `selection` (-1 or out of range: none).
  void SetItems(int id, std::vector<std::string> items, int selection);
  // Gives list `id` its entries with the stored choice selected. A stored
  // choice that is none of them shows `shownInstead` (-1: no entry), and OK
  // keeps the stored value until the user chooses an entry: opening a
  // dialog never changes what the cell holds.
  void OfferStoredChoice(int id, std::vector<std::string> items, std::int32_t stored, int shownInstead = -1);
  bool KeepsStoredChoice(int id) const { return strays.contains(id); }
  // A list's entries, a control's shown and enabled states.
  using ConfigDialogModel::Mutable;
  using ConfigDialogModel::AddButton;
  using ConfigDialogModel::AddLabel;
  // The parameter text of the operand as the editor shows it.
  std::string OperandText(const PARAMETER& parameter) const;
  // Parses `text` into `parameter`; false leaves it alone.
  bool ParseOperand(PARAMETER& parameter, std::string text, Parse rule) const;
  // A number field as OK reads it: its number, or the refusal to show.
  struct Number {
    std::optional<std::int32_t> value;
    Refusal refusal;
  };
  // The whole text of field `id` as one number from `lowest` to `highest`;
  // an empty field (or one of blanks) reads 0 where 0 lies in that range.
  // Any other text ("abc", "12abc", "1,5", a number past the range) is
  // refused under `message`, the field's own text, with why and the range,
  // and the focus on the field.
  Number NumberIn(int id, std::int32_t lowest, std::int32_t highest, std::string_view message) const;
  // A number field whose value the instruction does not use in its present
  // mode (a filter that compares nothing): what the cell keeps of it, the
  // number typed, 0 for a text that is none. No text is refused.
  std::int32_t UnusedNumber(int id) const;
  // A working value of the family (a function-block slot, a start column).
  int slot = 0;

 private:
  void AddControls();
  void LoadField(const FieldSpec& field);
  Refusal ReadField(const FieldSpec& field);
  FieldFailure FailField(const FieldSpec& field, std::string message) const;
  // An operand's refusal; for a label of the site while no project is
  // open, with the reason.
  FieldFailure FailOperand(const FieldSpec& field) const;
  bool SiteLabelWithoutProject(std::string_view text) const;
  void StoreTexts();
  void SelectionChanged(int id) override;

  const InstructionFamily& family;
  InstructionContext context;
  std::uint8_t code = 16;
  int openedWith = 0;
  FUNCTYPE work;
  std::optional<FieldFailure> openingNotice;
  std::set<int> strays;  // lists that keep their stored choice
  bool opened = false;   // choices from here on are the user's
};

}  // namespace Korvane32
