// The PLC and fieldbus comms dialogs: what each field accepts, the cell each
// accepted OK builds (the layouts the code generators read), what a cell
// shows when reopened, and refusals that name the field and leave the cell
// as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DeviceDialogTestSupport.h"
#include "DialogTestSupport.h"
#include "ParameterBuilders.h"

using namespace instructiontest;
using Korvane32::kCommentField;

namespace {

// Command numbers that open the dialogs; a TypedCase starts with one and DialogRun takes one. They
// are not the codes stored in a cell: OK in 7186 leaves code 117, in 7187 code 118, in 7190 code
// 121 and in 7208 code 129.
constexpr int kTxModbus = 7186;
constexpr int kRxModbus = 7187;
constexpr int kInline = 7190;
constexpr int kAds = 7193;
constexpr int kTxMac = 7184;
constexpr int kRxMac = 7185;
constexpr int kTx4C = 7191;
constexpr int kRx4C = 7192;
constexpr int kTxOmron = 7207;
constexpr int kRxOmron = 7208;
constexpr int kIdec = 7276;

using devicedialogtest::Same;

// Tx and Rx share fields 7901 (RTU), 7903 (address) and 7904 (points), but 7902 is the source
// register on Tx and the destination offset on Rx. Cases with two faults pin the order of the
// checks: RTU comes before address, and points before register.
TEST(PlcFieldbusCommsDialogs, ModbusFieldsAreCheckedInOrder) {
  const char* modbus = "Modbus";
  const std::string rtu = Refused("Invalid RTU address.", modbus, 7901);
  const std::string address = Refused("Invalid Modbus address.", modbus, 7903);
  // Expected for L followed by a number that is too large or negative. L without a plain number
  // behind it, as in L#R1 or a bare L, gets the ordinary address message instead.
  const std::string extended = Refused("Invalid extended Modbus address.", modbus, 7903);
  const std::string points = Refused("Invalid number of points.", modbus, 7904);
  const std::string offset = Refused("Invalid destination offset value.", modbus, 7902);
  // Fields read as plain numbers add a second line with the reason and the range. The range is
  // part of the expected text, so a changed bound in the dialog needs the same change here.
  const std::string addressPast = Refused("Invalid Modbus address.\nOut of range. Enter a number from 1 to 49999.", modbus, 7903);
  const std::string addressNoNumber = Refused("Invalid Modbus address.\nNot a number. Enter a number from 1 to 49999.", modbus, 7903);
  const std::string offsetPast = Refused("Invalid destination offset value.\nOut of range. Enter a number from -9999 to 9999.", modbus, 7902);
  // Valid values for all four fields. A case's own entries must win over these, so a case lists
  // just what it changes and the empty Tx case is accepted as it stands.
  const std::vector<std::pair<int, const char*>> tx = {{7901, "1"}, {7902, "#R1"}, {7903, "40001"}, {7904, "10"}};
  const std::vector<std::pair<int, const char*>> rx = {{7901, "1"}, {7902, "0"}, {7903, "40001"}, {7904, "10"}};
  // Without L the address runs from 1 to 49999. With L, 465535 passes while 465536 and 165536
  // fail, so one upper limit on the whole number would not do: the last five digits may reach
  // 65535. Points run from 1 to 123, or come from a register such as #R9.
  const std::vector<TypedCase> txCases = {
      {kTxModbus, {}, "accepted"},
      {kTxModbus, {{7902, "#R100.3"}}, "accepted"},
      {kTxModbus, {{7902, "#F1"}}, Refused("Invalid register.", modbus, 7902)},
      {kTxModbus, {{7902, "5"}}, Refused("Invalid register.", modbus, 7902)},
      {kTxModbus, {{7901, "0"}}, rtu},
      {kTxModbus, {{7901, "256"}}, rtu},
      {kTxModbus, {{7901, "#R4"}}, "accepted"},
      {kTxModbus, {{7901, "junk"}}, rtu},
      {kTxModbus, {{7901, "0"}, {7903, "0"}}, rtu},  // the first field at fault is named
      {kTxModbus, {{7903, "49999"}}, "accepted"},
      {kTxModbus, {{7903, "50000"}}, addressPast},
      {kTxModbus, {{7903, "0"}}, addressPast},
      {kTxModbus, {{7903, ""}}, addressNoNumber},
      {kTxModbus, {{7903, "L400001"}}, "accepted"},
      {kTxModbus, {{7903, "l12"}}, "accepted"},
      {kTxModbus, {{7903, "L465535"}}, "accepted"},
      {kTxModbus, {{7903, "L465536"}}, extended},
      {kTxModbus, {{7903, "L165536"}}, extended},
      {kTxModbus, {{7903, "L-5"}}, extended},
      {kTxModbus, {{7903, "L#R1"}}, address},
      {kTxModbus, {{7903, "L"}}, address},
      {kTxModbus, {{7904, "123"}}, "accepted"},
      {kTxModbus, {{7904, "124"}}, points},
      {kTxModbus, {{7904, "0"}}, points},
      {kTxModbus, {{7904, "#R9"}}, "accepted"},
      {kTxModbus, {{7904, "junk"}, {7902, "#F1"}}, points},  // points are read before the register
  };
  for (const TypedCase& c : txCases) ExpectOutcome(c, {}, tx);
  // The form of the address decides the offset's range. A plain address takes -9999 to 9999; an L
  // address takes 0 down to -65535, so 5 is refused there although it is fine with 40001. With L
  // the offset also has separate messages for a wrong kind (#R1), for unreadable text and for a
  // bad value. Rx takes one point more than Tx, 124.
  const std::vector<TypedCase> rxCases = {
      {kRxModbus, {{7902, "-9999"}}, "accepted"},
      {kRxModbus, {{7902, "9999"}}, "accepted"},
      {kRxModbus, {{7902, "10000"}}, offsetPast},
      {kRxModbus, {{7902, "-10000"}}, offsetPast},
      {kRxModbus, {{7904, "124"}}, "accepted"},
      {kRxModbus, {{7904, "125"}}, points},
      {kRxModbus, {{7903, "L400001"}, {7902, "0"}}, "accepted"},
      {kRxModbus, {{7903, "L400001"}, {7902, "-65535"}}, "accepted"},
      {kRxModbus, {{7903, "L400001"}, {7902, "5"}}, offset},
      {kRxModbus, {{7903, "L400001"}, {7902, "-65536"}}, offset},
      {kRxModbus, {{7903, "L400001"}, {7902, "#R1"}}, Refused("Invalid destination offset type.", modbus, 7902)},
      {kRxModbus, {{7903, "L400001"}, {7902, "what"}}, Refused("Invalid destination offset.", modbus, 7902)},
  };
  for (const TypedCase& c : rxCases) ExpectOutcome(c, {}, rx);
}

// OK writes the cell and a second Open reads it back, so both directions of the layout are held:
// param[0] RTU, param[1] register or offset, param[2] address, param[3] points.
TEST(PlcFieldbusCommsDialogs, ModbusCellsHoldTheLayoutAndShowItAgain) {
  DialogRun tx(kTxModbus, 5, 48);
  ASSERT_EQ(tx.OkWith({{kCommentField, "Pump"}, {7901, "3"}, {7902, "#R100.3"}, {7903, "L412"}, {7904, "8"}}),
            "accepted");
  EXPECT_EQ(tx.Cell().code, 117);
  EXPECT_EQ(CellText(tx.Cell()), "Pump");
  EXPECT_TRUE(Same(tx.Cell().param[0], Param(kParamIntConst, 3)));
  // The bit suffix in #R100.3 changes the operand's kind. Just the kind is compared here; the
  // reopened text further down covers the register and bit numbers.
  EXPECT_EQ(tx.Cell().param[1].kind, kParamRegisterBit);
  // The L is not stored as a character. It survives as the long constant kind, whereas the plain
  // 40001 below is stored as an integer constant; without that difference a reopened dialog could
  // not tell L412 from 412.
  EXPECT_TRUE(Same(tx.Cell().param[2], LongConst(412)));
  EXPECT_TRUE(Same(tx.Cell().param[3], Param(kParamIntConst, 8)));
  tx.Open();
  EXPECT_EQ(tx.dialog->Text(7903), "L412");
  EXPECT_EQ(tx.dialog->Text(7902), "#R100.3");
  EXPECT_EQ(tx.dialog->Text(32101), "Register:");
  // The label's range has to agree with the limits checked on OK, where 123 points pass and 124
  // fail.
  EXPECT_EQ(tx.dialog->Text(32102), "No. of Points (1 - 123):");

  DialogRun rx(kRxModbus, 5, 48);
  ASSERT_EQ(rx.OkWith({{7901, "3"}, {7902, "-9999"}, {7903, "40001"}, {7904, "124"}}), "accepted");
  EXPECT_EQ(rx.Cell().code, 118);
  EXPECT_TRUE(Same(rx.Cell().param[1], Param(kParamIntConst, -9999)));
  EXPECT_TRUE(Same(rx.Cell().param[2], Param(kParamIntConst, 40001)));
  // The ladder file keeps the low 16 bits: the offset comes back as 55537.
  rx.Cell().param[1].value = 55537;
  // 55537 is 65536 - 9999, so the dialog has to read a stored offset as a signed 16-bit value.
  // Shown unsigned, it would be past 9999 and the next OK would refuse the dialog's own text.
  rx.Open();
  EXPECT_EQ(rx.dialog->Text(7902), "-9999");
  // The address must not get the signed treatment of the offset: 40001 is above 32767 and would
  // come back as -25535.
  EXPECT_EQ(rx.dialog->Text(7903), "40001");
  // The window title is a different text from the caption of the refusals, which is just "Modbus"
  // for both directions.
  EXPECT_EQ(rx.dialog->Caption(), "MODBUS Comms: Request Data");
  EXPECT_EQ(rx.dialog->Text(32101), "Dest. Offset (-9999 to 9999):");
}

// Each range is tried at its ends and just past them. No filled fields are passed, so a row must
// itself type whatever has to be valid before the field it tests.
TEST(PlcFieldbusCommsDialogs, OtherDevicesAcceptOnlyTheirRanges) {
  // Logger numbers 256 and 257 matter because the cell keeps that number in the small sub1 member:
  // cut to a byte, 257 would become a valid 1. MAC cards run from 1 to 10 on Tx but from 0 on Rx,
  // where 0 means no card. The IDEC rows fill one more field each time, so that the next field is
  // the first one at fault; its data length ends at 100.
  const std::vector<TypedCase> cases = {
      {kInline, {{7901, "255"}}, "accepted"},
      {kInline, {{7901, "0"}}, Refused("Invalid RTU address.\nOut of range. Enter a number from 1 to 255.", "Inline Comms", 7901)},
      {kInline, {{7901, "256"}}, Refused("Invalid RTU address.\nOut of range. Enter a number from 1 to 255.", "Inline Comms", 7901)},
      {kAds, {{7901, "1"}, {7903, "1024"}}, "accepted"},
      {kAds, {{7901, "1"}, {7903, "1025"}}, Refused("Invalid register number.\nOut of range. Enter a number from 1 to 1024.", "Inline Comms", 7903)},
      {kAds, {{7901, "1"}, {7903, "0"}}, Refused("Invalid register number.\nOut of range. Enter a number from 1 to 1024.", "Inline Comms", 7903)},
      {kAds, {{7901, "0"}, {7903, "1"}}, Refused("Invalid logger number.\nOut of range. Enter a number from 1 to 255.", "Inline Comms", 7901)},
      {kAds, {{7901, "256"}, {7903, "1"}}, Refused("Invalid logger number.\nOut of range. Enter a number from 1 to 255.", "Inline Comms", 7901)},
      {kAds, {{7901, "257"}, {7903, "1"}}, Refused("Invalid logger number.\nOut of range. Enter a number from 1 to 255.", "Inline Comms", 7901)},
      {kAds, {{7901, "255"}, {7903, "1"}}, "accepted"},
      {kTxMac, {{7901, "63"}, {7902, "10"}, {7903, "#R1"}}, "accepted"},
      {kTxMac, {{7901, "64"}, {7902, "10"}, {7903, "#R1"}}, Refused("Invalid RTU number.\nOut of range. Enter a number from 1 to 63.", "MAC800 Tx", 7901)},
      {kTxMac, {{7901, "1"}, {7902, "0"}, {7903, "#R1"}}, Refused("Invalid card number.\nOut of range. Enter a number from 1 to 10.", "MAC800 Tx", 7902)},
      {kTxMac, {{7901, "1"}, {7902, "1"}, {7903, "?"}}, Refused("Invalid register number", "MAC800 Tx", 7903)},
      {kRxMac, {{7901, "1"}}, "accepted"},  // all ten cards 0: no card
      {kRxMac, {{7901, "0"}}, Refused("Invalid RTU address.\nOut of range. Enter a number from 1 to 63.", "MAC800 Rx", 7901)},
      {kRxMac, {{7901, "1"}, {7911, "11"}}, Refused("Invalid card number.\nOut of range. Enter a number from 0 to 10.", "MAC800 Rx", 7911)},
      {kRxMac, {{7901, "1"}, {7905, "-1"}}, Refused("Invalid card number.\nOut of range. Enter a number from 0 to 10.", "MAC800 Rx", 7905)},
      {kTx4C, {{7901, "2"}, {7902, "255"}}, "accepted"},
      {kTx4C, {{7901, "3"}, {7902, "1"}}, Refused("Invalid port number.\nOut of range. Enter a number from 1 to 2.", "4C Comms Tx", 7901)},
      {kTx4C, {{7901, "0"}, {7902, "1"}}, Refused("Invalid port number.\nOut of range. Enter a number from 1 to 2.", "4C Comms Tx", 7901)},
      {kRx4C, {{7901, "1"}, {7902, "0"}}, Refused("Invalid device number.\nOut of range. Enter a number from 1 to 255.", "4C Comms Rx", 7902)},
      {kRx4C, {{7901, "1"}, {7902, "256"}}, Refused("Invalid device number.\nOut of range. Enter a number from 1 to 255.", "4C Comms Rx", 7902)},
      {kIdec, {{7901, "0"}, {7902, "255"}, {7903, "#R1"}, {7904, "7"}, {7905, "#R2"}}, "accepted"},
      {kIdec, {{7901, "250"}}, Refused("Invalid RTU address.", "IDEC Comms", 7901)},
      {kIdec, {{7901, "1"}, {7902, "256"}}, Refused("Invalid message type.", "IDEC Comms", 7902)},
      {kIdec, {{7901, "1"}, {7902, "#R1.1"}}, Refused("Invalid message type.", "IDEC Comms", 7902)},
      {kIdec, {{7901, "1"}, {7902, "1"}, {7903, "#F1"}}, Refused("Invalid status register.", "IDEC Comms", 7903)},
      {kIdec, {{7901, "1"}, {7902, "1"}, {7903, "1"}, {7904, ""}}, Refused("Invalid data address.", "IDEC Comms", 7904)},
      {kIdec, {{7901, "1"}, {7902, "1"}, {7903, "1"}, {7904, "1"}, {7905, "101"}},
       Refused("Invalid data length", "IDEC Comms", 7905)},
      {kIdec, {{7901, "1"}, {7902, "1"}, {7903, "1"}, {7904, "1"}, {7905, "100"}}, "accepted"},
  };
  for (const TypedCase& c : cases) ExpectOutcome(c);
}

// The Omron command sits in param[0].sub1 and picks the highest PLC address: 999 for command 16,
// 235 for 12 and 1999 for 6. Tx types the register in 7902 and the PLC address in 7903; Rx has the
// two the other way round.
TEST(PlcFieldbusCommsDialogs, OmronAddressBoundFollowsTheCommand) {
  // Builds the step that puts a command into the cell before the dialog is used. The inner lambda
  // copies sub1, since the outer parameter is gone by the time the step runs.
  const auto command = [](int sub1) { return [sub1](DialogRun& run) { run.Cell().param[0].sub1 = sub1; }; };
  const std::vector<std::pair<int, const char*>> filled = {{7901, "5"}, {7904, "30"}};
  ExpectOutcome({kTxOmron, {{7902, "#R1"}, {7903, "999"}}, "accepted"}, command(16), filled);
  ExpectOutcome({kTxOmron, {{7902, "#R1"}, {7903, "1000"}},
                 Refused("Invalid PLC data address.\nAllowed range is 0-999.\nOut of range. Enter a number from 0 to 999.", "Omron", 7903)},
                command(16), filled);
  // 236 would pass under command 16, so this refusal shows that the bound comes from the command
  // in the cell and not from one fixed limit.
  ExpectOutcome({kTxOmron, {{7902, "#R1"}, {7903, "236"}},
                 Refused("Invalid PLC data address.\nAllowed range is 0-235.\nOut of range. Enter a number from 0 to 235.", "Omron", 7903)},
                command(12), filled);
  ExpectOutcome({kRxOmron, {{7903, "#R1"}, {7902, "1999"}}, "accepted"}, command(6), filled);
  ExpectOutcome({kRxOmron, {{7903, "#R1"}, {7902, "-1"}},
                 Refused("Invalid PLC data address.\nAllowed range is 0-1999.\nOut of range. Enter a number from 0 to 1999.", "Omron", 7902)},
                command(6), filled);
  // With no command in the cell the refusal goes to the command list, 7576, because there is no
  // address range to check against yet.
  ExpectOutcome({kRxOmron, {{7903, "#R1"}, {7902, "1"}}, Refused("No command selected.", "Omron", 7576)}, {}, filled);
  // No command is set here either, yet the refusal names 7901: the PLC address is checked before
  // the command.
  ExpectOutcome({kRxOmron, {{7901, "100"}}, Refused("Invalid PLC address.\nAllowed range is 0-99.\nOut of range. Enter a number from 0 to 99.", "Omron", 7901)});
  const std::string local = "Invalid RTU register.\nMust specify a local register (#R...).";
  // A bit of a register is not enough; the field needs a whole local register, so #R1.2 is refused
  // although #R1 passes.
  ExpectOutcome({kTxOmron, {{7902, "#R1.2"}, {7903, "1"}}, Refused(local, "Omron", 7902)}, command(12), filled);
  // 286 is 256 + 30. The cell keeps the length in sub1, so a check made after cutting the number
  // to a byte would see 30 and accept it.
  for (const char* length : {"0", "31", "286"})
    ExpectOutcome({kTxOmron, {{7902, "#R1"}, {7903, "1"}, {7904, length}},
                   Refused("Invalid data length.\nAllowed range is 1-30.\nOut of range. Enter a number from 1 to 30.", "Omron", 7904)},
                  command(12), filled);
}

// A number field the dialog reads itself takes the whole text: a number
// with anything after it is refused with the field's message, never kept as
// the number it starts with; blanks around it and a sign are taken, and an
// empty field reads 0.
struct NumberField {
  // The number that opens the dialog, not to be confused with commandCode, which is a value inside
  // the cell.
  int command;
  int id;
  // Both bounds are inclusive. The lowest also decides what an empty field does: it reads 0, which
  // is accepted just where lowest is 0 or less.
  int lowest;
  int highest;
  const char* message;  // the field's own refusal
  const char* caption;
  // Valid text for the fields other than the tested one, so that a refusal can come from the
  // tested field alone.
  std::vector<std::pair<int, const char*>> filled;
  // 0 leaves the cell as it is. The two Omron rows need a value because their address range
  // depends on it: 16 gives 0 to 999.
  int commandCode = 0;  // the Omron command the cell holds
};

// A number field's refusal: its own message, then why and its range.
std::string NumberRefusal(const NumberField& field, const char* why) {
  // For the logger number and "Out of range." this gives "Invalid logger number.", a line break,
  // then "Out of range. Enter a number from 1 to 255.". A message may hold a line break of its
  // own, as the Omron ones do.
  return Refused(std::string(field.message) + "\n" + why + " Enter a number from " + std::to_string(field.lowest) +
                     " to " + std::to_string(field.highest) + ".",
                 field.caption, field.id);
}

TEST(PlcFieldbusCommsDialogs, NumberFieldsTakeTheWholeText) {
  // A new row gets the whole set of good and bad texts below. The Modbus offset and the Omron
  // address are the rows whose range includes 0, so they are the ones that accept an empty field.
  const std::vector<NumberField> fields = {
      {kTxModbus, 7903, 1, 49999, "Invalid Modbus address.", "Modbus", {{7901, "1"}, {7902, "#R1"}, {7904, "10"}}},
      {kRxModbus, 7902, -9999, 9999, "Invalid destination offset value.", "Modbus",
       {{7901, "1"}, {7903, "40001"}, {7904, "10"}}},
      {kAds, 7901, 1, 255, "Invalid logger number.", "Inline Comms", {{7903, "1"}}},
      {kAds, 7903, 1, 1024, "Invalid register number.", "Inline Comms", {{7901, "1"}}},
      {kTx4C, 7901, 1, 2, "Invalid port number.", "4C Comms Tx", {{7902, "1"}}},
      {kRx4C, 7902, 1, 255, "Invalid device number.", "4C Comms Rx", {{7901, "1"}}},
      {kTxOmron, 7903, 0, 999, "Invalid PLC data address.\nAllowed range is 0-999.", "Omron",
       {{7901, "5"}, {7902, "#R1"}, {7904, "30"}}, 16},
      {kTxOmron, 7904, 1, 30, "Invalid data length.\nAllowed range is 1-30.", "Omron",
       {{7901, "5"}, {7902, "#R1"}, {7903, "1"}}, 12},
  };
  for (const NumberField& field : fields) {
    SCOPED_TRACE(std::to_string(field.command) + " " + std::to_string(field.id));
    // Holding field by reference is fine, as the step is used up within the same turn of the loop.
    // It has to run before OK, which reads the command to choose the address range.
    const auto prepare = [&field](DialogRun& run) {
      if (field.commandCode != 0) run.Cell().param[0].sub1 = static_cast<std::uint8_t>(field.commandCode);
    };
    const std::string lowest = std::to_string(field.lowest);
    const std::string highest = std::to_string(field.highest);
    const std::vector<std::string> accepted = {lowest, highest, " " + lowest + " ", "+" + highest, "\t" + highest};
    // 4294967297 is 2^32 + 1 and would wrap to 1 in 32 bits, a value inside each range in the
    // table. The last text does not fit 64 bits either. Both must count as out of range, not as
    // something other than a number.
    const std::vector<std::string> past = {std::to_string(field.lowest - 1), std::to_string(field.highest + 1),
                                           "4294967297", "-99999999999999999999"};
    // Several of these start with a number the field would accept, so a reader that stops at the
    // first odd character would keep it. Even "1.0" is refused for a whole number field, and so is
    // a sign with no digits.
    const std::vector<std::string> noNumber = {highest + "abc", lowest + "x", highest + ",5", lowest + ".0",
                                               lowest + " 4", "1,5", "3 4", "12abc", "abc", "+", "-", "x"};
    for (const std::string& text : accepted)
      ExpectOutcome({field.command, {{field.id, text.c_str()}}, "accepted"}, prepare, field.filled);
    for (const std::string& text : past)
      ExpectOutcome({field.command, {{field.id, text.c_str()}}, NumberRefusal(field, "Out of range.")}, prepare,
                    field.filled);
    for (const std::string& text : noNumber)
      ExpectOutcome({field.command, {{field.id, text.c_str()}}, NumberRefusal(field, "Not a number.")}, prepare,
                    field.filled);
    // Left empty the field reads 0: kept where the field takes 0, no number where it does not.
    for (const char* text : {"", "   "})
      ExpectOutcome({field.command, {{field.id, text}},
                     field.lowest <= 0 ? "accepted" : NumberRefusal(field, "Not a number.")},
                    prepare, field.filled);
  }
}

// The ADS limits are floats: any text that is not one float ("abc" too), or
// one past what a float holds, is refused at its field with why and the
// float's range rather than kept as 0, another number or an infinity; only an
// empty field reads 0.
TEST(PlcFieldbusCommsDialogs, AdsLimitsAreWholeFloats) {
  const std::vector<std::pair<int, const char*>> filled = {{7901, "1"}, {7903, "1"}};
  // Both limits go through the same texts; just the field and the first line of the refusal
  // differ.
  const std::pair<int, const char*> limits[] = {{7904, "Invalid minimum value."}, {7905, "Invalid maximum value."}};
  // The bounds are printed with six digits, so the largest float, 3.4028235e38, lies slightly
  // above the printed maximum and is still accepted further down.
  const std::string range = " Enter a number from -3.40282e+38 to 3.40282e+38.";
  for (const auto& [id, message] : limits) {
    // "inf" and "nan" are listed because the C library's float readers take them as numbers; the
    // dialog must not.
    for (const char* text : {"abc", "1,5", "12abc", "3 4", "1.5.", ".", "-.5x", "e3", "inf", "nan", "-"})
      ExpectOutcome({kAds, {{id, text}}, Refused(std::string(message) + "\nNot a number." + range, "Inline Comms", id)},
                    {}, filled);
    // 4e38 is past the largest float and would turn into an infinity. 1e-50 is smaller than the
    // smallest float above zero and would silently become 0, so it counts as out of range too.
    for (const char* text : {"4e38", "-4e38", "1e-50"})
      ExpectOutcome({kAds, {{id, text}}, Refused(std::string(message) + "\nOut of range." + range, "Inline Comms", id)},
                    {}, filled);
  }
  const std::pair<const char*, float> read[] = {{"", 0.0f},         {"   ", 0.0f},  {" -2.5e1 ", -25.0f},
                                                 {"+.5", 0.5f},      {"7", 7.0f},   {"3.4028235e38", 3.4028235e38f},
                                                 {"-3.4028235e38", -3.4028235e38f}};
  for (const auto& [text, value] : read) {
    DialogRun ads(kAds, 5, 48);
    ASSERT_EQ(ads.OkWith({{7901, "1"}, {7903, "1"}, {7904, text}, {7905, text}}), "accepted") << text;
    float low = 1, high = 1;
    // The four bytes of the float lie at the very start of the parameter, with no kind in front,
    // so they are copied out as raw bytes rather than read as an operand.
    std::memcpy(&low, &ads.Cell().param[1], 4);
    std::memcpy(&high, &ads.Cell().param[2], 4);
    EXPECT_EQ(low, value) << text;
    EXPECT_EQ(high, value) << text;
  }
}

// These cells pack several fields into one parameter. Param takes the kind, the value, then sub1
// and sub2, and the checks show which dialog field lands in which member.
TEST(PlcFieldbusCommsDialogs, PackedCellsHoldTheirLayoutAndShowItAgain) {
  DialogRun inlineRun(kInline, 5, 48);
  Korvane32::InstructionDialog& flow = inlineRun.Open();
  flow.SetText(7901, "12");
  ASSERT_TRUE(flow.SelectItem(7902, "Read end day vol"));
  ASSERT_EQ(Describe(flow.Ok()), "accepted");
  EXPECT_EQ(inlineRun.Cell().code, 121);
  // The list choice is stored as the pair 10 and 217, and the same pair has to lead back to the
  // same line when the dialog is reopened.
  EXPECT_TRUE(Same(inlineRun.Cell().param[1], Param(kParamIntConst, 10, 217)));
  EXPECT_EQ(inlineRun.Open().SelectedItem(7902), "Read end day vol");

  DialogRun ads(kAds, 5, 48);
  Korvane32::InstructionDialog& logger = ads.Open();
  configtest::Type(logger, {{7901, "1"}, {7903, "99"}, {7904, "-1.5"}, {7905, "250"}});
  ASSERT_TRUE(logger.SelectItem(7902, "LD4"));
  ASSERT_EQ(Describe(logger.Ok()), "accepted");
  // One parameter holds three fields: the register number 99 as value, logger 1 in sub1 and the
  // LD4 choice as 4 in sub2.
  EXPECT_TRUE(Same(ads.Cell().param[0], Param(kParamIntConst, 99, 1, 4)));
  float low = 0, high = 0;
  std::memcpy(&low, &ads.Cell().param[1], 4);
  std::memcpy(&high, &ads.Cell().param[2], 4);
  EXPECT_EQ(low, -1.5f);
  EXPECT_EQ(high, 250.0f);
  Korvane32::InstructionDialog& again = ads.Open();
  // A stored limit is shown with blanks in front. That works because the limit fields accept
  // blanks around a number, so an unchanged dialog can be confirmed again.
  EXPECT_EQ(again.Text(7904), "  -1.5");
  EXPECT_EQ(again.SelectedItem(7902), "LD4");

  DialogRun fourC(kTx4C, 5, 48);
  Korvane32::InstructionDialog& recloser = fourC.Open();
  configtest::Type(recloser, {{7901, "2"}, {7902, "17"}});
  ASSERT_TRUE(recloser.SelectItem(7903, "TRIP & LOCKOUT"));
  ASSERT_EQ(Describe(recloser.Ok()), "accepted");
  // The device number 17 is the value, while the port is stored counting from 0: port 2 becomes
  // sub1 1. The chosen operation is sub2.
  EXPECT_TRUE(Same(fourC.Cell().param[0], Param(kParamIntConst, 17, 1, 3)));

  DialogRun rx4C(kRx4C, 5, 48);
  // The same layout read the other way, from a cell built by hand: sub1 1 must show as port 2.
  rx4C.Cell().param[0] = Param(kParamIntConst, 200, 1);
  Korvane32::InstructionDialog& shown = rx4C.Open();
  EXPECT_EQ(shown.Text(7901), "2");
  EXPECT_EQ(shown.Text(7902), "200");

  DialogRun omron(kRxOmron, 5, 48);
  ASSERT_EQ(omron.Open().SelectItem(7576, "DM Area Read"), true);
  // Typed into the dialog that is already open, so the command chosen above still stands when OK
  // checks 1500 against that command's range.
  configtest::Type(*omron.dialog, {{7901, "7"}, {7902, "1500"}, {7903, "#R3"}, {7904, "12"}});
  ASSERT_EQ(Describe(omron.dialog->Ok()), "accepted");
  EXPECT_EQ(omron.Cell().code, 129);
  // Choosing "DM Area Read" stores command 6 beside PLC address 7, the command whose addresses run
  // to 1999 in the Omron test above.
  EXPECT_TRUE(Same(omron.Cell().param[0], Param(kParamIntConst, 7, 6)));
  // The PLC address and the data length share this parameter: 1500 as value and 12 in sub1.
  EXPECT_TRUE(Same(omron.Cell().param[2], Param(kParamIntConst, 1500, 12)));
  Korvane32::InstructionDialog& reopened = omron.Open();
  EXPECT_EQ(reopened.SelectedItem(7576), "DM Area Read");
  EXPECT_EQ(reopened.Text(7903), "#R3");
  EXPECT_EQ(reopened.Text(7904), "12");
}

}  // namespace
