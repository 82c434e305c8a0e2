// A control id the dialog does not have is a fault of the program: reading or
// writing it fails loudly, and no other control changes.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string_view>

#include "config/ConfigDialogModel.h"

namespace {

using Korvane32::ConfigDialogModel;

struct OneEdit : ConfigDialogModel {
  OneEdit() : ConfigDialogModel("One Edit") { AddEdit(kName, 8, "first"); }
  Korvane32::Refusal Ok() override { return std::nullopt; }
  static constexpr int kName = 100;
};

}  // namespace

TEST(ConfigDialogModel, AnUnknownControlIdThrowsAndChangesNothing) {
  OneEdit dialog;
  EXPECT_THROW(dialog.SetText(101, "written"), std::out_of_range);
  EXPECT_THROW(dialog.SetChecked(101, true), std::out_of_range);
  EXPECT_THROW((void)dialog.Text(101), std::out_of_range);
  EXPECT_FALSE(dialog.Has(101));
  EXPECT_EQ(dialog.Text(OneEdit::kName), "first");
  dialog.SetText(OneEdit::kName, "a longer name");
  EXPECT_EQ(dialog.Text(OneEdit::kName), "a longer");  // cut to the edit's limit
}

// Number fields: the whole text is the number, blanks around it and a sign
// allowed (hex fields without the sign); a text that does not begin with a
// number reads 0. A number followed by anything else reads far outside every
// field's range (below it, or above it for a hex field whose check has no
// lower end), as digits past any field's room do, never as the number it
// starts with.
TEST(ConfigDialogModel, NumberFieldsReadTheWholeText) {
  constexpr long long kFar = 1LL << 62;
  const std::pair<std::string_view, long long> decimals[] = {
      {"  -12 ", -12}, {"+7", 7}, {"\t42", 42}, {"", 0}, {"   ", 0}, {"abc", 0}, {"-", 0},
      {"99999999999999999999999", kFar}, {"-99999999999999999999999", -kFar},
      {"  -12x", -kFar}, {"12abc", -kFar}, {"1,5", -kFar}, {"1.5", -kFar}, {"3 4", -kFar},
      {"0x10", -kFar}, {"x5", 0}, {"- 5", 0},
  };
  for (const auto& [text, value] : decimals) EXPECT_EQ(Korvane32::ReadDecimal(text), value) << text;
  const std::pair<std::string_view, long long> hexes[] = {
      {" 1f", 0x1F}, {"FF ", 0xFF}, {"", 0}, {"xyz", 0}, {"fffffffffffffffffffff", kFar},
      {"FFz", kFar}, {"0x12", kFar}, {"-1", kFar}, {"+1", kFar}, {"1 F", kFar}, {"-1x", kFar}, {"G1", 0}, {"-x", 0},
  };
  for (const auto& [text, value] : hexes) EXPECT_EQ(Korvane32::ReadHex(text), value) << text;
}

// A field whose value goes to an RTU: only an empty field reads 0; any other
// text that is no number reads outside every range, as "12abc" does.
TEST(ConfigDialogModel, EntryFieldsReadOnlyAnEmptyTextAsZero) {
  constexpr long long kFar = 1LL << 62;
  const std::pair<std::string_view, long long> decimals[] = {
      {"  -12 ", -12}, {"+7", 7}, {" 7", 7}, {"", 0}, {"   ", 0}, {"abc", -kFar}, {"-", -kFar}, {"x5", -kFar},
      {"- 5", -kFar}, {"12abc", -kFar}, {"1,5", -kFar}, {"99999999999999999999999", kFar},
  };
  for (const auto& [text, value] : decimals) EXPECT_EQ(Korvane32::ReadDecimalEntry(text), value) << text;
  const std::pair<std::string_view, long long> hexes[] = {
      {" 1f", 0x1F}, {"abc", 0xABC}, {"", 0},   {"  ", 0},   {"xyz", kFar}, {"G1", kFar},
      {"-x", kFar},  {"-1", kFar},   {"+1", kFar}, {"FFz", kFar}, {"0x12", kFar},
  };
  for (const auto& [text, value] : hexes) EXPECT_EQ(Korvane32::ReadHexEntry(text), value) << text;
}
