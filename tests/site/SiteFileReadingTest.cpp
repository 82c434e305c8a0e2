// The line and field readers the site file readers are built on, held to
// the plain forms they replace on odd text: lone CRs, bytes with the high bit
// set, lines at the length limit, signs, blanks, overlong numbers, missing
// fields and text without a line end.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "site/LineReader.h"
#include "site/SiteFileReading.h"

namespace {

using namespace Korvane32::SiteFileReading;

// The lines as a plain reading takes them: the window up to the limit, on to
// the first LF in it; the line is cut at its first CR or LF.
std::vector<std::string> PlainLines(std::string_view text, std::size_t limit) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t taken = std::min(text.size(), limit);
    const std::size_t lf = text.substr(0, taken).find('\n');
    if (lf != std::string_view::npos) taken = lf + 1;
    const std::string_view window = text.substr(0, taken);
    lines.emplace_back(window.substr(0, window.find_first_of("\r\n")));
    text.remove_prefix(taken);
  }
  return lines;
}

std::vector<std::string> ReadLines(std::string_view text, std::size_t limit) {
  std::vector<std::string> lines;
  LineReader reader(text, limit);
  for (std::string_view line; reader.Next(line);) lines.emplace_back(line);
  EXPECT_TRUE(reader.AtEnd());
  return lines;
}

TEST(LineReader, CutsLinesAsThePlainReadingDoes) {
  const std::string eight(8, 'a');
  const std::vector<std::string> texts = {
      "",
      "no line end",
      "a\r\nb\nc\r\n",
      "lone\rCR then text\r\nnext\n",
      "CR CR LF\r\r\nend",
      "\r\n\r\n\n\r",
      eight + "\r\n" + eight + eight + "\n" + eight + "x\r" + eight + "tail",
      // High-bit bytes one bit away from CR and LF, and control bytes next to them.
      "\x8d\x8a\x0c\x0e\x0b\x09\x8d\x8a\x0d\x8e\x8a\x8d\xff\xfe\x0a\x8d\x8d\x8d\x8d\x8d\x8d\x8d\x8d\x8d\r",
      std::string(40, '\x80') + "\n" + std::string(7, '\x8a') + "\r",
  };
  for (const std::string& text : texts)
    for (std::size_t limit : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{8}, std::size_t{9},
                              std::size_t{16}, std::size_t{17}, std::size_t{254}}) {
      SCOPED_TRACE(testing::Message() << "limit " << limit << " text " << testing::PrintToString(text));
      EXPECT_EQ(ReadLines(text, limit), PlainLines(text, limit));
    }
}

TEST(LineReader, LongLineGoesOnAsTheNextLineAndTheLastNeedsNoLineEnd) {
  const std::string text = std::string(254, 'x') + "KEY = 1\r\n" + "last";
  EXPECT_EQ(ReadLines(text, 254), (std::vector<std::string>{std::string(254, 'x'), "KEY = 1", "last"}));
  // A CR just inside the window, its LF just outside: the LF is a line of its own.
  const std::string split = std::string(253, 'y') + "\r\nz";
  EXPECT_EQ(ReadLines(split, 254), (std::vector<std::string>{std::string(253, 'y'), "", "z"}));
}

TEST(LineReader, RandomTextOfLineEndsAndNearMissesReadsAsThePlainReading) {
  static const char kAlphabet[] = {'a', '\r', '\n', '\t', '\x8d', '\x8a', '\x0c', '\x0e', '\x80', '\xff'};
  std::mt19937 random(52);
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 1);
  std::uniform_int_distribution<std::size_t> length(0, 120);
  std::uniform_int_distribution<std::size_t> limit(1, 40);
  for (int round = 0; round < 2000; ++round) {
    std::string text(length(random), 'a');
    for (char& c : text) c = kAlphabet[pick(random)];
    const std::size_t cut = limit(random);
    ASSERT_EQ(ReadLines(text, cut), PlainLines(text, cut)) << testing::PrintToString(text) << " limit " << cut;
  }
}

// Each field as text, then as the number the plain field reading gives.
struct FieldsRead {
  std::vector<std::string> texts;
  std::vector<Wide> numbers;
  bool operator==(const FieldsRead&) const = default;
};

template <char kSeparator>
FieldsRead AsTextsThenNumbers(std::string_view text) {
  FieldsRead read;
  SeparatedFields<kSeparator> fields(text);
  for (std::string_view field; fields.Next(field);) {
    read.texts.emplace_back(field);
    read.numbers.push_back(FieldNumber(field));
  }
  EXPECT_TRUE(fields.Rest().empty());
  return read;
}

template <char kSeparator>
FieldsRead AsNumbersThenTexts(std::string_view text) {
  FieldsRead read;
  SeparatedFields<kSeparator> numbers(text);
  for (Wide value = -7; numbers.NextNumber(value);) read.numbers.push_back(value);
  SeparatedFields<kSeparator> texts(text);
  for (std::string_view field; texts.Next(field);) read.texts.emplace_back(field);
  return read;
}

TEST(SeparatedFields, NumbersReadInPassingEqualTheFieldsReadAsNumbers) {
  const Wide ceiling = kWideCeiling;
  struct Case {
    std::string row;
    std::vector<Wide> numbers;
  };
  const std::vector<Case> rows = {
      {"12\t-3\t+4\t  56\t7x\tx7", {12, -3, 4, 56, 7, 0}},
      {"", {0}},
      {"\t", {0, 0}},
      {"5\t\t6\t", {5, 0, 6, 0}},
      {" - 1\t-\t+\t--2\t +8 ", {0, 0, 0, 0, 8}},
      {"99999999999999999999999\t-99999999999999999999999\t1099511627776", {ceiling, -ceiling, ceiling}},
      {"4294967296\t2147483648\t00012", {4294967296, 2147483648, 12}},
      // Around the ceiling: twelve digits, the ceiling's neighbours, leading zeros.
      {"999999999999\t1099511627775\t1099511627777\t0001099511627775", {999999999999, ceiling - 1, ceiling, ceiling - 1}},
      {"Indirect, via 9\t1 2 3\t1.2.3.4", {0, 1, 1}},
  };
  for (const Case& c : rows) {
    SCOPED_TRACE(testing::PrintToString(c.row));
    const FieldsRead plain = AsTextsThenNumbers<'\t'>(c.row);
    EXPECT_EQ(plain.numbers, c.numbers);
    EXPECT_EQ(AsNumbersThenTexts<'\t'>(c.row), plain);
  }
}

TEST(SeparatedFields, DottedAddressOctets) {
  struct Case {
    std::string address;
    std::vector<Wide> octets;
  };
  const std::vector<Case> addresses = {
      {"10.0.2.200", {10, 0, 2, 200}},
      {"1.2.3.300", {1, 2, 3, 300}},
      {"1..3", {1, 0, 3}},
      {" 1. 2.-3.+4", {1, 2, -3, 4}},
      {"10.0.2", {10, 0, 2}},
      {"7x.8", {7, 8}},
      {"", {0}},
  };
  for (const Case& c : addresses) {
    SCOPED_TRACE(c.address);
    const FieldsRead plain = AsTextsThenNumbers<'.'>(c.address);
    EXPECT_EQ(plain.numbers, c.octets);
    EXPECT_EQ(AsNumbersThenTexts<'.'>(c.address), plain);
  }
}

// A row's leading fields that hold a digit, read one pass at a time, against
// the fields taken as text, tested for a digit and then read as numbers; the
// field after them is read as text either way.
TEST(SeparatedFields, FieldsWithADigitReadInPassingEqualThemReadAsText) {
  const Wide ceiling = kWideCeiling;
  struct Case {
    std::string row;
    std::vector<Wide> numbers;
  };
  const std::vector<Case> rows = {
      {"3\t8\t13\t", {3, 8, 13}},
      {"7\t 0\t+9\tx\t5", {7, 0, 9}},
      {"x5\t-\t6", {0}},  // a digit after other text reads as 0; a lone sign ends the numbers
      {" -3\t+ 4\t1 2\t", {-3, 0, 1}},
      {"- \t1", {}},
      {"", {}},
      {"99999999999999999999999\t00012\t-1099511627776", {ceiling, 12, -ceiling}},
      {"4\t5", {4, 5}},
  };
  for (const Case& c : rows) {
    SCOPED_TRACE(testing::PrintToString(c.row));
    std::vector<Wide> plain;
    Row texts(c.row);
    std::string_view field;
    bool more = texts.Next(field);
    for (; more && std::any_of(field.begin(), field.end(), IsDigit); more = texts.Next(field))
      plain.push_back(FieldNumber(field));
    EXPECT_EQ(plain, c.numbers);
    std::vector<Wide> passing;
    Row numbers(c.row);
    for (Wide value = -7; numbers.NextNumberWithADigit(value);) passing.push_back(value);
    EXPECT_EQ(passing, plain);
    // Past the last number, the next field is the one that held no digit.
    std::string_view after;
    EXPECT_EQ(numbers.Next(after), more);
    if (more) {
      EXPECT_EQ(after, field);
    }
  }
}

TEST(SeparatedFields, RestIsWhatFollowsTheFieldsTaken) {
  Row row("3\t1\tQO-32\tA\tB");
  Wide number = 0;
  std::string_view field;
  ASSERT_TRUE(row.NextNumber(number));
  ASSERT_TRUE(row.Next(field));
  ASSERT_TRUE(row.Next(field));
  EXPECT_EQ(field, "QO-32");
  EXPECT_EQ(row.Rest(), "A\tB");
  ASSERT_TRUE(row.Next(field));
  ASSERT_TRUE(row.NextNumber(number));
  EXPECT_EQ(row.Rest(), "");
  EXPECT_FALSE(row.NextNumber(number));
  EXPECT_FALSE(row.Next(field));
  // A row that ends in a TAB has an empty last field.
  Row open("3\t");
  ASSERT_TRUE(open.NextNumber(number));
  EXPECT_EQ(open.Rest(), "");
  ASSERT_TRUE(open.Next(field));
  EXPECT_EQ(field, "");
  EXPECT_FALSE(open.Next(field));
}

}  // namespace
