// The PLC data transfer dialogs (Fuji Micrex-F and NJ, TS5000, Minitran/
// Microtran, GE SNP-X) and the Fuji address notations: the checks in their
// order for each direction, the cell each accepted OK builds, what a saved
// and reloaded cell shows when reopened, and refusals that name the field and
// leave the cell as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceDialogTestSupport.h"
#include "DialogTestSupport.h"
#include "ParameterBuilders.h"
#include "instructions/FujiAddress.h"
#include "ladder/ElementStream.h"

using namespace instructiontest;

// Named: the test files are compiled in batches.
namespace plcdatatransfertest {

// Command numbers that open the dialogs, in receive and transmit pairs. The two directions of a
// family share field ids but not their meaning, so the tests below look up labels, limits and list
// items by direction. Two of the numbers, 7242 and 7262, are also expected back as the dialog's
// help context.
constexpr int kRxMicrex = 7242;
constexpr int kTxMicrex = 7243;
constexpr int kRxNJ = 7261;
constexpr int kTxNJ = 7262;
constexpr int kRxTs5000 = 7253;
constexpr int kTxTs5000 = 7254;
constexpr int kRxMtran = 7255;
constexpr int kTxMtran = 7256;
constexpr int kRxGe = 7273;
constexpr int kTxGe = 7274;

using devicedialogtest::Same;
using devicedialogtest::SavedAndReloaded;

// One address text and what must come of it. When `reads` is false, the area, number and shown
// text of the row are placeholders that the test doesn't look at.
struct AddressCase {
  // Chooses the reader and the writer together: true for the Micrex-F pair, false for the NJ pair.
  // The same text can differ between them: "W12" lacks its point for the Micrex-F, while the NJ
  // takes W with a plain number.
  bool micrex;
  const char* text;
  int areaBefore;  // the parameter's area before the text is read
  bool reads;
  int area;
  int number;
  const char* shown;  // the text it shows again
};

// Reads each text into a parameter, compares the whole parameter, then turns it back into text.
// The shown text may differ from the typed one, since case, blanks and alternative spellings are
// normalised: "W5.100" comes back as "D100" because area 5 has letters of its own.
TEST(FujiAddress, TextsReadIntoAreaAndNumberAndShowAgain) {
  // The NJ rows sit on the edges where one letter is split over several areas, each counting from
  // 0 again. M up to 63 is area 2, M64 to M2047 is area 7 and M2048 starts area 6, so M2047 is
  // stored as 2047 - 64 = 1983. L70 likewise becomes area 8, number 6, and D32768 becomes area 15,
  // number 0. For the Micrex-F, file number 300 keeps 300 - 256 = 44.
  const AddressCase cases[] = {
      {true, "w24.100", 0, true, 24, 100, "W24.100"},
      {true, "W5.100", 0, true, 5, 100, "D100"},
      {true, "W300.1", 0, true, 44, 1, "W44.1"},  // the file number's low eight bits
      {true, "W12", 0, false, 0, 0, ""},          // a file number needs its point
      {true, "WL7", 0, true, 20, 7, "WL7"},
      {true, "  bd 12 ", 0, true, 14, 12, "BD12"},
      {true, "TS5", 0, true, 10, 5, "TS5"},
      {true, "cr9", 0, true, 13, 9, "CR9"},
      {true, "100", 0, true, 0, 100, "B100"},  // no letters: the area stays
      {true, "100", 24, true, 24, 100, "W24.100"},
      {true, "", 0, true, 0, 0, "B0"},
      {true, "D65535", 0, true, 5, 65535, "D65535"},
      {true, "D65536", 0, false, 0, 0, ""},  // more than the cell keeps
      {true, "D-1", 0, false, 0, 0, ""},
      {true, "D", 0, true, 5, 0, "D0"},       // no number after the letters: 0
      {true, "Dabc", 0, false, 0, 0, ""},     // the rest must be one number
      {true, "D12abc", 0, false, 0, 0, ""},
      {true, "D1,5", 0, false, 0, 0, ""},
      {true, "Q5", 0, false, 0, 0, ""},
      {true, "W12.x", 0, false, 0, 0, ""},
      {false, "M63", 0, true, 2, 63, "M63"},
      {false, "M64", 0, true, 7, 0, "M64"},
      {false, "M2047", 0, true, 7, 1983, "M2047"},
      {false, "M2048", 0, true, 6, 0, "M2048"},
      {false, "L63", 0, true, 3, 63, "L63"},
      {false, "L70", 0, true, 8, 6, "L70"},
      {false, "D32767", 0, true, 12, 32767, "D32767"},
      {false, "D32768", 0, true, 15, 0, "D32768"},
      {false, "TR5", 0, true, 10, 5, "TR5"},
      {false, " cr 7", 0, true, 11, 7, "CR7"},
      {false, "y", 0, true, 0, 0, "Y0"},
      {false, "W65535", 0, true, 14, 65535, "W65535"},
      {false, "W65536", 0, false, 0, 0, ""},
      {false, "M-1", 0, false, 0, 0, ""},
      {false, "Q5", 0, false, 0, 0, ""},
      {false, "Mabc", 0, false, 0, 0, ""},
      {false, "M12abc", 0, false, 0, 0, ""},
      {false, "D1,5", 0, false, 0, 0, ""},
      {false, "", 0, false, 0, 0, ""},
  };
  for (const AddressCase& c : cases) {
    // The area goes in as the fourth argument and is one byte wide. It is preset because a
    // Micrex-F text without letters keeps it: "100" gives B100 over area 0 but W24.100 over area
    // 24.
    PARAMETER address = Param(kParamIntConst, 0, 0, static_cast<std::uint8_t>(c.areaBefore));
    // No row expects 777, so a reader that reports success without writing the number fails the
    // comparison below. That matters for texts without digits, such as "D" or an empty Micrex-F
    // address, which must store 0.
    address.value = 777;
    const PARAMETER before = address;
    const bool reads = c.micrex ? Korvane32::GetMicrexAddress(address, c.text) : Korvane32::GetFujiNJAddress(address, c.text);
    ASSERT_EQ(reads, c.reads) << c.text;
    if (!reads) {
      // A refused text must leave both the old area and the 777 in place. A reader that stored the
      // area before finding the number bad, as in "D65536", would fail here.
      EXPECT_TRUE(Same(address, before)) << c.text;
      continue;
    }
    EXPECT_TRUE(Same(address, Param(kParamIntConst, c.number, 0, static_cast<std::uint8_t>(c.area)))) << c.text;
    EXPECT_EQ(c.micrex ? Korvane32::MicrexAddressToText(address) : Korvane32::FujiNJAddressToText(address), c.shown)
        << c.text;
  }
  // Areas the NJ does not name show as its area 0.
  EXPECT_EQ(Korvane32::FujiNJAddressToText(Param(kParamIntConst, 3, 0, 16)), "Y3");
  // The largest area and number together: an area without letters of its own is written in the W
  // form with its file number and point.
  EXPECT_EQ(Korvane32::MicrexAddressToText(Param(kParamIntConst, 65535, 0, 255)), "W255.65535");
}

// Starts from a set of valid entries and spoils one or two fields at a time. The rows with two bad
// fields prove the order of the checks, since only the earlier field's refusal may appear.
TEST(PlcDataTransferDialogs, FujiChecksNumberAddressRegisterThenCountInTheDirectionsFields) {
  // What differs between the four dialogs. Receiving has the PLC address in 7902 and the local
  // register in 7903, and transmitting has them the other way round, so expected messages must
  // take their focus from these ids.
  struct Direction {
    int command;
    const char* caption;
    int addressField;
    int registerField;
    const char* countMessage;
    // A text this family's reader refuses. It can't be shared, because "W12" is a good NJ address.
    const char* badAddress;
  };
  const Direction directions[] = {
      {kRxMicrex, "Fuji Micrex-F", 7902, 7903, "Invalid number of registers.\nMust enter constant in range (1-106).", "W12"},
      {kTxMicrex, "Fuji Micrex-F", 7903, 7902, "Invalid number of registers.\nMust enter constant in range (1-58).", "W12"},
      {kRxNJ, "Fuji NJ Series", 7902, 7903, "Invalid number of registers.\nMust enter constant in range (1-106).", "Q5"},
      {kTxNJ, "Fuji NJ Series", 7903, 7902, "Invalid number of registers.\nMust enter constant in range (1-58).", "Q5"},
  };
  for (const Direction& d : directions) {
    // The direction follows from where the address field sits; it decides whether a count of 106
    // is accepted or is past the transmit limit of 58.
    const bool rx = d.addressField == 7902;
    const std::string number = Refused("Invalid PLC number.", d.caption, 7901);
    const std::string address = Refused("Invalid PLC data address.", d.caption, d.addressField);
    const std::string local = Refused("Invalid local register address.", d.caption, d.registerField);
    const std::string count = Refused(d.countMessage, d.caption, 7904);
    // Entries that pass in all four dialogs: "D100" reads in both notations, and 10 is below both
    // count limits. The cases below name only the fields they change.
    const std::vector<std::pair<int, const char*>> valid = {
        {7901, "2"}, {d.addressField, "D100"}, {d.registerField, "#R10"}, {7904, "10"}};
    const std::vector<TypedCase> cases = {
        {d.command, {}, "accepted"},
        {d.command, {{7901, "#R5"}}, "accepted"},  // any operand names the PLC
        {d.command, {{7901, "junk"}}, number},
        {d.command, {{d.addressField, d.badAddress}}, address},
        {d.command, {{d.registerField, "5"}}, local},
        {d.command, {{d.registerField, "#F1"}}, local},
        {d.command, {{7904, "58"}}, "accepted"},
        {d.command, {{7904, "106"}}, rx ? "accepted" : count},
        {d.command, {{7904, "107"}}, count},
        {d.command, {{7904, "0"}}, count},
        {d.command, {{7904, "#R1"}}, count},
        {d.command, {{7904, "70000"}}, count},  // a long constant
        {d.command, {{7904, " "}}, count},
        {d.command, {{7901, "junk"}, {d.addressField, d.badAddress}}, number},
        {d.command, {{d.addressField, d.badAddress}, {d.registerField, "5"}}, address},
        {d.command, {{d.registerField, "5"}, {7904, "0"}}, local},
    };
    for (const TypedCase& c : cases) ExpectOutcome(c, {}, valid);
    DialogRun run(d.command, 5, 48);
    Korvane32::InstructionDialog& dialog = run.Open();
    dialog.SetText(7901, "12345678");
    EXPECT_EQ(dialog.Text(7901), "12345678") << "an operand is taken whole, never cut into another number";
  }
  // The Micrex-F reads a bare number in the area the cell had, and refuses
  // any other text; an empty NJ address names no area.
  ExpectOutcome({kRxMicrex, {{7902, "5"}}, "accepted"}, {}, {{7901, "2"}, {7903, "#R10"}, {7904, "10"}});
  ExpectOutcome({kRxMicrex, {{7902, "Q5"}}, Refused("Invalid PLC data address.", "Fuji Micrex-F", 7902)}, {},
                {{7901, "2"}, {7903, "#R10"}, {7904, "10"}});
  ExpectOutcome({kRxNJ, {{7902, ""}}, Refused("Invalid PLC data address.", "Fuji NJ Series", 7902)}, {},
                {{7901, "2"}, {7903, "#R10"}, {7904, "10"}});
}

// Follows one receive and one transmit cell from a blank dialog through OK, saving and reopening.
// Between them the two runs cover both notations and both field orders.
TEST(PlcDataTransferDialogs, FujiCellsKeepTheAddressAndShowItAgainAfterAReload) {
  DialogRun rx(kRxMicrex, 5, 48);
  Korvane32::InstructionDialog& fresh = rx.Open();
  EXPECT_EQ(fresh.Caption(), "Data Comms: Rx from Fuji Micrex-F PLC");
  EXPECT_EQ(fresh.HelpContext(), 7242);
  EXPECT_EQ(fresh.Text(32101), "PLC Source Address:");
  EXPECT_EQ(fresh.Text(32102), "RTU Destination Register:");
  EXPECT_EQ(fresh.Text(7902), "B0");  // a new cell: area 0, number 0
  EXPECT_EQ(fresh.Text(7901), " ");
  EXPECT_EQ(fresh.Text(7904), " ");
  configtest::Type(fresh, {{7900, "Tank"}, {7901, "3"}, {7902, "w24.100"}, {7903, "#R40"}, {7904, "106"}});
  ASSERT_EQ(Describe(fresh.Ok()), "accepted");
  EXPECT_EQ(rx.Cell().code, 159);
  // "w24.100" is split here: the number 100 is the value and the file number 24 is the area byte.
  EXPECT_TRUE(Same(rx.Cell().param[1], Param(kParamIntConst, 100, 0, 24)));
  EXPECT_EQ(rx.Cell().param[2].kind, kParamRegister);
  EXPECT_TRUE(Same(rx.Cell().param[3], Param(kParamIntConst, 106)));
  // The cell is replaced by its saved and reloaded copy before reopening, so the texts checked
  // next come from what the stream keeps and not from the dialog that was just closed.
  rx.Cell() = SavedAndReloaded(rx.Cell());
  Korvane32::InstructionDialog& again = rx.Open();
  EXPECT_EQ(again.Text(7900), "Tank");
  EXPECT_EQ(again.Text(7901), "3");
  EXPECT_EQ(again.Text(7902), "W24.100");
  EXPECT_EQ(again.Text(7903), "#R40");
  EXPECT_EQ(again.Text(7904), "106");

  DialogRun tx(kTxNJ, 5, 48);
  Korvane32::InstructionDialog& nj = tx.Open();
  EXPECT_EQ(nj.Caption(), "Data Comms: Tx to Fuji NJ Series PLC");
  EXPECT_EQ(nj.HelpContext(), 7262);
  EXPECT_EQ(nj.Text(32101), "RTU Source Register:");
  EXPECT_EQ(nj.Text(32102), "PLC Destination Address:");
  EXPECT_EQ(nj.Text(7903), "Y0");
  configtest::Type(nj, {{7901, "#R2"}, {7902, "#R50"}, {7903, "M2100"}, {7904, "58"}});
  ASSERT_EQ(Describe(nj.Ok()), "accepted");
  EXPECT_EQ(tx.Cell().code, 179);
  // The address is typed in 7903 when transmitting, yet it lands in param[1], the same slot as
  // when receiving. M2100 lies past 2047, so it is stored as 2100 - 2048 = 52 in area 6, and the
  // reopened dialog must add the 2048 back.
  EXPECT_TRUE(Same(tx.Cell().param[1], Param(kParamIntConst, 52, 0, 6)));
  tx.Cell() = SavedAndReloaded(tx.Cell());
  Korvane32::InstructionDialog& njAgain = tx.Open();
  EXPECT_EQ(njAgain.Text(7901), "#R2");
  EXPECT_EQ(njAgain.Text(7902), "#R50");
  EXPECT_EQ(njAgain.Text(7903), "M2100");
  EXPECT_EQ(njAgain.Text(7904), "58");
}

// Fields 7901 and 7902 mean the same in both directions, but 7903 and 7904 are DI and AI counts
// when receiving and a DO point and its data when transmitting, with different ranges. A register
// passes in place of a constant; another operand such as "#T1" doesn't.
TEST(PlcDataTransferDialogs, Ts5000FieldsAreRegistersOrConstantsInTheDirectionsRanges) {
  const char* caption = "TS5000";
  const std::string rtu =
      Refused("Invalid RTU address.\nSpecify RTU address in range (1-255)\nor a local register.", caption, 7901);
  const std::string frame =
      Refused("Invalid frame number.\nSpecify a constant in range (1-256)\nor a local register.", caption, 7902);
  const std::string di =
      Refused("Invalid DI points.\nSpecify a constant in range (0-16)\nor a local register.", caption, 7903);
  const std::string ai = Refused("Invalid AI points.\nSpecify a constant in range (0-4)\nor a local register.", caption, 7904);
  const std::string point =
      Refused("Invalid DO point number.\nSpecify a constant in range (1-4)\nor a local register.", caption, 7903);
  const std::string data = Refused("Invalid DO data.\nSpecify a constant in range (0-1)\nor a local register.", caption, 7904);
  // 1 lies inside all six ranges, so the same entries suit both directions. 0 would not do, as the
  // RTU address, frame number and DO point start at 1.
  const std::vector<std::pair<int, const char*>> valid = {{7901, "1"}, {7902, "1"}, {7903, "1"}, {7904, "1"}};
  const std::vector<TypedCase> cases = {
      {kRxTs5000, {}, "accepted"},
      {kRxTs5000, {{7901, "255"}, {7902, "256"}, {7903, "0"}, {7904, "0"}}, "accepted"},
      {kRxTs5000, {{7903, "16"}, {7904, "4"}}, "accepted"},
      {kRxTs5000, {{7901, "#R1"}, {7902, "#R2"}, {7903, "#R3"}, {7904, "#R4"}}, "accepted"},
      {kRxTs5000, {{7901, "0"}}, rtu},
      {kRxTs5000, {{7901, "256"}}, rtu},
      {kRxTs5000, {{7901, "#T1"}}, rtu},
      {kRxTs5000, {{7902, "0"}}, frame},
      {kRxTs5000, {{7902, "257"}}, frame},
      {kRxTs5000, {{7903, "17"}}, di},
      {kRxTs5000, {{7903, "x"}}, di},
      {kRxTs5000, {{7904, "5"}}, ai},
      {kRxTs5000, {{7902, "0"}, {7903, "17"}}, frame},
      {kTxTs5000, {}, "accepted"},
      {kTxTs5000, {{7903, "4"}, {7904, "0"}}, "accepted"},
      {kTxTs5000, {{7903, "#R3"}, {7904, "#R4"}}, "accepted"},
      {kTxTs5000, {{7903, "0"}}, point},
      {kTxTs5000, {{7903, "5"}}, point},
      {kTxTs5000, {{7904, "2"}}, data},
      {kTxTs5000, {{7901, "0"}, {7904, "2"}}, rtu},
  };
  for (const TypedCase& c : cases) ExpectOutcome(c, {}, valid);

  DialogRun run(kTxTs5000, 5, 48);
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_EQ(dialog.Caption(), "Comms: Transmit Data to TS5000 RTU");
  EXPECT_EQ(dialog.Text(32101), "DO point no. :");
  EXPECT_EQ(dialog.Text(32102), "DO data :");
  // The comma operator finishes the typing before OK is pressed, so the outcome describes the
  // filled dialog.
  ASSERT_EQ(Describe((configtest::Type(dialog, {{7901, "12"}, {7902, "#R3"}, {7903, "4"}, {7904, "1"}}), dialog.Ok())),
            "accepted");
  EXPECT_EQ(run.Cell().code, 170);
  run.Cell() = SavedAndReloaded(run.Cell());
  Korvane32::InstructionDialog& again = run.Open();
  EXPECT_EQ(again.Text(7901), "12");
  EXPECT_EQ(again.Text(7902), "#R3");
  EXPECT_EQ(again.Text(7903), "4");
  EXPECT_EQ(again.Text(7904), "1");
  DialogRun rx(kRxTs5000, 5, 48);
  EXPECT_EQ(rx.Open().Text(32101), "No. of DI :");
  EXPECT_EQ(rx.Open().Text(32102), "No. of AI :");
}

// The cell keeps the chosen type as a position in the list, and each direction has its own list.
// The same index therefore names different types: 1 is Digital_Out when transmitting and
// Tx_Control_Data when receiving. Reordering the items would change what saved cells mean.
TEST(PlcDataTransferDialogs, MtranStoresTheTypeIndexOfTheDirectionsList) {
  const char* caption = "Microtran Comms";
  const std::string rtu =
      Refused("Invalid RTU address.\nSpecify RTU address in range (0-255)\nor a local register.", caption, 7901);
  const std::string station =
      Refused("Invalid station number.\nSpecify station number in range (0-255)\nor a local register.", caption, 7902);
  const std::string local = Refused("Invalid local register address.", caption, 7903);
  // The type list is left out, so these cases run with whatever item the dialog selects on
  // opening. The register has to be a real one: a constant or an empty text is refused.
  const std::vector<std::pair<int, const char*>> valid = {{7901, "1"}, {7902, "1"}, {7903, "#R1"}};
  const std::vector<TypedCase> cases = {
      {kRxMtran, {{7901, "0"}, {7902, "0"}}, "accepted"},
      {kRxMtran, {{7901, "255"}, {7902, "#R9"}}, "accepted"},
      {kRxMtran, {{7901, "256"}}, rtu},
      {kRxMtran, {{7902, "-1"}}, station},
      {kRxMtran, {{7903, "5"}}, local},
      {kTxMtran, {{7903, ""}}, local},
      {kTxMtran, {{7901, "256"}, {7903, ""}}, rtu},
  };
  for (const TypedCase& c : cases) ExpectOutcome(c, {}, valid);

  DialogRun tx(kTxMtran, 5, 48);
  // The transmit list ends at index 3, so 9 must fall back to the first item on opening. The 3 and
  // 4 are there to show that OK leaves the other bytes of the parameter alone.
  tx.Cell().param[2] = Param(kParamIntConst, 9, 3, 4);  // an index no list holds
  Korvane32::InstructionDialog& dialog = tx.Open();
  EXPECT_EQ(dialog.Caption(), "Comms: Transmit Data to Minitran/Microtran PLC");
  EXPECT_EQ(dialog.Text(32101), "Data Source Reg :");
  EXPECT_EQ(dialog.At(7576).items, (std::vector<std::string>{"Time_Date", "Digital_Out", "Analog_Out", "Pump_Setpt"}));
  EXPECT_EQ(dialog.SelectedItem(7576), "Time_Date");
  configtest::Type(dialog, {{7901, "#R1"}, {7902, "7"}, {7903, "#R2"}});
  ASSERT_TRUE(dialog.SelectItem(7576, "Pump_Setpt"));
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  EXPECT_EQ(tx.Cell().code, 172);
  // Pump_Setpt is the fourth item, so the old value 9 becomes 3.
  EXPECT_TRUE(Same(tx.Cell().param[2], Param(kParamIntConst, 3, 3, 4)));  // the sub-bytes stay
  tx.Cell() = SavedAndReloaded(tx.Cell());
  EXPECT_EQ(tx.Open().SelectedItem(7576), "Pump_Setpt");

  DialogRun rx(kRxMtran, 5, 48);
  Korvane32::InstructionDialog& receive = rx.Open();
  EXPECT_EQ(receive.Text(32101), "Destination Reg :");
  EXPECT_EQ(receive.At(7576).items, (std::vector<std::string>{"Ack", "Tx_Control_Data", "Tx_SF_Flags"}));
  EXPECT_EQ(receive.SelectedItem(7576), "Ack");
}

// Field 7901 is a free name here, not an operand, and leaving it empty doesn't stop the later
// checks: with the length also wrong, the refusal is the one for the length.
TEST(PlcDataTransferDialogs, GeSnpxKeepsThePlcNameAndChecksRtuAddressAndLength) {
  const char* caption = "GE SNP-X";
  const std::string rtu = Refused("Invalid RTU address.", caption, 7902);
  const std::string address = Refused("Invalid data address.", caption, 7903);
  const std::string length = Refused("Invalid data length.", caption, 7904);
  const std::vector<std::pair<int, const char*>> valid = {{7901, "PLC1"}, {7902, "1"}, {7903, "100"}, {7904, "1"}};
  // The rows mark the upper limits, 249 for the RTU address and 100 for the length, and show that
  // a length of 0 is taken. Address and length accept a register as well as a constant.
  const std::vector<TypedCase> cases = {
      {kRxGe, {{7902, "249"}, {7904, "0"}}, "accepted"},
      {kRxGe, {{7902, "#R300"}}, "accepted"},  // a register, whatever its number
      {kRxGe, {{7902, "250"}}, rtu},
      {kRxGe, {{7902, "70000"}}, rtu},  // a long constant would lose its upper bits
      {kRxGe, {{7902, ""}}, rtu},
      {kRxGe, {{7903, "#R2"}}, "accepted"},
      {kRxGe, {{7903, "#T2"}}, address},
      {kRxGe, {{7904, "100"}}, "accepted"},
      {kRxGe, {{7904, "101"}}, length},
      {kTxGe, {{7904, "#R8"}}, "accepted"},
      {kTxGe, {{7901, ""}, {7904, "101"}}, length},
  };
  for (const TypedCase& c : cases) ExpectOutcome(c, {}, valid);

  DialogRun run(kTxGe, 5, 48);
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_EQ(dialog.Caption(), "Data Comms: Tx to GE-Fanuc (SNP-X protocol)");
  // Typing 31 letters N and then XYZ makes 34 characters, so a name that kept even one too many
  // would end in X and fail the comparisons below.
  const std::string name(31, 'N');
  const std::string typed = name + "XYZ";  // the field takes 31 characters
  configtest::Type(dialog, {{7900, "Pumps"}, {7901, typed.c_str()}, {7902, "#R4"}, {7903, "#R5"}, {7904, "100"}});
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  EXPECT_EQ(run.Cell().code, 191);
  EXPECT_EQ(CellName(run.Cell()), name);  // 31 characters kept
  run.Cell() = SavedAndReloaded(run.Cell());
  Korvane32::InstructionDialog& again = run.Open();
  // The comment and the PLC name are two separate texts of the same cell. Both must survive the
  // reload, with the name at its full length, without one running into the other.
  EXPECT_EQ(again.Text(7900), "Pumps");
  EXPECT_EQ(again.Text(7901), name);
  EXPECT_EQ(again.Text(7902), "#R4");
  EXPECT_EQ(again.Text(7903), "#R5");
  EXPECT_EQ(again.Text(7904), "100");
}

}  // namespace plcdatatransfertest
