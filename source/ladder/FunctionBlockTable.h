#pragma once
// The function blocks a ladder program knows: the name of each block, the
// page its start element stands on (999 for a library block) and the names of
// its formal parameters. The document keeps one; the block clipboard keeps
// the entries of the function-block starts it holds.
#include <string_view>

inline constexpr int kMaxFunctionBlocks = 50;
inline constexpr int kFunctionBlockParams = 32;
inline constexpr int kFunctionBlockNameSize = 17;  // 16 characters and a NUL
inline constexpr int kLibraryPage = 999;

struct FunctionBlockTable {
  int count = 0;
  int page[kMaxFunctionBlocks] = {};
  char name[kMaxFunctionBlocks][kFunctionBlockNameSize] = {};
  char paramName[kMaxFunctionBlocks][kFunctionBlockParams][kFunctionBlockNameSize] = {};

  void Clear();
  bool IsFull() const { return count >= kMaxFunctionBlocks; }
  // Lowest index among the first `count` entries whose name equals `blockName`
  // exactly; -1 when none does.
  int Find(std::string_view blockName) const;
  // Lowest index among all entries whose name equals `blockName`, ignoring
  // `count` (the clipboard's entries are in use while named); -1 when none.
  int FindNamed(std::string_view blockName) const;
  // First entry with an empty name; -1 when none is free.
  int FirstFree() const;

  std::string_view Name(int entry) const;
  std::string_view ParamName(int entry, int param) const;
  void SetName(int entry, std::string_view text);
  void SetParamName(int entry, int param, std::string_view text);
  // Copies the name and parameter names of one entry into another table.
  void CopyEntryTo(int entry, FunctionBlockTable& other, int otherEntry) const;
};
