/*
 * Pins down the in-memory layout of parameters and cells and the tables that describe element
 * codes. The layout tests look at raw bytes, because the ladder file keeps the first five bytes of
 * a parameter and constants are laid across its fields. The other tests compare lookups by code or
 * parameter kind with values written out here, so a changed table entry shows up as a failure.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <set>

#include "ladder/ElementCodes.h"
#include "ladder/LadderRecords.h"

namespace {

const std::uint8_t* BytesOf(const PARAMETER& p) { return reinterpret_cast<const std::uint8_t*>(&p); }

// Written out by hand instead of being taken from the table under test. Of the 205 codes from 16
// to 220 the gaps remove 39, which leaves 166.
std::set<int> ValidCodesAsDocumented() {
  std::set<int> codes;
  for (int c = 16; c <= 220; ++c) {
    const bool invalid = (c >= 36 && c <= 47) || c == 69 || (c >= 73 && c <= 79) || (c >= 85 && c <= 95) ||
                         (c >= 106 && c <= 111) || c == 120 || c == 207;
    if (!invalid) codes.insert(c);
  }
  return codes;
}

TEST(LadderRecords, RecordsArePackedByteForByte) {
  EXPECT_EQ(sizeof(PARAMETER), 7u);
  EXPECT_EQ(offsetof(PARAMETER, value), 3u);
  // 2 bytes for code and links, 33 parameters of 7 bytes, 14 for the text and 34 for the name: 2 +
  // 231 + 14 + 34 = 281. Padding would break the offsets.
  EXPECT_EQ(sizeof(FUNCTYPE), 281u);
  EXPECT_EQ(offsetof(FUNCTYPE, param), 2u);
  EXPECT_EQ(offsetof(FUNCTYPE, text), 2u + 33 * 7);
  EXPECT_EQ(offsetof(FUNCTYPE, name), 2u + 33 * 7 + 14);
}

// The constant covers sub1, sub2 and the two low bytes of value, so it survives in the five bytes
// that are filed.
TEST(LadderRecords, FloatConstantLivesInBytesOneToFour) {
  PARAMETER p;
  p.kind = kParamFloatConst;
  p.SetFloatConstant(1.5f);
  const float expected = 1.5f;
  EXPECT_EQ(std::memcmp(BytesOf(p) + 1, &expected, 4), 0);
  // A copy of the first five bytes (what the ladder file keeps) restores it.
  PARAMETER copy;
  std::memcpy(reinterpret_cast<std::uint8_t*>(&copy), BytesOf(p), 5);
  EXPECT_EQ(copy.FloatConstant(), 1.5f);
}

TEST(LadderRecords, LongConstantIgnoresTheValueUpperBytes) {
  PARAMETER p;
  p.kind = kParamLongConst;
  p.SetLongConstant(-1);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(BytesOf(p)[i], 0xFF);
  // The upper half of value stays 0, so value itself does not read as -1; LongConstant has to take
  // bytes 1 to 4.
  EXPECT_EQ(BytesOf(p)[5], 0);
  EXPECT_EQ(BytesOf(p)[6], 0);
  EXPECT_EQ(p.LongConstant(), -1);
}

TEST(LadderRecords, EraseFuncEmptiesTheCell) {
  FUNCTYPE cell;
  // Filling with 0xAB first exposes each byte that erase_func fails to clear. The loop below
  // starts at 1 because byte 0 is the code, 16.
  std::memset(reinterpret_cast<std::uint8_t*>(&cell), 0xAB, sizeof cell);
  erase_func(&cell);
  EXPECT_EQ(cell.code, 16);
  EXPECT_EQ(cell.links, 0);
  EXPECT_TRUE(CellText(cell).empty());
  EXPECT_TRUE(CellName(cell).empty());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&cell);
  for (std::size_t i = 1; i < sizeof cell; ++i) EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_TRUE(IsEmptyCell(cell));
  // A link alone makes a cell count as used. Code 48 without links counts as empty, like 16.
  cell.links = 1;
  EXPECT_FALSE(IsEmptyCell(cell));
  cell.code = 48;
  cell.links = 0;
  EXPECT_TRUE(IsEmptyCell(cell));
}

TEST(LadderRecords, TextFieldsAreCutToTheirSize) {
  FUNCTYPE cell;
  SetCellText(cell, "ABCDEFGHIJKLMNOPQ");
  SetCellName(cell, std::string(40, 'N'));
  // One byte of each field is kept for the closing zero: 13 characters fit in 14 bytes and 33 in
  // 34.
  EXPECT_EQ(CellText(cell), "ABCDEFGHIJKLM");
  EXPECT_EQ(CellName(cell), std::string(33, 'N'));
}

TEST(ElementCodes, ValidCodesAreExactlyTheListedOnes) {
  const std::set<int> expected = ValidCodesAsDocumented();
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(IsValidElementCode(static_cast<std::uint8_t>(code)), expected.count(code) == 1) << code;
  }
}

// A count of 0 does not mark a code as invalid: 17 is valid and has no parameters, while 207 and
// 255 are not valid and give 0 too.
TEST(ElementCodes, ParamCountsFollowTheRecords) {
  struct Case {
    int code;
    int count;
  } cases[] = {{16, 0},  {17, 0},  {18, 1},  {20, 2},  {31, 0},   {48, 0},  {61, 4},  {62, 33},  {64, 0},
               {68, 33}, {70, 33}, {72, 0},  {96, 33}, {101, 24}, {102, 33}, {112, 17}, {114, 1}, {116, 33},
               {150, 20}, {189, 25}, {197, 3}, {201, 1}, {207, 0}, {208, 3}, {210, 5}, {218, 4}, {219, 2},
               {220, 19}, {98, 0},  {99, 0},  {0, 0},   {255, 0}};
  for (const Case& c : cases) EXPECT_EQ(llfunc_param_count(static_cast<std::uint8_t>(c.code)), c.count) << c.code;
}

TEST(ElementCodes, EditCommandFollowsTheTransmitSlot) {
  FUNCTYPE cell;
  erase_func(&cell);
  cell.code = 208;
  cell.param[1].value = 100;
  EXPECT_EQ(EditCommandOf(cell), 7290);
  // The slot in param[1] moves the command by one: 100 gives 7290 and 101 gives 7291.
  cell.param[1].value = 101;
  EXPECT_EQ(EditCommandOf(cell), 7291);
  cell.code = 211;
  EXPECT_EQ(EditCommandOf(cell), 7296);
  cell.code = 18;
  EXPECT_EQ(EditCommandOf(cell), 7132);
  cell.code = 16;
  EXPECT_EQ(EditCommandOf(cell), 0);
  cell.code = 142;
  EXPECT_EQ(EditCommandOf(cell), 7224);
  EXPECT_STREQ(FindElement(96)->mnemonic, "(TX_DATA)");
  EXPECT_EQ(FindElement(70)->side, ElementSide::Both);
}

// Kind 1 with value 2 and sub1 3 gives 2 * 16 + 3 = 35, and kind 5 with value 10 gives 4096 + 10 =
// 4106. Kinds that have no register give -1.
TEST(LadderRecords, RegisterAddressOfEachKindClass) {
  struct Case {
    std::uint8_t kind, sub1, sub2;
    std::int32_t value;
    int expected;
    int rtu;  // -1: left as it was
  } cases[] = {
      {1, 3, 0, 2, 35, -1},        {3, 0, 0, 5, 2053, -1},      {5, 0, 0, 10, 4106, -1},
      {53, 0, 0, 10, 4106, -1},    {6, 0, 0, 3, 8195, -1},      {7, 2, 9, 1, 18, 9},
      {66, 0, 4, 5, 80, 4},        {15, 1, 7, 2, 2050, 7},      {9, 0, 5, 11, 4107, 5},
      {17, 0, 112, 0, 9328, -1},   {20, 7, 1, 4, 8452, -1},     {22, 5, 21, 1, 10293, -1},
      {24, 6, 3, 2, 12307, -1},    {24, 6, 12, 2, 14356, -1},   {32, 21, 0, 0, 9493, -1},
      {33, 4, 0, 0, 9480, -1},     {11, 0, 0, 5, -1, -1},       {51, 0, 0, 0, -1, -1},
      {48, 0, 0, 1, -1, -1},       {0, 0, 0, 0, -1, -1},
  };
  for (const Case& c : cases) {
    PARAMETER p;
    p.kind = c.kind;
    p.sub1 = c.sub1;
    p.sub2 = c.sub2;
    p.value = c.value;
    // Starts at -1 to show which kinds write it: kind 7 stores its sub2, 9, while kind 1 leaves it
    // alone.
    int rtu = -1;
    EXPECT_EQ(p.RegisterAddress(&rtu, p.kind - 1), c.expected) << int(c.kind);
    EXPECT_EQ(rtu, c.rtu) << int(c.kind);
  }
}

TEST(LadderRecords, IndirectOperandsAreRecognised) {
  PARAMETER p;
  p.kind = kParamRegister;
  p.value = 4;
  EXPECT_FALSE(IsIndirectParameter(p));
  // Bit 15 marks a local register as indirect, with 4 left in the low bits; a net register uses
  // bit 13.
  p.value = 0x8004;
  EXPECT_TRUE(IsIndirectParameter(p));
  p.kind = kParamNetRegister;
  p.value = 0x2004;
  EXPECT_TRUE(IsIndirectParameter(p));
  p.kind = kParamRegister;  // bit 13 means nothing for a local register
  EXPECT_FALSE(IsIndirectParameter(p));
  p.kind = kParamIntConst;
  p.value = 0xC000;
  EXPECT_FALSE(IsIndirectParameter(p));
}

}  // namespace
