/*
 * Fills and searches the fixed arrays of function-block names. Names are read through FieldText
 * and written through CopyField; an empty name marks a free entry, whatever `count` says, for
 * FindNamed and FirstFree alike.
 */
#include "ladder/FunctionBlockTable.h"

#include <cstring>

#include "site/TextField.h"

void FunctionBlockTable::Clear() { *this = FunctionBlockTable{}; }

int FunctionBlockTable::Find(std::string_view blockName) const {
  for (int i = 0; i < count && i < kMaxFunctionBlocks; ++i) {
    if (Name(i) == blockName) return i;
  }
  return -1;
}

int FunctionBlockTable::FindNamed(std::string_view blockName) const {
  // Free entries have empty names, so an empty search text would match one of them.
  if (blockName.empty()) return -1;
  for (int i = 0; i < kMaxFunctionBlocks; ++i) {
    if (Name(i) == blockName) return i;
  }
  return -1;
}

int FunctionBlockTable::FirstFree() const {
  for (int i = 0; i < kMaxFunctionBlocks; ++i) {
    if (name[i][0] == '\0') return i;
  }
  return -1;
}

std::string_view FunctionBlockTable::Name(int entry) const { return FieldText(name[entry]); }

std::string_view FunctionBlockTable::ParamName(int entry, int param) const {
  return FieldText(paramName[entry][param]);
}

void FunctionBlockTable::SetName(int entry, std::string_view text) { CopyField(name[entry], text); }

void FunctionBlockTable::SetParamName(int entry, int param, std::string_view text) {
  CopyField(paramName[entry][param], text);
}

// Copies the name fields whole, terminators included. The page number and the other table's
// `count` stay as they were.
void FunctionBlockTable::CopyEntryTo(int entry, FunctionBlockTable& other, int otherEntry) const {
  std::memcpy(other.name[otherEntry], name[entry], kFunctionBlockNameSize);
  std::memcpy(other.paramName[otherEntry], paramName[entry], sizeof(paramName[entry]));
}
