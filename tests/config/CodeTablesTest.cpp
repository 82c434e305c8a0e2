/*
 * Checks the configuration tables through their lookups in both directions: a code is turned into
 * a name or row and read back, and must come out the same. Fixed rows pin the order and the
 * spelling, which a round trip alone would not notice if both directions changed together. Values
 * outside a table are tried as well, since some lookups answer them with an empty optional and
 * others with a fallback entry.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "config/tables/CtcssToneTable.h"
#include "config/tables/ModuleTypes.h"
#include "config/tables/RtuTypes.h"
#include "config/tables/TableNames.h"

namespace {

TEST(CtcssToneTable, RowsAndCodesRoundTrip) {
  const auto table = CtcssToneTable();
  ASSERT_EQ(table.size(), 40u);
  std::set<int> codes;
  for (const CtcssTone& tone : table) {
    EXPECT_EQ(CtcssRowOfCode(*CtcssCodeOfRow(tone.row)), tone.row);
    codes.insert(tone.code);
  }
  // A set drops duplicates, so 40 entries mean that no two rows share a code; a shared one could
  // not be read back to both rows.
  EXPECT_EQ(codes.size(), 40u);
  EXPECT_STREQ(table[0].text, "Not Used");
  EXPECT_EQ(table[0].code, 0xB0);
  EXPECT_STREQ(table[39].text, "250.3 Hz");
  EXPECT_EQ(*CtcssCodeOfRow(13), 0x8D);
  EXPECT_FALSE(CtcssCodeOfRow(40).has_value());
  EXPECT_FALSE(CtcssCodeOfRow(-1).has_value());
  EXPECT_FALSE(CtcssRowOfCode(0x00).has_value());
}

TEST(TableNames, AFieldBeginsWithANameOnlyWhenEveryCharacterOfTheNameIsThere) {
  struct Case {
    std::string_view text;
    const char* name;
    bool begins;
  };
  // The last two texts are given explicit lengths because a string_view made from a plain literal
  // would end at the embedded zero character.
  const Case cases[] = {
      {"VK-x P1\t3", "VK-x P1", true},
      {"VK-x P1", "VK-x P1", true},
      {"VK-x P", "VK-x P1", false},      // the field ends inside the name
      {"VK-x P2", "VK-x P1", false},     // differs at the name's last character
      {"vk-x p1", "VK-x P1", false},     // case counts
      {"", "V", false},
      {"", "", true},
      {"abc", "", true},
      {std::string_view("V\0K", 3), "V", true},
      {std::string_view("\0", 1), "V", false},
  };
  for (const Case& c : cases) EXPECT_EQ(StartsWithName(c.text, c.name), c.begins) << c.name;
}

TEST(RtuTypes, FileNamesReadBack) {
  // Code 10 belongs in the loop because \"other\" reads back as 10. A code outside the table, such
  // as -3, also gets that name, so it would not survive the round trip.
  for (int code = 0; code <= 10; ++code) EXPECT_EQ(ParseRtuTypeName(RtuTypeFileName(code)), code);
  EXPECT_STREQ(RtuTypeFileName(10), "other");
  EXPECT_STREQ(RtuTypeFileName(-3), "other");
  EXPECT_FALSE(ParseRtuTypeName("Other").has_value());
  EXPECT_EQ(ParseRtuTypeName("pico-34"), 8);
  EXPECT_EQ(ParseRtuTypeName("OLM pico"), 5);
}

TEST(RtuTypes, ChoiceColumnsAreInversePermutations) {
  const auto choices = RtuTypeChoices();
  ASSERT_EQ(choices.size(), 11u);
  // Eleven positions that each come back unchanged need eleven different types, so no type is
  // listed twice.
  for (int item = 0; item < 11; ++item) EXPECT_EQ(ChoiceOfRtuType(RtuTypeOfChoice(item)), item);
  EXPECT_EQ(ChoiceOfRtuType(1), 7);
  EXPECT_STREQ(choices[7].text, "RW-31");
  EXPECT_EQ(RtuTypeOfChoice(2), 9);
  EXPECT_EQ(RtuTypeOfChoice(99), 10);
}

TEST(ModuleTypes, SiteFileNamesReadBack) {
  for (const ModuleType& type : ModuleTypes()) {
    // The tab and the word after it stand for the rest of a line: the parser has to find the name
    // at the start and ignore what follows.
    const auto read = ParseModuleSiteFileName(std::string(type.siteFileName) + "\tFailSafe");
    ASSERT_TRUE(read.has_value()) << type.siteFileName;
    // Type 29 is written with the name of type 30 and reads back as 30.
    EXPECT_EQ(*read, type.code == kModuleVkR ? kModuleVk : type.code) << type.siteFileName;
    EXPECT_STREQ(ModuleSiteFileName(type.code), type.siteFileName);
  }
  // Code 4 has no entry and gets a placeholder, which must not parse back into a type.
  EXPECT_STREQ(ModuleSiteFileName(4), "???");
  EXPECT_STREQ(ModuleListLineName(4), " ???");
  EXPECT_FALSE(ParseModuleSiteFileName("???").has_value());
  EXPECT_EQ(ParseModuleSiteFileName("FY-41/51"), 95);
  EXPECT_EQ(ParseModuleSiteFileName("QU-32/35"), 8);
  EXPECT_EQ(ParseModuleSiteFileName("QD-40-x"), 9);
}

TEST(ModuleTypes, TypeListAndDialogs) {
  const auto list = ModuleTypeList();
  ASSERT_EQ(list.size(), 31u);
  for (std::size_t i = 0; i < list.size(); ++i) {
    // A fatal check, because the next line dereferences the pointer.
    ASSERT_NE(list[i], nullptr) << i;
    EXPECT_EQ(list[i]->typeListPosition, static_cast<int>(i));
  }
  EXPECT_STREQ(list[0]->typeListName, "QA-31/34");
  EXPECT_STREQ(list[15]->typeListName, "HB-4x");
  EXPECT_STREQ(list[30]->typeListName, "JB-31");
  EXPECT_STREQ(ModuleListLineName(46), "VK42");
  EXPECT_EQ(ModuleDialogOf(9), ModuleDialog::Qd40);
  EXPECT_EQ(static_cast<int>(ModuleDialogOf(95)), 85);
  // A type code without a dialog of its own falls back to the generic one.
  EXPECT_EQ(ModuleDialogOf(200), ModuleDialog::Generic);
  EXPECT_FALSE(FindModuleType(95)->takenFromRtu);
  EXPECT_TRUE(FindModuleType(31)->takenFromRtu);
}

}  // namespace
