// A control id the dialog does not have is a fault of the program: reading or
// writing it fails loudly, and no other control changes.
#include <gtest/gtest.h>

#include <stdexcept>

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
