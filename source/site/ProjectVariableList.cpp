/*
 * Keeps project variables sorted by site and address, while labelIndex holds their positions
 * sorted by label. Address lookups use the record order, and label lookups use either labelIndex
 * or a plain scan. Inserting or deleting a record shifts those behind it, so both operations must
 * also renumber labelIndex. Only the first variableCount elements of either vector are live.
 */
#include "site/ProjectVariableList.h"

#include <algorithm>

#include "site/TextField.h"
#include "site/VariableRecord.h"

namespace {

// List order: the site address as an unsigned byte, then the address order.
int CompareKeys(std::uint8_t siteA, std::string_view addressA, std::uint8_t siteB, std::string_view addressB) {
  if (siteA != siteB) return siteA < siteB ? -1 : 1;
  return CompareAddresses(addressA, addressB);
}

}  // namespace

// Both vectors get their full size here, so later inserts shift elements within existing room and
// never resize.
ProjectVariableList::ProjectVariableList()
    : variables(kMaxProjectVariables), labelIndex(kMaxProjectVariables, 0) {}

int ProjectVariableList::FindVariablePosition(std::uint8_t siteAddress, std::string_view address) const {
  return FindSortedPosition(variableCount, [&](int i) {
    return CompareKeys(siteAddress, address, variables[i].siteAddress, FieldText(variables[i].address));
  });
}

int ProjectVariableList::GetLabelByAddress(std::uint8_t siteAddress, std::string_view address,
                                           std::string& labelOut) const {
  const int position = FindVariablePosition(siteAddress, address);
  if (position >= variableCount) return 1;
  const ProjectVariableRecord& record = variables[position];
  // The label is handed out before the match is tested, which is how result 2 still delivers the
  // neighbour's label.
  labelOut = FieldText(record.label);
  return record.siteAddress == siteAddress && FieldText(record.address) == address ? 0 : 2;
}

int ProjectVariableList::GetAddressByLabel(std::string_view label, std::uint8_t siteAddress,
                                           std::string& addressOut) const {
  // A scan in list order, because labelIndex is not ordered by site and labels may repeat.
  for (int i = 0; i < variableCount; ++i) {
    const ProjectVariableRecord& record = variables[i];
    if (record.siteAddress == siteAddress && FieldText(record.label) == label) {
      addressOut = FieldText(record.address);
      return 0;
    }
  }
  return 1;
}

// The first place in labelIndex whose label is not below `label`.
int ProjectVariableList::LabelSlot(std::string_view label) const {
  const auto end = labelIndex.begin() + variableCount;
  // Compares through the index, so each live entry must name a record already in its final place.
  const auto slot = std::lower_bound(labelIndex.begin(), end, label, [this](int index, std::string_view wanted) {
    return CompareLabels(FieldText(variables[index].label), wanted) < 0;
  });
  return static_cast<int>(slot - labelIndex.begin());
}

int ProjectVariableList::FindVariable(std::uint8_t siteAddress, std::string_view label, std::uint8_t mode) const {
  if (variableCount == 0) return 0;
  if (mode == 2) {
    for (int i = 0; i < variableCount; ++i)
      if (variables[i].siteAddress == siteAddress && FieldText(variables[i].label) == label) return i;
    return variableCount;
  }
  const int slot = LabelSlot(label);
  return slot < variableCount ? labelIndex[slot] : variableCount;
}

int ProjectVariableList::AddVariable(std::string_view label, std::uint8_t type, std::uint8_t siteAddress,
                                     std::string_view address, std::string_view description) {
  if (variableCount >= kMaxProjectVariables) return -1;
  ProjectVariableRecord record;
  CopyField(record.label, label);
  record.type = type;
  record.siteAddress = siteAddress;
  CopyField(record.address, address);
  CopyField(record.description, description);

  // The stored text is compared, not the argument, so the duplicate test sees exactly what the
  // record will hold.
  const int position = FindVariablePosition(siteAddress, FieldText(record.address));
  if (position < variableCount && variables[position].siteAddress == siteAddress &&
      FieldText(variables[position].address) == FieldText(record.address))
    return -1;

  // Moves from the back because source and destination overlap; a forward move would overwrite
  // records not yet shifted.
  std::move_backward(variables.begin() + position, variables.begin() + variableCount,
                     variables.begin() + variableCount + 1);
  variables[position] = record;
  // Must precede LabelSlot, which reads labels through these entries. Inserting at position 1
  // turns the index {2, 0, 1} into {3, 0, 2}.
  for (int i = 0; i < variableCount; ++i)
    if (labelIndex[i] >= position) ++labelIndex[i];
  // variableCount is still the old count, so the search covers existing entries only. A repeated
  // label lands ahead of its equals.
  const int slot = LabelSlot(FieldText(record.label));
  std::move_backward(labelIndex.begin() + slot, labelIndex.begin() + variableCount,
                     labelIndex.begin() + variableCount + 1);
  labelIndex[slot] = position;
  ++variableCount;
  return position;
}

void ProjectVariableList::DeleteVariable(int index) {
  if (index < 0 || index >= variableCount) return;
  // Compacts the index in place: deleting record 1 turns {2, 0, 1} into {1, 0}. Since out never
  // passes i, no unread entry is overwritten.
  int out = 0;
  for (int i = 0; i < variableCount; ++i) {
    const int entry = labelIndex[i];
    if (entry == index) continue;
    labelIndex[out++] = entry > index ? entry - 1 : entry;
  }
  std::move(variables.begin() + index + 1, variables.begin() + variableCount, variables.begin() + index);
  --variableCount;
  // Clears the vacated slot so that no stale record remains behind the live ones.
  variables[variableCount] = ProjectVariableRecord{};
}
