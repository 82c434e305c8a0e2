/*
 * Checks the lookup tables that turn stored port codes into list positions, display names and site
 * file keywords, and back again. Most tests convert in one direction and feed the result to the
 * opposite function, so a table entry changed on one side only shows up as a mismatch. Text to be
 * read is often followed by a TAB and another field, because the parsers must recognise a name at
 * the start of a longer line. Other cases pin the fallbacks for unknown codes, positions and
 * names.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "config/tables/PortTables.h"

namespace {

// The count at the end keeps the loop honest: a shortened table would otherwise pass with fewer
// names tried.
TEST(PortTables, EveryModulePortNameConvertsBothWays) {
  for (const ModulePortName& entry : ModulePortNames()) {
    EXPECT_STREQ(PortModuleName(entry.code), entry.name);
    // Read back as the site file reader meets it: followed by a TAB.
    const std::uint8_t expected = entry.code;  // "NONE   " reads as no module, which is 0
    EXPECT_EQ(PortModuleCode(std::string(entry.name) + "\t3"), expected) << entry.name;
  }
  EXPECT_EQ(ModulePortNames().size(), 15u);
}

// Codes without a module give the "NONE" name, and unknown names give 0. Code 59 appears in the
// port list as "HB-x P1", so "HB-31 P1" is a second spelling accepted on reading. The codes of its
// three ports lie 64 apart: 59, 123, 187.
TEST(PortTables, ModulePortNameEdges) {
  EXPECT_STREQ(PortModuleName(158), "VK-x P3");
  EXPECT_STREQ(PortModuleName(0), "NONE   ");
  EXPECT_STREQ(PortModuleName(200), "NONE   ");
  EXPECT_STREQ(PortModuleName(29), "VK-R   ");
  EXPECT_EQ(PortModuleCode("HB-31 P1"), 59);
  EXPECT_EQ(PortModuleCode("HB-31 P2\t"), 123);
  EXPECT_EQ(PortModuleCode("HB-31 P3"), 187);
  EXPECT_EQ(PortModuleCode("NONE   "), 0);
  EXPECT_EQ(PortModuleCode(""), 0);
  // The trailing blanks are part of the names.
  EXPECT_EQ(PortModuleCode("WE-31"), 0);
  EXPECT_EQ(PortModuleCode("WE-31   "), 57);
  EXPECT_EQ(PortModuleCode("VK-R"), 0);
}

// List positions and stored codes are different numberings, as position 2 with code 9 shows, so
// one must never be stored in place of the other. Position -1, no selection, gives code 0, and
// codes without an entry fall back to position 0.
TEST(PortTables, PortTypePositionsAndCodes) {
  const auto choices = PortTypeChoices();
  ASSERT_EQ(choices.size(), 21u);
  for (int position = 0; position < 21; ++position) {
    const std::uint8_t code = PortTypeCodeOfPosition(position);
    EXPECT_EQ(PortTypePositionOfCode(code), position);
  }
  EXPECT_EQ(PortTypeCodeOfPosition(2), 9);
  EXPECT_EQ(PortTypeCodeOfPosition(-1), 0);
  EXPECT_EQ(PortTypePositionOfCode(19), 0);
  EXPECT_EQ(PortTypePositionOfCode(7), 0);
  EXPECT_EQ(PortTypePositionOfCode(255), 0);
  EXPECT_STREQ(PortTypeListName(19), "NONE");
  EXPECT_STREQ(PortTypeListName(11), "Image");
  EXPECT_STREQ(choices[12].listName, "ZN-31 FSK P3");
}

// Codes 0 to 22 without 7 and 19 make 21 keywords, matching the length of the type list. The
// remaining codes are written as "NONE", which reads back as no value and not as code 0, so
// callers must test the result first.
TEST(PortTables, SiteFileKeywordsConvertBothWays) {
  for (int code = 0; code < 256; ++code) {
    const char* keyword = PortTypeKeyword(static_cast<std::uint8_t>(code));
    const auto read = ParsePortTypeKeyword(std::string(keyword) + "\t9600");
    if (code == 7 || code == 19 || code > 22) {
      EXPECT_STREQ(keyword, "NONE") << code;
      EXPECT_FALSE(read.has_value()) << code;
    } else {
      ASSERT_TRUE(read.has_value()) << code;
      EXPECT_EQ(*read, code) << keyword;
    }
  }
  EXPECT_EQ(ParsePortTypeKeyword("VIDEO"), 11);
  EXPECT_EQ(ParsePortTypeKeyword("ETHERNET"), 10);
  // Keywords are matched with their case.
  EXPECT_FALSE(ParsePortTypeKeyword("rs232").has_value());
  EXPECT_TRUE(PortTypeOwnsModemConfig(kPortTypeGprs2));
  EXPECT_FALSE(PortTypeOwnsModemConfig(kPortTypeTmr));
}

// Without a selection the speed is 9600, but a speed missing from the list, such as 14400, gives
// position 0, which stands for 300.
TEST(PortTables, BaudRates) {
  EXPECT_EQ(BaudRateTexts().size(), 10u);
  EXPECT_STREQ(BaudRateTexts()[9], "115200");
  EXPECT_EQ(BaudRateOfPosition(-1), 9600u);
  EXPECT_EQ(BaudRateOfPosition(0), 300u);
  EXPECT_EQ(BaudRatePosition(300), 0);
  EXPECT_EQ(BaudRatePosition(14400), 0);
  EXPECT_EQ(BaudRatePosition(600), 1);
  EXPECT_EQ(BaudRatePosition(115200), 9);
}

// Formats are numbered 0 to 11. Number 12 is out of range and is named like format 0, "8N1", and a
// name without a format reads as 0 as well.
TEST(PortTables, FrameFormatsAndSecurityLevels) {
  ASSERT_EQ(FrameFormats().size(), 12u);
  EXPECT_STREQ(UserDefinedProtocolName(11), "User-Defined 7O2");
  EXPECT_STREQ(UserDefinedProtocolName(12), "User-Defined 8N1");
  EXPECT_STREQ(FrameFormats()[2].listEntry, "8 Odd   1");
  EXPECT_EQ(UserDefinedFormatOf("User-Defined 8E2\t0"), 7);
  EXPECT_EQ(UserDefinedFormatOf("User-Defined"), 0);
  ASSERT_EQ(SecurityLevelNames().size(), 6u);
  EXPECT_STREQ(SecurityLevelNames()[5], "Level 5 (no access)");
}

// Options not given stay 0, and the buffer takes at most ten of them.
std::string NameOf(std::uint8_t protocol, std::initializer_list<std::uint8_t> options) {
  std::uint8_t o[10] = {};
  int i = 0;
  for (std::uint8_t value : options) o[i++] = value;
  return PortProtocolName(protocol, o);
}

// The options decide among names that share a code: for 38, a first option of 1 gives SCADA, and a
// third option of 3 gives Local when the first is 0. Code 57 takes its frame format from the
// second option, so 4 gives 7E1. Code 55 keeps its name whatever the options hold.
TEST(PortTables, ProtocolNameDecisions) {
  EXPECT_EQ(NameOf(38, {2, 0, 4}), "DNP-3 No Relay");
  EXPECT_EQ(NameOf(38, {1, 38, 0}), "DNP-3 SCADA");
  EXPECT_EQ(NameOf(38, {0, 0, 3}), "DNP-3 Local");
  EXPECT_EQ(NameOf(38, {0, 0, 0}), "DNP-3");
  EXPECT_EQ(NameOf(57, {1, 12}), "User-Defined 8N1");
  EXPECT_EQ(NameOf(57, {1, 4}), "User-Defined 7E1");
  EXPECT_EQ(NameOf(0, {2, 0, 7}), "Vela 2");
  EXPECT_EQ(NameOf(0, {3, 0, 5, 2}), "V1 Ctrl, Mbus, V2");
  EXPECT_EQ(NameOf(3, {}), "?????");
  EXPECT_EQ(NameOf(200, {}), "?????");
  EXPECT_EQ(NameOf(55, {9, 9, 9, 9}), "INLINE2");
  EXPECT_EQ(NameOf(81, {}), "Genisys Master");
}

TEST(PortTables, DialogListHasEveryNameOnceAndEachConvertsBack) {
  const auto list = ProtocolDialogList();
  ASSERT_EQ(list.size(), 74u);
  std::set<std::string> seen;
  for (const ProtocolName* entry : list) {
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->readOnly);
    EXPECT_TRUE(seen.insert(entry->name).second) << entry->name;
    // Two frame numbers are tried because only the user-defined protocol may depend on them; the
    // other names must come out the same for 0 and 9.
    for (std::uint8_t frame : {std::uint8_t{0}, std::uint8_t{9}}) {
      // 0xEE and the sevens are filler, so that a value ApplyProtocol leaves alone can be told
      // from one it writes.
      std::uint8_t protocol = 0xEE;
      std::uint8_t options[10] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
      ApplyProtocol(*entry, frame, protocol, options);
      EXPECT_EQ(protocol, entry->code) << entry->name;
      const std::string expected =
          entry->code == kUserDefinedProtocol ? UserDefinedProtocolName(frame) : entry->name;
      if (entry->options[0] == kOptionKept) {
        // A name with a single code clears o1 and leaves o2 to o4 alone.
        EXPECT_EQ(options[0], 0) << entry->name;
        EXPECT_EQ(options[1], 7) << entry->name;
      }
      EXPECT_EQ(PortProtocolName(protocol, options), expected) << entry->name;
      // The site file reader finds the name the writer writes.
      const ProtocolName* read = FindProtocolByPrefix(expected + "\t0");
      ASSERT_NE(read, nullptr) << expected;
      // Only the code is compared, not which of several names sharing that code was found.
      EXPECT_EQ(read->code, entry->code) << expected;
    }
  }
}

// Old spellings are found when reading but are marked read-only, and the dialog list leaves such
// entries out. Applying one stores the same values as its current name, so naming the port again
// gives the new spelling.
TEST(PortTables, OlderProtocolNamesReadAsTheirCurrentNames) {
  const struct {
    const char* older;
    const char* current;
  } cases[] = {{"DNP-3 Master", "DNP-3 SCADA"},
               {"Mbus master, V2", "Mbus SCADA, V2"},
               {"Mbus mstr&parity", "Mbus SCADA&parity"}};
  for (const auto& c : cases) {
    const ProtocolName* entry = FindProtocolByPrefix(c.older);
    ASSERT_NE(entry, nullptr) << c.older;
    EXPECT_TRUE(entry->readOnly);
    std::uint8_t protocol = 0;
    std::uint8_t options[10] = {};
    ApplyProtocol(*entry, 0, protocol, options);
    EXPECT_STREQ(PortProtocolName(protocol, options), c.current);
  }
  // An unknown name gives a null pointer, which callers must check before using the entry.
  EXPECT_EQ(FindProtocolByPrefix("Nonsense"), nullptr);
  EXPECT_EQ(FindProtocolByPrefix("DNP-3 Local")->options[0], 3);
}

}  // namespace
