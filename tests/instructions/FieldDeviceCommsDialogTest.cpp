// The field device comms dialogs (shaft encoder, STIC gauge, Mercury
// corrector): the checks in their order, the cell each accepted OK builds,
// what a saved and reloaded cell shows when reopened, and refusals that name
// the field and leave the cell as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "ParameterBuilders.h"
#include "ladder/ElementStream.h"

using namespace instructiontest;

// Named: the test files are compiled in batches, where anonymous helpers of
// two files would meet.
namespace fielddevicetest {

constexpr int kShaft = 7210;
constexpr int kStic = 7240;
constexpr int kMercury = 7241;

bool Same(const PARAMETER& a, const PARAMETER& b) {
  return a.kind == b.kind && a.sub1 == b.sub1 && a.sub2 == b.sub2 && a.value == b.value;
}

// The cell as the ladder file gives it back.
FUNCTYPE SavedAndReloaded(const FUNCTYPE& cell) {
  std::vector<std::uint8_t> bytes;
  put_llfunc(bytes, cell);
  const std::uint8_t* cursor = bytes.data();
  FUNCTYPE read = EmptyCell();
  EXPECT_EQ(get_llfunc(cursor, bytes.data() + bytes.size(), &read), 0);
  return read;
}

TEST(FieldDeviceCommsDialogs, ShaftEncoderChecksIdThenPortThenRegister) {
  const char* caption = "Shaft Encoder";
  const std::string id = Refused("Invalid ID.\nAllowed range is 1-8.", caption, 7901);
  const std::string port = Refused("Invalid port number.\nAllowed range is 1-16.", caption, 7902);
  const std::string reg = Refused("Invalid RTU register.\nMust specify a local register (#R...).", caption, 7903);
  const std::vector<std::pair<int, const char*>> valid = {{7901, "1"}, {7902, "1"}, {7903, "#R1"}};
  const std::vector<TypedCase> cases = {
      {kShaft, {}, "accepted"},
      {kShaft, {{7901, "8"}, {7902, "16"}}, "accepted"},
      {kShaft, {{7901, "0"}}, id},
      {kShaft, {{7901, "9"}}, id},
      {kShaft, {{7901, "264"}}, id},  // tested before it is cut to a byte
      {kShaft, {{7901, "x"}}, id},    // no digits reads as 0
      {kShaft, {{7902, "0"}}, port},
      {kShaft, {{7902, "17"}}, port},
      {kShaft, {{7903, "5"}}, reg},
      {kShaft, {{7903, "#F1"}}, reg},
      {kShaft, {{7903, ""}}, reg},
      {kShaft, {{7901, "0"}, {7902, "0"}, {7903, ""}}, id},  // the first field at fault is named
      {kShaft, {{7902, "0"}, {7903, ""}}, port},
  };
  for (const TypedCase& c : cases) ExpectOutcome(c, {}, valid);
}

TEST(FieldDeviceCommsDialogs, SticReceiverAndProbeAreConstantsOneToTen) {
  const char* caption = "STIC Gauge";
  const std::string rtu = Refused("Invalid RTU address.", caption, 7901);
  const std::string receiver = Refused("Invalid receiver.\nMust enter constant in range (1-10).", caption, 7902);
  const std::string probe = Refused("Invalid probe.\nMust enter constant in range (1-10).", caption, 7903);
  const std::vector<std::pair<int, const char*>> valid = {{7901, "3"}, {7902, "1"}, {7903, "1"}};
  const std::vector<TypedCase> cases = {
      {kStic, {}, "accepted"},
      {kStic, {{7901, "#R5"}}, "accepted"},  // a register or a constant
      {kStic, {{7901, "junk"}}, rtu},
      {kStic, {{7902, "10"}, {7903, "10"}}, "accepted"},
      {kStic, {{7902, "0"}}, receiver},
      {kStic, {{7902, "11"}}, receiver},
      {kStic, {{7902, "65536"}}, receiver},
      {kStic, {{7902, "#R1"}}, receiver},
      {kStic, {{7902, ""}}, receiver},
      {kStic, {{7903, "0"}}, probe},
      {kStic, {{7903, "11"}}, probe},
      {kStic, {{7901, "junk"}, {7902, "0"}}, rtu},
  };
  for (const TypedCase& c : cases) ExpectOutcome(c, {}, valid);
}

TEST(FieldDeviceCommsDialogs, MercuryRefusesABadRtuAndStoresTheCheckedReadings) {
  const std::vector<TypedCase> cases = {
      {kMercury, {{7901, "12"}}, "accepted"},
      {kMercury, {{7901, "#R2"}}, "accepted"},
      {kMercury, {{7901, "junk"}}, Refused("Invalid RTU address.", "Mercury Flow", 7901)},
  };
  for (const TypedCase& c : cases) ExpectOutcome(c);

  struct Boxes {
    std::vector<int> checked;
    int value;
  };
  const Boxes boxes[] = {{{}, 0}, {{7556, 7557, 7558, 7559, 7560, 7561, 7562}, 127}, {{7557, 7562}, 66}};
  for (const Boxes& b : boxes) {
    DialogRun run(kMercury, 5, 48);
    Korvane32::InstructionDialog& dialog = run.Open();
    dialog.SetText(7901, "4");
    for (int id = 7556; id <= 7562; ++id) dialog.SetChecked(id, false);
    for (int id : b.checked) dialog.SetChecked(id, true);
    ASSERT_EQ(Describe(dialog.Ok()), "accepted");
    EXPECT_TRUE(Same(run.Cell().param[1], Param(kParamIntConst, b.value))) << b.value;
    run.Cell() = SavedAndReloaded(run.Cell());
    Korvane32::InstructionDialog& again = run.Open();
    for (int id = 7556; id <= 7562; ++id)
      EXPECT_EQ(again.Checked(id), std::count(b.checked.begin(), b.checked.end(), id) == 1) << b.value << " " << id;
  }
}

TEST(FieldDeviceCommsDialogs, CellsHoldTheirLayoutAndShowItAgainAfterAReload) {
  DialogRun shaft(kShaft, 5, 48);
  ASSERT_EQ(shaft.OkWith({{7900, "Gate"}, {7901, "8"}, {7902, "16"}, {7903, "#R40"}}), "accepted");
  EXPECT_EQ(shaft.Cell().code, 131);
  EXPECT_TRUE(Same(shaft.Cell().param[0], Param(kParamIntConst, 0, 8, 16)));
  EXPECT_EQ(shaft.Cell().param[1].kind, kParamRegister);
  shaft.Cell() = SavedAndReloaded(shaft.Cell());
  Korvane32::InstructionDialog& shaftAgain = shaft.Open();
  EXPECT_EQ(shaftAgain.Text(7900), "Gate");
  EXPECT_EQ(shaftAgain.Text(7901), "8");
  EXPECT_EQ(shaftAgain.Text(7902), "16");
  EXPECT_EQ(shaftAgain.Text(7903), "#R40");

  DialogRun stic(kStic, 5, 48);
  ASSERT_EQ(stic.OkWith({{7901, "#R7"}, {7902, "10"}, {7903, "2"}}), "accepted");
  EXPECT_EQ(stic.Cell().code, 157);
  EXPECT_TRUE(Same(stic.Cell().param[1], Param(kParamIntConst, 10)));
  EXPECT_TRUE(Same(stic.Cell().param[2], Param(kParamIntConst, 2)));
  stic.Cell() = SavedAndReloaded(stic.Cell());
  Korvane32::InstructionDialog& sticAgain = stic.Open();
  EXPECT_EQ(sticAgain.Text(7901), "#R7");
  EXPECT_EQ(sticAgain.Text(7902), "10");
  EXPECT_EQ(sticAgain.Text(7903), "2");

  DialogRun mercury(kMercury, 5, 48);
  ASSERT_EQ(mercury.OkWith({{7901, "9"}}), "accepted");
  EXPECT_EQ(mercury.Cell().code, 158);
}

TEST(FieldDeviceCommsDialogs, ANewCellOpensWithZeroNumbersAndBlankOperands) {
  DialogRun shaft(kShaft, 5, 48);
  Korvane32::InstructionDialog& dialog = shaft.Open();
  EXPECT_EQ(dialog.Text(7901), "0");
  EXPECT_EQ(dialog.Text(7902), "0");
  EXPECT_EQ(dialog.Text(7903), " ");
  DialogRun stic(kStic, 5, 48);
  EXPECT_EQ(stic.Open().Text(7902), " ");
}

}  // namespace fielddevicetest
