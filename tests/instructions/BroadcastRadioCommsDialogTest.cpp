// The MIER, TANDBERG, Trio E, spread-spectrum radio, SSPA, SM6615, TT4030
// and Genisys dialogs: command lists of each direction, the Module list
// rebuilt on each command, fields emptied and disabled by a command, every
// check with its limits, and the cells reopened after a save and reload.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceDialogTestSupport.h"
#include "ParameterBuilders.h"

using namespace instructiontest;

namespace broadcastradiotest {

using devicedialogtest::ExpectOutcomes;
using devicedialogtest::Same;
using devicedialogtest::SavedAndReloaded;

// Opens each radio and satellite device dialog through a DialogRun, fills its controls by number,
// presses OK and compares the outcome and the instruction cell with what is expected. Tables given
// to ExpectOutcomes cover the limits of single fields, with a second list of values that keeps the
// remaining fields valid. The longer tests follow one cell through opening, saving, reloading and
// reopening, to show that the choices survive. In all the dialogs 7576 is the command list and
// 7901 the address; the meaning of 7902 and 7903 depends on the dialog.
constexpr int kRxMier = 7286;
constexpr int kTxMier = 7287;
constexpr int kRxTandberg = 7288;
constexpr int kTxTandberg = 7289;
constexpr int kTrio = 7292;
constexpr int kSsRadio = 7297;
constexpr int kRxSspa = 7298;
constexpr int kTxSspa = 7299;
constexpr int kRxSm6615 = 7300;
constexpr int kTxSm6615 = 7301;
constexpr int kTt4030 = 7303;
// Here the transmit dialog has the higher number, the reverse of the receive and transmit pairs
// above.
constexpr int kTxGenisys = 7108;
constexpr int kRxGenisys = 7107;

// Tries the address field 7901 of eleven dialogs at its highest value, one past it, zero, a
// register, an oversized constant and empty. Genisys has other limits and is tested at the end.
TEST(BroadcastRadioCommsDialogs, TheRtuNumberRuleAtItsEdges) {
  struct Family {
    int command;
    const char* message;
    const char* caption;
    int highest;
    // Valid values for the fields other than the address, so that the address alone decides the
    // outcome. Trio needs two of them, a count and a register, while SS Radio keeps its register
    // in 7903.
    std::vector<std::pair<int, const char*>> filled;
  };
  const std::vector<Family> families = {
      {kRxMier, "Invalid device address.", "Mier Transposer", 255, {{7902, "#R1"}}},
      {kTxMier, "Invalid device address.", "Mier Transposer", 255, {{7902, "#R1"}}},
      {kRxTandberg, "Invalid device address.", "Tandberg", 255, {{7902, "#R1"}}},
      {kTxTandberg, "Invalid device address.", "Tandberg", 255, {{7902, "#R1"}}},
      {kTrio, "Invalid device address.", "TRIO E-series", 255, {{7902, "5"}, {7903, "#R1"}}},
      {kSsRadio, "Invalid device address.", "SS Radio", 255, {{7903, "#R1"}}},
      {kRxSspa, "Invalid device address.", "SER SSPA", 255, {{7902, "#R1"}}},
      {kTxSspa, "Invalid device address.", "SER SSPA", 255, {{7902, "#R1"}}},
      {kTt4030, "Invalid device address.\nMust be between 1 and 255.", "TT4030", 255, {{7902, "public"}}},
      {kRxSm6615, "Invalid device address.\nMust be between 1 and 127.", "SM6615", 127, {{7902, "3"}}},
      {kTxSm6615, "Invalid device address.\nMust be between 1 and 127.", "SM6615", 127, {{7902, "#R1"}}},
  };
  for (const Family& f : families) {
    // Kept as named strings because the rows hold only the character pointers, which must stay
    // valid until ExpectOutcomes returns. For SM6615 they are "127" and "128", for the others
    // "255" and "256".
    const std::string highest = std::to_string(f.highest);
    const std::string past = std::to_string(f.highest + 1);
    // The expected text is made of message, caption and the control the refusal names, so a
    // refusal for the wrong field would not match.
    const std::string refused = Refused(f.message, f.caption, 7901);
    ExpectOutcomes({{f.command, {{7901, highest.c_str()}}, "accepted"},
                    {f.command, {{7901, past.c_str()}}, refused},
                    {f.command, {{7901, "0"}}, "accepted"},
                    {f.command, {{7901, "#R9"}}, "accepted"},
                    {f.command, {{7901, "70000"}}, refused},  // a long constant would name another RTU
                    {f.command, {{7901, ""}}, refused}},
                   f.filled);
  }
}

TEST(BroadcastRadioCommsDialogs, RegistersMustBeLocal) {
  // The trailing underscore is needed, as `register` is a reserved word.
  const std::string register_ = "Invalid destination register.\nMust enter a local register.";
  // A constant and a single bit of a register are both refused. The last row has two bad fields
  // and expects the address message, which fixes the order of the checks: address first, then
  // register.
  ExpectOutcomes({{kRxMier, {{7902, "5"}}, Refused(register_, "Mier Transposer", 7902)},
                  {kTxTandberg, {{7902, "#R1.1"}}, Refused(register_, "Tandberg", 7902)},
                  {kTxSspa, {{7902, "1"}}, Refused(register_, "SER SSPA", 7902)},
                  {kRxMier, {{7901, "256"}, {7902, "5"}}, Refused("Invalid device address.", "Mier Transposer", 7901)}},
                 {{7901, "1"}, {7902, "#R1"}});
  // A table of its own, because the register of this dialog is in 7903. A long register such as
  // #L1 is refused where #R2048 passes.
  ExpectOutcomes({{kSsRadio, {{7903, "#L1"}}, Refused(register_, "SS Radio", 7903)},
                  {kSsRadio, {{7903, "#R2048"}}, "accepted"}},
                 {{7901, "1"}, {7903, "#R1"}});
}

// Checks for both directions of four devices that opening the dialog fixes the caption, the
// command list and the code, whatever the cell held before.
TEST(BroadcastRadioCommsDialogs, EachDirectionHasItsCaptionCommandsAndCode) {
  struct Direction {
    int command;
    const char* caption;
    // Odd for receiving and even for transmitting, one apart within a device, as 203 and 204 for
    // MIER. The loop below relies on this.
    std::uint8_t code;
    std::size_t commands;
    const char* first;
    const char* last;
    // Null where the label is not checked, as for both MIER dialogs.
    const char* label;  // 7613
  };
  const std::vector<Direction> directions = {
      {kRxMier, "MIER Protocol: Request Data", 203, 3, "Transposer 1 poll", "Switch Over Unit poll", nullptr},
      {kTxMier, "MIER Protocol: Transmit Data", 204, 15, "Set AGC Unit 1 ON", "Set SOU Suplly Unit 2 ON", nullptr},
      {kRxTandberg, "TANDBERG Protocol: Request Data", 205, 33, "Get Time Since Last Packet Loss",
       "Get Service Information List", "Destination"},
      {kTxTandberg, "TANDBERG Protocol: Transmit Data", 206, 6, "Set Service ID", "Set Carrier Mode", "Source"},
      {kRxSspa, "SER_SSPA Protocol: Request Data", 213, 20, "Get SSPA DC Current", "Get Unit Startup State",
       "Destination"},
      {kTxSspa, "SER_SSPA Protocol: Transmit Data", 214, 3, "Set Attenuation Level 0dB-20dB", "Set Unit Startup State",
       "Source"},
      {kRxSm6615, "SM6615 Protocol: Request Data", 215, 2, "Upload Configuration", "Get Status", "Config # (0-9)"},
      {kTxSm6615, "SM6615 Protocol: Transmit Data", 216, 1, "Download Configuration", "Download Configuration",
       "Source Register"},
  };
  for (const Direction& d : directions) {
    // A cell of the other direction, opened with this direction's command.
    DialogRun run(d.command, 5, 48);
    // Swaps to the partner's code: 203 becomes 204 and 204 becomes 203. The right code after OK
    // can then only have been written by the dialog.
    run.Cell().code = d.code % 2 == 1 ? d.code + 1 : d.code - 1;
    // The longest list has 33 commands, so 32 is its last valid index and 40 has to fall back to
    // the first command.
    run.Cell().param[1] = Param(kParamIntConst, 40);  // past every list
    Korvane32::InstructionDialog& dialog = run.Open();
    EXPECT_EQ(dialog.Caption(), d.caption);
    const std::vector<std::string>& items = dialog.At(7576).items;
    // An assertion, not an expectation, because front() and back() below must not be called on an
    // empty list.
    ASSERT_EQ(items.size(), d.commands) << d.caption;
    EXPECT_EQ(items.front(), d.first);
    EXPECT_EQ(items.back(), d.last);
    EXPECT_EQ(dialog.Selection(7576), 0) << d.caption;
    if (d.label != nullptr) {
      EXPECT_EQ(dialog.Text(7613), d.label);
    }
    // In the SM6615 receive dialog 7902 is a configuration number from 0 to 9, so it gets "9"
    // where the others get a register.
    configtest::Type(dialog, {{7901, "1"}, {7902, d.command == kRxSm6615 ? "9" : "#R3"}});
    // Picks the last command, so the stored number has to be one less than the count: 32 for the
    // 33 commands of Tandberg receive, 0 for the single one of SM6615 transmit.
    dialog.Select(7576, static_cast<int>(d.commands) - 1);
    ASSERT_EQ(Describe(dialog.Ok()), "accepted") << d.caption;
    EXPECT_EQ(run.Cell().code, d.code);
    EXPECT_TRUE(Same(run.Cell().param[1], Param(kParamIntConst, static_cast<std::int32_t>(d.commands) - 1)));
    // Puts the reloaded cell back into the same run, so the dialog opened next shows what was
    // saved and not what was typed.
    run.Cell() = SavedAndReloaded(run.Cell());
    Korvane32::InstructionDialog& again = run.Open();
    EXPECT_EQ(again.Selection(7576), static_cast<int>(d.commands) - 1) << d.caption;
    EXPECT_EQ(again.Text(7901), "1");
  }
}

// The Module list 7577 is rebuilt for each command and is disabled when it offers a single module.
// The cell stores a module number, not a list position: Input Module is 1, TV Module 2, and the
// two audio modules 3 and 4.
TEST(BroadcastRadioCommsDialogs, TandbergModuleListFollowsTheCommand) {
  DialogRun run(kRxTandberg, 5, 48);
  // Module 4 is not offered by the first command or by "Get Bit Error Rate". It shows up again as
  // "Audio module 2" once a command offers it, so passing through the other commands must not lose
  // it.
  run.Cell().param[2] = Param(kParamIntConst, 4);
  Korvane32::InstructionDialog& dialog = run.Open();
  // The first command addresses the TV module.
  EXPECT_EQ(dialog.At(7577).items, std::vector<std::string>{"TV Module"});
  EXPECT_FALSE(dialog.Enabled(7577));
  configtest::Type(dialog, {{7900, "Encoder"}, {7901, "12"}, {7902, "#R7"}});
  configtest::Choose(dialog, 7576, "Get Bit Error Rate");
  EXPECT_EQ(dialog.At(7577).items, std::vector<std::string>{"Input Module"});
  EXPECT_FALSE(dialog.Enabled(7577));
  EXPECT_EQ(dialog.Text(7901), "12");  // typed text survives the change
  EXPECT_EQ(dialog.Text(7902), "#R7");
  configtest::Choose(dialog, 7576, "Get Audio PTS error");
  EXPECT_EQ(dialog.At(7577).items, (std::vector<std::string>{"TV Module", "Audio module 1", "Audio module 2"}));
  EXPECT_TRUE(dialog.Enabled(7577));
  EXPECT_EQ(dialog.SelectedItem(7577), "Audio module 2");  // the cell's module
  configtest::Choose(dialog, 7577, "Audio module 1");
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  // "Get Audio PTS error" is at index 4 of the command list. The module just chosen replaces the 4
  // the cell came with by 3.
  EXPECT_TRUE(Same(run.Cell().param[1], Param(kParamIntConst, 4)));
  EXPECT_TRUE(Same(run.Cell().param[2], Param(kParamIntConst, 3)));
  // Registers are stored from 0, so #R7 becomes 6.
  EXPECT_TRUE(Same(run.Cell().param[3], Param(kParamRegister, 6)));
  run.Cell() = SavedAndReloaded(run.Cell());
  Korvane32::InstructionDialog& again = run.Open();
  EXPECT_EQ(again.SelectedItem(7576), "Get Audio PTS error");
  EXPECT_EQ(again.SelectedItem(7577), "Audio module 1");
  EXPECT_EQ(again.Text(7900), "Encoder");
  EXPECT_EQ(again.Text(7902), "#R7");

  struct Stored {
    const char* command;
    // The module number in the cell before the dialog opens; the next field is the one expected
    // after OK.
    std::int32_t cellModule;
    std::int32_t module;
  };
  // A stored module is kept if the command offers it, as 3 is for "Get CA Alarm Status". Otherwise
  // the command's own or first module replaces it, so 4 turns into 1 for "Get Bit Error Rate".
  for (const Stored& s : std::vector<Stored>{{"Get Bit Error Rate", 4, 1},
                                             {"Get Video PTS error", 4, 2},
                                             {"Get Config Alarm Status", 4, 0},
                                             {"Get Audio PTS error", 1, 2},  // not an audio group module: the first
                                             {"Get CA Alarm Status", 3, 3}}) {
    DialogRun one(kRxTandberg, 5, 48);
    one.Cell().param[2] = Param(kParamIntConst, s.cellModule);
    Korvane32::InstructionDialog& d = one.Open();
    configtest::Type(d, {{7901, "1"}, {7902, "#R1"}});
    configtest::Choose(d, 7576, s.command);
    ASSERT_EQ(Describe(d.Ok()), "accepted");
    EXPECT_TRUE(Same(one.Cell().param[2], Param(kParamIntConst, s.module))) << s.command;
  }

  // The transmit dialog follows the same rule, but its first command already offers a choice, so
  // the list starts enabled.
  DialogRun tx(kTxTandberg, 5, 48);
  Korvane32::InstructionDialog& transmit = tx.Open();
  EXPECT_TRUE(transmit.Enabled(7577));  // "Set Service ID"
  configtest::Choose(transmit, 7576, "Set Tuner Frequency");
  EXPECT_EQ(transmit.At(7577).items, std::vector<std::string>{"Input Module"});
  EXPECT_FALSE(transmit.Enabled(7577));
}

TEST(BroadcastRadioCommsDialogs, TrioRadioIdIsAConstantOrLongRegister) {
  const char* caption = "TRIO E-series";
  // 100000 passes, so this field is not held to 16 bits, and only a long register is taken besides
  // a constant. The last row leaves 7902 empty and puts a constant in 7903; the register message
  // comes out, so 7903 is checked before 7902.
  ExpectOutcomes({{kTrio, {{7902, "5"}}, "accepted"},
                  {kTrio, {{7902, "#L3"}}, "accepted"},
                  {kTrio, {{7902, "100000"}}, "accepted"},
                  {kTrio, {{7902, "#R5"}}, Refused("Count must be a constant or long register.", caption, 7902)},
                  {kTrio, {{7902, ""}}, Refused("Invalid count.", caption, 7902)},
                  {kTrio, {{7903, "7"}}, Refused("Invalid destination register.\nMust enter a local register.", caption,
                                                 7903)},
                  {kTrio, {{7903, "7"}, {7902, ""}},
                   Refused("Invalid destination register.\nMust enter a local register.", caption, 7903)}},
                 {{7901, "1"}, {7902, "1"}, {7903, "#R1"}});

  DialogRun run(kTrio, 5, 48);
  // Command 2 selects "Read Statistic Data" on opening. Choosing "Read Status Data" has to bring
  // the stored number down to 1.
  run.Cell().param[1] = Param(kParamIntConst, 2);
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_EQ(dialog.Caption(), "TRIO_E Protocol: Request Data");
  EXPECT_EQ(dialog.SelectedItem(7576), "Read Statistic Data");
  configtest::Choose(dialog, 7576, "Read Status Data");
  configtest::Type(dialog, {{7901, "3"}, {7902, "#L3"}, {7903, "#R40"}});
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  EXPECT_EQ(run.Cell().code, 209);
  EXPECT_TRUE(Same(run.Cell().param[1], Param(kParamIntConst, 1)));
  // The kind is checked as well, since #L3 has to be kept as a long register and not as a plain
  // one.
  EXPECT_EQ(run.Cell().param[3].kind, kParamLongRegister);
  run.Cell() = SavedAndReloaded(run.Cell());
  Korvane32::InstructionDialog& again = run.Open();
  EXPECT_EQ(again.SelectedItem(7576), "Read Status Data");
  EXPECT_EQ(again.Text(7902), "#L3");
  EXPECT_EQ(again.Text(7903), "#R40");
}

// Field 7902 has two meanings: a configuration number or register when receiving, a source
// register when transmitting. "Get Status" needs neither, so the dialog empties and disables it.
TEST(BroadcastRadioCommsDialogs, Sm6615GetStatusEmptiesTheConfigurationField) {
  const char* caption = "SM6615";
  const std::string config = Refused("Invalid configuration number.\nMust be between 0 and 9.", caption, 7902);
  // Each row supplies its own 7902, so the common values hold just the address. Both ends, 0 and
  // 9, pass, and 10 and an empty field give the same message.
  ExpectOutcomes({{kRxSm6615, {{7902, "9"}}, "accepted"},
                  {kRxSm6615, {{7902, "0"}}, "accepted"},
                  {kRxSm6615, {{7902, "#R5"}}, "accepted"},
                  {kRxSm6615, {{7902, "10"}}, config},
                  {kRxSm6615, {{7902, ""}}, config},
                  {kTxSm6615, {{7902, "5"}}, Refused("Invalid source register.\nMust enter a local register.", caption,
                                                     7902)}},
                 {{7901, "1"}});

  DialogRun run(kRxSm6615, 5, 48);
  // The command is left alone, so the dialog opens on the first one, "Upload Configuration", where
  // the stored 7 is shown and can be edited.
  run.Cell().param[2] = Param(kParamIntConst, 7);
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_EQ(dialog.Text(7902), "7");
  EXPECT_TRUE(dialog.Enabled(7902));
  dialog.SetText(7901, "127");
  configtest::Choose(dialog, 7576, "Get Status");
  // An empty field is refused under "Upload Configuration", as the table above shows. It is
  // accepted below because "Get Status" is selected.
  EXPECT_EQ(dialog.Text(7902), "");
  EXPECT_FALSE(dialog.Enabled(7902));
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  EXPECT_TRUE(Same(run.Cell().param[1], Param(kParamIntConst, 1)));
  // The emptied field is saved as the constant 0, so the earlier 7 does not linger in the cell.
  // Genisys differs here and leaves its emptied parameters with kind 0.
  EXPECT_TRUE(Same(run.Cell().param[2], Param(kParamIntConst, 0)));
  run.Cell() = SavedAndReloaded(run.Cell());
  Korvane32::InstructionDialog& again = run.Open();
  EXPECT_EQ(again.SelectedItem(7576), "Get Status");
  EXPECT_FALSE(again.Enabled(7902));
  // Going back to the first command has to free the field again, even in a dialog that opened with
  // it disabled.
  configtest::Choose(again, 7576, "Upload Configuration");
  EXPECT_TRUE(again.Enabled(7902));
}

// The community text is stored as the name of the cell instead of a parameter, and so it is bound
// by the length a name can have.
TEST(BroadcastRadioCommsDialogs, Tt4030KeepsTheCommunityInTheName) {
  const std::string missing = Refused("SNMP community name must be specified.", "TT4030", 7902);
  // In the second row both fields are bad and the address message is expected, so the address is
  // checked first.
  ExpectOutcomes({{kTt4030, {{7902, ""}}, missing},
                  {kTt4030, {{7901, "256"}, {7902, ""}},
                   Refused("Invalid device address.\nMust be between 1 and 255.", "TT4030", 7901)}},
                 {{7901, "1"}, {7902, "public"}});
  const std::string community(31, 'c');
  DialogRun run(kTt4030, 5, 48);
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_EQ(dialog.Caption(), "TT4030 Tandberg Stream Tracker");
  // Types 34 characters, the 31 of `community` and "xyz". The cell and the reopened dialog must
  // hold just the first 31. The joined string is a temporary that lasts until Type has returned.
  configtest::Type(dialog, {{7901, "255"}, {7902, (community + "xyz").c_str()}});
  configtest::Choose(dialog, 7576, "Reset");
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  EXPECT_EQ(run.Cell().code, 217);
  EXPECT_EQ(CellName(run.Cell()), community);
  // "Reset" is stored by its position in the list, counted from 0, so it is the third command.
  EXPECT_TRUE(Same(run.Cell().param[1], Param(kParamIntConst, 2)));
  run.Cell() = SavedAndReloaded(run.Cell());
  Korvane32::InstructionDialog& again = run.Open();
  EXPECT_EQ(again.Text(7902), community);
  EXPECT_EQ(again.SelectedItem(7576), "Reset");
}

// Genisys addresses may go past 255: 1000 passes when transmitting and 65535 when receiving, while
// 70000 is refused in both directions. The date and time update uses neither object field.
TEST(BroadcastRadioCommsDialogs, GenisysChecksAndTheDateTimeUpdate) {
  const std::string slave = "Invalid RTU address.\nEnter a local register or constant.";
  // Object start and object count may be left empty, and as constants they go up to 255. They have
  // separate messages, so each is tried at 255 and 256 with the other field valid.
  ExpectOutcomes({{kTxGenisys, {{7901, "1000"}}, "accepted"},
                  {kTxGenisys, {{7901, "#R10"}}, "accepted"},
                  {kTxGenisys, {{7901, "70000"}}, Refused(slave, "Genisys Master Tx", 7901)},
                  {kTxGenisys, {{7902, ""}, {7903, ""}}, "accepted"},
                  {kTxGenisys, {{7902, "255"}}, "accepted"},
                  {kTxGenisys, {{7902, "256"}}, Refused("Invalid object start.", "Genisys Master Tx", 7902)},
                  {kTxGenisys, {{7903, "255"}}, "accepted"},
                  {kTxGenisys, {{7903, "256"}}, Refused("Invalid number of objects.", "Genisys Master Tx", 7903)},
                  {kTxGenisys, {{7903, "#R4"}}, "accepted"}},
                 {{7901, "1"}, {7902, "1"}, {7903, "8"}});
  // Only the address is filled in, so there are no common values to pass. A single bit of a
  // register is no address.
  ExpectOutcomes({{kRxGenisys, {{7901, "#R10"}}, "accepted"},
                  {kRxGenisys, {{7901, "65535"}}, "accepted"},
                  {kRxGenisys, {{7901, "70000"}}, Refused(slave, "Genisys Master Rx", 7901)},
                  {kRxGenisys, {{7901, "#R1.1"}}, Refused(slave, "Genisys Master Rx", 7901)}},
                 {});

  DialogRun run(kTxGenisys, 5, 48);
  // Start values for both object fields, so that emptying them later is a visible change.
  run.Cell().param[2] = Param(kParamIntConst, 4);
  run.Cell().param[3] = Param(kParamIntConst, 6);
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_EQ(dialog.Caption(), "Genisys Master Comms: Transmit Data");
  EXPECT_EQ(dialog.Text(7902), "4");
  configtest::Choose(dialog, 7576, "Date/Time Update");
  EXPECT_EQ(dialog.Text(7902), "");
  EXPECT_EQ(dialog.Text(7903), "");
  EXPECT_FALSE(dialog.Enabled(7902));
  EXPECT_FALSE(dialog.Enabled(7903));
  configtest::Choose(dialog, 7576, "Control");
  EXPECT_TRUE(dialog.Enabled(7902));
  // The field can be edited again but stays empty: the 4 from the cell was dropped when the update
  // was chosen and does not come back with "Control".
  EXPECT_EQ(dialog.Text(7902), "");
  configtest::Choose(dialog, 7576, "Date/Time Update");
  dialog.SetText(7901, "#R10");
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  EXPECT_EQ(run.Cell().code, 218);
  EXPECT_TRUE(Same(run.Cell().param[1], Param(kParamIntConst, 2)));
  // Kind 0, not a constant 0: the 4 and the 6 set at the start must be gone from the cell
  // altogether.
  EXPECT_EQ(run.Cell().param[2].kind, 0);
  EXPECT_EQ(run.Cell().param[3].kind, 0);
  run.Cell() = SavedAndReloaded(run.Cell());
  Korvane32::InstructionDialog& again = run.Open();
  EXPECT_EQ(again.SelectedItem(7576), "Date/Time Update");
  // The disabled state has to follow from the stored command on opening, without a new choice in
  // the list.
  EXPECT_FALSE(again.Enabled(7902));
  EXPECT_EQ(again.Text(7901), "#R10");

  // The receive direction has its own code, 219 against 218, and is taken through the same save,
  // reload and reopen with "Recall".
  DialogRun rx(kRxGenisys, 5, 48);
  Korvane32::InstructionDialog& receive = rx.Open();
  EXPECT_EQ(receive.Caption(), "Genisys Master Comms: Receive Data");
  receive.SetText(7901, "7");
  configtest::Choose(receive, 7576, "Recall");
  ASSERT_EQ(Describe(receive.Ok()), "accepted");
  EXPECT_EQ(rx.Cell().code, 219);
  rx.Cell() = SavedAndReloaded(rx.Cell());
  EXPECT_EQ(rx.Open().SelectedItem(7576), "Recall");
}

}  // namespace broadcastradiotest
