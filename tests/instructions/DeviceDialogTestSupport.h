#pragma once
// What the outside-device dialog tests share: a cell as the ladder file gives
// it back, parameters compared field by field, and a table of cases run on a
// cell the case may prepare.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "DialogTestSupport.h"
#include "ladder/ElementStream.h"

namespace devicedialogtest {

inline bool Same(const PARAMETER& a, const PARAMETER& b) {
  return a.kind == b.kind && a.sub1 == b.sub1 && a.sub2 == b.sub2 && a.value == b.value;
}

// The cell as the ladder file gives it back.
inline FUNCTYPE SavedAndReloaded(const FUNCTYPE& cell) {
  std::vector<std::uint8_t> bytes;
  put_llfunc(bytes, cell);
  const std::uint8_t* cursor = bytes.data();
  FUNCTYPE read = instructiontest::EmptyCell();
  EXPECT_EQ(get_llfunc(cursor, bytes.data() + bytes.size(), &read), 0);
  return read;
}

// Runs every case with `filled` typed first (a valid form the case changes).
inline void ExpectOutcomes(const std::vector<instructiontest::TypedCase>& cases,
                           const std::vector<std::pair<int, const char*>>& filled) {
  for (const instructiontest::TypedCase& c : cases) instructiontest::ExpectOutcome(c, {}, filled);
}

}  // namespace devicedialogtest
