// The module configuration dialogs: what each loads from an entry and what
// its OK stores in the entry's parameter bytes.
#include <gtest/gtest.h>

#include <string>

#include "ModelTestSupport.h"
#include "config/IOModuleConfigModels.h"

using namespace Korvane32;
using configtest::Choose;
using configtest::Describe;
using configtest::Refused;
using configtest::Type;

namespace {

// The slot is held twice, counted from 1 in slotNumber and from 0 in the record: slot 3 is stored
// as 2. Tests that change the slot check both.
IOModuleEntry Entry(std::uint8_t code, int slotNumber = 3) {
  IOModuleEntry entry;
  entry.record.moduleType = code;
  entry.record.slot = static_cast<std::uint8_t>(slotNumber - 1);
  entry.slotNumber = slotNumber;
  return entry;
}

// Several types share a dialog: 7, 8, 10, 12 and 50 open resource 86, while 2, 29, 31 and 77 open
// the generic one, 73.
TEST(ModuleDialogs, EachTypeGetsItsOwnDialog) {
  const struct {
    std::uint8_t code;
    int resource;
  } cases[] = {{1, 83}, {2, 73}, {7, 86}, {8, 86}, {9, 74}, {10, 86}, {12, 86}, {19, 87},
               {31, 73}, {50, 86}, {95, 85}, {29, 73}, {77, 73}};
  for (const auto& c : cases) {
    IOModuleEntry entry = Entry(c.code);
    EXPECT_EQ(MakeModuleConfigModel(entry)->Resource(), c.resource) << int{c.code};
  }
}

// Code 77 has no name to show, so the type box is empty, yet OK must leave the code as it was. The
// box is disabled, so the change from 29 to 30 comes from OK itself and not from a choice in the
// dialog.
TEST(ModuleDialogs, TheGenericDialogKeepsTheTypeAndStoresCode29As30) {
  const struct {
    std::uint8_t code;
    const char* shown;
    std::uint8_t stored;
  } cases[] = {{3, "GL-31", 3}, {13, "TJX/XT33", 13}, {24, "JB-31", 24}, {29, "VK-x", 30}, {77, "", 77}};
  for (const auto& c : cases) {
    IOModuleEntry entry = Entry(c.code);
    IOModuleGenericConfigModel model(entry);
    EXPECT_EQ(model.SelectedItem(IOModuleGenericConfigModel::kType), c.shown);
    EXPECT_FALSE(model.Enabled(IOModuleGenericConfigModel::kType));
    Type(model, {{IOModuleConfigModel::kSlot, "7"}});
    Choose(model, IOModuleGenericConfigModel::kScanPriority, "Low");
    EXPECT_EQ(Describe(model.Ok()), "accepted");
    EXPECT_EQ(entry.record.moduleType, c.stored) << int{c.code};
    EXPECT_EQ(entry.slotNumber, 7);
    // Typed slot 7 becomes 6 in the record, which counts from 0.
    EXPECT_EQ(entry.record.slot, 6);
    EXPECT_EQ(entry.record.scanPriority, 2);
  }
}

TEST(ModuleDialogs, QA34ScanRateIsStoredAndMustFitAByte) {
  IOModuleEntry entry = Entry(1);
  entry.record.params[0] = 2;
  QA34ModuleConfigModel model(entry);
  EXPECT_EQ(model.Text(QA34ModuleConfigModel::kScanRate), "2");
  Type(model, {{QA34ModuleConfigModel::kScanRate, "256"}});
  // 256 is the first number that no longer fits the parameter byte; stored by a plain cast it
  // would become 0. The refused OK must leave the loaded 2 in place.
  EXPECT_EQ(Describe(model.Ok()), Refused("Scan Rate must be a number from 0 to 255.", "Configure QA-31/34 Module",
                                          QA34ModuleConfigModel::kScanRate));
  EXPECT_EQ(entry.record.params[0], 2);
  // The same model goes on after a refusal: correcting the text is enough for the next OK to
  // succeed.
  Type(model, {{QA34ModuleConfigModel::kScanRate, "255"}});
  EXPECT_EQ(Describe(model.Ok()), "accepted");
  EXPECT_EQ(entry.record.params[0], 255);
}

// 0x85 is the failsafe bit 0x80 plus 0x05. OK writes the whole byte from the checkbox, so
// switching it off gives 0 and not 0x05, and switching it on gives exactly 0x80.
TEST(ModuleDialogs, OutputFailsafeClearsTheOtherBits) {
  IOModuleEntry entry = Entry(8);
  entry.record.params[0] = 0x85;
  QU32ModuleConfigModel model(entry);
  EXPECT_TRUE(model.Checked(QU32ModuleConfigModel::kFailsafe));
  model.SetChecked(QU32ModuleConfigModel::kFailsafe, false);
  ASSERT_EQ(Describe(model.Ok()), "accepted");
  EXPECT_EQ(entry.record.params[0], 0);
  model.SetChecked(QU32ModuleConfigModel::kFailsafe, true);
  ASSERT_EQ(Describe(model.Ok()), "accepted");
  EXPECT_EQ(entry.record.params[0], 0x80);
}

TEST(ModuleDialogs, QA40RangeLoadsAndStoresAllEightChannels) {
  // Loading is not one to one: 0x89 and 0x0C both show as 4-20 mA.
  const struct {
    std::uint8_t range;
    const char* shown;
  } loads[] = {{0x89, "4-20 mA"}, {0x00, "(none)"}, {0x81, "0-20 mA"}, {0x82, "+/-10V"},
               {0x83, "+/-5V, 20mA"}, {0x84, "+/-2.5V, 10mA"}, {0x0C, "4-20 mA"}};
  for (const auto& c : loads) {
    IOModuleEntry entry = Entry(19);
    entry.record.params[0] = c.range;
    QA40ModuleConfigModel model(entry);
    EXPECT_EQ(model.SelectedItem(QA40ModuleConfigModel::kRange), c.shown) << int{c.range};
  }
  IOModuleEntry entry = Entry(19);
  // Only the first channel's byte is set here. The dialog has one range for the module, so OK has
  // to write 0x81 to all eight bytes and stop before params[8].
  entry.record.params[0] = 0x89;
  QA40ModuleConfigModel model(entry);
  Choose(model, QA40ModuleConfigModel::kRange, "0-20 mA");
  ASSERT_EQ(Describe(model.Ok()), "accepted");
  for (int channel = 0; channel < 8; ++channel) EXPECT_EQ(entry.record.params[channel], 0x81) << channel;
  EXPECT_EQ(entry.record.params[8], 0);
}

// 0x85 matches no item in the list, so the selection is -1. OK must treat that as no choice made
// and keep the bytes, rather than turn -1 into a range.
TEST(ModuleDialogs, QA40RangeWithoutAPositionIsKeptUnlessChosen) {
  IOModuleEntry entry = Entry(19);
  for (int channel = 0; channel < 8; ++channel) entry.record.params[channel] = 0x85;
  QA40ModuleConfigModel model(entry);
  EXPECT_EQ(model.Selection(QA40ModuleConfigModel::kRange), -1);
  ASSERT_EQ(Describe(model.Ok()), "accepted");
  for (int channel = 0; channel < 8; ++channel) EXPECT_EQ(entry.record.params[channel], 0x85);
}

// The byte counts tenths of an ampere-hour, so 65 is 6.5 AH and 250 is 25 AH. 99 is a second value
// shown as 6.5 AH.
TEST(ModuleDialogs, FY4xCapacity) {
  const struct {
    std::uint8_t capacity;
    const char* shown;
  } cases[] = {{99, "6.5 AH"}, {65, "6.5 AH"}, {70, "7 AH"}, {100, "10 AH"}, {120, "12 AH"},
               {170, "17 AH"}, {180, "18 AH"}, {250, "25 AH"}};
  for (const auto& c : cases) {
    IOModuleEntry entry = Entry(95);
    entry.record.params[1] = c.capacity;
    FY41ModuleConfigModel model(entry);
    EXPECT_EQ(model.SelectedItem(FY41ModuleConfigModel::kCapacity), c.shown);
  }
  IOModuleEntry entry = Entry(95);
  entry.record.params[1] = 99;
  FY41ModuleConfigModel model(entry);
  // OK without any change still rewrites the entry: the loaded 99 becomes 65, the value of the
  // item shown, and params[0] becomes 1.
  ASSERT_EQ(Describe(model.Ok()), "accepted");
  EXPECT_EQ(entry.record.params[0], 1);
  EXPECT_EQ(entry.record.params[1], 65);
  Choose(model, FY41ModuleConfigModel::kCapacity, "25 AH");
  ASSERT_EQ(Describe(model.Ok()), "accepted");
  EXPECT_EQ(entry.record.params[1], 250);
}

using Q = QD40ModuleConfigModel;

// The texts follow each SetText on the slot, without an OK. Their control ids are consecutive, so
// id kFirstRegisterText + 7 is the eighth channel and reads #AI3.8 for slot 3.
TEST(QD40Dialog, RegisterTextsFollowTheSlotAsItIsTyped) {
  IOModuleEntry entry = Entry(9, 3);
  Q model(entry);
  EXPECT_EQ(model.Text(Q::kFirstRegisterText), "#AI3.1");
  EXPECT_EQ(model.Text(Q::kFirstRegisterText + 7), "#AI3.8");
  model.SetText(Q::kSlot, "1");
  EXPECT_EQ(model.Text(Q::kFirstRegisterText), "#AI1.1");
  model.SetText(Q::kSlot, "12");
  EXPECT_EQ(model.Text(Q::kFirstRegisterText), "#AI12.1");
  EXPECT_EQ(model.Text(Q::kFirstRegisterText + 4), "#AI12.5");
}

// A register text is read from its first digit to its end; one past #R2048,
// however long, or with anything after its number, is refused at its field
// rather than stored as none.
TEST(QD40Dialog, RegistersPastR2048OrWithTextAfterTheNumberAreRefused) {
  // The long numbers catch a reader that overflows: 4294967297 is 2^32 + 1 and would wrap to
  // register 1 in 32 bits, and the twenty nines do not fit 64 bits either.
  const struct {
    int id;
    const char* label;
  } fields[] = {{Q::kBaseRegister, "Base Reg"}, {Q::kOnRegister, "ON Status Reg"}, {Q::kOffRegister, "OFF Status Reg"}};
  for (const auto& field : fields)
    for (const char* text : {"#R2049", "2049", "#R20480", "#R4294967297", "99999999999999999999", "#R12abc",
                             "#R1,5", "#R3 4", "12x", "abc", "#Rx", "#R2048", "2048 ", "#R", ""}) {
      IOModuleEntry entry = Entry(9);
      Q model(entry);
      // All seven counters get a channel within 1 to 16, so a refusal can only come from the
      // register field under test.
      for (int k = 0; k < 7; ++k) model.SetText(Q::kFirstCounterChannel + k, "1");
      model.SetText(field.id, text);
      // The field keeps the text exactly as typed; it is judged only when OK is pressed.
      EXPECT_EQ(model.Text(field.id), text);
      const std::string_view typed = text;
      // A text of \"#R\" without digits counts as empty and a trailing blank is allowed, whereas
      // \"#Rx\" and \"abc\" are refused although they hold no digit either.
      const bool kept = typed == "#R2048" || typed == "2048 " || typed == "#R" || typed.empty();
      EXPECT_EQ(Describe(model.Ok()),
                kept ? "accepted"
                     : Refused(std::string(field.label) + " must be empty or a register from #R1 to #R2048.",
                               "Configure QD-40 Module", field.id))
          << field.label << " " << text;
    }
}

// Fills the dialog with values that differ from field to field, so that a swapped byte, nibble or
// bit shows up in the stored parameters, then loads the record into a second dialog to check the
// way back.
TEST(QD40Dialog, ParameterEncodings) {
  IOModuleEntry entry = Entry(9);
  Q model(entry);
  Choose(model, Q::kFirstCounterType, "Quad Count");
  Type(model, {{Q::kFirstCounterChannel, "16"}, {Q::kFirstCounterChannel + 1, "1"}});
  Choose(model, Q::kFirstCounterType + 1, "None");
  Type(model, {{Q::kBaseRegister, "#R2048"}, {Q::kOnRegister, "100"}, {Q::kOffRegister, "#R2049"},
               {Q::kUserType, "5"}, {Q::kPriority, "3"}});
  Choose(model, Q::kMapping, "DNP-3");
  Choose(model, Q::kFirstFilter, "10 mS");
  Choose(model, Q::kFirstFilter + 1, "AC Filter");
  Choose(model, Q::kFirstFilter + 3, "1 mS");
  model.SetChecked(Q::kFirstSoe, true);
  model.SetChecked(Q::kFirstSoe + 9, true);
  model.SetChecked(Q::kFirstInversion + 15, true);
  // A register past #R2048 is refused, never stored as none.
  ASSERT_EQ(Describe(model.Ok()), Refused("OFF Status Reg must be empty or a register from #R1 to #R2048.",
                                          "Configure QD-40 Module", Q::kOffRegister));
  Type(model, {{Q::kOffRegister, ""}});
  ASSERT_EQ(Describe(model.Ok()), "accepted");
  const std::uint8_t* p = entry.record.params;
  // The first two bytes hold the SOE boxes, one bit per channel from the lowest: index 0 gives
  // 0x01 in p[0], index 9 gives bit 1 of p[1], 0x02. The inversion boxes follow in the same way,
  // so index 15 is 0x80 in p[3].
  EXPECT_EQ(p[0], 0x01);
  EXPECT_EQ(p[1], 0x02);
  EXPECT_EQ(p[2], 0x00);
  EXPECT_EQ(p[3], 0x80);
  // Filters take four bits each, the lower nibble first: 10 mS is 3 and AC Filter is 7, giving
  // 0x73. The third filter was left alone and is 0, the fourth is 1 for 1 mS, giving 0x10.
  EXPECT_EQ(p[4], 0x73);
  EXPECT_EQ(p[5], 0x10);
  // A counter byte has the type in the upper nibble and the channel less one in the lower: Quad
  // Count on channel 16 is 0x30 + 15 = 0x3F. Type None on channel 1 is 0.
  EXPECT_EQ(p[6], 0x3F);
  EXPECT_EQ(p[7], 0x00);
  // The user type fills the lower five bits and the priority the upper three: 5 + 3 * 32 = 101.
  EXPECT_EQ(p[13], 5 + 3 * 32);
  // Register numbers are stored high byte first. 2048 is 0x0800, and the mapping shares the high
  // byte with it: 0x20 + 0x08 = 0x28.
  EXPECT_EQ(p[14], 0x28);
  EXPECT_EQ(p[15], 0x00);
  EXPECT_EQ(p[16] << 8 | p[17], 100);
  // An empty register is stored as 0, which loads as an empty text again.
  EXPECT_EQ(p[18] << 8 | p[19], 0);

  // Loaded again: the same controls, the empty register empty.
  Q again(entry);
  EXPECT_EQ(again.Text(Q::kBaseRegister), "#R2048");
  // The register was typed as a bare 100 but comes back in its full form.
  EXPECT_EQ(again.Text(Q::kOnRegister), "#R100");
  EXPECT_EQ(again.Text(Q::kOffRegister), "");
  EXPECT_EQ(again.SelectedItem(Q::kMapping), "DNP-3");
  EXPECT_EQ(again.SelectedItem(Q::kFirstCounterType), "Quad Count");
  EXPECT_EQ(again.Text(Q::kFirstCounterChannel), "16");
  EXPECT_EQ(again.Text(Q::kUserType), "5");
  EXPECT_EQ(again.Text(Q::kPriority), "3");
  EXPECT_TRUE(again.Checked(Q::kFirstSoe + 9));
  EXPECT_TRUE(again.Checked(Q::kFirstInversion + 15));
  EXPECT_EQ(again.SelectedItem(Q::kFirstFilter + 1), "AC Filter");
  // A second OK on the unchanged reloaded dialog must reproduce the record, so a copy is taken
  // before it.
  const IOModuleRecord before = entry.record;
  ASSERT_EQ(Describe(again.Ok()), "accepted");
  // The length of 32 is passed because the parameters contain zero bytes; without it the
  // comparison would end at p[2].
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry.record.params), 32),
            std::string(reinterpret_cast<const char*>(before.params), 32));
}

TEST(QD40Dialog, AllOnAndAllOff) {
  IOModuleEntry entry = Entry(9);
  Q model(entry);
  // The inversion boxes are all switched on first so that switching them off has something to
  // clear; the SOE boxes must stay on throughout.
  model.Command(Q::kSoeAllOn);
  model.Command(Q::kInvertAllOn);
  model.Command(Q::kInvertAllOff);
  for (int channel = 0; channel < 16; ++channel) {
    EXPECT_TRUE(model.Checked(Q::kFirstSoe + channel));
    EXPECT_FALSE(model.Checked(Q::kFirstInversion + channel));
  }
}

// The checks run channel, user type, priority. In the first case all three are wrong and only the
// channel is reported; the later cases correct one field at a time until the next check is
// reached.
TEST(QD40Dialog, NumbersThatDoNotFitTheirBitsAreRefusedInOrder) {
  const struct {
    int counterChannel;  // of counter 3
    const char* userType;
    const char* priority;
    std::string expected;
  } cases[] = {
      {17, "40", "9", Refused("DI Channel must be a number from 1 to 16.", "Configure QD-40 Module",
                              Q::kFirstCounterChannel + 2)},
      {0, "0", "0", Refused("DI Channel must be a number from 1 to 16.", "Configure QD-40 Module",
                            Q::kFirstCounterChannel + 2)},
      {16, "32", "9", Refused("User Type must be a number from 0 to 31.", "Configure QD-40 Module", Q::kUserType)},
      {16, "31", "8", Refused("Priority must be a number from 0 to 7.", "Configure QD-40 Module", Q::kPriority)},
      {16, "31", "7", "accepted"},
  };
  for (const auto& c : cases) {
    IOModuleEntry entry = Entry(9);
    const IOModuleRecord before = entry.record;
    Q model(entry);
    model.SetText(Q::kFirstCounterChannel + 2, std::to_string(c.counterChannel));
    // A new slot is typed as well, to show that a refused OK stores nothing: the slot stays 3 even
    // though 9 is valid.
    Type(model, {{Q::kUserType, c.userType}, {Q::kPriority, c.priority}, {Q::kSlot, "9"}});
    EXPECT_EQ(Describe(model.Ok()), c.expected);
    if (c.expected != "accepted") {
      EXPECT_EQ(entry.slotNumber, 3);
      EXPECT_EQ(entry.record.params[13], before.params[13]);
    } else {
      // The largest values of both fields fill the byte exactly: 31 + 7 * 32 = 255.
      EXPECT_EQ(entry.record.params[13], 31 + 7 * 32);
      EXPECT_EQ(entry.slotNumber, 9);
    }
  }
}

// The reader does not refuse anything itself: 0 and an empty text both become 256, a negative
// number becomes -1, and large numbers such as 999 come back unchanged.
TEST(ModuleDialogs, SlotNumbersAsTheListHoldsThem) {
  EXPECT_EQ(ReadSlotNumber("1"), 1);
  EXPECT_EQ(ReadSlotNumber("64"), 64);
  EXPECT_EQ(ReadSlotNumber("0"), 256);
  EXPECT_EQ(ReadSlotNumber(""), 256);
  EXPECT_EQ(ReadSlotNumber("256"), 256);
  EXPECT_EQ(ReadSlotNumber("300"), 300);
  EXPECT_EQ(ReadSlotNumber("999"), 999);
  EXPECT_EQ(ReadSlotNumber("-5"), -1);
}

}  // namespace
