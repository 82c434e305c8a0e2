// The logger, ASCII and DNP3 master dialogs: the checks in their order, the
// cell each accepted OK builds, what a saved and reloaded cell shows when
// reopened, the DNP3 lists enabling and emptying the fields their choice
// does not use, and refusals that name the field and leave the cell as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceDialogTestSupport.h"
#include "DialogTestSupport.h"
#include "ParameterBuilders.h"
#include "ladder/ElementStream.h"

using namespace instructiontest;

// Named: the test files are compiled in batches.
namespace loggerasciidnp3test {

// Numbers that choose the dialog a DialogRun opens, not the function codes written to the cell:
// 7263 writes code 180, 7267 writes 183, 7269 writes 185 and 7270 writes 186.
constexpr int kRdl = 7263;
constexpr int kMonWs = 7264;
constexpr int kYsi = 7266;
constexpr int kRxAscii = 7267;
constexpr int kTxAscii = 7268;
constexpr int kRxDnp3 = 7269;
constexpr int kTxDnp3 = 7270;

using devicedialogtest::Same;
using devicedialogtest::SavedAndReloaded;

// Five dialogs share one address rule and one message, so the same rows run against each of them
// and only the caption changes. The DNP3 transmit dialog is left out because it takes a constant
// such as 300 as its address.
TEST(LoggerAsciiDnp3Dialogs, RtuAddressesAreRegistersOrConstantsBelow250) {
  // The valid texts are what a dialog needs besides the address before OK accepts it. An empty
  // list means the address alone is enough on a new cell.
  struct Dialog {
    int command;
    const char* caption;
    std::vector<std::pair<int, const char*>> valid;
  };
  const Dialog dialogs[] = {
      {kMonWs, "Monitor Weather Station", {}},
      {kYsi, "YSI Logger", {}},
      {kRxAscii, "ASCII Rx", {{7903, "#F1"}, {7904, "3"}}},
      {kTxAscii, "ASCII Tx", {{7903, "80"}, {7904, "#R1"}, {7905, "#R2"}}},
      {kRxDnp3, "DNP3 Rx", {}},
  };
  for (const Dialog& d : dialogs) {
    const std::string rtu = Refused("Invalid RTU address.", d.caption, 7901);
    // 249 and 250 sit on either side of the limit, which applies to constants and not to register
    // numbers. The row with 70000 guards the check against looking at a shortened value: 70000
    // less 65536 is 4464.
    const std::vector<TypedCase> cases = {
        {d.command, {{7901, "249"}}, "accepted"},
        {d.command, {{7901, "0"}}, "accepted"},
        {d.command, {{7901, "#R300"}}, "accepted"},  // a register, whatever its number
        {d.command, {{7901, "250"}}, rtu},
        {d.command, {{7901, "70000"}}, rtu},  // a long constant keeps only 16 bits in the cell
        {d.command, {{7901, ""}}, rtu},
    };
    // The empty second argument means that nothing is put into the cell before the dialog opens,
    // unlike the image capture test, which presets an operand there.
    for (const TypedCase& c : cases) ExpectOutcome(c, {}, d.valid);
  }
}

// The table covers the ranges and one ordering. The second half works on a single open dialog, to
// show where the function check falls between the station and the day, and that a refused dialog
// can be corrected and accepted.
TEST(LoggerAsciiDnp3Dialogs, RemoteDataLoggerChecksStationFunctionThenDayAndRecords) {
  const char* caption = "Remote Data Logger";
  const std::string station = Refused("Invalid RTU address.", caption, 7901);
  const std::string day = Refused("Invalid day.\nSpecify local register (#R...) or constant in range 0-255.", caption, 7902);
  const std::string record =
      Refused("Invalid record.\nSpecify local register (#R...) or constant in range 1-145.", caption, 7903);
  const std::string records =
      Refused("Invalid number of records.\nSpecify local register (#R...) or constant in range 1-145.", caption, 7904);
  const std::string mask = Refused("Invalid data mask.\nSpecify local register (#R...) or constant.", caption, 7905);
  // This base set passes unchanged, as the first row with no texts of its own proves. Every other
  // row replaces one or more of these texts.
  const std::vector<std::pair<int, const char*>> valid = {{7901, "5"}, {7902, "1"}, {7903, "1"}, {7904, "1"}, {7905, "0"}};
  // Record and number of records run from 1 to 145, so 0 and 146 are refused, while the day runs
  // from 0 to 255 and 0 is accepted. The last row has a bad day and a bad mask, and the day is
  // named because it is checked first.
  const std::vector<TypedCase> cases = {
      {kRdl, {}, "accepted"},
      {kRdl, {{7901, "#R2"}, {7902, "0"}, {7903, "145"}, {7904, "145"}, {7905, "65535"}}, "accepted"},
      {kRdl, {{7902, "255"}, {7903, "#R1"}, {7904, "#R2"}, {7905, "#R3"}}, "accepted"},
      {kRdl, {{7901, "junk"}}, station},
      {kRdl, {{7902, "256"}}, day},
      {kRdl, {{7902, "#T1"}}, day},
      {kRdl, {{7903, "0"}}, record},
      {kRdl, {{7903, "146"}}, record},
      {kRdl, {{7904, "0"}}, records},
      {kRdl, {{7904, "146"}}, records},
      {kRdl, {{7905, "1.5"}}, mask},
      {kRdl, {{7905, ""}}, mask},
      {kRdl, {{7902, "256"}, {7905, ""}}, day},
  };
  for (const TypedCase& c : cases) ExpectOutcome(c, {}, valid);

  // A stored function the list does not hold: none selected, and OK refuses
  // until one is chosen.
  DialogRun run(kRdl, 5, 48);
  run.Cell().code = 180;
  // The function number is the value of parameter 1, and no list item stands for 3. The sub-bytes
  // 7 and 8 are there to show later that choosing a function replaces the value alone.
  run.Cell().param[1] = Param(kParamIntConst, 3, 7, 8);
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_EQ(dialog.Caption(), "Comms: Receive Data from Remote Data Logger");
  // A selection of -1 is a list with nothing chosen. Falling back to the first item instead would
  // let OK replace the stored function without the user noticing.
  EXPECT_EQ(dialog.Selection(7576), -1);
  // Day 300 is out of range on purpose. With no function selected the first OK must name the list,
  // and once a function is chosen the second OK must name the day.
  configtest::Type(dialog, {{7900, "Logger"}, {7901, "9"}, {7902, "300"}, {7903, "2"}, {7904, "10"}, {7905, "#R4"}});
  // This must be a copy. Cell returns a reference into the run, and comparing through that would
  // compare the cell with itself.
  const FUNCTYPE before = run.Cell();
  EXPECT_EQ(Describe(dialog.Ok()), Refused("No function selected", caption, 7576));  // before the day
  EXPECT_TRUE(SameBytes(run.Cell(), before));
  ASSERT_TRUE(dialog.SelectItem(7576, "Rx HistPeriod"));
  EXPECT_EQ(Describe(dialog.Ok()), day);
  // Just the day is retyped. The other texts must have survived both refusals, since the accepted
  // cell is expected to hold them.
  dialog.SetText(7902, "31");
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  EXPECT_EQ(run.Cell().code, 180);
  EXPECT_TRUE(Same(run.Cell().param[1], Param(kParamIntConst, 2, 7, 8)));  // the kind and sub-bytes stay
  EXPECT_TRUE(Same(run.Cell().param[2], Param(kParamIntConst, 31)));
  // Putting the reloaded cell back into the run makes the next Open read what saving preserved,
  // not what OK left in memory.
  run.Cell() = SavedAndReloaded(run.Cell());
  Korvane32::InstructionDialog& again = run.Open();
  EXPECT_EQ(again.Text(7900), "Logger");
  EXPECT_EQ(again.Text(7901), "9");
  EXPECT_EQ(again.SelectedItem(7576), "Rx HistPeriod");
  EXPECT_EQ(again.Text(7902), "31");
  EXPECT_EQ(again.Text(7903), "2");
  EXPECT_EQ(again.Text(7904), "10");
  EXPECT_EQ(again.Text(7905), "#R4");
}

// Receive and transmit have separate tables with their own base texts. Afterwards one cell is
// followed through OK, saving and reopening, to show that the string travels in the cell's name
// and not in a parameter.
TEST(LoggerAsciiDnp3Dialogs, AsciiChecksItsOperandsAndKeepsTheStringInTheName) {
  const std::string destination =
      Refused("Invalid destination.\nMust enter a floating point register", "ASCII Rx", 7903);
  const std::string variables =
      Refused("Invalid number of variables.\nEnter a constant or local register.", "ASCII Rx", 7904);
  const std::vector<TypedCase> rx = {
      {kRxAscii, {{7903, "#F13"}, {7904, "#R3"}}, "accepted"},
      {kRxAscii, {{7903, "#R12"}}, destination},  // only a floating-point register
      {kRxAscii, {{7903, ""}}, destination},
      {kRxAscii, {{7904, "#T1"}}, variables},
      {kRxAscii, {{7903, "#R12"}, {7904, "#T1"}}, destination},
      {kRxAscii, {{7901, "250"}, {7903, "#R12"}}, Refused("Invalid RTU address.", "ASCII Rx", 7901)},
  };
  // The rows with two bad fields fix the order: a bad address is named before a bad destination,
  // and a bad destination before a bad number of variables.
  for (const TypedCase& c : rx) ExpectOutcome(c, {}, {{7901, "1"}, {7902, "ABC"}, {7903, "#F1"}, {7904, "2"}});
  const std::string maxBytes =
      Refused("Invalid maximum bytes.\nEnter maximum number of bytes allowed in reply.", "ASCII Tx", 7903);
  const std::string replyBytes = Refused(
      "Invalid number of bytes.\nEnter local register destination\nfor number of bytes in reply.", "ASCII Tx", 7904);
  const std::string reply =
      Refused("Invalid destination.\nEnter local register destination\nfor reply string.", "ASCII Tx", 7905);
  // Maximum bytes takes a constant or a local register, while the two reply fields take a register
  // and refuse the constant 5. With both reply fields wrong, the number of bytes is named first.
  const std::vector<TypedCase> tx = {
      {kTxAscii, {{7903, "#R9"}}, "accepted"},
      {kTxAscii, {{7903, "#F9"}}, maxBytes},
      {kTxAscii, {{7904, "5"}}, replyBytes},
      {kTxAscii, {{7905, "5"}}, reply},
      {kTxAscii, {{7904, "5"}, {7905, "5"}}, replyBytes},
  };
  for (const TypedCase& c : tx) ExpectOutcome(c, {}, {{7901, "1"}, {7903, "80"}, {7904, "#R1"}, {7905, "#R2"}});

  DialogRun run(kRxAscii, 5, 48);
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_EQ(dialog.Caption(), "Comms: Receive ASCII Data");
  // The string fills 31 characters, so a limit even one character shorter would show in the name.
  // It also has to outlive the Type call, which is handed its c_str pointer.
  const std::string string(31, 'S');
  configtest::Type(dialog, {{7900, "Scale"}, {7901, "#R7"}, {7902, string.c_str()}, {7903, "#F3"}, {7904, "4"}});
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  EXPECT_EQ(run.Cell().code, 183);
  EXPECT_EQ(CellName(run.Cell()), string);  // 31 characters stored whole
  // Parameter 2 gets a constant 0, because the string shown in field 7902 is kept in the name.
  EXPECT_TRUE(Same(run.Cell().param[2], Param(kParamIntConst, 0)));
  EXPECT_EQ(run.Cell().param[3].kind, kParamFloatRegister);
  run.Cell() = SavedAndReloaded(run.Cell());
  Korvane32::InstructionDialog& again = run.Open();
  EXPECT_EQ(again.Text(7900), "Scale");
  EXPECT_EQ(again.Text(7901), "#R7");
  EXPECT_EQ(again.Text(7902), string);
  EXPECT_EQ(again.Text(7903), "#F3");
  EXPECT_EQ(again.Text(7904), "4");
  // An empty string is accepted, and it must empty the stored name as well; otherwise the old 31
  // characters would return at the next opening.
  again.SetText(7902, "");
  ASSERT_EQ(Describe(again.Ok()), "accepted");
  EXPECT_EQ(CellName(run.Cell()), "");

  // A name with a line feed shows up to it.
  DialogRun withLineFeed(kTxAscii, 5, 48);
  // The name is written straight into the cell, since the point is what opening shows and not what
  // OK stores.
  SetCellName(withLineFeed.Cell(), "GET\nMORE");
  EXPECT_EQ(withLineFeed.Open().Text(7902), "GET");
}

// The limit belongs to the other choices of the list. The test goes from class 0 to class 1 and
// back, then checks refusals, then a reloaded cell, since the field's state must be right both
// after a change of choice and on opening.
TEST(LoggerAsciiDnp3Dialogs, Dnp3ReceiveClassZeroEmptiesAndDisablesTheEventLogLimit) {
  DialogRun run(kRxDnp3, 5, 48);
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_EQ(dialog.Caption(), "DNP-3 Comms: Receive Data");
  // A new cell: class 0, the limit disabled and empty.
  EXPECT_EQ(dialog.SelectedItem(7576), "class 0");
  EXPECT_FALSE(dialog.Enabled(7903));
  EXPECT_EQ(dialog.Text(7903), "");
  ASSERT_TRUE(dialog.SelectItem(7576, "class 1"));
  EXPECT_TRUE(dialog.Enabled(7903));
  // The 20 gives the return to class 0 something to empty. Without it the empty text checked below
  // would prove nothing.
  dialog.SetText(7903, "20");
  ASSERT_TRUE(dialog.SelectItem(7576, "class 0"));
  EXPECT_FALSE(dialog.Enabled(7903));
  EXPECT_EQ(dialog.Text(7903), "");
  configtest::Type(dialog, {{7901, "12"}, {7902, ""}});
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  EXPECT_EQ(run.Cell().code, 185);
  // Both parameters are constants of 0, although the limit field is empty. That differs from the
  // empty status register, whose parameter loses its kind.
  EXPECT_TRUE(Same(run.Cell().param[2], Param(kParamIntConst, 0)));
  EXPECT_TRUE(Same(run.Cell().param[3], Param(kParamIntConst, 0)));
  EXPECT_EQ(run.Cell().param[1].kind, 0);  // an empty status register is cleared

  const std::string logs =
      Refused("Invalid maximum logs.\nMust enter a register or constant (0 for no limit).", "DNP3 Rx", 7903);
  const std::string status = Refused("Invalid status register.\nMust enter a local register.", "DNP3 Rx", 7902);
  // The data text is the list item to select first; the typed texts follow it, and the outcome is
  // compared as a string.
  struct Case {
    const char* data;
    std::vector<std::pair<int, const char*>> typed;
    std::string outcome;
  };
  // An empty limit, fine for class 0, is refused for class 2, while a typed 0 is accepted. The
  // fifth row has a bad status register and an empty limit, and the status register is named
  // because it is checked first.
  const Case cases[] = {
      {"class 2", {{7903, ""}}, logs},
      {"class 2", {{7903, "0"}}, "accepted"},
      {"class 3", {{7903, "#R5"}}, "accepted"},
      {"MITS History", {{7903, "#T5"}}, logs},
      {"class 1", {{7902, "7"}, {7903, ""}}, status},
      {"class 1", {{7902, "#R8"}, {7903, "100"}}, "accepted"},
  };
  for (const Case& c : cases) {
    DialogRun one(kRxDnp3, 5, 48);
    Korvane32::InstructionDialog& open = one.Open();
    open.SetText(7901, "3");
    // The item has to be selected before typing. A new cell opens on class 0, where the limit is
    // disabled and kept empty.
    ASSERT_TRUE(open.SelectItem(7576, c.data));
    for (const auto& [id, text] : c.typed) open.SetText(id, text);
    const FUNCTYPE before = one.Cell();
    EXPECT_EQ(Describe(open.Ok()), c.outcome) << c.data;
    // An accepted OK is meant to change the cell, so the comparison with the earlier copy applies
    // to refusals only.
    if (c.outcome != "accepted") {
      EXPECT_TRUE(SameBytes(one.Cell(), before)) << c.data;
    }
  }

  DialogRun stored(kRxDnp3, 5, 48);
  Korvane32::InstructionDialog& mits = stored.Open();
  ASSERT_TRUE(mits.SelectItem(7576, "MITS History"));
  configtest::Type(mits, {{7900, "Outstation"}, {7901, "#R6"}, {7902, "#R8"}, {7903, "500"}});
  ASSERT_EQ(Describe(mits.Ok()), "accepted");
  stored.Cell() = SavedAndReloaded(stored.Cell());
  Korvane32::InstructionDialog& again = stored.Open();
  EXPECT_EQ(again.Text(7900), "Outstation");
  EXPECT_EQ(again.Text(7901), "#R6");
  EXPECT_EQ(again.Text(7902), "#R8");
  EXPECT_EQ(again.SelectedItem(7576), "MITS History");
  // On opening, the enabled state has to follow from the stored choice. Here no selection is made
  // by hand that could have switched the field on.
  EXPECT_TRUE(again.Enabled(7903));
  EXPECT_EQ(again.Text(7903), "500");
}

// The chosen object type decides which fields take part. The test runs through the whole list,
// then the checks in their order, then a reloaded cell.
TEST(LoggerAsciiDnp3Dialogs, Dnp3TransmitObjectTypesUseOnlyTheirFields) {
  DialogRun fresh(kTxDnp3, 5, 48);
  Korvane32::InstructionDialog& dialog = fresh.Open();
  EXPECT_EQ(dialog.Caption(), "DNP-3 Comms: Transmit Data");
  EXPECT_EQ(dialog.SelectedItem(7576), "DNP3 DO");  // object code 0 is no item
  // The table below has twelve rows, one for each item. A new item needs a row there as well as a
  // new count here.
  EXPECT_EQ(dialog.At(7576).items.size(), 12u);
  for (int id : {7902, 7903, 7904}) EXPECT_TRUE(dialog.Enabled(id)) << id;

  // The index is the item's place in the list and the object its code. The start flag covers both
  // the object start and the number of objects, fields 7902 and 7903; the source flag covers field
  // 7904.
  struct Choice {
    const char* item;
    int index;
    int object;
    bool start;
    bool source;
  };
  // The items fall into three groups: the first five use start, count and source, the next four
  // use none of them, and the last three use the source alone.
  const Choice choices[] = {
      {"DNP3 DI to DO", 0, 10, true, true},         {"DNP3 DO", 1, 12, true, true},
      {"DNP3 AO-16", 2, 40, true, true},            {"DNP3 AO-32", 3, 41, true, true},
      {"DNP3 Float", 4, 100, true, true},           {"Time", 5, 50, false, false},
      {"Global Time", 6, 55, false, false},         {"Freeze all counters", 7, 20, false, false},
      {"Freeze & clear all counters", 8, 21, false, false}, {"Enable Unsolicited", 9, 61, false, true},
      {"Disable Unsolicited", 10, 62, false, true}, {"Internal Indication Register", 11, 80, false, true},
  };
  for (const Choice& c : choices) {
    DialogRun run(kTxDnp3, 5, 48);
    // A leftover in parameter 6, for which the dialog has no field here. OK must bring its value
    // from 77 to 0 and leave its kind and sub-bytes 1 and 2 as they are.
    run.Cell().param[6] = Param(kParamRegister, 77, 1, 2);
    Korvane32::InstructionDialog& open = run.Open();
    // The texts are typed before the item is chosen, while these fields are still enabled.
    // Choosing "Time" then has to discard "5", "#R9" and "#R10".
    configtest::Type(open, {{7901, "300"}, {7902, "5"}, {7903, "#R9"}, {7904, "#R10"}, {7905, ""}});
    ASSERT_TRUE(open.SelectItem(7576, c.item));
    EXPECT_EQ(open.Enabled(7902), c.start) << c.item;
    EXPECT_EQ(open.Enabled(7903), c.start) << c.item;
    EXPECT_EQ(open.Enabled(7904), c.source) << c.item;
    ASSERT_EQ(Describe(open.Ok()), "accepted") << c.item;
    const FUNCTYPE& cell = run.Cell();
    EXPECT_EQ(cell.code, 186);
    EXPECT_TRUE(Same(cell.param[0], Param(kParamIntConst, 300))) << c.item;  // no range
    // Parameter 2 carries the choice twice: the list index as its value and the object code as its
    // first sub-byte. "DNP3 AO-32" gives value 3 with sub-byte 41.
    EXPECT_TRUE(Same(cell.param[2], Param(kParamIntConst, c.index, static_cast<std::uint8_t>(c.object), 0))) << c.item;
    // A field the choice does not use leaves its parameter without a kind, despite the text typed
    // earlier. The start was typed as a constant and the count and source as registers, hence the
    // different kinds expected.
    EXPECT_EQ(cell.param[3].kind, c.start ? kParamIntConst : 0) << c.item;
    EXPECT_EQ(cell.param[4].kind, c.start ? kParamRegister : 0) << c.item;
    EXPECT_EQ(cell.param[5].kind, c.source ? kParamRegister : 0) << c.item;
    EXPECT_TRUE(Same(cell.param[6], Param(kParamRegister, 0, 1, 2))) << c.item;  // only its value is reset
    // The reference cell points at the run's own cell, so this assignment changes what it shows.
    // The layout checks therefore have to come before it.
    run.Cell() = SavedAndReloaded(cell);
    EXPECT_EQ(run.Open().SelectedItem(7576), c.item);
  }

  const char* caption = "DNP3 Tx";
  const std::string rtu = Refused("Invalid RTU address.\n.Enter a local register or constant.", caption, 7901);
  const std::string status = Refused("Invalid status register.\nMust enter a local register", caption, 7905);
  const std::string start = Refused("Invalid object start.", caption, 7902);
  const std::string count = Refused("Invalid number of objects.", caption, 7903);
  const std::string source = Refused("Invalid source register.\nMust enter a local register.", caption, 7904);
  // The order here is the order of the checks: the status register, 7905, comes right after the
  // address and before the object start, 7902. The row with both of those wrong expects the status
  // refusal.
  const std::vector<std::pair<int, const char*>> valid = {{7901, "1"}, {7905, ""}, {7902, "0"}, {7903, "1"}, {7904, ""}};
  // A blank start and a blank count are accepted, as are operands that are not constants. The
  // limit of 249 applies to constants, so 250 is refused in either field.
  const std::vector<TypedCase> cases = {
      {kTxDnp3, {}, "accepted"},
      {kTxDnp3, {{7901, "#R1"}, {7905, "#R2"}, {7902, "249"}, {7903, "249"}, {7904, "#R3"}}, "accepted"},
      {kTxDnp3, {{7902, "#R4"}, {7903, "#T1"}}, "accepted"},  // any operand; only constants have a range
      {kTxDnp3, {{7902, ""}, {7903, ""}}, "accepted"},
      {kTxDnp3, {{7901, "#T1"}}, rtu},
      {kTxDnp3, {{7901, ""}}, rtu},
      {kTxDnp3, {{7905, "5"}}, status},
      {kTxDnp3, {{7902, "250"}}, start},
      {kTxDnp3, {{7902, "junk"}}, start},
      {kTxDnp3, {{7903, "250"}}, count},
      {kTxDnp3, {{7904, "9"}}, source},
      {kTxDnp3, {{7905, "5"}, {7902, "250"}}, status},
      {kTxDnp3, {{7902, "250"}, {7904, "9"}}, start},
  };
  for (const TypedCase& c : cases) ExpectOutcome(c, {}, valid);

  // A reloaded transmit shows every value again.
  DialogRun run(kTxDnp3, 5, 48);
  Korvane32::InstructionDialog& open = run.Open();
  ASSERT_TRUE(open.SelectItem(7576, "DNP3 AO-32"));
  configtest::Type(open, {{7900, "Setpoints"}, {7901, "#R1"}, {7905, "#R2"}, {7902, "10"}, {7903, "#R3"}, {7904, "#R4"}});
  ASSERT_EQ(Describe(open.Ok()), "accepted");
  run.Cell() = SavedAndReloaded(run.Cell());
  // The count typed as #R3 must come back as a register and not as a number, which shows that its
  // kind was saved along with its value.
  Korvane32::InstructionDialog& again = run.Open();
  EXPECT_EQ(again.Text(7900), "Setpoints");
  EXPECT_EQ(again.Text(7901), "#R1");
  EXPECT_EQ(again.Text(7905), "#R2");
  EXPECT_EQ(again.SelectedItem(7576), "DNP3 AO-32");
  EXPECT_EQ(again.Text(7902), "10");
  EXPECT_EQ(again.Text(7903), "#R3");
  EXPECT_EQ(again.Text(7904), "#R4");
}

}  // namespace loggerasciidnp3test
