// The element table against the dialog families: every command an element
// row offers opens the dialog its row names, or the row says none does; and
// every family edits only codes whose rows name it.
#include <gtest/gtest.h>

#include <map>

#include "instructions/InstructionFamilies.h"
#include "ladder/ElementCodes.h"

namespace {

using Korvane32::FamilyOfCode;
using Korvane32::FamilyOfCommand;
using Korvane32::InstructionFamily;

using FamilyList = const std::vector<InstructionFamily>& (*)();
// The last test walks the families through these functions, so a new family list has to be added
// here or its codes go unchecked there. The functions return references, which lets that test keep
// and compare the addresses of families.
constexpr FamilyList kLists[] = {Korvane32::RungConditionFamilies, Korvane32::OutputFamilies,
                                 Korvane32::ProgramFlowFamilies,   Korvane32::ProcessCalcFamilies,
                                 Korvane32::ImageCaptureFamilies,  Korvane32::DnpExceptionReportFamilies,
                                 Korvane32::EventLogFamilies,      Korvane32::ClockTextFamilies,
                                 Korvane32::RtuDataCommsFamilies,  Korvane32::PlcFieldbusCommsFamilies,
                                 Korvane32::FieldDeviceCommsFamilies, Korvane32::PlcDataTransferFamilies,
                                 Korvane32::LoggerAsciiDnp3Families,
                                 Korvane32::LoggerRelayCommsFamilies,
                                 Korvane32::UserTrafficCommsFamilies,
                                 Korvane32::BroadcastRadioCommsFamilies};

// Goes from rows to families. A row has up to three commands, and 0 marks an unused slot. Older
// forms are left to the next test, because their command leads to a dialog that stores another
// code.
TEST(DialogTable, EveryCommandOpensTheDialogItsRowNamesOrTheRowSaysNone) {
  for (const ElementInfo& row : AllElements()) {
    if (row.menu.olderForm) continue;
    const int code = CodeByte(row.code);
    for (const MenuItem* item : {&row.menu.item, &row.menu.transmit, &row.menu.also}) {
      if (item->command == 0) continue;
      const InstructionFamily* family = FamilyOfCommand(item->command);
      // A row without a dialog must have commands that no family claims; there is nothing more to
      // compare, so the loop moves on.
      if (row.dialog == DialogFamily::None) {
        EXPECT_EQ(family, nullptr) << code << ": the row says no dialog edits it";
        continue;
      }
      // An ASSERT and not an EXPECT, because the lines below follow the pointer.
      ASSERT_NE(family, nullptr) << code << " " << item->command << ": the row names a dialog nobody built";
      EXPECT_EQ(family->dialog, row.dialog) << code;
      ASSERT_NE(family->FindCommand(item->command), nullptr) << code;
      // Sharing a dialog is not enough: the command must also store the code of this very row.
      EXPECT_EQ(family->FindCommand(item->command)->code, row.code) << code;
    }
  }
}

// Just the dialog is compared here. The code the command stores is that of the newer row, so
// comparing it with this row's code would fail.
TEST(DialogTable, AnOlderFormOpensTheDialogOfTheRowThatReplacedIt) {
  for (const ElementInfo& row : AllElements()) {
    if (!row.menu.olderForm) continue;
    const InstructionFamily* family = FamilyOfCommand(row.menu.item.command);
    ASSERT_NE(family, nullptr) << CodeByte(row.code);
    EXPECT_EQ(family->dialog, row.dialog) << CodeByte(row.code);
  }
}

// Goes the other way, from families to rows, and so catches a code a family claims without its row
// agreeing.
TEST(DialogTable, EachCodeIsEditedByOneFamilyThatItsRowNames) {
  std::map<int, const InstructionFamily*> editedBy;
  for (FamilyList list : kLists)
    for (const InstructionFamily& family : list()) {
      EXPECT_NE(family.dialog, DialogFamily::None) << family.className;
      EXPECT_FALSE(family.commands.empty()) << family.className;
      for (const Korvane32::CommandSpec& spec : family.commands) {
        const int code = CodeByte(spec.code);
        const ElementInfo* row = FindElement(spec.code);
        ASSERT_NE(row, nullptr) << code;
        EXPECT_EQ(row->dialog, family.dialog) << code << " in " << family.className;
        EXPECT_FALSE(row->menu.olderForm) << code << ": a dialog stores the newer form";
        EXPECT_NE(row->menu.item.command, 0) << code << ": a command opens it";
        // emplace reports false when the code is already in the map, so a second claim fails, even
        // one from the same family.
        EXPECT_TRUE(editedBy.emplace(code, &family).second) << code << ": two families edit it";
        // Compares addresses: the lookup must return the very object in the list, not an equal
        // copy.
        EXPECT_EQ(FamilyOfCode(CodeByte(spec.code)), &family) << code;
      }
    }
}

}  // namespace
