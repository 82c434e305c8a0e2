// The Datataker, GPS receiver, Alstom and GE relay, BCL ARC and DATRAN
// dialogs: the device address limit, every field's check in its order, the
// cell an accepted OK builds and what the reloaded cell shows when reopened;
// a refusal leaves the cell as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceDialogTestSupport.h"
#include "ParameterBuilders.h"

using namespace instructiontest;

namespace loggerrelaytest {

using devicedialogtest::ExpectOutcomes;
using devicedialogtest::Same;
using devicedialogtest::SavedAndReloaded;

// Numbers that choose the dialog. The cell carries a different function code, for example 192 for
// the Datataker and 194 for the GPS receiver.
constexpr int kDatataker = 7275;
constexpr int kGps = 7277;
constexpr int kAlstom = 7278;
constexpr int kGeRelay = 7279;
constexpr int kBclArc = 7280;
constexpr int kDatran = 7284;

// One set of rows runs against six dialogs. They differ in caption and in what the message calls
// the address, but the field is 7901 in each and the limit is the same.
TEST(LoggerRelayCommsDialogs, TheDeviceAddressLimitsOnlyIntegerConstants) {
  // The filled texts are what the dialog needs besides the address before OK accepts it. They keep
  // a missing field elsewhere from being the cause of a refusal.
  struct Family {
    int command;
    const char* caption;
    const char* message;
    std::vector<std::pair<int, const char*>> filled;
  };
  const std::vector<Family> families = {
      {kDatataker, "DataTaker Rx", "Invalid RTU address.", {}},
      {kGps, "GPS Rx", "Invalid port number.", {{7902, "1"}, {7907, "0"}}},
      {kAlstom, "Alsthom Relay", "Invalid device address.", {{7902, "0"}}},
      {kGeRelay, "GE Relay", "Invalid device address.", {{7902, "0"}}},
      {kBclArc, "BCL ARC Device", "Invalid device address.", {{7902, "1"}, {7903, "1"}}},
      {kDatran, "Datran DT300", "Invalid device address.", {}},
  };
  for (const Family& f : families) {
    const std::string refused = Refused(f.message, f.caption, 7901);
    // 249 and 250 mark the limit, and 65535 shows that the upper end of 16 bits is refused as
    // well. #R10 is accepted because a register's number is not an address. An empty address is
    // refused, so the field is required.
    ExpectOutcomes({{f.command, {{7901, "249"}}, "accepted"},
                    {f.command, {{7901, "0"}}, "accepted"},
                    {f.command, {{7901, "250"}}, refused},
                    {f.command, {{7901, "65535"}}, refused},
                    {f.command, {{7901, "#R10"}}, "accepted"},
                    {f.command, {{7901, "70000"}}, refused},  // a long constant would name another RTU
                    {f.command, {{7901, "-1"}}, refused},
                    {f.command, {{7901, ""}}, refused}},
                   f.filled);
  }
}

// The base texts leave the four destinations blank, which is accepted, so a row may fill one of
// them without touching the others.
TEST(LoggerRelayCommsDialogs, GpsChecksEachFieldInOrder) {
  const char* caption = "GPS Rx";
  const std::string frequency = Refused(
      "Invalid update frequency.\nEnter a constant in range 1-255\nor a Local Register where this value is stored.",
      caption, 7902);
  const std::string position =
      Refused("Invalid destination for position data.\nMust enter an odd-numbered local register.", caption, 7903);
  const std::string time = Refused("Invalid destination for time data.\nMust enter a local register.", caption, 7904);
  const std::string altitude =
      Refused("Invalid destination for altitude data.\nMust enter a local register", caption, 7905);
  const std::string satellites =
      Refused("Invalid destination for number of satellites.\nMust enter a local register.", caption, 7906);
  const std::string offset = Refused(
      "Invalid time offset.\nEnter a signed constant for minutes offset\nor a Local Register where this value is stored.",
      caption, 7907);
  // The position needs an odd-numbered register: #R1 and #R3 pass and #R2 is refused, while the
  // other destinations take #R10 as well. The last four rows contain two bad fields each and must
  // name the earlier one, for example the port before the frequency.
  ExpectOutcomes(
      {
          {kGps, {}, "accepted"},
          {kGps, {{7902, "1"}}, "accepted"},
          {kGps, {{7902, "255"}}, "accepted"},
          {kGps, {{7902, "#R5"}}, "accepted"},
          {kGps, {{7902, "0"}}, frequency},
          {kGps, {{7902, "256"}}, frequency},
          {kGps, {{7902, "#R5.1"}}, frequency},
          {kGps, {{7903, "#R1"}}, "accepted"},
          {kGps, {{7903, "#R3"}}, "accepted"},
          {kGps, {{7903, "#R2"}}, position},
          {kGps, {{7903, "1"}}, position},
          {kGps, {{7904, "#R9"}, {7905, "#R10"}, {7906, "#R11"}}, "accepted"},
          {kGps, {{7904, "5"}}, time},
          {kGps, {{7905, "#R2.1"}}, altitude},
          {kGps, {{7906, "1"}}, satellites},
          {kGps, {{7907, "30"}}, "accepted"},
          {kGps, {{7907, "#R20"}}, "accepted"},
          {kGps, {{7907, "-60"}}, offset},  // a long constant
          {kGps, {{7907, "1.5"}}, offset},
          {kGps, {{7907, ""}}, offset},
          {kGps, {{7901, "250"}, {7902, "0"}}, Refused("Invalid port number.", caption, 7901)},
          {kGps, {{7902, "0"}, {7903, "#R2"}}, frequency},
          {kGps, {{7903, "#R2"}, {7904, "5"}}, position},
          {kGps, {{7906, "1"}, {7907, "1.5"}}, satellites},
      },
      {{7901, "1"}, {7902, "10"}, {7903, ""}, {7904, ""}, {7905, ""}, {7906, ""}, {7907, "0"}});
}

// Follows one cell through OK, saving and reopening. Parameter 1 holds the check box, and the
// fields from 7902 on use the parameters from 2 on, so 7904 is parameter 4 and 7907 is parameter
// 7.
TEST(LoggerRelayCommsDialogs, GpsCellHoldsTheClockFlagAndClearedDestinations) {
  DialogRun run(kGps, 5, 48);
  // Value 0 means that the box opens unchecked. The sub-bytes 7 and 9 are markers that setting the
  // flag must not disturb.
  run.Cell().param[1] = Param(kParamIntConst, 0, 7, 9);
  // A destination left from before, stored as 40 and shown as #R41. Blanking its field below must
  // remove it from the cell.
  run.Cell().param[3] = Param(kParamRegister, 40);
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_EQ(dialog.Caption(), "Configure GPS Receiver");
  EXPECT_FALSE(dialog.Checked(7556));
  EXPECT_EQ(dialog.Text(7903), "#R41");
  configtest::Type(dialog, {{7900, "Sat clock"}, {7901, "12"}, {7902, "#R5"}, {7903, ""}, {7904, "#R7"},
                            {7905, ""}, {7906, ""}, {7907, "30"}});
  // The box is not a text field, so it is set apart from the typed texts, and like them before OK.
  dialog.SetChecked(7556, true);
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  const FUNCTYPE& cell = run.Cell();
  EXPECT_EQ(cell.code, 194);
  EXPECT_EQ(CellText(cell), "Sat clock");
  EXPECT_TRUE(Same(cell.param[0], Param(kParamIntConst, 12)));
  EXPECT_TRUE(Same(cell.param[1], Param(kParamIntConst, 1, 7, 9)));  // sub-bytes kept
  EXPECT_TRUE(Same(cell.param[2], Param(kParamRegister, 4)));
  // The former register 40 is gone, value as well as kind. Clearing the kind alone would leave the
  // old number behind in the cell.
  EXPECT_EQ(cell.param[3].kind, 0);
  EXPECT_EQ(int{cell.param[3].value}, 0);
  // Registers are stored counted from zero, so #R7 becomes 6, as #R5 became 4 in parameter 2.
  EXPECT_TRUE(Same(cell.param[4], Param(kParamRegister, 6)));
  EXPECT_TRUE(Same(cell.param[7], Param(kParamIntConst, 30)));

  run.Cell() = SavedAndReloaded(run.Cell());
  Korvane32::InstructionDialog& again = run.Open();
  EXPECT_TRUE(again.Checked(7556));
  EXPECT_EQ(again.Text(7900), "Sat clock");
  EXPECT_EQ(again.Text(7901), "12");
  EXPECT_EQ(again.Text(7902), "#R5");
  EXPECT_EQ(again.Text(7903), " ");  // a cleared parameter's text
  EXPECT_EQ(again.Text(7904), "#R7");
  EXPECT_EQ(again.Text(7907), "30");
  // The destinations are not retyped, so this OK also shows that the single space a cleared
  // parameter displays is taken as blank and not refused as a bad register.
  again.SetChecked(7556, false);
  ASSERT_EQ(Describe(again.Ok()), "accepted");
  // Unchecking has to write 0 back. Setting the flag without a way to reset it would keep the 1
  // that the reloaded cell brought in.
  EXPECT_EQ(int{run.Cell().param[1].value}, 0);
}

// Three dialogs with similar fields but different rules. In each of the full tables the last row
// has two bad fields and expects the refusal of field 7902, which is checked before 7903.
TEST(LoggerRelayCommsDialogs, RelaysAndOutputsCheckTheirFieldsInOrder) {
  const std::string maxLogs =
      Refused("Invalid maximum logs.\nMust enter a constant (0 for no limit).", "Alsthom Relay", 7902);
  const std::string status = Refused("Invalid status register.\nMust enter a local register.", "Alsthom Relay", 7903);
  // The maximum takes an integer constant up to 65535 and no register, so both #R4 and 70000 are
  // refused. The status register may be blank, but a bit of a register such as #R4.1 is not
  // accepted.
  ExpectOutcomes({{kAlstom, {{7902, "0"}}, "accepted"},
                  {kAlstom, {{7902, "65535"}}, "accepted"},
                  {kAlstom, {{7902, "#R4"}}, maxLogs},
                  {kAlstom, {{7902, "70000"}}, maxLogs},
                  {kAlstom, {{7903, ""}}, "accepted"},
                  {kAlstom, {{7903, "#R4.1"}}, status},
                  {kAlstom, {{7902, "#R4"}, {7903, "#R4.1"}}, maxLogs}},
                 {{7901, "3"}, {7902, "10"}, {7903, "#R8"}});
  // The messages match those of the other relay, so these two rows mainly fix the caption and the
  // field that go with them.
  ExpectOutcomes({{kGeRelay, {{7902, "#R4"}}, Refused("Invalid maximum logs.\nMust enter a constant (0 for no limit).",
                                                      "GE Relay", 7902)},
                  {kGeRelay, {{7903, "5"}}, Refused("Invalid status register.\nMust enter a local register.", "GE Relay",
                                                    7903)}},
                 {{7901, "3"}, {7902, "10"}, {7903, "#R8"}});
  const std::string card =
      Refused("Invalid card number.\nMust enter a constant (0-15) or local register.", "BCL ARC Device", 7902);
  const std::string mask = Refused("Invalid bit mask.\nMust enter a constant or local register.", "BCL ARC Device", 7903);
  // Card and mask both take a register as well as a constant. A fractional card number, a bit of a
  // register and a mask of 70000, too large for 16 bits, are refused.
  ExpectOutcomes({{kBclArc, {{7902, "20"}}, "accepted"},  // no range check
                  {kBclArc, {{7902, "#R7"}}, "accepted"},
                  {kBclArc, {{7902, "1.5"}}, card},
                  {kBclArc, {{7902, "#R7.1"}}, card},
                  {kBclArc, {{7903, "#R2"}}, "accepted"},
                  {kBclArc, {{7903, "70000"}}, mask},
                  {kBclArc, {{7902, "1.5"}, {7903, "70000"}}, card}},
                 {{7901, "1"}, {7902, "1"}, {7903, "255"}});
}

// The lists are stored as the position of the chosen item, counted from zero. Changing the order
// of the items would therefore change what an already saved cell means.
TEST(LoggerRelayCommsDialogs, ListsStoreTheirPositionAndReopenOnIt) {
  DialogRun datataker(kDatataker, 5, 48);
  // Position 1 is "Historical Data", so the dialog must open on it. The sub-bytes 4 and 4 are
  // there to see what OK does with them.
  datataker.Cell().param[1] = Param(kParamIntConst, 1, 4, 4);
  Korvane32::InstructionDialog& dialog = datataker.Open();
  EXPECT_EQ(dialog.Caption(), "Datataker Comms: Receive Alarms/Historical Data");
  EXPECT_EQ(dialog.SelectedItem(7576), "Historical Data");
  dialog.SetText(7901, "#R3");
  configtest::Choose(dialog, 7576, "Reset Data Index");
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  EXPECT_EQ(datataker.Cell().code, 192);
  EXPECT_TRUE(Same(datataker.Cell().param[0], Param(kParamRegister, 2)));
  // "Reset Data Index" is position 2. The expected parameter names no sub-bytes, so the 4 and 4
  // are not carried over, unlike those of the GPS check box, which stay.
  EXPECT_TRUE(Same(datataker.Cell().param[1], Param(kParamIntConst, 2)));
  datataker.Cell() = SavedAndReloaded(datataker.Cell());
  EXPECT_EQ(datataker.Open().SelectedItem(7576), "Reset Data Index");
  EXPECT_EQ(datataker.Open().Text(7901), "#R3");

  DialogRun alstom(kAlstom, 5, 48);
  Korvane32::InstructionDialog& relay = alstom.Open();
  // A new cell opens on the first item, so choosing the second one below makes a visible
  // difference: "P14x" is stored as 1 in parameter 3.
  EXPECT_EQ(relay.SelectedItem(7576), "P12x");
  configtest::Type(relay, {{7900, "Feeder 2"}, {7901, "7"}, {7902, "0"}, {7903, ""}});
  configtest::Choose(relay, 7576, "P14x");
  ASSERT_EQ(Describe(relay.Ok()), "accepted");
  EXPECT_EQ(alstom.Cell().code, 195);
  EXPECT_TRUE(Same(alstom.Cell().param[1], Param(kParamIntConst, 0)));
  // The blank status register leaves its parameter without a kind, and on reopening it shows as a
  // single space and not as an empty text.
  EXPECT_EQ(alstom.Cell().param[2].kind, 0);
  EXPECT_TRUE(Same(alstom.Cell().param[3], Param(kParamIntConst, 1)));
  alstom.Cell() = SavedAndReloaded(alstom.Cell());
  Korvane32::InstructionDialog& again = alstom.Open();
  EXPECT_EQ(again.SelectedItem(7576), "P14x");
  EXPECT_EQ(again.Text(7900), "Feeder 2");
  EXPECT_EQ(again.Text(7901), "7");
  EXPECT_EQ(again.Text(7902), "0");
  EXPECT_EQ(again.Text(7903), " ");
}

TEST(LoggerRelayCommsDialogs, TheOtherCellsKeepWhatTheDialogDoesNotSet) {
  DialogRun ge(kGeRelay, 5, 48);
  // The GE dialog has no field for parameter 3, where the Alstom dialog keeps its list position.
  // The 99 must still be there after OK, so code shared by the two relays must not write it for
  // this one.
  ge.Cell().param[3] = Param(kParamRegister, 99);
  ASSERT_EQ(ge.OkWith({{7901, "2"}, {7902, "5"}, {7903, "#R6"}}), "accepted");
  EXPECT_EQ(ge.Cell().code, 196);
  EXPECT_TRUE(Same(ge.Cell().param[2], Param(kParamRegister, 5)));
  EXPECT_TRUE(Same(ge.Cell().param[3], Param(kParamRegister, 99)));

  DialogRun bcl(kBclArc, 5, 48);
  ASSERT_EQ(bcl.OkWith({{7901, "2"}, {7902, "#R7"}, {7903, "255"}}), "accepted");
  EXPECT_EQ(bcl.Cell().code, 197);
  // The card was given as a register and the mask as a constant. Reopening from the reloaded cell
  // shows that both kinds survive saving.
  bcl.Cell() = SavedAndReloaded(bcl.Cell());
  EXPECT_EQ(bcl.Open().Text(7902), "#R7");
  EXPECT_EQ(bcl.Open().Text(7903), "255");

  DialogRun datran(kDatran, 5, 48);
  // A comment and an address are enough for this dialog to be accepted. Its window caption, "Poll
  // Datran DT300", is longer than the "Datran DT300" its refusals carry.
  ASSERT_EQ(datran.OkWith({{7900, "Poll"}, {7901, "40"}}), "accepted");
  EXPECT_EQ(datran.Cell().code, 201);
  EXPECT_EQ(datran.Open().Caption(), "Poll Datran DT300");
  EXPECT_EQ(datran.Open().Text(7901), "40");
}

}  // namespace loggerrelaytest
