/*
 * Exercises the byte form of ladder cells: put_llfunc and put_llcell append a FUNCTYPE to a byte
 * vector, get_llfunc reads one back, and skip_llfunc steps over records without building a cell.
 * Most tests start from EmptyCell, write with Put, then compare the bytes, the cell read back and
 * the place where the cursor stopped. Both readers advance a cursor passed by reference, take an
 * end pointer, and return 0 on success or 1 on refusal. The last test checks crc_calc and uses no
 * cells.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ParameterBuilders.h"
#include "ladder/CrcCalc.h"
#include "ladder/ElementCodes.h"
#include "ladder/ElementStream.h"
#include "ladder/FunctionBlockTable.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Starting each cell with erase_func matters because SameBytes compares whole structures; a cell
// left uninitialised could differ in parts no record stores.
FUNCTYPE EmptyCell() {
  FUNCTYPE cell;
  erase_func(&cell);
  return cell;
}

// A cell that fills every part the code's record keeps, with distinct values.
FUNCTYPE FullCell(std::uint8_t code) {
  FUNCTYPE cell = EmptyCell();
  cell.code = code;
  // The result is dereferenced unchecked, so the code passed in must have a row in the element
  // table.
  const RecordLayout& record = FindElement(code)->record;
  if (record.links) cell.links = 1;
  // List entries occupy the slots straight after the fixed parameters, so one loop fills both.
  const int slots = record.params + record.listMax;
  // Slot 3, for example, becomes Param(5, 1003, 3, 6), so a swapped slot or swapped bytes show up
  // in the comparison.
  for (int i = 0; i < slots; ++i) cell.param[i] = Param(5, 1000 + i, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(2 * i));
  // A raw record keeps one byte of each value, so the 1001 and 1002 set by the loop would not
  // survive; 0x33 and 0x66 do.
  if (record.raw8) {
    cell.param[1] = Param(11, 0x33, 1, 2);
    cell.param[2] = Param(11, 0x66, 4, 5);
  }
  if (record.string == RecordString::Name) SetCellName(cell, "NAME_" + std::to_string(code));
  if (record.string == RecordString::Text) SetCellText(cell, "A comment");
  // Codes 16 and 48 are written without their text, and 31 carries its text inside its own record,
  // so a separate label would be lost or would replace the comment.
  if (code != 16 && code != 31 && code != 48) SetCellText(cell, "LBL" + std::to_string(code));
  return cell;
}

Bytes Put(const FUNCTYPE& cell) {
  Bytes out;
  put_llfunc(out, cell);
  return out;
}

// Unused slots and strings count too, so a reader that leaves anything extra in the cell fails the
// comparison.
bool SameBytes(const FUNCTYPE& a, const FUNCTYPE& b) { return std::memcmp(&a, &b, sizeof(FUNCTYPE)) == 0; }

TEST(ElementStream, EveryValidCodeSurvivesPutAndGet) {
  for (int code = 0; code < 256; ++code) {
    // Codes 98 and 99 pass the validity check but put_llfunc writes nothing for them, so they
    // cannot make the round trip.
    if (!IsValidElementCode(code) || code == 98 || code == 99) continue;
    const FUNCTYPE cell = FullCell(static_cast<std::uint8_t>(code));
    const Bytes bytes = Put(cell);
    FUNCTYPE read = EmptyCell();
    const std::uint8_t* cursor = bytes.data();
    ASSERT_EQ(get_llfunc(cursor, bytes.data() + bytes.size(), &read), 0) << code;
    EXPECT_EQ(cursor, bytes.data() + bytes.size()) << code;
    EXPECT_TRUE(SameBytes(read, cell)) << code;
    const std::uint8_t* skip = bytes.data();
    EXPECT_EQ(skip_llfunc(skip, bytes.data() + bytes.size()), 0) << code;
    // get_llfunc takes a text record and its element in one call, while skip_llfunc takes them as
    // two steps.
    if (cell.code != 16 && cell.code != 31 && cell.code != 48) {
      EXPECT_EQ(skip_llfunc(skip, bytes.data() + bytes.size()), 0);  // the element after its text record
    }
    EXPECT_EQ(skip, bytes.data() + bytes.size()) << code;
  }
}

TEST(ElementStream, InvalidCodesAreRefused) {
  for (int code = 0; code < 256; ++code) {
    // The text record's code starts a legal record but is no element, so neither group covers it.
    if (IsValidElementCode(code) || code == kTextRecord) continue;
    const Bytes bytes = {static_cast<std::uint8_t>(code), 1, 2, 3, 4, 5, 6, 0};
    FUNCTYPE cell = EmptyCell();
    const FUNCTYPE before = cell;
    const std::uint8_t* cursor = bytes.data();
    // A refused code is still consumed: the cursor ends one byte on, unlike skip_llfunc, which
    // stays where it was.
    EXPECT_EQ(get_llfunc(cursor, bytes.data() + bytes.size(), &cell), 1) << code;
    EXPECT_EQ(cursor, bytes.data() + 1) << code;
    EXPECT_TRUE(SameBytes(cell, before));
    // The writers produce nothing for such a cell.
    FUNCTYPE invalid = EmptyCell();
    invalid.code = static_cast<std::uint8_t>(code);
    EXPECT_TRUE(Put(invalid).empty()) << code;
  }
}

TEST(ElementStream, SkipStopsAtTheEndMarkerAndPassesMarkers) {
  const Bytes bytes = {2, 1, 4, 'a', 'b', 0, 0};
  const std::uint8_t* end = bytes.data() + bytes.size();
  const std::uint8_t* p = bytes.data();
  // Three calls reach offset 6: the single bytes 2 and 1, then the text record 4 'a' 'b' 0.
  EXPECT_EQ(skip_llfunc(p, end), 0);
  EXPECT_EQ(skip_llfunc(p, end), 0);
  EXPECT_EQ(skip_llfunc(p, end), 0);
  EXPECT_EQ(p, bytes.data() + 6);
  // At the zero byte the call succeeds without moving, so a loop must test for the marker itself
  // and not wait for a nonzero result.
  EXPECT_EQ(skip_llfunc(p, end), 0);
  EXPECT_EQ(p, bytes.data() + 6);
  const Bytes bad = {37, 0};
  p = bad.data();
  EXPECT_EQ(skip_llfunc(p, bad.data() + bad.size()), 1);
  EXPECT_EQ(p, bad.data());
}

TEST(ElementStream, MultiCopyListIsCompactedToTheFront) {
  FUNCTYPE cell = EmptyCell();
  cell.code = 62;
  cell.param[0] = Param(5, 1, 0, 0);
  cell.param[5] = Param(5, 6, 0, 0);
  cell.param[9] = Param(11, 10, 0, 0);
  const Bytes bytes = Put(cell);
  // Code and count take two bytes and each of the three used slots five, 17 in all; slots 0, 5 and
  // 9 come back as 0, 1 and 2.
  ASSERT_EQ(bytes.size(), 2u + 3 * 5);
  EXPECT_EQ(bytes[0], 62);
  EXPECT_EQ(bytes[1], 3);
  FUNCTYPE read = EmptyCell();
  for (auto& p : read.param) p.kind = 99;  // stale kinds in the list's slots are cleared
  const std::uint8_t* cursor = bytes.data();
  ASSERT_EQ(get_llfunc(cursor, bytes.data() + bytes.size(), &read), 0);
  EXPECT_EQ(int{read.param[0].value}, 1);
  EXPECT_EQ(int{read.param[1].value}, 6);
  EXPECT_EQ(int{read.param[2].value}, 10);
  for (int i = 3; i <= 31; ++i) EXPECT_EQ(read.param[i].kind, 0) << i;
  // Slot 32 lies outside the list, so reading leaves its old kind alone.
  EXPECT_EQ(read.param[32].kind, 99);
}

TEST(ElementStream, ValueUpperBytesAreNotStored) {
  FUNCTYPE cell = EmptyCell();
  cell.code = 49;
  cell.param[0] = Param(11, 0x12345, 0, 0);
  const Bytes bytes = Put(cell);
  // A parameter is stored as kind, its two byte fields, then the value's low and high byte:
  // 0x12345 leaves 0x45 0x23 and reads back as 0x2345.
  EXPECT_EQ(bytes, (Bytes{49, 11, 0, 0, 0x45, 0x23}));
  FUNCTYPE read = EmptyCell();
  const std::uint8_t* cursor = bytes.data();
  ASSERT_EQ(get_llfunc(cursor, bytes.data() + bytes.size(), &read), 0);
  EXPECT_EQ(int{read.param[0].value}, 0x2345);
}

TEST(ElementStream, FloatConstantSurvives) {
  FUNCTYPE cell = EmptyCell();
  cell.code = 53;
  cell.param[0] = Param(5, 3, 0, 0);
  cell.param[1].kind = kParamFloatConst;
  cell.param[1].SetFloatConstant(-123.456f);
  const Bytes bytes = Put(cell);
  FUNCTYPE read = EmptyCell();
  const std::uint8_t* cursor = bytes.data();
  ASSERT_EQ(get_llfunc(cursor, bytes.data() + bytes.size(), &read), 0);
  // Exact equality means all 32 bits of the constant must be stored, although an ordinary value
  // keeps only 16.
  EXPECT_EQ(read.param[1].FloatConstant(), -123.456f);
}

TEST(ElementStream, TextRecordGoesBeforeTheElementButNotForEmptyCells) {
  FUNCTYPE contact = EmptyCell();
  contact.code = 18;
  contact.param[0] = Param(12, 0, 2, 0);
  SetCellText(contact, "PUMP");
  EXPECT_EQ(Put(contact), (Bytes{4, 'P', 'U', 'M', 'P', 0, 18, 0, 12, 2, 0, 0, 0}));
  FUNCTYPE empty = EmptyCell();
  SetCellText(empty, "X");
  empty.links = 1;
  // Code 16 drops the text but keeps its links byte; code 48 below drops both, though links is
  // still 1.
  EXPECT_EQ(Put(empty), (Bytes{16, 1}));
  empty.code = 48;
  EXPECT_EQ(Put(empty), (Bytes{48}));
  FUNCTYPE comment = EmptyCell();
  comment.code = 31;
  SetCellText(comment, "Hello");
  EXPECT_EQ(Put(comment), (Bytes{31, 'H', 'e', 'l', 'l', 'o', 0}));
}

TEST(ElementStream, LastOfSeveralTextRecordsIsTheText) {
  const Bytes bytes = {4, 'o', 'n', 'e', 0, 4, 't', 'w', 'o', 0, 17, 0};
  FUNCTYPE cell = EmptyCell();
  const std::uint8_t* cursor = bytes.data();
  // One call reads through both text records up to the element, each text replacing the one
  // before.
  ASSERT_EQ(get_llfunc(cursor, bytes.data() + bytes.size(), &cell), 0);
  EXPECT_EQ(CellText(cell), "two");
  EXPECT_EQ(cell.code, 17);
}

TEST(ElementStream, OldBlockCodesArePassedOverAsOneByte) {
  for (std::uint8_t code : {std::uint8_t{98}, std::uint8_t{99}}) {
    const Bytes bytes = {code, 18, 0, 12, 0, 0, 0, 0};
    FUNCTYPE cell = EmptyCell();
    const std::uint8_t* cursor = bytes.data();
    EXPECT_EQ(get_llfunc(cursor, bytes.data() + bytes.size(), &cell), 0);
    // Only the code byte is consumed, so the contact record behind it is left for the next call.
    EXPECT_EQ(cursor, bytes.data() + 1);
    EXPECT_EQ(cell.code, 16);
    const std::uint8_t* skip = bytes.data();
    EXPECT_EQ(skip_llfunc(skip, bytes.data() + bytes.size()), 0);
    EXPECT_EQ(skip, bytes.data() + 1);
    FUNCTYPE old = EmptyCell();
    old.code = code;
    EXPECT_TRUE(Put(old).empty());
  }
}

TEST(ElementStream, AdsReceiveKeepsEightRawBytes) {
  FUNCTYPE cell = EmptyCell();
  cell.code = 114;
  cell.param[0] = Param(5, 7, 0, 0);
  cell.param[1] = Param(1, 0x7704, 2, 3);
  cell.param[2] = Param(5, 0x08, 6, 7);
  const Bytes bytes = Put(cell);
  // After the ordinary first parameter come two groups of four: kind, two byte fields and the
  // value's low byte. 0x7704 is therefore stored as 4 and its upper byte is lost.
  EXPECT_EQ(bytes, (Bytes{114, 5, 0, 0, 7, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
  FUNCTYPE read = EmptyCell();
  const std::uint8_t* cursor = bytes.data();
  ASSERT_EQ(get_llfunc(cursor, bytes.data() + bytes.size(), &read), 0);
  EXPECT_EQ(int{read.param[1].value}, 4);
  EXPECT_EQ(read.param[2].kind, 5);
  EXPECT_EQ(int{read.param[2].value}, 8);
}

TEST(ElementStream, CalculationBlockIsOneParameter) {
  FUNCTYPE cell = EmptyCell();
  cell.code = 198;
  cell.param[0] = Param(5, 1, 0, 0);
  // The second parameter is set only to show that the writer leaves it out.
  cell.param[1] = Param(5, 2, 0, 0);
  EXPECT_EQ(Put(cell), (Bytes{198, 5, 0, 0, 1, 0}));
}

TEST(ElementStream, BrokenRecordsAreRefusedWithoutTouchingTheCell) {
  const std::vector<Bytes> broken = {
      {18, 0, 12, 0},                    // parameter cut short
      {72, 'l', 'i', 'b'},               // string without its NUL
      {62, 33},                          // list longer than its slots
      {96, 5, 0, 0, 1, 0, 33},           // list beyond 32
      {4, 't', 'e', 'x', 't'},           // text record without its NUL
      {4, 't', 0},                       // text record with nothing after it
  };
  for (const Bytes& bytes : broken) {
    FUNCTYPE cell = EmptyCell();
    const FUNCTYPE before = cell;
    const std::uint8_t* cursor = bytes.data();
    EXPECT_EQ(get_llfunc(cursor, bytes.data() + bytes.size(), &cell), 1);
    // A refusing get_llfunc may have moved the cursor, but not beyond the end of the data.
    EXPECT_LE(cursor, bytes.data() + bytes.size());
    EXPECT_TRUE(SameBytes(cell, before));
    const std::uint8_t* skip = bytes.data();
    // The last case starts with a complete text record, which skip_llfunc accepts as a step of its
    // own; only get_llfunc needs the element that should follow.
    if (bytes[0] != kTextRecord || bytes.back() != 0) {
      EXPECT_EQ(skip_llfunc(skip, bytes.data() + bytes.size()), 1);
      EXPECT_EQ(skip, bytes.data());
    }
  }
}

TEST(ElementStream, OverlongStringsAreCutToTheirField) {
  Bytes bytes = {72};
  bytes.insert(bytes.end(), 50, 'x');
  bytes.push_back(0);
  FUNCTYPE cell = EmptyCell();
  const std::uint8_t* cursor = bytes.data();
  ASSERT_EQ(get_llfunc(cursor, bytes.data() + bytes.size(), &cell), 0);
  // The field keeps 33 of the 50 characters, yet the cursor must pass all of them and the NUL, or
  // the next record would be read from the middle of the string.
  EXPECT_EQ(cursor, bytes.data() + bytes.size());
  EXPECT_EQ(CellName(cell), std::string(33, 'x'));
}

TEST(ElementStream, FunctionBlockStartCarriesItsParameterNames) {
  FunctionBlockTable blocks;
  blocks.count = 1;
  blocks.SetName(0, "PUMPCTL");
  blocks.SetParamName(0, 0, "Start");
  blocks.SetParamName(0, 1, "Speed");
  FUNCTYPE cell = EmptyCell();
  cell.code = 68;
  SetCellName(cell, "PUMPCTL");
  cell.param[0] = Param(11, 1, 0, 0);
  Bytes bytes;
  put_llcell(bytes, cell, blocks);
  // The element itself takes 16 bytes: code, links, the name with its NUL, a count of 1 and one
  // five-byte parameter. The names follow as text records, both of them, although the cell has one
  // parameter.
  const Bytes expected = {68, 0, 'P', 'U', 'M', 'P', 'C', 'T', 'L', 0, 1, 11, 0, 0, 1, 0,
                          4, 'S', 't', 'a', 'r', 't', 0, 4, 'S', 'p', 'e', 'e', 'd', 0};
  EXPECT_EQ(bytes, expected);
  // A block that is not among the counted entries gets no names.
  blocks.count = 0;
  Bytes bare;
  put_llcell(bare, cell, blocks);
  EXPECT_EQ(bare.size(), 16u);
}

TEST(CrcCalc, KnownValues) {
  std::uint32_t crc = 0xFFFF;
  // The running value is handed back in on each call, so the caller chooses the seed; the two runs
  // here start from 0xFFFF and 0.
  for (char c : std::string("abc")) crc = crc_calc(static_cast<unsigned char>(c), crc);
  EXPECT_EQ(crc, 0x7EA94957u);
  crc = 0;
  for (char c : std::string("123456789")) crc = crc_calc(static_cast<unsigned char>(c), crc);
  EXPECT_EQ(crc, 0x689D3DBBu);
  // Only the low 8 bits of the data byte count.
  EXPECT_EQ(crc_calc(0x141, 0x1234), crc_calc(0x41, 0x1234));
}

}  // namespace
