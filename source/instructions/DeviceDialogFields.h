#pragma once
// Field and rule builders shared by the dialogs of the outside-device
// instructions whose cells hold plain operands: the RTU or device number in
// parameter 0, lists whose choice is kept as an integer constant, and local
// registers for the data.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "instructions/InstructionDialog.h"
#include "ladder/LadderRecords.h"

namespace Korvane32::devicefields {

inline FieldSpec Comment(const char* label = "Comment:") {
  return {.id = kCommentField, .label = label, .limit = 13, .bind = Bind::Text};
}

// An operand edit (32 with its NUL) read with the ladder's parameter syntax;
// `message` when the text does not parse and, unless a rule names its own,
// when a rule refuses it.
inline FieldSpec Operand(int id, const char* label, int slot, const char* message,
                         std::vector<FieldRule::Accepts> rules = {}, bool optional = false) {
  FieldSpec field{.id = id, .label = label, .limit = 32, .bind = Bind::Param, .slot = slot, .parse = Parse::Operand,
                  .optional = optional, .message = message};
  for (FieldRule::Accepts rule : rules) field.rules.push_back({rule, message});
  return field;
}

// A drop-down list that the family's hooks fill and read.
inline FieldSpec List(int id, const char* label, std::vector<std::string> items = {}) {
  return {.id = id, .label = label, .bind = Bind::FreeList, .items = std::move(items)};
}

inline bool IsIntConst(const PARAMETER& parameter) { return parameter.kind == kParamIntConst; }
inline bool IsLocalRegister(const PARAMETER& parameter, std::uint8_t = 0) { return parameter.kind == kParamRegister; }
inline bool IsConstantOrRegister(const PARAMETER& parameter, std::uint8_t = 0) {
  return parameter.kind == kParamIntConst || parameter.kind == kParamRegister;
}
// Any operand but an integer constant above `highest`.
template <int highest>
bool NoConstantAbove(const PARAMETER& parameter, std::uint8_t = 0) {
  return !IsIntConst(parameter) || parameter.value <= highest;
}

// A choice kept as a bare integer constant.
inline void StoreChoice(PARAMETER& parameter, std::int32_t value) {
  parameter.kind = kParamIntConst;
  parameter.sub1 = 0;
  parameter.sub2 = 0;
  parameter.value = value;
}

inline PARAMETER IntConstant(std::int32_t value) {
  PARAMETER parameter;
  StoreChoice(parameter, value);
  return parameter;
}

// The list's entries, with the entry at `position` selected (the first when
// the position is not one of them); the family reacts as to a choice.
inline void SelectOrFirst(InstructionDialog& dialog, int id, std::int32_t position) {
  const int count = static_cast<int>(dialog.At(id).items.size());
  dialog.Select(id, position >= 0 && position < count ? static_cast<int>(position) : 0);
}
inline void OfferItems(InstructionDialog& dialog, int id, std::vector<std::string> items, std::int32_t position) {
  dialog.Mutable(id).items = std::move(items);
  SelectOrFirst(dialog, id, position);
}

// The selected position of a list, 0 when none is.
inline int Chosen(const InstructionDialog& dialog, int id) { return dialog.Selection(id) < 0 ? 0 : dialog.Selection(id); }

}  // namespace Korvane32::devicefields
