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

// Number fields: white space, a sign and digits as atoi reads them, hex
// fields the same without a sign; both stop far outside every field's range
// instead of wrapping.
TEST(ConfigDialogModel, NumberFieldsReadTheirLeadingNumber) {
  constexpr long long kFar = 1LL << 62;
  const std::pair<std::string_view, long long> decimals[] = {
      {"  -12x", -12}, {"+7", 7}, {"\t42", 42}, {"", 0}, {"x5", 0}, {"- 5", 0},
      {"99999999999999999999999", kFar}, {"-99999999999999999999999", -kFar},
  };
  for (const auto& [text, value] : decimals) EXPECT_EQ(Korvane32::ReadDecimal(text), value) << text;
  const std::pair<std::string_view, long long> hexes[] = {
      {" 1f", 0x1F}, {"FFz", 0xFF}, {"0x12", 0}, {"-1", 0}, {"", 0}, {"fffffffffffffffffffff", kFar},
  };
  for (const auto& [text, value] : hexes) EXPECT_EQ(Korvane32::ReadHex(text), value) << text;
}
