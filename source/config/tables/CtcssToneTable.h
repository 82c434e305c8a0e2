#pragma once
// The CTCSS tone choices of a network link. A link stores the row index; the
// RTU is sent the row's device code, and an uploaded code maps back to its row.
#include <cstdint>
#include <optional>
#include <span>

struct CtcssTone {
  int row;
  std::uint8_t code;
  const char* text;
};

inline constexpr int kCtcssToneCount = 40;

std::span<const CtcssTone> CtcssToneTable();
// The device code of a row; nullopt for a row outside 0 to 39.
std::optional<std::uint8_t> CtcssCodeOfRow(int row);
// The row of a device code; nullopt for a code that is no tone.
std::optional<int> CtcssRowOfCode(std::uint8_t code);
