// Register file lines: which lines carry a value and for which variable,
// how a refresh rewrites a line, what a download reads from it, and how a
// reply item's address names a variable.
#include <gtest/gtest.h>

#include <random>

#include "rtutools/RegisterFile.h"

using namespace Korvane32;

namespace {

constexpr auto kLocal = RegisterVariable::kLocal;
constexpr auto kLog = RegisterVariable::kLogIndex;
constexpr auto kSuccess = RegisterVariable::kCommsSuccess;
constexpr auto kFailure = RegisterVariable::kCommsFailure;

// A line and the variable it must name; nullopt means the line carries none and is passed over.
struct LineCase {
  const char* line;
  std::optional<VariableRef> variable;
};

class LineKinds : public testing::TestWithParam<LineCase> {};

TEST_P(LineKinds, NameTheirVariableOnlyInRange) {
  const auto read = ReadRegisterLine(GetParam().line);
  // Has to be an ASSERT: if a line were read although none was expected, the code below would
  // dereference an empty optional.
  ASSERT_EQ(read.has_value(), GetParam().variable.has_value()) << GetParam().line;
  if (read) {
    EXPECT_EQ(read->variable, *GetParam().variable) << GetParam().line;
  }
}

// The number may have leading zeros, and blanks before it are skipped, so "#YLFAIL" TAB 3 names
// counter 3. Names match in either case but must start the line. Locals run from 1 to 2048, the
// other kinds from 0 to 255, and a number with too many digits is refused rather than wrapped.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineKinds,
    testing::Values(LineCase{"#R1\t5\n", VariableRef{kLocal, 1}}, LineCase{"#r12\t9", VariableRef{kLocal, 12}},
                    LineCase{"#R2048\t1", VariableRef{kLocal, 2048}}, LineCase{"#R0\t1", std::nullopt},
                    LineCase{"#R2049\t1", std::nullopt}, LineCase{"#R0012\t1", VariableRef{kLocal, 12}},
                    LineCase{"#R3 40", VariableRef{kLocal, 3}},
                    LineCase{"#YLLOGIDX0\t3", VariableRef{kLog, 0}}, LineCase{"#yllogidx255\t3", VariableRef{kLog, 255}},
                    LineCase{"#YLSUCC255\t1", VariableRef{kSuccess, 255}}, LineCase{"#YLSUCC256\t1", std::nullopt},
                    LineCase{"#YlFail7\t3", VariableRef{kFailure, 7}}, LineCase{"#YLFAIL\t3", VariableRef{kFailure, 3}},
                    LineCase{"#R99999999999999999999999\t1", std::nullopt}, LineCase{"#R\t\n", std::nullopt},
                    LineCase{"; #R1\t5", std::nullopt}, LineCase{" #R1\t5", std::nullopt},
                    LineCase{"#X1\t5", std::nullopt}, LineCase{"", std::nullopt}));

// A line, the value read from the RTU, and the exact bytes the line must have afterwards.
struct RefreshCase {
  const char* line;
  std::uint16_t value;
  const char* refreshed;
};

class Refreshes : public testing::TestWithParam<RefreshCase> {};

TEST_P(Refreshes, RewriteTheNameAndValueAndKeepTheRest) {
  const auto read = ReadRegisterLine(GetParam().line);
  ASSERT_TRUE(read) << GetParam().line;
  EXPECT_EQ(RefreshedLine(GetParam().line, *read, GetParam().value), GetParam().refreshed);
}

// Only the text between the first TAB and the next blank or line end is replaced. In "#R1" TAB TAB
// 5 that text is empty, so 2 goes between the TABs and 5 stays. Without a TAB, one is added after
// the name. A name is rewritten in capitals without leading zeros: #R0012 becomes #R12.
INSTANTIATE_TEST_SUITE_P(
    Lines, Refreshes,
    testing::Values(RefreshCase{"#r12\t9\n", 4321, "#R12\t4321\n"}, RefreshCase{"#R1\t5\r\n", 77, "#R1\t77\r\n"},
                    RefreshCase{"#R3 40\n", 8, "#R3\t8 40\n"}, RefreshCase{"#R0012\t5", 65535, "#R12\t65535"},
                    RefreshCase{"#R1\t5 ; pump speed\n", 0, "#R1\t0 ; pump speed\n"},
                    RefreshCase{"#R1\t\t5\n", 2, "#R1\t2\t5\n"}, RefreshCase{"#yllogidx4\t17", 18, "#YLLOGIDX4\t18"},
                    RefreshCase{"#YLFAIL9\t", 3, "#YLFAIL9\t3"}));

// Tells three outcomes apart: a value to send, no value and not out of range (no TAB, so the line
// is skipped), and no value but out of range, which makes a download refuse the whole file.
struct ValueCase {
  const char* line;
  std::optional<std::uint16_t> value;
  bool outOfRange;
};

class DownloadValues : public testing::TestWithParam<ValueCase> {};

TEST_P(DownloadValues, ReadTheNumberAfterTheTab) {
  const auto read = ReadRegisterLine(GetParam().line);
  ASSERT_TRUE(read) << GetParam().line;
  const DownloadValue value = ReadDownloadValue(GetParam().line, *read);
  EXPECT_EQ(value.value, GetParam().value) << GetParam().line;
  EXPECT_EQ(value.outOfRange, GetParam().outOfRange) << GetParam().line;
}

// Negative numbers are sent as their 16-bit two's complement: -1 becomes 65535 and -32768 becomes
// 32768. Text after the digits is ignored, so " 12abc" gives 12. A TAB with nothing after it gives
// 0, while a line without a TAB gives no value.
INSTANTIATE_TEST_SUITE_P(
    Lines, DownloadValues,
    testing::Values(ValueCase{"#R1\t77\n", 77, false}, ValueCase{"#R3 40\n", std::nullopt, false},
                    ValueCase{"#R1 x\t5", 5, false}, ValueCase{"#R1\t 12abc", 12, false},
                    ValueCase{"#R1\t-1", 65535, false}, ValueCase{"#R1\t-32768", 32768, false},
                    ValueCase{"#R1\t65535", 65535, false}, ValueCase{"#R1\t65536", std::nullopt, true},
                    ValueCase{"#R1\t-32769", std::nullopt, true},
                    ValueCase{"#R1\t99999999999999999999", std::nullopt, true}, ValueCase{"#R1\t\r\n", 0, false},
                    ValueCase{"#YLSUCC2\t7", 7, false}));

TEST(RegisterFileAddresses, EachKindMapsToItsAreaAndBack) {
  struct Case {
    VariableRef variable;
    std::uint16_t address;
  };
  // Both ends of each area. Local n is at 0x1000 + n - 1; the other kinds step by eight, so number
  // 255 lies 0x7F8 above number 0, as in 0x3804 + 0x7F8 = 0x3FFC.
  const Case cases[] = {{{kLocal, 1}, 0x1000},  {{kLocal, 2048}, 0x17FF}, {{kLog, 0}, 0x3804},
                        {{kLog, 255}, 0x3FFC},  {{kSuccess, 0}, 0x3006},  {{kSuccess, 255}, 0x37FE},
                        {{kFailure, 0}, 0x3005}, {{kFailure, 255}, 0x37FD}};
  for (const Case& c : cases) {
    EXPECT_EQ(VariableAddress(c.variable.kind, c.variable.number), c.address);
    EXPECT_EQ(VariableAtAddress(c.address), c.variable) << std::hex << c.address;
  }
  // Addresses just outside an area, and ones between two variables: 0x3007 follows success counter
  // 0, but the next counter starts only at 0x300D. They must name nothing instead of being rounded
  // to a neighbour.
  for (const std::uint16_t address : {0x0FFF, 0x1800, 0x3007, 0x3004, 0x2FFF, 0x3FFF, 0x4000})
    EXPECT_FALSE(VariableAtAddress(address)) << std::hex << address;
}

TEST(RegisterFileLines, AreSplitWholeHoweverLong) {
  // A long comment that holds a register line's text past its 79th byte is
  // still one line that carries nothing.
  const std::string comment = ";" + std::string(100, 'x') + "#R7\t1 still the comment\n";
  // The last line has no line end, and the pieces keep the ends they have, so joining them again
  // gives the same file.
  const std::string file = comment + "#R1\t5\r\n#R2\t6";
  const auto lines = SplitLines(file);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], comment);
  EXPECT_FALSE(ReadRegisterLine(lines[0]));
  EXPECT_EQ(lines[1], "#R1\t5\r\n");
  EXPECT_EQ(lines[2], "#R2\t6");
  // An empty file has no lines at all, not one empty line.
  EXPECT_TRUE(SplitLines("").empty());
}

// Random and mutated lines: reading stays within the line, a refreshed line
// reads back as the same variable with the new value.
TEST(RegisterFileLines, RandomLinesReadWithinBoundsAndRefreshConsistently) {
  // A fixed seed gives the same lines in every run, so a failure can be repeated.
  std::mt19937 random(1234);
  const std::string seeds[] = {"#R12\t9\n", "#YLLOGIDX3\t4", "#ylsucc255\t65535\r\n", "#YLFAIL0 1", "#R2048\t-7"};
  const std::string alphabet = "#RrYLOGIDXSUCFA0123456789\t \r\n-+;x";
  for (int round = 0; round < 5000; ++round) {
    std::string line = seeds[round % 5];
    // Up to three edits, each replacing or inserting one character. With none, the seed line
    // itself is tested; with some, many lines still name a variable, which purely random text
    // would seldom do.
    const int edits = static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = line.empty() ? 0 : random() % line.size();
      const char c = alphabet[random() % alphabet.size()];
      if (random() % 2 && !line.empty()) line[at] = c;
      else line.insert(line.begin() + static_cast<std::ptrdiff_t>(at), c);
    }
    const auto read = ReadRegisterLine(line);
    // Edits may spoil the name or push the number out of range. Such lines carry nothing, and
    // there is nothing to refresh.
    if (!read) continue;
    // RefreshedLine relies on these positions to cut the line, so they must be in order and within
    // it.
    ASSERT_LE(read->numberStart, read->numberEnd);
    ASSERT_LE(read->numberEnd, line.size());
    // The cast keeps the low 16 bits, so any word value from 0 to 65535 can come up.
    const std::uint16_t value = static_cast<std::uint16_t>(random());
    const std::string refreshed = RefreshedLine(line, *read, value);
    const auto again = ReadRegisterLine(refreshed);
    ASSERT_TRUE(again) << refreshed;
    EXPECT_EQ(again->variable, read->variable) << line;
    // A refreshed line must give back the value just put in, even if the line had no TAB or held
    // odd text where its value belonged.
    EXPECT_EQ(ReadDownloadValue(refreshed, *again).value, value) << line;
  }
}

}  // namespace
