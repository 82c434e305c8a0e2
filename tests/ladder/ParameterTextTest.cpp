/*
 * Checks the conversion between ladder operand texts and PARAMETER records in both directions.
 * GetParameter is run over a table of accepted and refused texts, ParameterToText and FloatToText
 * over expected texts in native and IEC names and in narrow fields. Project labels come from a
 * small fake look-up, and in one test from the real project model. At the end a generator makes
 * random records, and each must survive being shown and parsed again; the records that cannot do
 * so are listed with what they turn into.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ParameterBuilders.h"
#include "ladder/LadderLogicDocument.h"
#include "ladder/ParameterNames.h"
#include "ladder/ParameterText.h"
#include "site/ProjectModel.h"

namespace {

// Names the fields as plain numbers for failure messages. std::to_string widens the byte-sized
// fields to int, so they do not come out as characters.
std::string Describe(const PARAMETER& p) {
  return "kind " + std::to_string(p.kind) + " sub1 " + std::to_string(p.sub1) + " sub2 " + std::to_string(p.sub2) +
         " value " + std::to_string(p.value);
}

// Compares the raw bytes, so float constants are equal only when their bits are, and a change in a
// field that the test did not think of is noticed as well.
bool Same(const PARAMETER& a, const PARAMETER& b) { return std::memcmp(&a, &b, sizeof(PARAMETER)) == 0; }

// The project's variables for label tests: (RTU, label, address).
class FakeProject : public Korvane32::IProjectLookup {
 public:
  struct Variable {
    int rtu;
    std::string label;
    std::string address;
  };
  std::vector<Variable> variables;

  // Returns 0 when found and 1 when not, and leaves labelOut untouched in the second case. The
  // address must match exactly, and the first entry in the list wins.
  int GetLabelByAddress(std::uint8_t siteAddress, std::string_view address, std::string& labelOut) const override {
    for (const Variable& v : variables) {
      if (v.rtu == siteAddress && v.address == address) {
        labelOut = v.label;
        return 0;
      }
    }
    return 1;
  }
  // Matches the label alone, whatever its RTU, so the order of the list decides between equal
  // names. The outputs are written only on a match.
  int GetAddressByLabel(std::string_view label, std::uint8_t& rtu, std::string& addressOut) const override {
    for (const Variable& v : variables) {
      if (v.label == label) {
        rtu = static_cast<std::uint8_t>(v.rtu);
        addressOut = v.address;
        return 0;
      }
    }
    return 1;
  }
};

// A non-zero destination means that the element writes to the operand, so inputs, constants and
// read-only system registers are refused. The expected record is not looked at when ok is false.
struct ParseCase {
  const char* text;
  int destination;
  bool ok;
  PARAMETER expected;
};

// Indexes are stored from zero, so #R12 has value 11. Flags in the value mark the parts given by a
// register: 0x8000 the index, 0x4000 the bit and 0x2000 the RTU. #R[R5-3] is 0x8000 + 4 with the
// offset in sub2, where 128 is added for a minus: 131. Hence +127 fits and +128 is refused.
// #NR[R5].[R6].[R7] sets all three flags: the value holds 5 for R6, sub1 holds 6 for R7 and sub2
// holds 4 for R5.
const ParseCase kParseCases[] = {
    // Register words at their range edges, both notations.
    {"  #r12  ", 0, true, Param(5, 11)},
    {"#R2048", 0, true, Param(5, 2047)},
    {"#R2049", 0, false, {}},
    {"#R0", 0, false, {}},
    {"%MW1.2048", 0, true, Param(5, 2047)},
    {"%mw1.2049", 0, false, {}},
    {"%MW1.0", 0, false, {}},
    {"#R[R5-3]", 0, true, Param(5, 0x8004, 0, 131)},
    {"%MW1.[MW5-3]", 0, true, Param(5, 0x8004, 0, 131)},
    {"#R[R5+127]", 0, true, Param(5, 0x8004, 0, 127)},
    {"#R[R5+128]", 0, false, {}},
    {"#R[R2048]", 0, true, Param(5, 0x87FF)},
    {"#R[R2049]", 0, false, {}},
    {"#R[MX7]", 0, true, Param(5, 0x8006)},
    {"#R12X", 0, false, {}},
    // Register bits.
    {"#R12.16", 0, true, Param(14, 11, 15)},
    {"#R12.17", 0, false, {}},
    {"#R12.[R3]", 0, true, Param(14, 0x400B, 2)},
    {"#R12.[R256]", 0, true, Param(14, 0x400B, 255)},
    {"#R12.[R257]", 0, false, {}},
    {"%MX1.[MW5+2].3", 0, true, Param(14, 0x8004, 2, 2)},
    // Inputs and outputs.
    {"#DI64.16", 0, true, Param(12, 63, 15)},
    {"#DI65.1", 0, false, {}},
    {"%IX1.1", 0, true, Param(12, 0, 0)},
    {"#DO1.1", 0, true, Param(13, 0, 0)},
    {"%QX64.16", 0, true, Param(13, 63, 15)},
    {"#AI64.16", 0, true, Param(1, 63, 15)},
    {"#AI1.17", 0, false, {}},
    {"%IW1.1", 0, true, Param(1, 0, 0)},
    {"#AO1.1", 0, true, Param(2, 0, 0)},
    {"%QW64.16", 0, true, Param(2, 63, 15)},
    {"#DI64", 0, true, Param(3, 63)},
    {"%IW64", 0, true, Param(3, 63)},
    {"#DO1", 0, true, Param(4, 0)},
    {"%QW65", 0, false, {}},
    // Network operands.
    {"#ND255.64.16", 0, true, Param(15, 63, 15, 255)},
    {"#ND256.1.1", 0, false, {}},
    {"%MX4.1.1.1", 0, true, Param(15, 0, 0, 1)},
    {"#NR5.12.3", 0, true, Param(16, 11, 2, 5)},
    {"#NR[R5].[R6].[R7]", 0, true, Param(16, 5 | 0x8000 | 0x4000 | 0x2000, 6, 4)},
    {"%MX2.[MW256].2048.16", 0, true, Param(16, 2047 | 0x2000, 15, 255)},
    {"#NR[R257].1.1", 0, false, {}},
    {"#NA255.64.16", 0, true, Param(7, 63, 15, 255)},
    {"%MW3.1.1.1", 0, true, Param(7, 0, 0, 1)},
    {"#ND5.64", 0, true, Param(8, 63, 0, 5)},
    {"%MW4.5.1", 0, true, Param(8, 0, 0, 5)},
    {"#NR255.2048", 0, true, Param(9, 2047, 0, 255)},
    {"#NR[R256].[R2048]", 0, true, Param(9, 2047 | 0x8000 | 0x2000, 0, 255)},
    {"#NR0.1", 0, false, {}},
    {"%MW2.5.12", 0, true, Param(9, 11, 0, 5)},
    {"#NF5.12", 0, true, Param(55, 11, 0, 5)},
    {"%MD2.5.12", 0, true, Param(55, 11, 0, 5)},
    {"#NL5.12", 0, true, Param(56, 11, 0, 5)},
    // Register pairs.
    {"#L2047", 0, true, Param(53, 2046)},
    {"#L2048", 0, false, {}},
    {"%MD1.5", 0, true, Param(53, 4)},
    {"#L[R2048]", 0, true, Param(53, 0x87FF)},
    {"#F5", 0, true, Param(50, 4)},
    {"#F4", 0, false, {}},
    {"#T64", 0, true, Param(6, 63)},
    {"#T65", 0, false, {}},
    {"%MW5.1", 0, true, Param(6, 0)},
    // System, port, link and clock registers.
    {"#YSYS.WARMST", 0, true, Param(18, 0, 0, 7)},
    {"#YSYS.SCAN1", 0, true, Param(18, 0, 7, 7)},
    {"#YSYS.ENABLE", 0, true, Param(18, 0, 0, 112)},
    {"#YDIAG2.3", 0, true, Param(18, 0, 2, 112)},
    {"#YSTAT.16", 0, true, Param(18, 0, 15, 6)},
    {"%MX6.56.16", 0, true, Param(18, 0, 15, 55)},
    {"%MX6.57.1", 0, false, {}},
    {"#YPST16.16", 0, true, Param(23, 15, 15, 21)},
    {"#YPST1.1XYZ", 0, true, Param(23, 0, 0, 21)},
    {"#YPST17.1", 0, false, {}},
    {"%MX8.1.22.1", 0, true, Param(23, 0, 0, 21)},
    {"%MX8.1.21.1", 0, false, {}},
    {"#YLST255.16", 0, true, Param(25, 255, 15, 3)},
    {"#YLD1.1", 0, true, Param(25, 1, 0, 0)},
    {"#YLST[R2048].1", 0, true, Param(25, 0x87FF, 0, 3)},
    {"#YLST0.1", 0, false, {}},
    {"%MX9.5.4.2", 0, true, Param(25, 5, 1, 3)},
    {"%MX9.[MW5].4.2", 0, false, {}},
    {"#YTICK.100TH", 0, true, Param(33, 0, 0)},
    {"#YTICK.DAY", 0, true, Param(33, 0, 7)},
    {"#YTICK.WEEK", 0, false, {}},
    {"%MX10.8.8", 0, true, Param(33, 0, 7)},
    {"%MX10.8.9", 0, false, {}},
    {"#4CA255.61", 0, true, Param(66, 63, 0, 255)},
    {"#4CA1.62", 0, false, {}},
    {"#4CR1.64", 0, true, Param(64, 63, 0, 1)},
    {"#4CD1.3", 0, true, Param(67, 2, 0, 1)},
    {"#4CD1.4", 0, false, {}},
    {"#YADDRESS", 0, true, Param(17, 0, 1, 0)},
    {"#YDIAG2", 0, true, Param(17, 0, 1, 112)},
    {"#YSOCKET32", 0, true, Param(17, 0, 1, 110)},
    {"#YSOCKET33", 0, false, {}},
    {"#YRTUTYPE", 0, true, Param(17, 0, 1, 111)},
    {"%MW6.56", 0, true, Param(17, 0, 1, 55)},
    {"%MW6.57", 0, false, {}},
    {"#YMTYPE64", 0, true, Param(20, 63, 7, 0)},
    {"#YMVER1", 0, true, Param(20, 0, 7, 1)},
    {"#YMTYPE65", 0, false, {}},
    {"%MW7.3.2", 0, true, Param(20, 2, 7, 1)},
    {"%MW7.3.3", 0, false, {}},
    {"#YPMOD16", 0, true, Param(22, 15, 5, 0)},
    {"#YPMOD17", 0, false, {}},
    {"#YPRTU1", 0, true, Param(22, 0, 5, 20)},
    {"#YPST1", 0, true, Param(22, 0, 5, 21)},
    {"#YPPOS2", 0, true, Param(22, 1, 5, 5)},
    {"%MW8.16.22", 0, true, Param(22, 15, 5, 21)},
    {"%MW8.1.23", 0, false, {}},
    {"#YLDIR0", 0, true, Param(24, 0, 6, 0)},
    {"#YLIPADL255", 0, true, Param(24, 255, 6, 14)},
    {"#YLSID4", 0, true, Param(24, 4, 6, 7)},
    {"#YLST[R5]", 0, true, Param(24, 0x8004, 6, 3)},
    {"#YLDIR256", 0, false, {}},
    {"%MW9.255.13", 0, true, Param(24, 255, 6, 12)},
    {"%MW9.0.1", 0, false, {}},
    {"#YSEC", 0, true, Param(32, 0, 0)},
    {"#YMSEC", 0, true, Param(32, 0, 21)},
    {"%MW10.9", 0, true, Param(32, 0, 8)},
    {"%MW10.10", 0, false, {}},
    // Constants.
    {"65535", 0, true, Param(11, 65535)},
    {"0", 0, true, Param(11, 0)},
    {"65536", 0, true, LongConst(65536)},
    {"-1", 0, true, LongConst(-1)},
    {"16#FFFF", 0, true, Param(11, 65535, 1)},
    {"16#ffff", 0, true, Param(11, 65535, 1)},
    {"16#10000", 0, true, LongConst(65536)},
    {"16#1FZ", 0, true, Param(11, 31, 1)},
    {"16#FFFFFFFF", 0, true, LongConst(-1)},
    {"16#00000000FF", 0, true, Param(11, 255, 1)},
    {"16#123456789", 0, false, {}},
    {"16#80000000", 0, true, LongConst(std::numeric_limits<std::int32_t>::min())},
    {"16#7FFFFFFF", 0, true, LongConst(std::numeric_limits<std::int32_t>::max())},
    // A decimal integer outside 32 bits is refused: neither a bit pattern
    // that reads as another number nor the nearest float.
    {"4294967295", 0, false, {}},
    {"2147483648", 0, false, {}},
    {"2147483649 X", 0, false, {}},
    {"-2147483648", 0, true, LongConst(std::numeric_limits<std::int32_t>::min())},
    {"-2147483648 X", 0, false, {}},
    {"4294967296", 0, false, {}},
    {"-2147483649", 0, false, {}},
    {"-4294967295", 0, false, {}},
    {"99999999999999999999", 0, false, {}},
    {"-99999999999999999999", 0, false, {}},
    {"4294967296.0", 0, true, FloatConst(4294967296.0f)},
    {"-2147483649e0", 0, true, FloatConst(-2147483649.0f)},
    {"-0", 0, true, Param(11, 0)},
    // A number with anything after it is no constant, never the number it
    // starts with.
    {"12 ABC", 0, false, {}},
    {"3 4", 0, false, {}},
    {"1,5", 0, false, {}},
    {"1.5X", 0, false, {}},
    {"1.5", 0, true, FloatConst(1.5f)},
    {"2e3", 0, true, FloatConst(2000.0f)},
    {"12ABC", 0, false, {}},
    {"1e39", 0, false, {}},
    {"-inf", 0, false, {}},
    // Floats at the ends of their range: the nearest float, refused only
    // where no float is that number.
    {"3.4028235e+38", 0, true, FloatConst(std::numeric_limits<float>::max())},
    {"-3.4028235E+38", 0, true, FloatConst(-std::numeric_limits<float>::max())},
    {"3.4028235e38abc", 0, false, {}},
    {"3.4028236e+38", 0, false, {}},
    {"-3.4028236e+38", 0, false, {}},
    {"1.17549435e-38", 0, true, FloatConst(std::numeric_limits<float>::min())},
    {"1.4e-45", 0, true, FloatConst(std::numeric_limits<float>::denorm_min())},
    {"-1e-45", 0, true, FloatConst(-std::numeric_limits<float>::denorm_min())},
    {"1e-46", 0, false, {}},
    {"-1e-46", 0, false, {}},
    {"0.0", 0, true, FloatConst(0.0f)},
    {"-", 0, false, {}},
    // Integers at the ends of 16 and 32 bits and one past.
    {"32767", 0, true, Param(11, 32767)},
    {"32768", 0, true, Param(11, 32768)},
    {"-32768", 0, true, LongConst(-32768)},
    {"-32769", 0, true, LongConst(-32769)},
    {"2147483647", 0, true, LongConst(std::numeric_limits<std::int32_t>::max())},
    // Formal parameters.
    {"%3", 0, true, Param(48, 2)},
    {"%32", 0, true, Param(48, 31)},
    {"%33", 0, false, {}},
    {"%0", 0, false, {}},
    // Nothing.
    {"", 0, false, {}},
    {"   ", 0, false, {}},
    {"#X1", 0, false, {}},
    // What an element may not write.
    {"#DI1.1", 1, false, {}},
    {"#AI1.1", 1, false, {}},
    {"#DI1", 1, false, {}},
    {"%IX1.1", 1, false, {}},
    {"#YSTAT", 1, false, {}},
    {"#YLST1", 1, false, {}},
    {"5", 1, false, {}},
    {"1.5", 1, false, {}},
    {"#YTICK.SEC", 1, false, {}},
    {"#YMTYPE1", 1, false, {}},
    {"#YSYS.SCAN1", 1, false, {}},
    {"#YSYS.ENABLE", 1, false, {}},
    {"#YDIAG.2", 1, false, {}},
    {"#YSTAT.1", 1, false, {}},
    {"%MW6.7", 1, false, {}},
    {"%MW9.5.4", 1, false, {}},
    {"%MX6.9.1", 1, false, {}},   // #YFIRMW
    {"%MX6.36.4", 1, false, {}},  // #YMATHSTAT
    {"%MX6.7.16", 1, false, {}},  // #YSTAT
    {"%MX6.8.2", 1, false, {}},   // #YDIAG beyond its reset bit
    // What it may.
    {"#DO1.1", 1, true, Param(13, 0, 0)},
    {"#YMODE", 1, true, Param(17, 0, 1, 55)},
    {"#YDIAG.1", 1, true, Param(18, 0, 0, 7)},
    {"#YDIAG2.1", 1, true, Param(18, 0, 0, 112)},
    {"#YSYS.WARMST", 1, true, Param(18, 0, 0, 7)},
    {"%MX6.9.1", 0, true, Param(18, 0, 0, 8)},
    {"%MX6.27.3", 1, true, Param(18, 0, 2, 26)},
    {"#YFLAGS.3", 1, true, Param(18, 0, 2, 26)},
    {"#YMODE.16", 1, true, Param(18, 0, 15, 55)},
    {"%MX6.8.1", 1, true, Param(18, 0, 0, 7)},
    {"%MW6.1", 1, true, Param(17, 0, 1, 0)},
    {"#YLDIR3", 1, true, Param(24, 3, 6, 0)},
    {"#YLST5.1", 1, true, Param(25, 5, 0, 3)},
    {"#R5", 1, true, Param(5, 4)},
    {"%3", 1, true, Param(48, 2)},
};

TEST(GetParameter, ParseRulesInBothNotations) {
  for (const ParseCase& c : kParseCases) {
    // Starts from odd values in every field. A successful parse must then overwrite all of them,
    // stale sub1 and sub2 included, and a refused text must leave them exactly as they were.
    PARAMETER p = Param(99, 12345, 9, 9);
    const PARAMETER before = p;
    const bool ok = GetParameter(&p, std::string_view(c.text), c.destination, nullptr);
    EXPECT_EQ(ok, c.ok) << '"' << c.text << "\" dest " << c.destination;
    // When the result itself is wrong, that is reported above; comparing the record too would only
    // add a second, misleading failure.
    if (ok && c.ok) {
      EXPECT_TRUE(Same(p, c.expected)) << '"' << c.text << "\" gave " << Describe(p);
    }
    if (!ok) {
      EXPECT_TRUE(Same(p, before)) << '"' << c.text << "\" changed the parameter on failure";
    }
  }
}

TEST(GetParameter, TextIsTrimmedAndUpperCasedInPlace) {
  std::string text = "  #r12.[r3]  ";
  PARAMETER p;
  // Given a std::string, the parser also writes back the tidied text, so that a caller can show
  // what was understood.
  ASSERT_TRUE(GetParameter(&p, text, 0, nullptr));
  EXPECT_EQ(text, "#R12.[R3]");
}

TEST(GetParameter, LabelsComeFromTheOpenProject) {
  FakeProject project;
  // Pump belongs to RTU 3, the destination set below, so its address stays local. The others
  // belong to RTU 5 and take the network form: #R12 becomes #NR5.12, #AI3.2 becomes #NA5.3.2 and
  // #F7 becomes #NF5.7, with the RTU in sub2.
  project.variables = {{3, "Pump", "#R12"}, {5, "Tank", "#R12"}, {5, "Level", "#AI3.2"}, {5, "Flow", "#F7"}};
  Korvane32::AppSettings app;
  app.projectOpen = 1;
  app.project = &project;
  app.destinationRtu = [] { return 3; };
  struct Case {
    const char* label;
    const char* text;
    PARAMETER expected;
  } cases[] = {
      {"Pump", "#R12", Param(5, 11)},
      {"Tank", "#NR5.12", Param(9, 11, 0, 5)},
      {"Level", "#NA5.3.2", Param(7, 2, 1, 5)},
      {"Flow", "#NF5.7", Param(55, 6, 0, 5)},
  };
  for (const Case& c : cases) {
    std::string text = c.label;
    PARAMETER p;
    ASSERT_TRUE(GetParameter(&p, text, 0, &app)) << c.label;
    // The label in the caller's text is replaced by the address it stands for.
    EXPECT_EQ(text, c.text);
    EXPECT_TRUE(Same(p, c.expected)) << c.label << " gave " << Describe(p);
  }
  // Labels are case-sensitive and asked for only while a project is open.
  PARAMETER p;
  // The capital spelling matches no variable and is no register text either. In the next checks
  // the project pointer is still set, but a projectOpen of 0 is enough to stop the look-up, as are
  // missing settings.
  EXPECT_FALSE(GetParameter(&p, std::string_view("PUMP"), 0, &app));
  app.projectOpen = 0;
  EXPECT_FALSE(GetParameter(&p, std::string_view("Pump"), 0, &app));
  EXPECT_FALSE(GetParameter(&p, std::string_view("Pump"), 0, nullptr));
}

// The project's own look-up: a label of another RTU of the project takes
// that RTU's network form, as the Variable Selector inserts it; the
// destination RTU's own label wins over another RTU's of the same name.
TEST(GetParameter, LabelsOfOtherRtusOfTheProjectTakeTheirNetworkForm) {
  ProjectModel project;
  project.AddVariable("PumpRun", 0, 12, "#DI1.1", "pump running");
  // Level exists on two RTUs, and the one on RTU 12 is added first. Taking the first match would
  // give #NR12.7; the expected #R5 shows that the destination, RTU 20, goes before the order of
  // entry.
  project.AddVariable("Level", 1, 12, "#R7", "");
  project.AddVariable("Level", 1, 20, "#R5", "");
  project.AddVariable("Flow", 3, 30, "#F7", "");
  Korvane32::AppSettings app;
  app.projectOpen = 1;
  app.project = &project;
  app.destinationRtu = [] { return 20; };
  const struct {
    const char* label;
    const char* text;
    PARAMETER expected;
  } cases[] = {
      {"PumpRun", "#ND12.1.1", Param(15, 0, 0, 12)},
      {"Level", "#R5", Param(5, 4)},
      {"Flow", "#NF30.7", Param(55, 6, 0, 30)},
  };
  for (const auto& c : cases) {
    std::string text = c.label;
    PARAMETER p;
    ASSERT_TRUE(GetParameter(&p, text, 0, &app)) << c.label;
    EXPECT_EQ(text, c.text);
    EXPECT_TRUE(Same(p, c.expected)) << c.label << " gave " << Describe(p);
  }
  PARAMETER p;
  // A label that no RTU of the project has is refused.
  EXPECT_FALSE(GetParameter(&p, std::string_view("NoSuchLabel"), 0, &app));
}

TEST(GetParameter, TimerContactSlotsAreChecked) {
  FUNCTYPE cell;
  erase_func(&cell);
  cell.code = 33;
  // The preset has to be there first, because the checks below expect its time base to outlive a
  // newly typed number.
  cell.param[1] = Param(11, 50, 2, 1);  // 50 seconds
  std::string text = "#R5";
  // Slot 0 of a timer contact accepts a timer register; an ordinary register parses but is refused
  // for this element.
  EXPECT_FALSE(GetParameter(&cell, 33, 0, text, 0, nullptr));
  text = "#T3";
  ASSERT_TRUE(GetParameter(&cell, 33, 0, text, 0, nullptr));
  EXPECT_TRUE(Same(cell.param[0], Param(6, 2)));
  text = "120";
  ASSERT_TRUE(GetParameter(&cell, 33, 1, text, 0, nullptr));
  // Only the number is replaced: sub1 2 and sub2 1, which make it a time in seconds, are carried
  // over from the old preset.
  EXPECT_TRUE(Same(cell.param[1], Param(11, 120, 2, 1))) << Describe(cell.param[1]);
  // Each of these except the timer rule would be fine elsewhere. As a preset, zero, an indirect
  // register, a register bit, a float and a timer are refused, and the old value of 120 seconds
  // has to stay.
  for (const char* refused : {"0", "#R[R5]", "#R5.1", "1.5", "#T1"}) {
    text = refused;
    EXPECT_FALSE(GetParameter(&cell, 33, 1, text, 0, nullptr)) << refused;
    EXPECT_TRUE(Same(cell.param[1], Param(11, 120, 2, 1)));
  }
  text = "#R7";
  ASSERT_TRUE(GetParameter(&cell, 33, 1, text, 0, nullptr));
  // A register as preset keeps the time base as well. A plain parse of #R7 would leave sub1 and
  // sub2 at 0.
  EXPECT_TRUE(Same(cell.param[1], Param(5, 6, 2, 1)));
  // Other elements take anything that parses.
  text = "0";
  // Element code 53 has no such rule, so the 0 that was refused as a preset is accepted here.
  EXPECT_TRUE(GetParameter(&cell, 53, 1, text, 0, nullptr));
}

TEST(IsBlankParameter, ClearsAllButSub2) {
  PARAMETER p = Param(5, 12, 3, 4);
  EXPECT_FALSE(IsBlankParameter(&p, "#R1"));
  // A text that is not blank must not touch the record, since the caller still has to parse it.
  EXPECT_TRUE(Same(p, Param(5, 12, 3, 4)));
  EXPECT_TRUE(IsBlankParameter(&p, " \t "));
  // For a time preset sub2 holds the time base, so clearing the field does not lose the chosen
  // unit. Tabs count as blanks.
  EXPECT_TRUE(Same(p, Param(0, 0, 0, 4)));
  EXPECT_TRUE(IsBlankParameter(&p, ""));
}

// Sets the one flag and leaves showLabels alone. With labels on and no project open the text is
// native even when IEC names are chosen, as LabelsFromTheProject checks.
Korvane32::AppSettings IecNames() {
  Korvane32::AppSettings app;
  app.iecRegisterNames = 1;
  return app;
}

// The first flag cases show the way back from the stored form: value 0x8004 is the indirect flag
// with index 4, shown as [R5], and an offset of 131 is 131 - 128 = 3 with a minus. A time preset
// of 0 shows just its unit, and kinds without a text give a single blank.
TEST(ParameterToText, NativeAndIecTexts) {
  const Korvane32::AppSettings iec = IecNames();
  struct Case {
    PARAMETER p;
    const char* native;
    const char* iec;
  } cases[] = {
      {Param(5, 11), "#R12", "%MW1.12"},
      {Param(5, 0x8004, 0, 131), "#R[R5-3]", "%MW1.[MW5-3]"},
      {Param(5, 0x8004, 0, 7), "#R[R5+7]", "%MW1.[MW5+7]"},
      {Param(14, 0x400B, 2), "#R12.[R3]", "%MX1.12.[MW3]"},
      {Param(9, 11, 0, 5), "#NR5.12", "%MW2.5.12"},
      {Param(9, 11 | 0x2000, 0, 4), "#NR[R5].12", "%MW2.[MW5].12"},
      {Param(16, 11, 2, 5), "#NR5.12.3", "%MX2.5.12.3"},
      {Param(11, 30, 2, 1), " 30 Seconds", " 30 Seconds"},
      {Param(11, 0, 2, 3), " Hours", " Hours"},
      {Param(11, 255, 1), "16#ff", "16#ff"},
      {Param(49, 7), "7", "7"},
      {Param(17, 0, 1, 112), "#YDIAG2", "%MW6.113"},
      {Param(17, 0, 1, 80), "#YSOCKET2", "%MW6.81"},
      {Param(18, 0, 7, 7), "#YSYS.SCAN1", "%MX6.8.8"},
      {Param(18, 0, 0, 112), "#YSYS.ENABLE", "%MX6.113.1"},
      {Param(20, 4, 7, 1), "#YMVER5", "%MW7.5"},
      {Param(22, 2, 5, 16), "#YPSIG3", "%MW8.3.17"},
      {Param(22, 2, 5, 9), "NONE", "%MW8.3.10"},
      {Param(23, 0, 3, 21), "#YPST1.4", "%MX8.1.22.4"},
      {Param(24, 7, 6, 3), "#YLST7", "%MW9.7.4"},
      {Param(24, 0x8004, 6, 1), "#YLVIA[R5]", "%MW9.[MW5]2"},
      {Param(25, 7, 0, 0), "NONE7.1", "%MX9.7.1.1"},
      {Param(32, 0, 21), "#YMSEC", "%MW10.22"},
      {Param(33, 0, 3), "#YTICK.10SEC", "%MX10.8.4"},
      {Param(33, 0, 9), "#YTICK.DAY", "%MX10.8.10"},
      {Param(48, 4), "%5", "%5"},
      {Param(50, 0x8004), "#F[R5]", "%MD1.[MW5]"},
      {Param(53, 4), "#L5", "%MD1.5"},
      {Param(56, 4, 0, 9), "#NL9.5", "%MD2.9.5"},
      {LongConst(-70000), "-70000", "-70000"},
      {FloatConst(5.0f), "5.0", "5.0"},
      {Param(66, 5, 0, 2), "#4CA2.3", "#4CA2.3"},
      {Param(68, 1, 2, 3), "#4CD3.2.3", "#4CD3.2.3"},
      {Param(0, 0), " ", " "},
      {Param(21, 0), " ", " "},
      {Param(60, 0), " ", " "},
  };
  for (const Case& c : cases) {
    // Width 0 means no fitting, so the text comes back as it is. Without settings the names are
    // native.
    EXPECT_EQ(ParameterToText(&c.p, 0, nullptr, nullptr), c.native) << Describe(c.p);
    EXPECT_EQ(ParameterToText(&c.p, 0, nullptr, &iec), c.iec) << Describe(c.p);
  }
}

TEST(ParameterToText, WidthCutsOrCentres) {
  const PARAMETER reg = Param(5, 1233);
  // The full text is #R1234. Three characters are too many, and they are taken from both ends: one
  // in front and two behind, which leaves R12.
  EXPECT_EQ(ParameterToText(&reg, 3, nullptr, nullptr), "R12");
  // A number is never cut into another: with no room for a digit it is marked.
  const PARAMETER number = Param(11, 1234);
  EXPECT_EQ(ParameterToText(&number, 3, nullptr, nullptr), "***");
  const PARAMETER real = FloatConst(2.5f);
  // Without a width a float with a fraction is padded on the left to ten characters.
  EXPECT_EQ(ParameterToText(&real, 0, nullptr, nullptr), "       2.5");
  // With a width the padding is dropped first and the bare 2.5 is centred: nine blanks are spare,
  // four go in front and five behind.
  EXPECT_EQ(ParameterToText(&real, 12, nullptr, nullptr), "    2.5     ");
  // However large the width, the text ends at 31 characters.
  EXPECT_EQ(ParameterToText(&reg, 40, nullptr, nullptr).size(), 31u);
  // The blanks around the text do not count. Of the three spare ones, the odd one goes behind.
  EXPECT_EQ(CentreText("  ab ", 5), " ab  ");
}

TEST(FloatToText, AlwaysShowsAPoint) {
  // A whole number gets .0 added and is not padded, while 0.125 has its point already and is
  // padded to ten characters. With an exponent the .0 goes before it, as in 1.0e+10.
  EXPECT_EQ(FloatToText(5.0f), "5.0");
  EXPECT_EQ(FloatToText(-5.0f), "-5.0");
  EXPECT_EQ(FloatToText(1e10f), "1.0e+10");
  EXPECT_EQ(FloatToText(0.125f), "     0.125");
}

// A float too long for its room keeps its exponent and loses digits, as the
// dialogs' text would with fewer of them; the point goes only when nothing
// else fits.
TEST(FloatToText, InARoomTakesFewerDigitsAndKeepsTheExponent) {
  // The shortest form of the first value, 1e+16, has five characters, so a room of 4 gives an
  // empty text; the no-room mark is the business of ParameterToText. 1234567.0 needs nine
  // characters, and in eight it changes to 1.23e+06 rather than lose its point.
  const struct {
    float value;
    int room;
    const char* shown;
  } cases[] = {
      {11111111111111111.0f, 13, "1.1111112e+16"},
      {11111111111111111.0f, 12, "1.111111e+16"},
      {11111111111111111.0f, 10, "1.1111e+16"},
      {11111111111111111.0f, 7, "1.1e+16"},
      {11111111111111111.0f, 6, "1e+16"},
      {11111111111111111.0f, 4, ""},
      {-std::numeric_limits<float>::max(), 12, "-3.40282e+38"},
      {-std::numeric_limits<float>::max(), 6, "-3e+38"},
      {-std::numeric_limits<float>::denorm_min(), 10, "-1.401e-45"},
      {1234567.0f, 9, "1234567.0"},
      {1234567.0f, 8, "1.23e+06"},
      {0.125f, 12, "0.125"},
      {0.125f, 3, "0.1"},
      {2.5f, 3, "2.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToText(c.value, c.room), c.shown) << c.value << " in " << c.room;
}

// Constants too long for their width become the same number in fewer
// characters, an integer too long shows the no-room mark; register texts and
// labels are cut as ever.
TEST(ParameterToText, AValueTooLongForItsWidthIsShortenedNotCut) {
  // Integer constants are read as unsigned, so -1 is 4294967295. In hexadecimal that takes 11
  // characters; in a width of 10 the decimal form still fits and is used instead. 16#ffff in 6
  // likewise becomes 65535 and a blank. For a time the number stays whole and only the unit is
  // cut; with no number, as for 0, the unit alone is shown.
  const struct {
    PARAMETER p;
    int width;
    const char* shown;
  } cases[] = {
      {FloatConst(11111111111111111.0f), 12, "1.111111e+16"},
      {FloatConst(11111111111111111.0f), 13, "1.1111112e+16"},
      {LongConst(std::numeric_limits<std::int32_t>::min()), 10, "**********"},
      {LongConst(std::numeric_limits<std::int32_t>::min()), 11, "-2147483648"},
      {Param(11, -1), 6, "******"},
      {Param(11, -1, 1), 10, "4294967295"},  // 16#ffffffff
      {Param(11, 0xFFFF, 1), 6, "65535 "},
      {Param(11, 65535, 2, 1), 12, "65535 Second"},
      {Param(11, 65535, 2, 1), 6, "65535 "},
      {Param(11, -1, 2, 1), 12, "4294967295 S"},
      {Param(11, 0, 2, 1), 6, "Second"},
      {FloatConst(0.125f), 6, "0.125 "},
      {Param(5, 1233), 3, "R12"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParameterToText(&c.p, c.width, nullptr, nullptr), c.shown) << Describe(c.p);
  const PARAMETER real = FloatConst(11111111111111111.0f);
  // This variant shortens but does not centre. A room of 0 sets no limit.
  EXPECT_EQ(ParameterToTextWithin(&real, 8, nullptr, nullptr), "1.11e+16");
  EXPECT_EQ(ParameterToTextWithin(&real, 0, nullptr, nullptr), "1.1111112e+16");
  // Index 0xFFF shows as R4096, and 200 - 128 = 72 gives the offset -72. Such a text is returned
  // whole even when the room is 3, because the shortening here concerns constants only.
  const PARAMETER reg = Param(5, 0x8FFF, 0, 200);
  EXPECT_EQ(ParameterToTextWithin(&reg, 3, nullptr, nullptr), "#R[R4096-72]") << "cut by the line, as ever";
}

// Constants at the ends of their ranges in each room a cell's value field
// has: an integer keeps every digit or shows the no-room mark, a float keeps
// its exponent and gives up digits of its mantissa.
TEST(ParameterToText, ConstantsAtTheirLimitsInEveryFieldWidth) {
  // The texts in each row below follow the order of these rooms. A new room needs a text in every
  // row, or the row ends in a null pointer.
  static constexpr int kRooms[] = {4, 5, 6, 7, 8, 10, 12, 13};
  using Limits = std::numeric_limits<float>;
  // The lowest 32-bit integer has 11 characters with its sign, so it is ten marks in a room of 10
  // and complete in 12. The largest float goes from 3e+38 in five characters to 3.4028235e+38 in
  // 13, one more digit whenever there is room for it; its negative needs one character more at
  // each step. The time keeps the blank after its number, so a room of 6 gives 65535 and a blank.
  const struct {
    const char* name;
    PARAMETER p;
    const char* shown[std::size(kRooms)];
  } cases[] = {
      {"int16 max", Param(11, 32767), {"****", "32767", "32767", "32767", "32767", "32767", "32767", "32767"}},
      {"int16 max + 1", Param(11, 32768), {"****", "32768", "32768", "32768", "32768", "32768", "32768", "32768"}},
      {"uint16 max", Param(11, 65535), {"****", "65535", "65535", "65535", "65535", "65535", "65535", "65535"}},
      {"uint16 max + 1", LongConst(65536), {"****", "65536", "65536", "65536", "65536", "65536", "65536", "65536"}},
      {"int16 min", LongConst(-32768), {"****", "*****", "-32768", "-32768", "-32768", "-32768", "-32768", "-32768"}},
      {"int16 min - 1", LongConst(-32769), {"****", "*****", "-32769", "-32769", "-32769", "-32769", "-32769", "-32769"}},
      {"int32 max", LongConst(std::numeric_limits<std::int32_t>::max()),
       {"****", "*****", "******", "*******", "********", "2147483647", "2147483647", "2147483647"}},
      {"int32 min", LongConst(std::numeric_limits<std::int32_t>::min()),
       {"****", "*****", "******", "*******", "********", "**********", "-2147483648", "-2147483648"}},
      {"int32 min - 1, a float", FloatConst(-2147483649.0f),
       {"****", "*****", "-2e+09", "-2e+09", "-2.1e+09", "-2.147e+09", "-2.14748e+09", "-2.147484e+09"}},
      {"16#ffff", Param(11, 0xFFFF, 1), {"****", "65535", "65535", "16#ffff", "16#ffff", "16#ffff", "16#ffff", "16#ffff"}},
      {"65535 Seconds", Param(11, 65535, 2, 1),
       {"****", "65535", "65535 ", "65535 S", "65535 Se", "65535 Seco", "65535 Second", "65535 Seconds"}},
      {"largest float", FloatConst(Limits::max()),
       {"****", "3e+38", "3e+38", "3.4e+38", "3.4e+38", "3.4028e+38", "3.402823e+38", "3.4028235e+38"}},
      {"largest negative float", FloatConst(-Limits::max()),
       {"****", "*****", "-3e+38", "-3e+38", "-3.4e+38", "-3.403e+38", "-3.40282e+38", "-3.402823e+38"}},
      {"smallest normal float", FloatConst(Limits::min()),
       {"****", "1e-38", "1e-38", "1.2e-38", "1.18e-38", "1.1755e-38", "1.175494e-38", "1.1754944e-38"}},
      {"smallest float", FloatConst(Limits::denorm_min()),
       {"****", "1e-45", "1e-45", "1.4e-45", "1.4e-45", "1.4013e-45", "1.401298e-45", "1.401298e-45"}},
      {"smallest negative float", FloatConst(-Limits::denorm_min()),
       {"****", "*****", "-1e-45", "-1e-45", "-1.4e-45", "-1.401e-45", "-1.4013e-45", "-1.401298e-45"}},
  };
  for (const auto& c : cases) {
    // Each constant is tried in every room, so a failure names both the constant and the width.
    for (std::size_t k = 0; k < std::size(kRooms); ++k)
      EXPECT_EQ(ParameterToTextWithin(&c.p, kRooms[k], nullptr, nullptr), c.shown[k]) << c.name << " in " << kRooms[k];
  }
}

// A float constant shown and typed back is the same float: seven digits
// where they are enough (the usual text), more where they are not.
TEST(FloatToText, ReadsBackAsTheSameFloat) {
  // The shown text need not repeat the typed one. 16777217 lies between two floats and is stored
  // as 16777216; 1e-40 is so small that few bits are left, and its nearest float shows as
  // 9.999946e-41. What has to hold is that the shown text gives the same bits again.
  const std::pair<const char*, const char*> cases[] = {
      {"11111111111111111.0", "1.1111112e+16"},
      {"16777217.0", "16777216.0"},
      {"0.1", "       0.1"},
      {"3.14159265", " 3.1415927"},
      {"-1.00000012", "-1.0000001"},
      {"123456789.0", "1.2345679e+08"},
      {"1e-40", "9.999946e-41"},
      {"3.4028234e38", "3.4028235e+38"},
      {"3.4028235e+38", "3.4028235e+38"},  // the largest float
      {"-3.4028235e+38", "-3.4028235e+38"},
      {"1.17549435e-38", "1.1754944e-38"},  // the smallest normal float
      {"1e-45", "1.401298e-45"},  // the smallest float
  };
  for (const auto& [typed, shown] : cases) {
    PARAMETER first;
    ASSERT_TRUE(GetParameter(&first, std::string_view(typed), 0, nullptr)) << typed;
    const std::string text = FloatToText(first.FloatConstant());
    EXPECT_EQ(text, shown) << typed;
    PARAMETER again;
    std::string typedAgain = text;  // as a dialog takes it: trimmed first
    // Passing a std::string lets the parser trim it, which matters for texts padded on the left,
    // such as that of 0.1.
    ASSERT_TRUE(GetParameter(&again, typedAgain, 0, nullptr)) << text;
    EXPECT_TRUE(Same(again, first)) << typed << " shown as " << text << " reads back as " << Describe(again);
  }
}

TEST(ParameterToText, LabelsFromTheProject) {
  FakeProject project;
  // Remote is a network address that the destination RTU itself has named, and Out is a digital
  // output on RTU 5. Both are there for the fall-back look-ups below.
  project.variables = {{3, "Pump", "#R12"}, {5, "Tank", "#R12"}, {3, "Remote", "#NR7.4"}, {5, "Out", "#DO2"}};
  Korvane32::AppSettings app;
  app.showLabels = 1;
  app.iecRegisterNames = 1;
  app.destinationRtu = [] { return 3; };
  const PARAMETER local = Param(5, 11);
  // No project open: the family's own names, even with IEC names chosen.
  EXPECT_EQ(ParameterToText(&local, 0, nullptr, &app), "#R12");
  app.projectOpen = 1;
  app.project = &project;
  EXPECT_EQ(ParameterToText(&local, 0, nullptr, &app), "Pump");
  const PARAMETER network = Param(9, 11, 0, 5);
  // The record stands for #NR5.12, so the look-up is for #R12 on RTU 5. That gives Tank and not
  // Pump, which has the same address on RTU 3.
  EXPECT_EQ(ParameterToText(&network, 0, nullptr, &app), "Tank");
  const PARAMETER viaDestination = Param(9, 3, 0, 7);
  // RTU 7 has no variables here. The name is found under the destination, RTU 3, whose list holds
  // the full network text #NR7.4.
  EXPECT_EQ(ParameterToText(&viaDestination, 0, nullptr, &app), "Remote");
  const PARAMETER digital = Param(8, 1, 0, 5);  // #DI2 first, then #DO2
  EXPECT_EQ(ParameterToText(&digital, 0, nullptr, &app), "Out");
  const PARAMETER unknown = Param(5, 99);
  // Without a label the native text is shown, even though IEC names are chosen.
  EXPECT_EQ(ParameterToText(&unknown, 0, nullptr, &app), "#R100");
}

TEST(ParameterToText, FormalParametersShowTheBlockParameterName) {
  LadderLogicDocument doc;
  FunctionBlockTable& blocks = doc.functionBlocks;
  // Two entries share page 2, and the library entry comes last in the table. This is what tells
  // the right choice of block from simply taking the first or the last entry.
  const int pages[] = {0, 2, 2, kLibraryPage};
  const char* names[] = {"A", "B", "C", "LIB"};
  for (int i = 0; i < 4; ++i) {
    blocks.page[i] = pages[i];
    blocks.SetName(i, names[i]);
    blocks.SetParamName(i, 1, std::string("p_") + names[i]);
  }
  blocks.count = 4;
  doc.stream.currentPage = 3;
  Korvane32::AppSettings app;
  app.showLabels = 1;
  const PARAMETER formal = Param(48, 1);
  // For page 3 the block is the last entry whose page is not beyond it, so C and not B; the
  // library entry is passed over. For page 1 below that is A.
  EXPECT_EQ(ParameterToText(&formal, 0, &doc, &app), "p_C");
  doc.stream.currentPage = 1;
  EXPECT_EQ(ParameterToText(&formal, 0, &doc, &app), "p_A");
  const PARAMETER unnamed = Param(48, 5);
  // A parameter without a name gives an empty text, not %6. The number appears only when labels
  // are off.
  EXPECT_EQ(ParameterToText(&unnamed, 0, &doc, &app), "");
  app.showLabels = 0;
  EXPECT_EQ(ParameterToText(&formal, 0, &doc, &app), "%2");
}

// Parameters of every kind with a text, in the forms that read back.
class Generator {
 public:
  // The flag limits the values to those whose text in that notation can be read again, since the
  // two notations do not cover the same codes.
  explicit Generator(bool iec) : iec_(iec) {}

  std::vector<PARAMETER> Generate(int kind, int count) {
    std::vector<PARAMETER> out;
    for (int i = 0; i < count; ++i) out.push_back(One(kind));
    return out;
  }

 private:
  // Both ends are included, so callers pass the last valid index and not the count.
  int Any(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  template <typename T>
  T Pick(std::initializer_list<T> values) {
    // All values in the list are worked out before one is picked, so an Any among them draws a
    // random number even when it is not used.
    return *(values.begin() + Any(0, static_cast<int>(values.size()) - 1));
  }

  // A register index, direct or indirect; offsets only where the kind has them.
  void Index(PARAMETER& p, bool withOffset, bool even = false) {
    // This assigns the value, while Rtu and Bit add their flags to it, so Index has to be called
    // first. An indirect index ignores the even rule: it names the register that holds the number
    // and not the register pair itself.
    if (Any(0, 1)) {
      p.value = Any(0, 2047) | kIndirectIndex;
      if (withOffset) p.sub2 = static_cast<std::uint8_t>(Any(0, 255));
    } else {
      // Even indexes give the odd register numbers at which a pair starts: index 2046 is #L2047,
      // the last one accepted, and #F4 would be refused.
      p.value = even ? 2 * Any(0, 1023) : Any(0, 2047);
    }
  }
  void Rtu(PARAMETER& p) {
    if (Any(0, 1)) {
      // An indirect RTU is a register index, so 0 is valid and shows as [R1], up to 255 for
      // [R256]. A direct one is the RTU number itself, which starts at 1, as #NR0.1 is refused.
      p.sub2 = static_cast<std::uint8_t>(Any(0, 255));
      p.value |= kIndirectRtu;
    } else {
      p.sub2 = static_cast<std::uint8_t>(Any(1, 255));
    }
  }
  void Bit(PARAMETER& p) {
    if (Any(0, 1)) {
      // The register index for an indirect bit may go up to 255, which is [R256]. A direct bit is
      // 0 to 15 and shows as 1 to 16.
      p.sub1 = static_cast<std::uint8_t>(Any(0, 255));
      p.value |= kIndirectBit;
    } else {
      p.sub1 = static_cast<std::uint8_t>(Any(0, 15));
    }
  }

  PARAMETER One(int kind) {
    // Starts from zero in all other fields, so each case sets just what its kind uses. The parser
    // leaves unused fields at 0 as well, and the comparison covers every byte.
    PARAMETER p = Param(static_cast<std::uint8_t>(kind), 0);
    switch (kind) {
      case 1: case 2: case 12: case 13:
        p.value = Any(0, 63);
        p.sub1 = static_cast<std::uint8_t>(Any(0, 15));
        break;
      case 3: case 4: case 6:
        p.value = Any(0, 63);
        break;
      case 5:
        Index(p, true);
        break;
      case 7: case 15:
        p.value = Any(0, 63);
        p.sub1 = static_cast<std::uint8_t>(Any(0, 15));
        p.sub2 = static_cast<std::uint8_t>(Any(1, 255));
        break;
      case 8:
        p.value = Any(0, 63);
        p.sub2 = static_cast<std::uint8_t>(Any(1, 255));
        break;
      case 9: case 55: case 56:
        Index(p, false);
        Rtu(p);
        break;
      case 11:
        // Form 0 is decimal and 1 hexadecimal. The time form 2 is left out, because its text with
        // the unit behind the number is not accepted as a constant.
        p.sub1 = static_cast<std::uint8_t>(Any(0, 1));
        p.value = Pick({0, 1, 65535, Any(0, 65535)});
        break;
      case 14:
        Index(p, true);
        Bit(p);
        break;
      case 16:
        Index(p, false);
        Rtu(p);
        Bit(p);
        break;
      case 17:
        p.sub1 = 1;
        // In IEC names any code from 0 to 55 can be read back, as %MW6.1 to %MW6.56. Native texts
        // are names, so a set of codes that have one is listed, including some beyond 55.
        p.sub2 = static_cast<std::uint8_t>(iec_ ? Any(0, 55) : Pick({0, 6, 10, 26, 40, 55, 74, 79, 110, 111, 112}));
        break;
      case 18:
        p.sub1 = static_cast<std::uint8_t>(Any(0, 15));
        p.sub2 = static_cast<std::uint8_t>(iec_ ? Any(0, 55) : Pick({6, 7, 26, 55, 112}));
        break;
      case 20:
        p.value = Any(0, 63);
        p.sub1 = 7;
        p.sub2 = static_cast<std::uint8_t>(Any(0, 1));
        break;
      case 22:
        p.value = Any(0, 15);
        p.sub1 = 5;
        // Code 9 is missing from the native list because it shows as NONE, which cannot be parsed.
        p.sub2 = static_cast<std::uint8_t>(iec_ ? Any(0, 21) : Pick({0, 1, 2, 3, 4, 5, 6, 7, 14, 15, 16, 20, 21}));
        break;
      case 23:
        p.value = Any(0, 15);
        p.sub1 = static_cast<std::uint8_t>(Any(0, 15));
        p.sub2 = 21;
        break;
      case 24:
        p.sub1 = 6;
        // An IEC link text is read back only for a direct link of 1 or more and for codes up to
        // 12. Native names also allow link 0 and an indirect link, but code 11 shows as NONE and
        // is left out.
        if (iec_) {
          p.value = Any(1, 255);
          p.sub2 = static_cast<std::uint8_t>(Any(0, 12));
        } else {
          p.value = Any(0, 1) ? Any(0, 255) : (Any(0, 2047) | kIndirectIndex);
          p.sub2 = static_cast<std::uint8_t>(Pick({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14}));
        }
        break;
      case 25:
        p.sub1 = static_cast<std::uint8_t>(Any(0, 15));
        if (iec_) {
          p.value = Any(1, 255);
          p.sub2 = static_cast<std::uint8_t>(Any(0, 12));
        } else {
          // Unlike the whole register above, a status bit of link 0 is refused in native names
          // too, so direct links start at 1 here.
          p.value = Any(0, 1) ? Any(1, 255) : (Any(0, 2047) | kIndirectIndex);
          p.sub2 = 3;
        }
        break;
      case 32:
        p.sub1 = static_cast<std::uint8_t>(iec_ ? Any(0, 8) : Pick({0, 1, 2, 3, 4, 5, 6, 8, 21}));
        break;
      case 33:
        // Index 9 would also show as #YTICK.DAY, but that text reads back as 7, so the range stops
        // there.
        p.sub1 = static_cast<std::uint8_t>(Any(0, 7));
        break;
      case 48:
        p.value = Any(0, 31);
        break;
      case 50: case 53:
        Index(p, false, true);
        break;
      case 51: {
        // Six significant digits read back exactly through the seven-digit text.
        const std::string decimal = std::to_string(Any(-999999, 999999)) + "e" + std::to_string(Any(-12, 12));
        float number = 0;
        std::from_chars(decimal.data(), decimal.data() + decimal.size(), number);
        p.SetFloatConstant(number);
        break;
      }
      case 54:
        // Zero to 65535 is left out, since a text in that range is read as an integer constant of
        // kind 11 and not as a long one.
        p.SetLongConstant(Any(0, 1) ? Any(std::numeric_limits<int>::min(), -1) : Any(65536, std::numeric_limits<int>::max()));
        break;
      case 64:
        p.value = Any(0, 63);
        p.sub2 = static_cast<std::uint8_t>(Any(1, 255));
        break;
      case 66:
        // The text shows the value less 2, so 3 to 63 cover #4CA numbers 1 to 61, the last one the
        // parser accepts. The values 0 to 2 belong to kind 67 below.
        p.value = Any(3, 63);
        p.sub2 = static_cast<std::uint8_t>(Any(1, 255));
        break;
      case 67:
        p.value = Any(0, 2);
        p.sub2 = static_cast<std::uint8_t>(Any(1, 255));
        break;
    }
    return p;
  }

  bool iec_;
  // A fixed seed repeats the same records on each run with the same library, so a failure can be
  // reproduced. Since all kinds draw from one sequence, a change to one case also changes the
  // records of the kinds after it.
  std::mt19937 rng_{20240611};
};

void ExpectRoundTrip(bool iec, const std::vector<int>& kinds) {
  const Korvane32::AppSettings iecApp = IecNames();
  Generator generator(iec);
  for (int kind : kinds) {
    for (const PARAMETER& p : generator.Generate(kind, 300)) {
      // Only the text side is told which notation to use. The parser gets no settings and has to
      // recognise it from the text.
      const std::string text = ParameterToText(&p, 0, nullptr, iec ? &iecApp : nullptr);
      PARAMETER back;
      // Stops at the first text that is refused, since there would be no record to compare.
      ASSERT_TRUE(GetParameter(&back, std::string_view(text), 0, nullptr)) << '"' << text << "\" of " << Describe(p);
      EXPECT_TRUE(Same(back, p)) << '"' << text << "\": " << Describe(p) << " came back as " << Describe(back);
    }
  }
}

TEST(ParameterRoundTrip, NativeTextsReadBack) {
  ExpectRoundTrip(false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 20, 22, 23, 24, 25, 32, 33,
                          48, 50, 51, 53, 54, 55, 56, 64, 66, 67});
}

TEST(ParameterRoundTrip, IecTextsReadBack) {
  // Kinds 20, 50 and 56 are in the native list only. Their IEC texts are refused or shared with
  // another kind: %MD1. is read as kind 53 and %MD2. as kind 55.
  ExpectRoundTrip(true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 22, 23, 24, 25, 32, 33, 48, 51,
                         53, 54, 55, 64, 66, 67});
}

// The texts that do not read back as the parameter they came from.
TEST(ParameterRoundTrip, KnownAmbiguities) {
  // Each entry says whether the text is accepted at all and, if so, which record it gives. A
  // change in parsing or display that makes one of them read back shows up here, and its kind or
  // value can then join the generator.
  struct Case {
    PARAMETER p;
    bool iec;
    bool parses;
    PARAMETER readsAs;
  } cases[] = {
      {Param(49, 7), false, true, Param(11, 7)},                   // the second constant form reads as the first
      {Param(11, 30, 2, 1), false, false, {}},                       // a preset shows its time base after it
      {Param(11, 0, 2, 1), false, false, {}},                        // a zero preset shows no number
      {LongConst(5), false, true, Param(11, 5)},                     // a small long constant reads as an integer
      {Param(50, 4), true, true, Param(53, 4)},                      // %MD1. is a long register
      {Param(56, 4, 0, 9), true, true, Param(55, 4, 0, 9)},          // %MD2. is a network float register
      {Param(20, 4, 7, 1), true, false, {}},                         // %MW7.n names no type or version
      {Param(24, 0x8004, 6, 1), true, false, {}},                    // indirect IEC link texts
      {Param(25, 0x8004, 2, 3), true, false, {}},
      {Param(24, 0, 6, 2), true, false, {}},                         // IEC links start at 1
      {Param(24, 5, 6, 13), true, false, {}},                        // IEC link codes end at 13
      {Param(25, 0, 1, 3), false, false, {}},                        // a status bit of link 0
      {Param(25, 7, 0, 0), false, false, {}},                        // NONE7.1
      {Param(24, 7, 6, 11), false, false, {}},                       // NONE7
      {Param(22, 1, 5, 9), false, false, {}},                        // NONE
      {Param(65, 3, 1, 2), false, false, {}},                        // Form 4C bits have no parse rule
      {Param(68, 1, 1, 2), false, false, {}},
      {Param(17, 0, 1, 112), true, false, {}},                       // IEC system codes end at 56
      {Param(18, 0, 2, 112), true, false, {}},
      {Param(32, 0, 21), true, false, {}},                           // %MW10.22
      {FloatConst(0.1234567891f), false, true, FloatConst(0.1234567891f)},  // no longer one: the digits it needs
  };
  const Korvane32::AppSettings iecApp = IecNames();
  for (const Case& c : cases) {
    const std::string text = ParameterToText(&c.p, 0, nullptr, c.iec ? &iecApp : nullptr);
    PARAMETER back;
    const bool parses = GetParameter(&back, std::string_view(text), 0, nullptr);
    EXPECT_EQ(parses, c.parses) << '"' << text << "\" of " << Describe(c.p);
    // The expected record has a meaning only for texts that should parse, so it is compared only
    // when both sides agree on that.
    if (parses && c.parses) {
      EXPECT_TRUE(Same(back, c.readsAs)) << '"' << text << "\" read as " << Describe(back);
    }
  }
}

}  // namespace
