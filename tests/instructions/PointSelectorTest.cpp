// The Variable Selector's list: line columns, preselection and the text a
// chosen variable puts into the field.
#include <gtest/gtest.h>

#include "instructions/PointSelector.h"
#include "site/ProjectVariableList.h"

namespace {

ProjectVariableList Variables() {
  ProjectVariableList list;
  list.AddVariable("Pump", 1, 3, "#R12", "Pump speed");
  list.AddVariable("Level", 3, 5, "#AI3.2", "Tank level");
  list.AddVariable("Odd", 7, 5, "#R4", "");
  return list;
}

TEST(PointSelector, LinesPreselectionAndChosenTexts) {
  const ProjectVariableList list = Variables();
  const Korvane32::PointSelectorModel addresses(list, false, 3, "#R12");
  ASSERT_EQ(addresses.Lines().size(), 3u);
  // The columns are RTU (4 characters), name (18), type (8) and address (17), 47 in all, before
  // the description; each line is padded to 80.
  EXPECT_EQ(addresses.Lines()[0].substr(0, 47), "3   Pump              Integer #R12             ");
  EXPECT_EQ(addresses.Lines()[0].size(), 80u);
  EXPECT_NE(addresses.Lines()[2].find("   ???  "), std::string::npos);
  EXPECT_EQ(addresses.Lines()[addresses.Preselected()].substr(0, 8), "3   Pump");
  const auto own = addresses.Choose(0);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->text, "#R12");
  EXPECT_EQ(own->label, "Pump");
  // The line is looked up by name, so this part does not rest on the sort order.
  int other = -1;
  for (int i = 0; i < 3; ++i)
    if (addresses.Lines()[i].find("Level") != std::string::npos) other = i;
  ASSERT_GE(other, 0);
  // RTU 5 is put in front of the address's own numbers, so 3.2 becomes 5.3.2.
  EXPECT_EQ(addresses.Choose(other)->text, "#NA5.3.2");  // another RTU: the network form
  EXPECT_FALSE(addresses.Choose(-1));

  const Korvane32::PointSelectorModel labels(list, true, 5, "Nothing");
  EXPECT_EQ(labels.Preselected(), 0);
  // The index found in the address view is reused, so both views must list the lines in the same
  // order.
  EXPECT_EQ(labels.Choose(other)->text, "Level");

  const ProjectVariableList empty;
  const Korvane32::PointSelectorModel none(empty, false, 0, "#R1");
  EXPECT_TRUE(none.Lines().empty());
  EXPECT_FALSE(none.Choose(0));
}

struct PreselectCase {
  bool labelView;
  std::uint8_t rtu;
  const char* startText;
  int line;
};

TEST(PointSelector, PreselectsTheMatchingLineOrWhereTheAddressBelongs) {
  const ProjectVariableList list = Variables();  // lines: RTU 3 Pump #R12, RTU 5 Level #AI3.2, RTU 5 Odd #R4
  const PreselectCase cases[] = {
      {false, 3, "#R12", 0}, {false, 5, "#AI3.2", 1}, {false, 5, "#R4", 2}, {false, 5, "#R1", 2},
      {false, 6, "#R1", 0},  // past the last line: the first
      {true, 5, "Level", 1}, {true, 3, "Level", 0},  // another RTU's label does not count
      {true, 5, "Odd", 2},   {true, 5, "", 0},
  };
  for (const PreselectCase& c : cases) {
    const Korvane32::PointSelectorModel model(list, c.labelView, c.rtu, c.startText);
    // The cast prints the RTU as a number; a std::uint8_t would be streamed as a character.
    EXPECT_EQ(model.Preselected(), c.line) << c.labelView << " " << int(c.rtu) << " " << c.startText;
  }
}

}  // namespace
