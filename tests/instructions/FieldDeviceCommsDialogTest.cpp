// The field device comms dialogs (Allen-Bradley, NEC DCU, HART, shaft encoder, MultiTrode pump
// controller, STIC gauge, Mercury corrector): the checks in their order, the cell each accepted OK builds,
// what a saved and reloaded cell shows when reopened, and refusals that name
// the field and leave the cell as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DeviceDialogTestSupport.h"
#include "DialogTestSupport.h"
#include "ParameterBuilders.h"
#include "ladder/ElementStream.h"

using namespace instructiontest;

// Named: the test files are compiled in batches, where anonymous helpers of
// two files would meet.
namespace fielddevicetest {

// These numbers pick the dialog that a DialogRun or TypedCase opens. Control numbers from 7900 up
// are reused between the dialogs, so 7901 is a station in one, a region in another and an ID in a
// third; a case makes sense only together with its dialog number.
constexpr int kTxAb = 7220;
constexpr int kRxAb = 7221;
constexpr int kNecTx = 7222;
constexpr int kNecRx = 7223;
constexpr int kTxHart = 7224;
// Both HART dialogs report this number as their help context, the transmit one included.
constexpr int kRxHart = 7225;
constexpr int kMultiTrode = 7231;
constexpr int kShaft = 7210;
constexpr int kStic = 7240;
constexpr int kMercury = 7241;

using devicedialogtest::Same;
using devicedialogtest::SavedAndReloaded;

// Cases with two faults pin the order of the checks: station 251 with source "5" reports the
// station, and source "5" with count 0 reports the source. Reordering the checks in the dialog
// would break these cases even though each single-fault case still passed.
TEST(FieldDeviceCommsDialogs, AllenBradleyChecksStationThenRegisterThenCount) {
  const char* caption = "Allen Bradley";
  // An expected refusal is the field's message, the caption and the number of the control at
  // fault. The last sentence of the message gives the reason, so the same field can fail with "Out
  // of range" or with "Not a number".
  const std::string station = Refused("Invalid PLC address.\nAllowed range is 0-250.\nOut of range. Enter a number from 0 to 250.", caption, 7901);
  const std::string source = Refused("Invalid source register.\nMust specify a local register (#R...).", caption, 7903);
  const std::string destination = Refused("Invalid destination register.\nAllowed range 1-1024.\nOut of range. Enter a number from 1 to 1024.", caption, 7902);
  const std::string count = Refused("Invalid data length.\nAllowed range 1-100.\nOut of range. Enter a number from 1 to 100.", caption, 7904);
  // A complete valid entry, against which each case lists just the fields it changes. The two
  // directions swap controls 7902 and 7903: transmit has the PLC address first and the local
  // register second, receive has the register first.
  const std::vector<std::pair<int, const char*>> tx = {{7901, "1"}, {7902, "N7:0"}, {7903, "#R1"}, {7904, "1"}};
  const std::vector<std::pair<int, const char*>> rx = {{7901, "1"}, {7902, "1"}, {7903, "N7:0"}, {7904, "1"}};
  // Limits are tried on both sides: 0 and 250 pass for the station, -1 and 251 do not. A count of
  // 300 has to be tested as a whole number, because cut to a byte it would be 44 and fall inside
  // 1-100. "#R1.2" names a bit, which does not count as a register here.
  const std::vector<TypedCase> txCases = {
      {kTxAb, {{7901, "250"}, {7904, "100"}}, "accepted"},
      {kTxAb, {{7901, "0"}}, "accepted"},
      {kTxAb, {{7901, "251"}}, station},
      {kTxAb, {{7901, "-1"}}, station},
      {kTxAb, {{7903, "5"}}, source},
      {kTxAb, {{7903, "#R1.2"}}, source},
      {kTxAb, {{7904, "300"}}, count},
      {kTxAb, {{7904, "0"}}, count},
      {kTxAb, {{7902, ""}}, "accepted"},  // the PLC address is not checked
      {kTxAb, {{7901, "251"}, {7903, "5"}}, station},
      {kTxAb, {{7903, "5"}, {7904, "0"}}, source},
  };
  for (const TypedCase& c : txCases) ExpectOutcome(c, {}, tx);
  // The receive destination is typed as a bare register number from 1 to 1024, unlike the "#R..."
  // source of transmit. So "#R1" is refused here as not a number.
  const std::vector<TypedCase> rxCases = {
      {kRxAb, {{7902, "1024"}}, "accepted"},
      {kRxAb, {{7902, "0"}}, destination},
      {kRxAb, {{7902, "1025"}}, destination},
      {kRxAb, {{7902, "#R1"}},
       Refused("Invalid destination register.\nAllowed range 1-1024.\nNot a number. Enter a number from 1 to 1024.",
               caption, 7902)},
      {kRxAb, {{7901, "251"}}, station},
      {kRxAb, {{7904, "101"}}, count},
  };
  for (const TypedCase& c : rxCases) ExpectOutcome(c, {}, rx);
}

// Each direction is taken through typing, OK, the built cell, a save and reload, and a second
// opening. Checking both the cell and the reopened texts catches a value stored in the wrong place
// as well as one that is read back wrongly.
TEST(FieldDeviceCommsDialogs, AllenBradleyCellsKeepTheDirectionLayoutAndThePlcAddress) {
  DialogRun tx(kTxAb, 5, 48);
  Korvane32::InstructionDialog& txDialog = tx.Open();
  EXPECT_EQ(txDialog.Caption(), "Data Comms: Tx to Allen Bradley");
  configtest::Type(txDialog, {{7900, "To PLC"}, {7901, "250"}, {7902, "N7:10"}, {7903, "#R12"}, {7904, "100"}});
  ASSERT_TRUE(txDialog.SelectItem(7576, "SLC 500"));
  ASSERT_EQ(Describe(txDialog.Ok()), "accepted");
  EXPECT_EQ(tx.Cell().code, 138);
  // Parameter 0 packs three entries: station 250 as the value, then length 100, then 1 for the
  // "SLC 500" choice.
  EXPECT_TRUE(Same(tx.Cell().param[0], Param(kParamIntConst, 250, 100, 1)));
  EXPECT_EQ(tx.Cell().param[1].kind, kParamRegister);
  // The PLC address is kept as the cell's name and not as a parameter. It comes from control 7902
  // here and from 7903 in the receive dialog.
  EXPECT_EQ(CellName(tx.Cell()), "N7:10");
  // The cell is replaced by its reloaded copy before the dialog is opened again, so the texts
  // below show what survives storage and not what was typed.
  tx.Cell() = SavedAndReloaded(tx.Cell());
  Korvane32::InstructionDialog& txAgain = tx.Open();
  EXPECT_EQ(txAgain.Text(7901), "250");
  EXPECT_EQ(txAgain.Text(7902), "N7:10");
  EXPECT_EQ(txAgain.Text(7903), "#R12");
  EXPECT_EQ(txAgain.Text(7904), "100");
  EXPECT_EQ(txAgain.SelectedItem(7576), "SLC 500");

  DialogRun rx(kRxAb, 5, 48);
  ASSERT_EQ(rx.Open().Caption(), "Data Comms: Rx from Allen Bradley");
  // No PLC type is selected in this run. The untouched choice is stored as 0 and shows as "PLC 5"
  // after the reload.
  ASSERT_EQ(rx.OkWith({{7901, "7"}, {7902, "1024"}, {7903, "F8:3"}, {7904, "12"}}), "accepted");
  EXPECT_EQ(rx.Cell().code, 139);
  EXPECT_TRUE(Same(rx.Cell().param[0], Param(kParamIntConst, 7, 12, 0)));
  // The destination is stored as the constant 1024, not as a register parameter, in line with its
  // being typed as a bare number.
  EXPECT_TRUE(Same(rx.Cell().param[1], Param(kParamIntConst, 1024)));
  EXPECT_EQ(CellName(rx.Cell()), "F8:3");
  rx.Cell() = SavedAndReloaded(rx.Cell());
  Korvane32::InstructionDialog& rxAgain = rx.Open();
  EXPECT_EQ(rxAgain.Text(7902), "1024");
  EXPECT_EQ(rxAgain.Text(7903), "F8:3");
  EXPECT_EQ(rxAgain.SelectedItem(7576), "PLC 5");
}

// The fields are checked in the order of their control numbers. Destination and time accept either
// a local register or a byte constant, the source needs a register bit, and the other three are
// plain numbers.
TEST(FieldDeviceCommsDialogs, NecTransmitChecksEachFieldInOrder) {
  const char* caption = "NEC DCU Tx";
  const std::string region = Refused("Invalid region.\nAllowed range is 0-9.\nOut of range. Enter a number from 0 to 9.", caption, 7901);
  const std::string dcu = Refused("Invalid DCU ID.\nAllowed range 1-249.\nOut of range. Enter a number from 1 to 249.", caption, 7902);
  const std::string destination =
      Refused("Invalid destination.\nCan specify local register (#R...) or constant 0-255.\nOut of range. Enter a number from 0 to 255.", caption, 7903);
  // The destination has two refusals. 256 is a number beyond the range, while "#T1" is neither a
  // local register nor a number, so the reason at the end of the message differs.
  const std::string notByte =
      Refused("Invalid destination.\nCan specify local register (#R...) or constant 0-255.\nNot a number. Enter a number from 0 to 255.", caption, 7903);
  const std::string source = Refused("Invalid source.\nMust specify a local register bit (#R...).", caption, 7904);
  const std::string bits = Refused("Invalid number of bits.\nAllowed range 1-3.\nOut of range. Enter a number from 1 to 3.", caption, 7905);
  const std::string time = Refused("Invalid time.\nCan specify local register (#R...) or constant 0-255.\nOut of range. Enter a number from 0 to 255.", caption, 7906);
  const std::vector<std::pair<int, const char*>> valid = {{7901, "0"}, {7902, "1"}, {7903, "#R1"},
                                                          {7904, "#R2.1"}, {7905, "1"}, {7906, "20"}};
  // Region 256 shows that the range is tested on the full number: its low byte is 0, which would
  // pass as a region. The same holds for 256 as destination or time. The last two cases carry
  // several faults and expect the earliest field to be named.
  const std::vector<TypedCase> cases = {
      {kNecTx, {}, "accepted"},
      {kNecTx, {{7901, "9"}, {7902, "249"}, {7905, "3"}}, "accepted"},
      {kNecTx, {{7901, "10"}}, region},
      {kNecTx, {{7901, "256"}}, region},
      {kNecTx, {{7901, "-1"}}, region},
      {kNecTx, {{7902, "0"}}, dcu},
      {kNecTx, {{7902, "250"}}, dcu},
      {kNecTx, {{7903, "255"}}, "accepted"},
      {kNecTx, {{7903, "256"}}, destination},
      {kNecTx, {{7903, "-1"}}, destination},
      {kNecTx, {{7903, "#T1"}}, notByte},  // not a local register, nor a number
      {kNecTx, {{7903, ""}}, "accepted"},     // empty: the constant 0
      {kNecTx, {{7904, "#R2"}}, source},
      {kNecTx, {{7904, ""}}, source},
      {kNecTx, {{7905, "0"}}, bits},
      {kNecTx, {{7905, "4"}}, bits},
      {kNecTx, {{7906, "256"}}, time},
      {kNecTx, {{7906, "#R9"}}, "accepted"},
      {kNecTx, {{7901, "10"}, {7902, "0"}, {7905, "9"}}, region},
      {kNecTx, {{7904, "#R2"}, {7905, "9"}}, source},
  };
  for (const TypedCase& c : cases) ExpectOutcome(c, {}, valid);
}

// Both destinations are bare register numbers, so 0 is refused and 1024 is the last one accepted.
// Region and DCU ID are checked first: with region 10 and digital destination 0 the refusal names
// the region.
TEST(FieldDeviceCommsDialogs, NecReceiveDestinationsAreRegisterNumbersOneTo1024) {
  const char* caption = "NEC DCU Rx";
  const std::string digital = Refused("Invalid digital destination.\nAllowed range 1-1024.\nOut of range. Enter a number from 1 to 1024.", caption, 7903);
  const std::string analog = Refused("Invalid analog destination.\nAllowed range 1-1024.\nOut of range. Enter a number from 1 to 1024.", caption, 7904);
  const std::vector<std::pair<int, const char*>> valid = {{7901, "2"}, {7902, "5"}, {7903, "1"}, {7904, "1"}};
  const std::vector<TypedCase> cases = {
      {kNecRx, {{7903, "1024"}, {7904, "1024"}}, "accepted"},
      {kNecRx, {{7903, "0"}}, digital},
      {kNecRx, {{7903, "1025"}}, digital},
      {kNecRx, {{7904, "0"}}, analog},
      {kNecRx, {{7904, "1025"}}, analog},
      {kNecRx, {{7901, "10"}, {7903, "0"}}, Refused("Invalid region.\nAllowed range is 0-9.\nOut of range. Enter a number from 0 to 9.", caption, 7901)},
      {kNecRx, {{7902, "250"}, {7903, "0"}}, Refused("Invalid DCU ID.\nAllowed range 1-249.\nOut of range. Enter a number from 1 to 249.", caption, 7902)},
  };
  for (const TypedCase& c : cases) ExpectOutcome(c, {}, valid);
}

// The destination register is required, while device address, source and status may be left blank.
// That is why the messages of those three end in "or leave it empty" and the valid entry leaves
// them empty.
TEST(FieldDeviceCommsDialogs, HartChecksDeviceRtuThenEachRegister) {
  const char* caption = "HART";
  const std::string device = Refused("Invalid device number.\nAllowed range is 0-15.\nOut of range. Enter a number from 0 to 15.", caption, 7901);
  const std::string rtu =
      Refused("Invalid RTU address.\nOut of range. Enter a number from 1 to 249.", caption, 7902);
  const std::string destination =
      Refused("Invalid destination register.\nMust specify a local register (#R...).", caption, 7903);
  const std::string address =
      Refused("Invalid device address.\nMust specify a local register (#R...) or leave it empty.", caption, 7904);
  const std::string source =
      Refused("Invalid source register.\nMust specify a local register (#R...) or leave it empty.", caption, 7905);
  const std::string status =
      Refused("Invalid status register.\nMust specify a local register (#R...) or leave it empty.", caption, 7906);
  const std::vector<std::pair<int, const char*>> valid = {{7901, "0"}, {7902, "1"}, {7903, "#R1"},
                                                          {7904, ""},  {7905, ""},  {7906, ""}};
  // RTU address 257 would become 1 if cut to a byte and then pass the 1-249 test. A register bit
  // such as "#R2.1" is refused where a whole register is wanted. The single transmit case at the
  // end expects the same device check and the same caption as receive.
  const std::vector<TypedCase> cases = {
      {kRxHart, {}, "accepted"},
      {kRxHart, {{7901, "15"}, {7902, "249"}, {7904, "#R2"}, {7905, "#R5"}, {7906, "#R9"}}, "accepted"},
      {kRxHart, {{7901, "16"}}, device},
      {kRxHart, {{7901, "-1"}}, device},  // large when taken as unsigned
      {kRxHart, {{7902, "0"}}, rtu},
      {kRxHart, {{7902, "250"}}, rtu},
      {kRxHart, {{7902, "257"}}, rtu},  // tested before it is cut to a byte
      // Register fields that are not a local register would address local
      // register 0: refused, each with its own message.
      {kRxHart, {{7903, ""}}, destination},
      {kRxHart, {{7903, "5"}}, destination},
      {kRxHart, {{7903, "#T1"}}, destination},
      {kRxHart, {{7904, "7"}}, address},
      {kRxHart, {{7905, "#R2.1"}}, source},
      {kRxHart, {{7906, "3"}}, status},
      {kRxHart, {{7906, "junk"}}, status},
      {kRxHart, {{7904, "  "}}, "accepted"},  // blank is "not used"
      {kRxHart, {{7901, "16"}, {7902, "0"}, {7903, ""}}, device},
      {kRxHart, {{7903, "5"}, {7906, "3"}}, destination},
      {kTxHart, {{7901, "16"}}, device},
  };
  for (const TypedCase& c : cases) ExpectOutcome(c, {}, valid);
}

// One optional register is left empty on purpose, so that the stored form of "not used" is checked
// next to registers that are filled in.
TEST(FieldDeviceCommsDialogs, HartStoresItsLayoutAndShowsItAgainAfterAReload) {
  DialogRun run(kRxHart, 5, 48);
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_EQ(dialog.Caption(), "Data Comms: Rx from HART Field Device");
  EXPECT_EQ(dialog.HelpContext(), 7225);
  // A new cell: command #0, zero numbers, a blank destination, empty optional registers.
  EXPECT_EQ(dialog.SelectedItem(7576), "Read Unique Identifier #0");
  EXPECT_EQ(dialog.At(7576).items.size(), 39u);
  EXPECT_EQ(dialog.Text(7901), "0");
  EXPECT_EQ(dialog.Text(7902), "0");
  // The required destination starts as one space, whereas the optional registers below start as an
  // empty text. The two must not be mixed up when comparing.
  EXPECT_EQ(dialog.Text(7903), " ");
  EXPECT_EQ(dialog.Text(7904), "");
  EXPECT_EQ(dialog.Text(7906), "");
  configtest::Type(dialog, {{7900, "Flow"}, {7901, "15"}, {7902, "249"}, {7903, "#R20"}, {7904, "#R30"},
                            {7905, ""}, {7906, "#R9"}});
  ASSERT_TRUE(dialog.SelectItem(7576, "Read All Dynamic Variables #108"));
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  const FUNCTYPE& cell = run.Cell();
  EXPECT_EQ(cell.code, 143);
  EXPECT_EQ(CellText(cell), "Flow");
  // Device 15, command 108 and RTU address 249 share parameter 0. The command is stored by its own
  // number and not by its place in the list, which has just 39 items.
  EXPECT_TRUE(Same(cell.param[0], Param(kParamIntConst, 15, 108, 249)));
  EXPECT_EQ(cell.param[1].kind, kParamRegister);
  EXPECT_EQ(cell.param[2].kind, kParamRegister);
  // The empty source register is stored as the constant 0. On reopening, a constant in this field
  // shows as an empty text again, so "not used" survives the reload.
  EXPECT_TRUE(Same(cell.param[3], Param(kParamIntConst, 0)));
  EXPECT_EQ(cell.param[4].kind, kParamRegister);
  run.Cell() = SavedAndReloaded(run.Cell());
  Korvane32::InstructionDialog& again = run.Open();
  EXPECT_EQ(again.Text(7900), "Flow");
  EXPECT_EQ(again.Text(7901), "15");
  EXPECT_EQ(again.SelectedItem(7576), "Read All Dynamic Variables #108");
  EXPECT_EQ(again.Text(7902), "249");
  EXPECT_EQ(again.Text(7903), "#R20");
  EXPECT_EQ(again.Text(7904), "#R30");
  EXPECT_EQ(again.Text(7905), "");
  EXPECT_EQ(again.Text(7906), "#R9");
}

// Opening a cell and pressing OK must not lose a command that the list cannot show. The run also
// covers a refusal followed by a corrected OK in the same dialog.
TEST(FieldDeviceCommsDialogs, HartKeepsAnUnlistedCommandAndStoresTheReceiveCode) {
  // Both HART codes compile to one device request: OK stores the receive
  // form, whichever the cell held.
  DialogRun run(kTxHart, 5, 48);
  run.Cell().code = 142;
  run.Cell().param[0] = Param(kParamIntConst, 3, 4, 7);  // command 4 is not in the list
  run.Cell().param[4] = Param(kParamIntConst, 12);        // a constant status shows empty
  Korvane32::InstructionDialog& dialog = run.Open();
  // -1 means that no item is selected, since command 4 has no entry. OK must then keep the stored
  // command instead of writing one taken from the selection.
  EXPECT_EQ(dialog.Selection(7576), -1);
  EXPECT_EQ(dialog.Text(7906), "");
  EXPECT_EQ(dialog.HelpContext(), 7225);
  // The new cell's destination is still blank, so this first OK fails and gives the chance to
  // check that the cell keeps code 142.
  ASSERT_EQ(Describe(dialog.Ok()), Refused("Invalid destination register.\nMust specify a local register (#R...).",
                                           "HART", 7903));
  EXPECT_EQ(run.Cell().code, 142);  // refused: nothing changed
  dialog.SetText(7903, "#R1");
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  EXPECT_EQ(run.Cell().code, 143);
  // Device 3 and RTU address 7 come back from their fields, and command 4 is carried over although
  // nothing was selected in the list.
  EXPECT_TRUE(Same(run.Cell().param[0], Param(kParamIntConst, 3, 4, 7)));
  // The constant 12 was shown as an empty status field, so OK takes it as "not used" and replaces
  // it with 0.
  EXPECT_TRUE(Same(run.Cell().param[4], Param(kParamIntConst, 0)));
}

// The checks run against the order of the control numbers here: 7902 comes before 7901. With RTU
// address 0 and an empty destination, the destination is the field named.
TEST(FieldDeviceCommsDialogs, MultiTrodeChecksTheDestinationBeforeTheRtu) {
  const char* caption = "Multitrode 2PC";
  const std::string destination =
      Refused("Invalid destination register.\nMust specify a local register (#R...).", caption, 7902);
  const std::string rtu =
      Refused("Invalid RTU address.\nOut of range. Enter a number from 1 to 249.", caption, 7901);
  const std::vector<TypedCase> cases = {
      {kMultiTrode, {{7901, "249"}, {7902, "#R3"}}, "accepted"},
      {kMultiTrode, {{7901, "0"}, {7902, ""}}, destination},
      {kMultiTrode, {{7901, "1"}, {7902, "7"}}, destination},
      {kMultiTrode, {{7901, "0"}, {7902, "#R3"}}, rtu},
      {kMultiTrode, {{7901, "250"}, {7902, "#R3"}}, rtu},
  };
  // No valid entry is passed along, so each case has to spell out both fields itself.
  for (const TypedCase& c : cases) ExpectOutcome(c);
}

// ID, port and register are checked in that order, and the last two cases remove one fault at a
// time to show it: three faults name the ID, and the remaining two name the port.
TEST(FieldDeviceCommsDialogs, ShaftEncoderChecksIdThenPortThenRegister) {
  const char* caption = "Shaft Encoder";
  const std::string id = Refused("Invalid ID.\nAllowed range is 1-8.\nOut of range. Enter a number from 1 to 8.", caption, 7901);
  const std::string port = Refused("Invalid port number.\nAllowed range is 1-16.\nOut of range. Enter a number from 1 to 16.", caption, 7902);
  const std::string reg = Refused("Invalid RTU register.\nMust specify a local register (#R...).", caption, 7903);
  const std::vector<std::pair<int, const char*>> valid = {{7901, "1"}, {7902, "1"}, {7903, "#R1"}};
  // ID 264 would become 8 when cut to a byte and then pass as the highest valid ID. "2x" is
  // refused as not a number, so a leading digit is not enough. "#F1" is written like a register
  // but is not a local one.
  const std::vector<TypedCase> cases = {
      {kShaft, {}, "accepted"},
      {kShaft, {{7901, "8"}, {7902, "16"}}, "accepted"},
      {kShaft, {{7901, "0"}}, id},
      {kShaft, {{7901, "9"}}, id},
      {kShaft, {{7901, "264"}}, id},  // tested before it is cut to a byte
      {kShaft, {{7901, "x"}}, Refused("Invalid ID.\nAllowed range is 1-8.\nNot a number. Enter a number from 1 to 8.", caption, 7901)},
      {kShaft, {{7901, "2x"}}, Refused("Invalid ID.\nAllowed range is 1-8.\nNot a number. Enter a number from 1 to 8.", caption, 7901)},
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

// The RTU address may be a register or a constant, but receiver and probe must be constants, so
// "#R1" is accepted by neither rule of those two. An empty receiver is refused too, unlike the
// empty NEC destination, which counts as 0.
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

// The RTU address is checked first, as a register or a constant. The second half then follows the
// reading boxes into parameter 1 and back.
TEST(FieldDeviceCommsDialogs, MercuryRefusesABadRtuAndStoresTheCheckedReadings) {
  const std::vector<TypedCase> cases = {
      {kMercury, {{7901, "12"}}, "accepted"},
      {kMercury, {{7901, "#R2"}}, "accepted"},
      {kMercury, {{7901, "junk"}}, Refused("Invalid RTU address.", "Mercury Flow", 7901)},
  };
  for (const TypedCase& c : cases) ExpectOutcome(c);

  // A set of ticked boxes and the number it must be stored as. The values fit one bit per box
  // counted from 7556: 7557 gives 2 and 7562 gives 64, together 66, and all seven boxes give 127.
  struct Boxes {
    std::vector<int> checked;
    int value;
  };
  const Boxes boxes[] = {{{}, 0}, {{7556, 7557, 7558, 7559, 7560, 7561, 7562}, 127}, {{7557, 7562}, 66}};
  for (const Boxes& b : boxes) {
    DialogRun run(kMercury, 5, 48);
    Korvane32::InstructionDialog& dialog = run.Open();
    dialog.SetText(7901, "4");
    // Every box is cleared before the listed ones are ticked, so the result does not depend on
    // what a new cell shows as ticked.
    for (int id = 7556; id <= 7562; ++id) dialog.SetChecked(id, false);
    for (int id : b.checked) dialog.SetChecked(id, true);
    ASSERT_EQ(Describe(dialog.Ok()), "accepted");
    EXPECT_TRUE(Same(run.Cell().param[1], Param(kParamIntConst, b.value))) << b.value;
    run.Cell() = SavedAndReloaded(run.Cell());
    Korvane32::InstructionDialog& again = run.Open();
    // Unticked boxes are compared as well: the count is 1 for a listed box and 0 otherwise, so a
    // box that turns up ticked after the reload fails just like one that is lost.
    for (int id = 7556; id <= 7562; ++id)
      EXPECT_EQ(again.Checked(id), std::count(b.checked.begin(), b.checked.end(), id) == 1) << b.value << " " << id;
  }
}

// Each dialog gets its own run and cell here. Values close to the upper limits are used where
// possible, so that a field stored too narrowly or in a neighbour's place would show up.
TEST(FieldDeviceCommsDialogs, CellsHoldTheirLayoutAndShowItAgainAfterAReload) {
  DialogRun shaft(kShaft, 5, 48);
  ASSERT_EQ(shaft.OkWith({{7900, "Gate"}, {7901, "8"}, {7902, "16"}, {7903, "#R40"}}), "accepted");
  EXPECT_EQ(shaft.Cell().code, 131);
  // The value of parameter 0 stays 0; ID 8 and port 16 follow it in that order.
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
  // The RTU register is not compared in the cell; the "#R7" shown after the reload covers it.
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

  DialogRun necTx(kNecTx, 5, 48);
  ASSERT_EQ(necTx.OkWith({{7901, "9"}, {7902, "249"}, {7903, "255"}, {7904, "#R2.1"}, {7905, "3"}, {7906, "#R4"}}),
            "accepted");
  EXPECT_EQ(necTx.Cell().code, 140);
  // Parameter 0 holds the three plain numbers in the reverse of their order on screen: 3 bits, DCU
  // ID 249, region 9.
  EXPECT_TRUE(Same(necTx.Cell().param[0], Param(kParamIntConst, 3, 249, 9)));
  // Typed as 255, the destination becomes a constant; the time, typed as "#R4", becomes a register
  // parameter. The kind of the parameter tells the two forms apart.
  EXPECT_TRUE(Same(necTx.Cell().param[1], Param(kParamIntConst, 255)));
  EXPECT_EQ(necTx.Cell().param[2].kind, kParamRegisterBit);
  EXPECT_EQ(necTx.Cell().param[3].kind, kParamRegister);
  necTx.Cell() = SavedAndReloaded(necTx.Cell());
  Korvane32::InstructionDialog& necTxAgain = necTx.Open();
  EXPECT_EQ(necTxAgain.Text(7901), "9");
  EXPECT_EQ(necTxAgain.Text(7902), "249");
  EXPECT_EQ(necTxAgain.Text(7903), "255");
  EXPECT_EQ(necTxAgain.Text(7904), "#R2.1");
  EXPECT_EQ(necTxAgain.Text(7905), "3");
  EXPECT_EQ(necTxAgain.Text(7906), "#R4");
  // A text that is not a local register is read as a number: left empty, 0.
  ASSERT_EQ(Describe(necTxAgain.Ok()), "accepted");
  // The OK just before was given with the reloaded texts untouched, which shows that they pass the
  // checks as they stand. Clearing the destination is then the one change behind the stored 0.
  necTxAgain.SetText(7903, "");
  ASSERT_EQ(Describe(necTxAgain.Ok()), "accepted");
  EXPECT_TRUE(Same(necTx.Cell().param[1], Param(kParamIntConst, 0)));

  DialogRun necRx(kNecRx, 5, 48);
  necRx.Cell().param[0].value = 77;  // receive leaves parameter 0's value as it was
  ASSERT_EQ(necRx.OkWith({{7901, "4"}, {7902, "12"}, {7903, "1024"}, {7904, "300"}}), "accepted");
  EXPECT_EQ(necRx.Cell().code, 141);
  // DCU ID 12 and region 4 go to the same places as in transmit. The value, where transmit keeps
  // its number of bits, still has the 77 set beforehand, as receive has no such field.
  EXPECT_TRUE(Same(necRx.Cell().param[0], Param(kParamIntConst, 77, 12, 4)));
  EXPECT_TRUE(Same(necRx.Cell().param[1], Param(kParamIntConst, 1024)));
  EXPECT_TRUE(Same(necRx.Cell().param[2], Param(kParamIntConst, 300)));
  necRx.Cell() = SavedAndReloaded(necRx.Cell());
  Korvane32::InstructionDialog& necRxAgain = necRx.Open();
  EXPECT_EQ(necRxAgain.Text(7903), "1024");
  EXPECT_EQ(necRxAgain.Text(7904), "300");

  DialogRun pump(kMultiTrode, 5, 48);
  ASSERT_EQ(pump.OkWith({{7901, "17"}, {7902, "#R8"}}), "accepted");
  EXPECT_EQ(pump.Cell().code, 149);
  EXPECT_EQ(pump.Cell().param[0].kind, kParamRegister);
  // One parameter carries both entries: the destination register itself and, in sub2, RTU address
  // 17.
  EXPECT_EQ(pump.Cell().param[0].sub2, 17);
  pump.Cell() = SavedAndReloaded(pump.Cell());
  Korvane32::InstructionDialog& pumpAgain = pump.Open();
  EXPECT_EQ(pumpAgain.Text(7901), "17");
  EXPECT_EQ(pumpAgain.Text(7902), "#R8");
}

// These starting values are not a valid entry: ID 0 lies outside 1-8 and port 0 outside 1-16, so
// the user has to fill the fields in before OK is accepted.
TEST(FieldDeviceCommsDialogs, ANewCellOpensWithZeroNumbersAndBlankOperands) {
  DialogRun shaft(kShaft, 5, 48);
  Korvane32::InstructionDialog& dialog = shaft.Open();
  EXPECT_EQ(dialog.Text(7901), "0");
  EXPECT_EQ(dialog.Text(7902), "0");
  EXPECT_EQ(dialog.Text(7903), " ");
  DialogRun stic(kStic, 5, 48);
  // The receiver takes a constant, yet it starts as one space like a register operand and not as
  // "0" like the shaft encoder's number fields.
  EXPECT_EQ(stic.Open().Text(7902), " ");
}

}  // namespace fielddevicetest
