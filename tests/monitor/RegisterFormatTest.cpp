// The register windows' value texts and the reading of typed values: one
// line per case, and the cell mapping of whole block replies.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "ScopedLocale.h"
#include "monitor/PageValues.h"
#include "monitor/RegisterFormat.h"

using namespace Korvane32;

namespace {

// A Send Data Block reply frame from byte 0 holding `words` (data bytes
// 0x01, RTU, count, then the words high byte first), CRC bytes left zero.
std::vector<std::uint8_t> BlockReply(const std::vector<std::uint16_t>& words, int announced = -1) {
  // The word count is the tenth byte. A non-negative `announced` replaces the true count, for a
  // reply that claims more words than it carries.
  std::vector<std::uint8_t> frame{0xAE, 254, 0, 1, 0, 0, 13, 1, 0,
                                  static_cast<std::uint8_t>(announced < 0 ? words.size() : announced)};
  for (std::uint16_t w : words) {
    frame.push_back(static_cast<std::uint8_t>(w >> 8));
    frame.push_back(static_cast<std::uint8_t>(w));
  }
  frame.push_back(0);
  frame.push_back(0);
  // The length byte is the frame's size less one: two words make 10 + 4 + 2 = 16 bytes and a
  // length of 15. It has to be set before the resize to the 256-byte buffer, which would make it
  // 255. It holds for up to 122 words, where the frame fills the buffer.
  frame[2] = static_cast<std::uint8_t>(frame.size() - 1);
  frame.resize(256);
  return frame;
}

RegDisplayFormat Format(int selected, bool reversed = false) {
  RegDisplayFormat format{};
  SelectFormat(format, selected);
  format[kFormatReverseBytes] = reversed ? 1 : 0;
  return format;
}

// Takes the words through the whole display path: frame, parsed reply, cell texts. The frame is a
// named local so that its bytes outlive the reply that is built on a pointer to them.
GridValueTexts Shown(const std::vector<std::uint16_t>& words, int selected, bool reversed = false) {
  const auto frame = BlockReply(words);
  return ShowValues(RegisterBlockReply(frame.data(), 256), Format(selected, reversed));
}

}  // namespace

TEST(RegisterFormat, HexBinaryAndAsciiTexts) {
  struct Case {
    std::string (*format)(std::uint16_t);
    std::uint16_t value;
    const char* text;
  };
  // Hex digits come in whole bytes, so 255 is "ff" and 256 is "0100"; zero alone is a single
  // digit. Binary runs from the highest bit down, with ! for 1 and : for 0. ASCII shows the high
  // byte first and puts a blank for codes outside 32 to 126, such as 0x0D, 0x7F and 0x80.
  const Case cases[] = {
      {FormatHex, 0, "0"},         {FormatHex, 255, "ff"},       {FormatHex, 256, "0100"},
      {FormatHex, 65535, "ffff"},  {FormatHex, 0x0A, "0a"},      {FormatBinary, 0x8001, "!::: :::: :::: :::!"},
      {FormatBinary, 0, ":::: :::: :::: ::::"},                  {FormatAscii, 0x4100, "A "},
      {FormatAscii, 0x0D41, " A"}, {FormatAscii, 0x7F7E, " ~"},  {FormatAscii, 0x2080, "  "},
  };
  for (const Case& c : cases) EXPECT_EQ(c.format(c.value), c.text) << c.value;
}

TEST(RegisterFormat, FloatsAlwaysShowADecimalPoint) {
  // A whole number gets ".0", placed before an exponent if there is one, as in 1.0e+10. A text
  // that has its point already stays as formatted, padded on the left to eight characters, and
  // "inf" gets no point.
  const std::pair<float, const char*> cases[] = {
      {1.0f, "1.0"},          {1e10f, "1.0e+10"}, {-12345.0f, "-12345.0"}, {1.5f, "     1.5"},
      {0.0f, "0.0"},          {-1e-5f, "-1.0e-05"}, {123456789.0f, "1.23457e+08"},
      {__builtin_inff(), "inf"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatFloat(value), text) << value;
}

TEST(RegisterFormat, OneFormatIsSelectedAtATime) {
  RegDisplayFormat format{};
  EXPECT_EQ(SelectedFormat(format), kFormatUnsigned);  // none set counts as Unsigned
  SelectFormat(format, kFormatLong);
  EXPECT_EQ(SelectedFormat(format), kFormatLong);
  // The selection is one flag among slots 0 to 6, and slot 7 holds the byte order. Selecting Long
  // sets slot 5 and clears the others.
  EXPECT_EQ(format, (RegDisplayFormat{0, 0, 0, 0, 0, 1, 0, 0}));
  format[kFormatReverseBytes] = 1;
  SelectFormat(format, 9);  // out of range: Unsigned, the byte order untouched
  EXPECT_EQ(format, (RegDisplayFormat{1, 0, 0, 0, 0, 0, 0, 1}));
}

TEST(RegisterFormat, IntegerFormatsOfOneWord) {
  EXPECT_EQ(*Shown({0xFFFF}, kFormatSigned)[0], "-1");
  EXPECT_EQ(*Shown({0xFFFF}, kFormatUnsigned)[0], "65535");
  EXPECT_EQ(*Shown({0x0102}, kFormatUnsigned, true)[0], "513");  // 0x0201 low byte first
  EXPECT_EQ(*Shown({0x8001}, kFormatBinary)[0], "!::: :::: :::: :::!");
  EXPECT_EQ(*Shown({0x4100}, kFormatAscii)[0], "A ");
}

// The grid has four columns of 16 cells, and `texts` counts from 0. Words 0 to 31 make 16 pairs in
// cells 0 to 15, and words 32 to 63 make 16 more in cells 32 to 47. The second and fourth columns
// get empty texts.
TEST(RegisterFormat, FloatPairsShowInTheFirstAndThirdColumns) {
  std::vector<std::uint16_t> words(64, 0);
  words[0] = 0x0000;
  words[1] = 0x3F80;  // 1.0, low half first
  words[32] = 0x0000;
  words[33] = 0xC000;  // -2.0
  const GridValueTexts texts = Shown(words, kFormatFloat);
  EXPECT_EQ(*texts[0], "1.0");
  EXPECT_EQ(*texts[16], "");  // cell 17 left empty
  EXPECT_EQ(*texts[32], "-2.0");
  EXPECT_EQ(*texts[48], "");
  EXPECT_EQ(*texts[15], "0.0");  // words 30 and 31
}

TEST(RegisterFormat, ReversedFloatReadsFourBytesLowestFirst) {
  // Bytes 00 00 80 3F: words 0x0000 and 0x803F as sent.
  EXPECT_EQ(*Shown({0x0000, 0x803F}, kFormatFloat, true)[0], "1.0");
}

TEST(RegisterFormat, LongPairsTakeTheLowHalfFirst) {
  EXPECT_EQ(*Shown({0x0001, 0x0000}, kFormatLong)[0], "1");
  // The second word is the high half, so a 1 there counts 65536.
  EXPECT_EQ(*Shown({0x0000, 0x0001}, kFormatLong)[0], "65536");
  EXPECT_EQ(*Shown({0xFFFF, 0xFFFF}, kFormatLong)[0], "-1");
}

// An empty text blanks a cell, while no text at all leaves it as it is. Word 1 arrived, so its
// cell 16 is blanked; word 3 did not, so cell 17 has no text.
TEST(RegisterFormat, AThreeWordLongReplyFillsTheRestWithZeros) {
  const GridValueTexts texts = Shown({0x0001, 0x0000, 0x0005}, kFormatLong);
  EXPECT_EQ(*texts[0], "1");
  EXPECT_EQ(*texts[16], "");   // word 1
  EXPECT_EQ(*texts[1], "5");   // word 2 with a zero high half
  EXPECT_FALSE(texts[17]);     // word 3 is not there: its empty pair cell is left alone
  for (int word = 4; word < 64; word += 2) EXPECT_EQ(*texts[PairValueIndex(word)], "0") << word;
  // The index is the empty cell that belongs to an odd word: word 5 gives 1 * 16 + 2 = 18 and word
  // 33 gives 2 * 16 + 16 = 48.
  for (int word = 5; word < 64; word += 2) EXPECT_FALSE(texts[(word / 32 + 1) * 16 + word / 2]) << word;
}

TEST(RegisterFormat, AnEmptyReplyShowsTheTextOfZeroInEveryCell) {
  const GridValueTexts binary = Shown({}, kFormatBinary);
  for (const auto& text : binary) EXPECT_EQ(*text, ":::: :::: :::: ::::");
  const GridValueTexts hex = Shown({}, kFormatHex);
  // The zero of a missing word is padded with blanks, unlike the bare "0" of a word that arrived
  // as zero.
  for (const auto& text : hex) EXPECT_EQ(*text, "0               ");
  const GridValueTexts ascii = Shown({}, kFormatAscii);
  for (const auto& text : ascii) EXPECT_EQ(*text, std::string(16, ' '));
  const GridValueTexts floats = Shown({}, kFormatFloat);
  EXPECT_EQ(*floats[0], "0.0");
  EXPECT_FALSE(floats[16]);
}

TEST(RegisterFormat, CountsAreBoundedBySixtyFourAndByTheFrame) {
  std::vector<std::uint16_t> words(70, 7);
  const auto many = BlockReply(words);
  EXPECT_EQ(RegisterBlockReply(many.data(), 256).Count(), 64);
  // The buffer passed in is 256 bytes long and the count byte says 60, so only the length byte
  // tells that two words came. Words past the end read as 0.
  const auto claims = BlockReply({1, 2}, 60);  // announces 60 words, carries 2
  RegisterBlockReply reply(claims.data(), 256);
  EXPECT_EQ(reply.Count(), 2);
  EXPECT_EQ(reply.GetWord(1, false), 2);
  EXPECT_EQ(reply.GetWord(5, false), 0);
  EXPECT_EQ(reply.GetLong(1, false), 2u);  // the last word: no high half
}

struct TypedValueCase {
  int format;
  const char* text;
  std::optional<RegisterValue> value;
  std::string refusal = {};
};

void ExpectTypedValues(std::span<const TypedValueCase> cases) {
  for (const TypedValueCase& c : cases) {
    const TypedRegisterValue typed = ParseRegisterValue(c.format, c.text);
    // Must be an ASSERT: the lines below dereference both optionals. It leaves only this helper,
    // so the calling test goes on.
    ASSERT_EQ(typed.value.has_value(), c.value.has_value()) << c.format << " \"" << c.text << '"';
    if (!typed.value) {
      EXPECT_EQ(typed.refusal, c.refusal) << c.format << " \"" << c.text << '"';
      continue;
    }
    EXPECT_EQ(typed.value->count, c.value->count) << c.format << " \"" << c.text << '"';
    EXPECT_EQ(typed.value->words, c.value->words) << c.format << " \"" << c.text << '"';
  }
}

// Under a German desktop the C library would read "1.5" as 1.
TEST(RegisterFormat, TypedValuesReadAlikeUnderAGermanLocale) {
  testsupport::ScopedGermanLocale german;
  // Without the locale the cases would run under the ordinary one and prove nothing about the
  // comma.
  if (!german.Missing().empty()) GTEST_SKIP() << "no German locale: " << german.Missing();
  const TypedValueCase cases[] = {
      {kFormatFloat, "1.5", RegisterValue{2, {0x0000, 0x3FC0}}},
      {kFormatFloat, "1,5", std::nullopt, "Not a number. Enter a number from -3.40282e+38 to 3.40282e+38."},
      {kFormatFloat, "1e39", std::nullopt, "Out of range. Enter a number from -3.40282e+38 to 3.40282e+38."},
      {kFormatSigned, "1.000", std::nullopt, "Not a number. Enter a number from -32768 to 32767."},
  };
  ExpectTypedValues(cases);
  // 50.5 % of 32767 is 16547.3, kept as 16547. A reading that stopped at the point would give the
  // value for 50 % instead.
  EXPECT_EQ(PercentEntryValue("50.5").value, 16547);
  EXPECT_EQ(PercentEntryValue("50,5").value, std::nullopt);
}
