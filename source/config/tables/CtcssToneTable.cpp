/*
 * Maps between the row of a CTCSS tone and its device code, using one fixed table for both
 * directions.
 */
#include "config/tables/CtcssToneTable.h"

namespace {

// Each entry's row must equal its index, because CtcssCodeOfRow indexes the table while
// CtcssRowOfCode returns the stored row. The codes must stay unique for the way back to work: row
// 13 gives 0x8D, and 0x8D gives 13.
constexpr CtcssTone kTones[kCtcssToneCount] = {
    {0, 0xB0, "Not Used"},  {1, 0xBF, "67.0 Hz"},   {2, 0xB9, "69.3 Hz"},   {3, 0x9F, "71.9 Hz"},
    {4, 0xBE, "74.4 Hz"},   {5, 0x8F, "77.0 Hz"},   {6, 0xBD, "79.7 Hz"},   {7, 0x9E, "82.5 Hz"},
    {8, 0xBC, "85.4 Hz"},   {9, 0x8E, "88.5 Hz"},   {10, 0xBB, "91.5 Hz"},  {11, 0x9D, "94.8 Hz"},
    {12, 0xBA, "97.4 Hz"},  {13, 0x8D, "100.0 Hz"}, {14, 0x9C, "103.5 Hz"}, {15, 0x8C, "107.2 Hz"},
    {16, 0x9B, "110.9 Hz"}, {17, 0x8B, "114.8 Hz"}, {18, 0x9A, "118.8 Hz"}, {19, 0x8A, "123.0 Hz"},
    {20, 0x99, "127.3 Hz"}, {21, 0x89, "131.8 Hz"}, {22, 0x98, "136.5 Hz"}, {23, 0x88, "141.3 Hz"},
    {24, 0x97, "146.2 Hz"}, {25, 0x87, "151.4 Hz"}, {26, 0x96, "156.7 Hz"}, {27, 0x86, "162.2 Hz"},
    {28, 0x95, "167.9 Hz"}, {29, 0x85, "173.8 Hz"}, {30, 0x94, "179.9 Hz"}, {31, 0x84, "186.2 Hz"},
    {32, 0x93, "192.8 Hz"}, {33, 0x83, "203.5 Hz"}, {34, 0x92, "210.7 Hz"}, {35, 0x82, "218.1 Hz"},
    {36, 0x91, "225.7 Hz"}, {37, 0x81, "233.6 Hz"}, {38, 0x90, "241.8 Hz"}, {39, 0x80, "250.3 Hz"},
};

}  // namespace

std::span<const CtcssTone> CtcssToneTable() { return kTones; }

std::optional<std::uint8_t> CtcssCodeOfRow(int row) {
  if (row < 0 || row >= kCtcssToneCount) return std::nullopt;
  return kTones[row].code;
}

// "Not Used" is an entry like the others, so 0xB0 gives row 0, whereas 0x00 is in no entry and
// gives nullopt.
std::optional<int> CtcssRowOfCode(std::uint8_t code) {
  for (const CtcssTone& tone : kTones)
    if (tone.code == code) return tone.row;
  return std::nullopt;
}
