// The user-defined receive and transmit, traffic light controller, Cooper,
// TI500 and PEEK dialogs: each field's check in its order with the limits at
// and past each edge, the cells an accepted OK builds and what they show when
// reloaded and reopened; the direction of the three two-way instructions comes
// from the command and reaches the cell only with an accepted OK.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceDialogTestSupport.h"
#include "ParameterBuilders.h"

using namespace instructiontest;

namespace usertraffictest {

using devicedialogtest::ExpectOutcomes;
using devicedialogtest::Same;
using devicedialogtest::SavedAndReloaded;

constexpr int kRxUser = 7282;
constexpr int kTxUser = 7283;
constexpr int kTsc = 7285;
constexpr int kRxCooper = 7290;
constexpr int kTxCooper = 7291;
constexpr int kRxTi500 = 7293;
constexpr int kTxTi500 = 7294;
constexpr int kRxPeek = 7295;
constexpr int kTxPeek = 7296;

TEST(UserTrafficCommsDialogs, UserDefinedReceiveChecksNumbersAndDirectRegisters) {
  const char* caption = "User-defined Rx";
  const std::string device = Refused("Invalid device number.", caption, 7901);
  const std::string destination = Refused("Invalid destination", caption, 7902);
  const std::string count = Refused("Invalid byte count.", caption, 7903);
  const std::string status = Refused("Invalid status register.", caption, 7904);
  ExpectOutcomes({{kRxUser, {}, "accepted"},
                  {kRxUser, {{7901, "249"}}, "accepted"},
                  {kRxUser, {{7901, "250"}}, device},
                  {kRxUser, {{7901, "#R2048"}}, "accepted"},
                  {kRxUser, {{7901, "#R2049"}}, device},
                  {kRxUser, {{7901, "#R[R5]"}}, device},
                  {kRxUser, {{7901, "70000"}}, device},
                  {kRxUser, {{7902, "#R[R5]"}}, "accepted"},
                  {kRxUser, {{7902, "5"}}, destination},
                  {kRxUser, {{7903, "250"}}, "accepted"},
                  {kRxUser, {{7903, "251"}}, count},
                  {kRxUser, {{7903, "#R2048"}}, "accepted"},
                  {kRxUser, {{7903, "#R[R5]"}}, count},
                  {kRxUser, {{7904, "#R2048"}}, "accepted"},
                  {kRxUser, {{7904, "#R2049"}}, status},
                  {kRxUser, {{7904, "7"}}, status},
                  {kRxUser, {{7901, "250"}, {7902, "5"}}, device},
                  {kRxUser, {{7902, "5"}, {7903, "251"}}, destination},
                  {kRxUser, {{7903, "251"}, {7904, "7"}}, count}},
                 {{7901, "1"}, {7902, "#R10"}, {7903, "10"}, {7904, ""}});
}

TEST(UserTrafficCommsDialogs, UserDefinedTransmitReadsTheReceiveHalfFirst) {
  const char* caption = "User-defined Tx";
  const std::string count = Refused("Invalid byte count.", caption, 7903);
  ExpectOutcomes({{kTxUser, {}, "accepted"},
                  {kTxUser, {{7903, "200"}}, "accepted"},
                  {kTxUser, {{7903, "201"}}, count},
                  {kTxUser, {{7903, "250"}}, count},
                  {kTxUser, {{7905, "250"}}, "accepted"},
                  {kTxUser, {{7905, "251"}}, Refused("Invalid byte count.", caption, 7905)},
                  {kTxUser, {{7904, "5"}}, Refused("Invalid destination.", caption, 7904)},
                  {kTxUser, {{7906, "#R[R5]"}}, Refused("Invalid status register.", caption, 7906)},
                  {kTxUser, {{7902, "5"}}, Refused("Invalid Tx source.", caption, 7902)},
                  {kTxUser, {{7902, "5"}, {7904, "5"}}, Refused("Invalid destination.", caption, 7904)},
                  {kTxUser, {{7903, "201"}, {7906, "5"}}, Refused("Invalid status register.", caption, 7906)},
                  {kTxUser, {{7901, "250"}, {7902, "5"}}, Refused("Invalid device number.", caption, 7901)}},
                 {{7901, "1"}, {7902, "#R20"}, {7903, "8"}, {7904, "#R30"}, {7905, "16"}, {7906, "#R40"}});
}

TEST(UserTrafficCommsDialogs, UserDefinedCellsKeepTheirOptionBits) {
  DialogRun tx(kTxUser, 5, 48);
  Korvane32::InstructionDialog& dialog = tx.Open();
  EXPECT_EQ(dialog.Caption(), "Tx/Rx Data (user-defined)");
  configtest::Type(dialog, {{7900, "Meter"}, {7901, "#R5"}, {7902, "#R20"}, {7903, "200"}, {7904, "#R30"},
                            {7905, "#R6"}, {7906, ""}});
  dialog.SetChecked(7556, true);
  dialog.SetChecked(7557, true);
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  const FUNCTYPE& cell = tx.Cell();
  EXPECT_EQ(cell.code, 200);
  EXPECT_TRUE(Same(cell.param[0], Param(kParamRegister, 4)));
  EXPECT_TRUE(Same(cell.param[1], Param(kParamRegister, 29)));
  EXPECT_TRUE(Same(cell.param[2], Param(kParamRegister, 5)));
  EXPECT_EQ(cell.param[3].kind, 0);
  EXPECT_TRUE(Same(cell.param[4], Param(kParamIntConst, 3)));
  EXPECT_TRUE(Same(cell.param[5], Param(kParamRegister, 19)));
  EXPECT_TRUE(Same(cell.param[6], Param(kParamIntConst, 200)));
  tx.Cell() = SavedAndReloaded(tx.Cell());
  Korvane32::InstructionDialog& again = tx.Open();
  EXPECT_TRUE(again.Checked(7556));
  EXPECT_TRUE(again.Checked(7557));
  for (const auto& [id, text] : std::vector<std::pair<int, std::string>>{
           {7900, "Meter"}, {7901, "#R5"}, {7902, "#R20"}, {7903, "200"}, {7904, "#R30"}, {7905, "#R6"}, {7906, " "}})  // a cleared parameter's text
    EXPECT_EQ(again.Text(id), text) << id;

  DialogRun rx(kRxUser, 5, 48);
  Korvane32::InstructionDialog& receive = rx.Open();
  configtest::Type(receive, {{7901, "249"}, {7902, "#R10"}, {7903, "250"}, {7904, "#R2048"}});
  receive.SetChecked(7556, true);
  ASSERT_EQ(Describe(receive.Ok()), "accepted");
  EXPECT_EQ(rx.Cell().code, 199);
  EXPECT_TRUE(Same(rx.Cell().param[4], Param(kParamIntConst, 1)));
  rx.Cell() = SavedAndReloaded(rx.Cell());
  EXPECT_TRUE(rx.Open().Checked(7556));
  EXPECT_EQ(rx.Open().Text(7904), "#R2048");
}

TEST(UserTrafficCommsDialogs, TheRtuNumberOfTscCooperAndPeekIsAtMost255AsAConstant) {
  struct Family {
    int command;
    const char* caption;
    std::vector<std::pair<int, const char*>> filled;
  };
  const std::vector<Family> families = {
      {kTsc, "TSC", {{7902, "#R1"}, {7903, "#R2"}}},
      {kRxCooper, "Cooper", {{7902, "#R1"}}},
      {kTxCooper, "Cooper", {{7902, "#R1"}}},
      {kRxPeek, "PEEK", {{7903, "1"}, {7904, "1"}}},
      {kTxPeek, "PEEK", {{7903, "1"}, {7904, "#R1"}}},
  };
  for (const Family& f : families) {
    const std::string refused = Refused("Invalid device address.", f.caption, 7901);
    ExpectOutcomes({{f.command, {{7901, "0"}}, "accepted"},
                    {f.command, {{7901, "255"}}, "accepted"},
                    {f.command, {{7901, "256"}}, refused},
                    {f.command, {{7901, "#R3"}}, "accepted"},
                    {f.command, {{7901, "70000"}}, refused},  // a long constant would name another RTU
                    {f.command, {{7901, "?"}}, refused}},
                   f.filled);
  }
  ExpectOutcomes({{kTsc, {{7902, "5"}}, Refused("Invalid source register.\nMust enter a local register.", "TSC", 7902)},
                  {kTsc, {{7903, "#R2.1"}},
                   Refused("Invalid destination register.\nMust enter a local register.", "TSC", 7903)}},
                 {{7901, "1"}, {7902, "#R1"}, {7903, "#R2"}});
  ExpectOutcomes({{kTxCooper, {{7902, "5"}},
                   Refused("Invalid destination register.\nMust enter a local register.", "Cooper", 7902)}},
                 {{7901, "1"}, {7902, "#R1"}});
}

TEST(UserTrafficCommsDialogs, TscStoresTheCommandPosition) {
  DialogRun run(kTsc, 5, 48);
  run.Cell().param[1] = Param(kParamIntConst, 3);
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_EQ(dialog.Caption(), "Poll Traffic Light Controller");
  EXPECT_EQ(dialog.SelectedItem(7576), "change detector time gap");
  configtest::Type(dialog, {{7901, "12"}, {7902, "#R1"}, {7903, "#R9"}});
  configtest::Choose(dialog, 7576, "adjust count time interval");
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  EXPECT_EQ(run.Cell().code, 202);
  EXPECT_TRUE(Same(run.Cell().param[1], Param(kParamIntConst, 4)));
  run.Cell() = SavedAndReloaded(run.Cell());
  Korvane32::InstructionDialog& again = run.Open();
  EXPECT_EQ(again.SelectedItem(7576), "adjust count time interval");
  EXPECT_EQ(again.Text(7903), "#R9");
}

TEST(UserTrafficCommsDialogs, CooperTakesItsDirectionFromTheCommand) {
  DialogRun run(kRxCooper, 5, 48);
  Korvane32::InstructionDialog& request = run.Open();
  EXPECT_EQ(request.Caption(), "COOPER Protocol: Request Data");
  EXPECT_EQ(request.Text(7613), "Destination");
  EXPECT_EQ(request.At(7576).items,
            (std::vector<std::string>{"Get Simple Status Data", "Get Analog Status Data", "Get All Data"}));
  EXPECT_EQ(request.SelectedItem(7576), "Get Simple Status Data");
  configtest::Type(request, {{7901, "3"}, {7902, "#R50"}});
  ASSERT_EQ(Describe(request.Ok()), "accepted");
  EXPECT_EQ(run.Cell().code, 208);
  EXPECT_TRUE(Same(run.Cell().param[1], Param(kParamIntConst, 1)));

  // The same cell opened with the transmit command.
  run.command = kTxCooper;
  Korvane32::InstructionDialog& transmit = run.Open();
  EXPECT_EQ(transmit.Caption(), "COOPER Protocol: Transmit Data");
  EXPECT_EQ(transmit.Text(7613), "Destination");
  ASSERT_EQ(transmit.At(7576).items.size(), 11u);
  EXPECT_EQ(transmit.At(7576).items[0], "SET AUTO     (CL-5)");
  EXPECT_EQ(transmit.At(7576).items[2], "RAISE            (CL-5)");
  EXPECT_EQ(transmit.At(7576).items[10], "RESET ON OFF    (FORM 4C)");
  EXPECT_EQ(transmit.SelectedItem(7576), "SET AUTO     (CL-5)");
  EXPECT_EQ(int{run.Cell().param[1].value}, 1);  // nothing written before OK
  ASSERT_EQ(Describe(transmit.Ok()), "accepted");
  EXPECT_TRUE(Same(run.Cell().param[1], Param(kParamIntConst, 101)));

  configtest::Choose(run.Open(), 7576, "TRIP & LOCKOUT  (FORM 4C)");
  ASSERT_EQ(Describe(run.dialog->Ok()), "accepted");
  run.Cell() = SavedAndReloaded(run.Cell());
  EXPECT_EQ(int{run.Cell().param[1].value}, 107);
  EXPECT_EQ(run.Open().SelectedItem(7576), "TRIP & LOCKOUT  (FORM 4C)");
  EXPECT_EQ(run.dialog->Text(7902), "#R50");
  EXPECT_EQ(run.dialog->Text(7901), "3");
}

// Cancel after edits: the two-way dialogs change nothing before OK.
TEST(UserTrafficCommsDialogs, OpeningInTheOtherDirectionAndCancellingLeavesTheCell) {
  for (int command : {kRxCooper, kTxCooper, kRxTi500, kTxTi500, kRxPeek, kTxPeek}) {
    for (std::int32_t stored : {0, 3, 101, 111}) {
      DialogRun run(command, 5, 48);
      run.Cell().code = CodeByte(Korvane32::FamilyOfCommand(command)->commands.front().code);
      run.Cell().param[1] = Param(kParamIntConst, stored, 1, 2);
      const FUNCTYPE before = run.Cell();
      Korvane32::InstructionDialog& dialog = run.Open();
      configtest::Type(dialog, {{7900, "edited"}, {7901, "9"}});
      if (dialog.Has(7576)) dialog.Select(7576, 1);
      EXPECT_TRUE(SameBytes(run.Cell(), before)) << command << " " << stored;
    }
  }
}

TEST(UserTrafficCommsDialogs, Ti500ChecksAddressRegisterAndCountAgainstThePlcMemory) {
  const char* caption = "TI500";
  const std::string range = Refused("Invalid PLC address.\nMust enter constant in range (0-90623).", caption, 7902);
  const std::string count = Refused("Invalid number of registers.\nMust enter constant in range (1-100).", caption, 7904);
  const std::string memory =
      Refused("PLC address + Number of registers exceeds PLC memory range of 90624.", caption, 7902);
  ExpectOutcomes({{kRxTi500, {}, "accepted"},
                  {kRxTi500, {{7902, "90623"}, {7904, "1"}}, "accepted"},
                  {kRxTi500, {{7902, "90623"}, {7904, "2"}}, memory},
                  {kRxTi500, {{7902, "90524"}, {7904, "100"}}, "accepted"},
                  {kRxTi500, {{7902, "90525"}, {7904, "100"}}, memory},
                  {kRxTi500, {{7902, "90624"}, {7904, "1"}}, range},
                  {kRxTi500, {{7902, "0"}}, "accepted"},
                  {kRxTi500, {{7902, "65535"}}, "accepted"},
                  {kRxTi500, {{7902, "65536"}}, "accepted"},  // a long constant
                  {kRxTi500, {{7902, "-1"}}, range},
                  {kRxTi500, {{7902, "#R5"}}, Refused("PLC address must be a constant.", caption, 7902)},
                  {kRxTi500, {{7902, ""}}, Refused("Invalid PLC data address.", caption, 7902)},
                  {kRxTi500, {{7901, ""}}, Refused("Invalid PLC number.", caption, 7901)},
                  {kRxTi500, {{7901, "#R4"}}, "accepted"},
                  {kRxTi500, {{7903, "5"}}, Refused("Invalid local register address.", caption, 7903)},
                  {kRxTi500, {{7904, "0"}}, count},
                  {kRxTi500, {{7904, "100"}}, "accepted"},
                  {kRxTi500, {{7904, "101"}}, count},
                  {kRxTi500, {{7904, "#R1"}}, count},
                  {kRxTi500, {{7902, "#R5"}, {7903, "5"}}, Refused("PLC address must be a constant.", caption, 7902)},
                  {kRxTi500, {{7903, "5"}, {7904, "0"}}, Refused("Invalid local register address.", caption, 7903)},
                  {kRxTi500, {{7904, "0"}, {7902, "90623"}}, count}},
                 {{7901, "1"}, {7902, "100"}, {7903, "#R1"}, {7904, "10"}});
  // A transmission holds the PLC address in the second field.
  ExpectOutcomes({{kTxTi500, {{7903, "90623"}, {7904, "2"}}, Refused(
                       "PLC address + Number of registers exceeds PLC memory range of 90624.", caption, 7903)},
                  {kTxTi500, {{7902, "5"}}, Refused("Invalid local register address.", caption, 7902)},
                  {kTxTi500, {{7903, "90623"}, {7904, "1"}}, "accepted"}},
                 {{7901, "1"}, {7902, "#R1"}, {7903, "100"}, {7904, "10"}});
}

TEST(UserTrafficCommsDialogs, Ti500KeepsTheDirectionInParameterOne) {
  DialogRun run(kRxTi500, 5, 48);
  Korvane32::InstructionDialog& request = run.Open();
  EXPECT_EQ(request.Caption(), "TI500 Protocol: Request Data");
  EXPECT_EQ(request.Text(32101), "PLC Source Address:");
  EXPECT_EQ(request.Text(32102), "RTU Destination Register:");
  ASSERT_EQ(run.OkWith({{7900, "Tank"}, {7901, "2"}, {7902, "70000"}, {7903, "#R100"}, {7904, "50"}}), "accepted");
  const FUNCTYPE& cell = run.Cell();
  EXPECT_EQ(cell.code, 210);
  EXPECT_EQ(cell.param[1].kind, kParamIntConst);
  EXPECT_EQ(int{cell.param[1].value}, 0);  // a new receive keeps 0
  EXPECT_EQ(cell.param[2].kind, kParamLongConst);
  EXPECT_EQ(cell.param[2].LongConstant(), 70000);
  EXPECT_TRUE(Same(cell.param[3], Param(kParamRegister, 99)));
  EXPECT_TRUE(Same(cell.param[4], Param(kParamIntConst, 50)));

  // The receive cell confirmed with the transmit command becomes a transmission.
  run.command = kTxTi500;
  Korvane32::InstructionDialog& transmit = run.Open();
  EXPECT_EQ(transmit.Caption(), "TI500 Protocol: Transmit Data");
  EXPECT_EQ(transmit.Text(32101), "RTU Source Register:");
  EXPECT_EQ(transmit.Text(32102), "PLC Destination Address:");
  EXPECT_EQ(transmit.Text(7902), "#R100");
  EXPECT_EQ(transmit.Text(7903), "70000");
  ASSERT_EQ(Describe(transmit.Ok()), "accepted");
  EXPECT_EQ(int{run.Cell().param[1].value}, 101);
  run.Cell() = SavedAndReloaded(run.Cell());
  EXPECT_EQ(int{run.Cell().param[1].value}, 101);
  Korvane32::InstructionDialog& again = run.Open();
  EXPECT_EQ(again.Caption(), "TI500 Protocol: Transmit Data");
  EXPECT_EQ(again.Text(7900), "Tank");
  EXPECT_EQ(again.Text(7901), "2");
  EXPECT_EQ(again.Text(7904), "50");
}

TEST(UserTrafficCommsDialogs, PeekChecksFollowTheCommand) {
  const char* caption = "PEEK";
  const std::string plan = Refused("Invalid plan number (1-32).", caption, 7902);
  const std::string parameter = Refused("Invalid parameter.\nMust enter a constant between 1 and 512.", caption, 7903);
  const std::string total = Refused("Invalid number of parameters.\nTotal number exceeds 512.", caption, 7904);
  const std::string fifty = Refused("Invalid number of parameters.\nMust be 50 or less.", caption, 7904);
  const auto choosing = [](int position) {
    return [position](DialogRun& run) { run.Cell().param[1] = Param(kParamIntConst, position); };
  };
  struct PeekCase {
    std::int32_t command;  // the value the cell holds when opened
    std::vector<std::pair<int, const char*>> typed;
    std::string outcome;
  };
  const std::vector<PeekCase> cases = {
      {1, {{7903, "500"}, {7904, "13"}}, "accepted"},
      {1, {{7903, "500"}, {7904, "14"}}, total},
      {1, {{7903, "512"}, {7904, "1"}}, "accepted"},
      {1, {{7903, "513"}, {7904, "1"}}, parameter},
      {1, {{7903, "0"}}, parameter},
      {1, {{7903, "#R3"}, {7904, "50"}}, "accepted"},
      {1, {{7903, "#R3"}, {7904, "51"}}, fifty},
      {1, {{7903, "1"}, {7904, "#R4"}}, "accepted"},
      {1, {{7904, ""}}, Refused("Invalid parameter.", caption, 7904)},
      {1, {{7902, "99"}}, "accepted"},  // the plan field is hidden and not read
      {2, {{7902, "32"}, {7904, "50"}}, "accepted"},
      {2, {{7902, "33"}}, plan},
      {2, {{7902, "0"}}, plan},
      {2, {{7902, "#R9"}}, "accepted"},
      {2, {{7904, "51"}}, fifty},
      {2, {{7903, "600"}}, "accepted"},  // only the flags are limited
      {3, {{7903, "600"}}, "accepted"},
      {3, {{7903, "?"}}, Refused("Invalid parameter.\nMust enter a constant between 1 and 512.", caption, 7903)},
      {101, {{7903, "512"}, {7904, "#R5"}}, "accepted"},
      {101, {{7903, "513"}, {7904, "#R5"}}, parameter},
      {101, {{7904, "5"}}, Refused("Invalid source.\nMust enter a local register.", caption, 7904)},
      {102, {{7902, "33"}, {7904, "5"}}, plan},
      {102, {{7902, "1"}, {7904, "#R5"}, {7903, "900"}}, "accepted"},
  };
  for (const PeekCase& c : cases) {
    const int command = c.command > 100 ? kTxPeek : kRxPeek;
    const std::int32_t shown = c.command;
    const std::vector<std::pair<int, const char*>> filled = {{7901, "4"}, {7902, "1"}, {7903, "1"},
                                                             {7904, command == kTxPeek ? "#R1" : "1"}};
    ExpectOutcome({command, c.typed, c.outcome}, choosing(shown), filled);
  }
}

TEST(UserTrafficCommsDialogs, PeekShowsTheFieldsOfTheChosenCommand) {
  DialogRun run(kRxPeek, 5, 48);
  run.Cell().param[2] = Param(kParamIntConst, 7);
  run.Cell().param[4] = Param(kParamIntConst, 12);
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_EQ(dialog.Caption(), "PEEK Protocol: Request Data");
  EXPECT_EQ(dialog.Text(7615), "No. of parameters");
  EXPECT_EQ(dialog.SelectedItem(7576), "Read Flags");
  EXPECT_FALSE(dialog.Visible(7902));
  EXPECT_FALSE(dialog.Visible(7613));
  EXPECT_EQ(dialog.Text(7902), "");  // the plan is shown only for the V-Plan commands
  EXPECT_TRUE(dialog.Visible(7904));
  EXPECT_EQ(dialog.Text(7904), "12");
  configtest::Choose(dialog, 7576, "Read V-Plan");
  EXPECT_TRUE(dialog.Visible(7902));
  EXPECT_TRUE(dialog.Visible(7613));
  EXPECT_TRUE(dialog.Visible(7903));
  configtest::Choose(dialog, 7576, "Read Logbook");
  EXPECT_FALSE(dialog.Visible(7902));
  EXPECT_FALSE(dialog.Visible(7904));
  EXPECT_FALSE(dialog.Visible(7615));
  EXPECT_TRUE(dialog.Visible(7614));
  configtest::Type(dialog, {{7901, "#R2"}, {7903, "40"}});
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  const FUNCTYPE& cell = run.Cell();
  EXPECT_EQ(cell.code, 211);
  EXPECT_TRUE(Same(cell.param[1], Param(kParamIntConst, 3)));
  EXPECT_TRUE(Same(cell.param[2], Param(kParamIntConst, 0)));
  EXPECT_TRUE(Same(cell.param[3], Param(kParamIntConst, 40)));
  EXPECT_TRUE(Same(cell.param[4], Param(kParamIntConst, 0)));
  run.Cell() = SavedAndReloaded(run.Cell());
  Korvane32::InstructionDialog& logbook = run.Open();
  EXPECT_EQ(logbook.SelectedItem(7576), "Read Logbook");
  EXPECT_FALSE(logbook.Visible(7904));
  EXPECT_EQ(logbook.Text(7904), "");

  // Read Flags after a plan: the plan becomes the constant 0.
  run.Cell().param[1] = Param(kParamIntConst, 2);
  run.Cell().param[2] = Param(kParamIntConst, 9);
  Korvane32::InstructionDialog& flags = run.Open();
  EXPECT_EQ(flags.Text(7902), "9");
  configtest::Choose(flags, 7576, "Read Flags");
  configtest::Type(flags, {{7903, "500"}, {7904, "13"}});
  ASSERT_EQ(Describe(flags.Ok()), "accepted");
  EXPECT_TRUE(Same(run.Cell().param[2], Param(kParamIntConst, 0)));
  EXPECT_TRUE(Same(run.Cell().param[4], Param(kParamIntConst, 13)));

  DialogRun tx(kTxPeek, 5, 48);
  Korvane32::InstructionDialog& transmit = tx.Open();
  EXPECT_EQ(transmit.Caption(), "PEEK Protocol: Transmit Data");
  EXPECT_EQ(transmit.Text(7615), "Source");
  EXPECT_EQ(transmit.At(7576).items, (std::vector<std::string>{"Write Data to Flag", "Write Data to V-Plan"}));
  configtest::Choose(transmit, 7576, "Write Data to V-Plan");
  configtest::Type(transmit, {{7901, "1"}, {7902, "32"}, {7903, "7"}, {7904, "#R8"}});
  ASSERT_EQ(Describe(transmit.Ok()), "accepted");
  EXPECT_TRUE(Same(tx.Cell().param[1], Param(kParamIntConst, 102)));
  EXPECT_TRUE(Same(tx.Cell().param[2], Param(kParamIntConst, 32)));
  EXPECT_TRUE(Same(tx.Cell().param[4], Param(kParamRegister, 7)));
  tx.Cell() = SavedAndReloaded(tx.Cell());
  Korvane32::InstructionDialog& again = tx.Open();
  EXPECT_EQ(again.SelectedItem(7576), "Write Data to V-Plan");
  EXPECT_EQ(again.Text(7902), "32");
  EXPECT_EQ(again.Text(7904), "#R8");
}

}  // namespace usertraffictest
