/*
 * Drives an instruction's dialog from the field table of its family. The constructor settles the
 * element code and caption, builds one control per field, fills the controls from the cell and
 * then lets the family's load hook adjust them. Ok starts a fresh working copy of the cell, reads
 * the fields into it and runs the finish hook; the first refusal ends it with the cell untouched.
 * Past that point the code and texts are stored and the copy is written back, or handed to the
 * commit hook. Stored list values that a list cannot show are tracked in strays, which loading,
 * selection changes and reading share.
 */
#include "instructions/InstructionDialog.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "ladder/LadderLogicDocument.h"
#include "ladder/ParameterText.h"
#include "shell/TypedNumber.h"
#include "site/KorvaneSiteDocument.h"

namespace Korvane32 {

namespace {

// Characters an edit takes: the template's limit counts the closing NUL.
std::size_t Characters(int limit) { return limit > 0 ? static_cast<std::size_t>(limit - 1) : 0; }

// A limit of 13 keeps 12 characters. A limit of 0 or 1 gives no room figure and is taken as no
// limit, so the text passes whole.
std::string CutTo(std::string text, int limit) {
  const std::size_t room = Characters(limit);
  if (room != 0 && text.size() > room) text.resize(room);
  return text;
}

// What a family's Memo fields held when its dialog last closed; the dialogs
// run one at a time on the GUI thread.
std::string& Memo(const InstructionFamily& family, int id) {
  // Keyed by the family's address, so a family must stay where it is for its memos to be found
  // again. A field not met before starts as an empty string.
  static std::map<std::pair<const InstructionFamily*, int>, std::string> memos;
  return memos[{&family, id}];
}

// A field with items becomes a list whatever its bind; AddControls tests for check boxes first, so
// those stay check boxes.
bool IsList(const FieldSpec& field) {
  return field.bind == Bind::Sub2List || field.bind == Bind::ValueList || field.bind == Bind::FreeList ||
         !field.items.empty();
}

constexpr const char* kLabelsNeedTheProject = "\n\nLabels need the site's project open.";

// A number field's whole text; an empty one means 0 where the field takes 0,
// and is no number where it does not.
TypedEntry ReadNumberField(std::string_view text, std::int32_t lowest, std::int32_t highest) {
  // With a range of 0 to 249 a blank field reads as 0; with 1 to 4 it is refused.
  if (lowest <= 0 && highest >= 0) return ReadTypedEntryOrEmpty(text, 0, lowest, highest);
  return ReadTypedEntry(text, lowest, highest);
}

// Strips spaces only, not tabs. The result is a view into the caller's text and must not outlive
// it.
std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

}  // namespace

// Goes from menu command to element to code byte, then looks that code up in this family. Null
// when the command has no element or its element belongs to another family.
const CommandSpec* InstructionFamily::FindCommand(int command) const {
  const ElementInfo* element = FindElementOfCommand(command);
  return element != nullptr ? FindCode(CodeByte(element->code)) : nullptr;
}

const CommandSpec* InstructionFamily::FindCode(std::uint8_t elementCode) const {
  for (const CommandSpec& spec : commands)
    if (spec.code == elementCode) return &spec;
  return nullptr;
}

InstructionDialog::InstructionDialog(const InstructionFamily& family, const InstructionContext& context, int command)
    : ConfigDialogModel(""), family(family), context(context), openedWith(command), work(*context.cell) {
  const CommandSpec* spec = family.FindCommand(command);
  // A command from outside the family falls back to the first entry, so the dialog still has a
  // code and a caption.
  if (spec == nullptr && !family.commands.empty()) spec = &family.commands.front();
  // Set before the caption is chosen, because OpenedToTransmit finds its element through this
  // code.
  if (spec != nullptr) code = CodeByte(spec->code);
  if (family.caption != nullptr)
    caption = family.caption;
  else if (spec != nullptr)
    caption = spec->transmitCaption != nullptr && OpenedToTransmit() ? spec->transmitCaption : spec->caption;
  AddControls();
  for (const FieldSpec& field : family.fields) LoadField(field);
  // Runs after every field is loaded, so a hook can replace what the cell put there, as
  // LoadStatistics does when it empties a field.
  if (family.hooks.load) family.hooks.load(*this);
  // Up to here SelectionChanged leaves strays alone; from now on a change counts as the user's own
  // choice.
  opened = true;
}

void InstructionDialog::AddControls() {
  for (const FieldSpec& field : family.fields) {
    if (field.bind == Bind::Flags || field.bind == Bind::Check)
      AddCheck(field.id, field.label, false);
    else if (IsList(field))
      AddList(field.id, field.items, 0);
    else if (TakesWholeNumber(field))
      AddNumberEdit(field.id, Characters(field.limit)).enabled = !field.shownOnly;
    else
      AddEdit(field.id, Characters(field.limit)).enabled = !field.shownOnly;
  }
}

void InstructionDialog::LoadField(const FieldSpec& field) {
  const FUNCTYPE& cell = *context.cell;
  // Keeps the index inside the cell's parameters even for a field whose slot is out of range;
  // ReadField skips such a field altogether.
  const int slot = std::clamp(field.slot, 0, kParamSlots - 1);
  const PARAMETER& parameter = cell.param[slot];
  switch (field.bind) {
    case Bind::Text: SetText(field.id, std::string(CellText(cell))); break;
    case Bind::Name: SetText(field.id, std::string(CellName(cell))); break;
    case Bind::Flags: SetChecked(field.id, cell.links != 0); break;
    case Bind::Memo: SetText(field.id, Memo(family, field.id)); break;
    case Bind::IntConst:
      // A stored -1 shows as 4294967295 when the field is unsigned.
      SetText(field.id, field.show == Show::UnsignedInt ? std::to_string(static_cast<std::uint32_t>(parameter.value))
                                                        : std::to_string(parameter.value));
      break;
    // These have no place in the cell, so their contents are left to the family's hooks.
    case Bind::Free:
    case Bind::FreeList:
    case Bind::Check: break;
    case Bind::Sub2List: OfferStoredChoice(field.id, field.items, parameter.sub2); break;
    case Bind::ValueList: OfferStoredChoice(field.id, field.items, parameter.value); break;
    case Bind::Param: {
      std::string text = OperandText(parameter);
      if (field.show == Show::UnsignedInt && parameter.kind == kParamIntConst)
        text = std::to_string(static_cast<std::uint32_t>(parameter.value));
      else if (field.show == Show::Cut30 && text.size() > 30)
        text.resize(30);
      SetText(field.id, text);
      break;
    }
  }
}

// Selects the stored value if the list has it. With three items a stored 7 shows as shownInstead
// and the id joins strays, which lets ReadField keep the 7 instead of overwriting it with what is
// displayed.
void InstructionDialog::OfferStoredChoice(int id, std::vector<std::string> items, std::int32_t stored,
                                          int shownInstead) {
  const bool listed = stored >= 0 && stored < static_cast<std::int32_t>(items.size());
  SetItems(id, std::move(items), listed ? static_cast<int>(stored) : shownInstead);
  if (listed)
    strays.erase(id);
  else
    strays.insert(id);
}

std::string InstructionDialog::OperandText(const PARAMETER& parameter) const {
  return ParameterToText(&parameter, 0, context.document, context.app);
}

// Parses into a copy, so a text that fails leaves the caller's parameter as it was.
bool InstructionDialog::ParseOperand(PARAMETER& parameter, std::string text, Parse rule) const {
  PARAMETER parsed = parameter;
  if (!GetParameter(&parsed, text, rule == Parse::Destination ? 1 : 0, context.app)) return false;
  parameter = parsed;
  return true;
}

// Gives either a number or a refusal, never both; callers must check before using the number.
InstructionDialog::Number InstructionDialog::NumberIn(int id, std::int32_t lowest, std::int32_t highest,
                                                     std::string_view message) const {
  const TypedEntry typed = ReadNumberField(Text(id), lowest, highest);
  if (!typed.value) return {std::nullopt, Fail(RefusalUnder(message, typed), id)};
  return {static_cast<std::int32_t>(*typed.value), std::nullopt};
}

// Never refuses: text that is no number gives 0, and 3000000000 is held to 2147483647.
std::int32_t InstructionDialog::UnusedNumber(int id) const {
  const std::int64_t number = ReadTypedInteger(Text(id)).value_or(0);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(number, INT32_MIN, INT32_MAX));
}

FieldFailure InstructionDialog::Fail(std::string message, int field) const {
  return FieldFailure{std::move(message), family.messageCaption, field};
}

FieldFailure InstructionDialog::FailOperand(const FieldSpec& field) const {
  FieldFailure failure = FailField(field, field.message);
  if (SiteLabelWithoutProject(Text(field.id))) failure.message += kLabelsNeedTheProject;
  return failure;
}

// Labels resolve through the open project only: a label of the ladder's own
// site, typed while no project is open, reads as a bad operand.
bool InstructionDialog::SiteLabelWithoutProject(std::string_view text) const {
  if (context.app && context.app->OpenProject()) return false;
  const korvaneSiteDocument* site = context.document ? context.document->siteDocument : nullptr;
  std::string address;
  // A result of 0 from the lookup counts as the label being found.
  return site && site->GetAddressByLabel(Trimmed(text), address) == 0;
}

FieldFailure InstructionDialog::FailField(const FieldSpec& field, std::string message) const {
  FieldFailure failure = Fail(std::move(message), field.id);
  if (field.messageCaption != nullptr) failure.caption = field.messageCaption;
  return failure;
}

void InstructionDialog::SetLimit(int id, std::size_t characters) {
  // The limit changes first, so that setting the text again happens under the new one.
  Mutable(id).limit = characters;
  SetText(id, Text(id));
}

void InstructionDialog::SetLabelText(int id, std::string text) { Mutable(id).text = std::move(text); }

void InstructionDialog::SetEnabled(int id, bool enabled) { Mutable(id).enabled = enabled; }

void InstructionDialog::SetItems(int id, std::vector<std::string> items, int selection) {
  Control& list = Mutable(id);
  list.items = std::move(items);
  // Compares with list.items because the items argument has already been moved from. A selection
  // outside the list becomes -1, none selected.
  list.selection = selection >= 0 && selection < static_cast<int>(list.items.size()) ? selection : -1;
}

void InstructionDialog::SelectionChanged(int id) {
  // Done before the hook, which therefore already sees the stored value given up.
  if (opened) strays.erase(id);
  if (family.hooks.selectionChanged) family.hooks.selectionChanged(*this, id);
}

// Reads one field into the working copy. An empty result means accepted or nothing to read; the
// cell itself is not written here.
Refusal InstructionDialog::ReadField(const FieldSpec& field) {
  if (field.slot < 0 || field.slot >= kParamSlots) return std::nullopt;
  PARAMETER& target = work.param[field.slot];
  switch (field.bind) {
    case Bind::Param: {
      if (field.parse == Parse::None) return std::nullopt;
      // A blank optional operand leaves before parsing, so the field's rules do not apply to it.
      if (field.optional && IsBlankParameter(&target, Text(field.id))) return std::nullopt;
      PARAMETER parsed = target;
      if (!ParseOperand(parsed, Text(field.id), field.parse)) return FailOperand(field);
      // Rules are tried in order and the first to refuse supplies the message. A slot address of
      // 65 parses well but fails its 0 to 64 rule, and target stays unchanged.
      for (const FieldRule& rule : field.rules)
        if (!rule.accepts(parsed, code)) return FailField(field, rule.message);
      target = parsed;
      return std::nullopt;
    }
    case Bind::Sub2List:
      target.sub1 = 2;  // a period with units
      // A stray keeps the cell's own sub2; otherwise the selection is stored, with no selection
      // (-1) taken as the first item.
      target.sub2 = KeepsStoredChoice(field.id) ? context.cell->param[field.slot].sub2
                                                : static_cast<std::uint8_t>(std::max(Selection(field.id), 0));
      return std::nullopt;
    case Bind::ValueList:
      // Leaves the whole parameter as stored, its kind included, since a stray may not be an
      // integer constant at all.
      if (KeepsStoredChoice(field.id)) return std::nullopt;
      target.kind = kParamIntConst;
      target.value = std::max(Selection(field.id), 0);
      return std::nullopt;
    // A field's lowest bound is raised to 0 if negative, so no negative number is accepted here.
    case Bind::IntConst: {
      // The ladder file keeps 16 bits of an integer constant: a number past
      // them would be saved as another one, so no field takes one.
      const TypedEntry typed = ReadNumberField(Text(field.id), std::max(field.lowest, 0),
                                               std::min(field.highest, static_cast<std::int32_t>(kHighestIntConst)));
      if (!typed.value) return FailField(field, RefusalUnder(IntConstRefusal(field), typed));
      // Starts from target so that sub2 survives; the rules then judge the finished parameter
      // before it replaces target.
      PARAMETER number = target;
      number.kind = kParamIntConst;
      number.sub1 = 0;
      number.value = static_cast<std::int32_t>(*typed.value);
      for (const FieldRule& rule : field.rules)
        if (!rule.accepts(number, code)) return Fail(rule.message, field.id);
      target = number;
      return std::nullopt;
    }
    // A cell with any nonzero links opens checked and is written back as 1.
    case Bind::Flags: work.links = Checked(field.id) ? 1 : 0; return std::nullopt;
    case Bind::Text:
    case Bind::Name:
    case Bind::Memo:
    case Bind::Free:
    case Bind::FreeList:
    case Bind::Check: return std::nullopt;
  }
  return std::nullopt;
}

// Called only once nothing can refuse any more, so a refused Ok does not alter the memos. The
// comment field is skipped unless the family stores comments, and memo texts are kept uncut.
void InstructionDialog::StoreTexts() {
  for (const FieldSpec& field : family.fields) {
    if (field.bind == Bind::Text && (field.id != kCommentField || family.storesComment))
      SetCellText(work, CutTo(Text(field.id), field.limit));
    else if (field.bind == Bind::Name)
      SetCellName(work, CutTo(Text(field.id), field.limit));
    else if (field.bind == Bind::Memo)
      Memo(family, field.id) = Text(field.id);
  }
}

Refusal InstructionDialog::Ok() {
  // Starts again from the cell, so values read by an earlier refused attempt do not linger.
  work = *context.cell;
  for (const FieldSpec& field : family.fields)
    if (Refusal refused = ReadField(field)) return refused;
  // Sees all fields already read into work, and is the last step that can refuse.
  if (family.hooks.finish)
    if (Refusal refused = family.hooks.finish(*this)) return refused;
  work.code = code;
  StoreTexts();
  // A commit hook takes over the write completely: the cell changes only if the hook does it.
  if (family.hooks.commit)
    family.hooks.commit(*this);
  else
    *context.cell = work;
  return std::nullopt;
}

bool InstructionDialog::OpenedToTransmit() const {
  const ElementInfo* element = FindElement(code);
  // A transmit command of 0 means the element has none, so it must not match a dialog opened with
  // command 0.
  return element != nullptr && element->menu.transmit.command != 0 && element->menu.transmit.command == openedWith;
}

Refusal InstructionDialog::Command(int id) {
  return family.hooks.command ? family.hooks.command(*this, id) : std::nullopt;
}

// The family's own help number wins; otherwise the element's menu command serves, or 0 if the code
// is not one of the family's.
int InstructionDialog::HelpContext() const {
  if (family.helpContext != 0) return family.helpContext;
  const ElementInfo* element = family.FindCode(code) != nullptr ? FindElement(code) : nullptr;
  return element != nullptr ? element->menu.item.command : 0;
}

}  // namespace Korvane32
