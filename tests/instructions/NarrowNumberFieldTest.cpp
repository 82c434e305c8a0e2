// Every number field of the instruction dialogs that keeps its number in a
// narrow part of the cell (a byte, 16 bits, a range of the family's): a
// number typed or pasted at either end of its range is kept, and one past
// it, however far (past 16 or 32 bits too, longer than the edit is wide), is
// refused at that field with the field's own text and its range, never cut or
// kept as another number.
#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

#include "DialogTestSupport.h"

using namespace Korvane32;
using instructiontest::CommandOfClass;
using configtest::EntryName;
using instructiontest::DialogRun;
using configtest::Entry;

namespace {

struct NarrowField {
  const char* className;
  int id;
  long long lowest;
  long long highest;
  const char* message;                                // the field's own refusal
  std::vector<std::pair<int, const char*>> filled{};  // fields checked before it, made valid
};

const std::vector<std::pair<int, const char*>> kPidOperands = {
    {7903, "#R1"},  {7904, "#R2"},  {7905, "#R3"},  {7910, "#R4"},  {7911, "#R5"},  {7912, "#R6"},
    {7906, "#R7"},  {7907, "#R8"},  {7908, "#R9"},  {7909, "#R10"}, {7914, "#R11"}, {7915, "#R12"},
    {7913, "#R13"}, {7916, "#R14"}, {7917, "#R15"}, {7902, "1"}};

std::vector<std::pair<int, const char*>> AdvancedPidOperands() {
  std::vector<std::pair<int, const char*>> operands = kPidOperands;
  operands.insert(operands.end(), {{7918, "#R16"}, {7919, "#R17"}});
  return operands;
}

const std::vector<NarrowField> kNarrowFields = {
    // plain number fields kept as a 16-bit integer constant
    {"ladderPIDDlg", 7902, 1, 16, "Invalid block number."},
    {"ladderPIDDlg", 7901, 0, 65535, "Invalid sample period.", kPidOperands},
    {"ladderPID_ADVDlg", 7901, 0, 65535, "Invalid sample period.", AdvancedPidOperands()},
    {"ladderGCU7CommsDlg", 7901, 1, 255, "Invalid RTU address."},
    {"ladderGCU7CommsDlg", 7932, 0, 240, "Invalid NDT.", {{7901, "1"}}},
    {"ladderMAC800TxCommsDlg", 7901, 1, 63, "Invalid RTU number."},
    {"ladderMAC800TxCommsDlg", 7902, 1, 10, "Invalid card number.", {{7901, "1"}}},
    {"ladderMAC800RxCommsDlg", 7901, 1, 63, "Invalid RTU address."},
    {"ladderMAC800RxCommsDlg", 7902, 0, 10, "Invalid card number.", {{7901, "1"}}},
    {"ladderOmronCommsDlg", 7901, 0, 99, "Invalid PLC address.\nAllowed range is 0-99."},
    {"ladderSyncDlg", 7901, 1, 255, "Invalid RTU address."},
    // number fields the family reads itself into a byte or a range
    {"ladderADSCommsDlg", 7901, 1, 255, "Invalid logger number.", {{7903, "1"}}},
    {"ladderADSCommsDlg", 7903, 1, 1024, "Invalid register number.", {{7901, "1"}}},
    {"ladder4CTxCommsDlg", 7901, 1, 2, "Invalid port number.", {{7902, "1"}}},
    {"ladder4CTxCommsDlg", 7902, 1, 255, "Invalid device number.", {{7901, "1"}}},
    {"ladderShaftEncCommsDlg", 7901, 1, 8, "Invalid ID.\nAllowed range is 1-8.", {{7902, "1"}, {7903, "#R1"}}},
    {"ladderShaftEncCommsDlg", 7902, 1, 16, "Invalid port number.\nAllowed range is 1-16.",
     {{7901, "1"}, {7903, "#R1"}}},
    {"ladderHARTCommsDlg", 7901, 0, 15, "Invalid device number.\nAllowed range is 0-15.",
     {{7902, "1"}, {7903, "#R1"}}},
    {"ladderPagerDlg", 7902, 1, 5, "Invalid pager sequence.", {{7903, "#R1.1"}}},
    {"ladderNECRxCommsDlg", 7901, 0, 9, "Invalid region.\nAllowed range is 0-9."},
    {"ladderNECRxCommsDlg", 7902, 1, 249, "Invalid DCU ID.\nAllowed range 1-249.", {{7901, "0"}}},
    {"ladderABCommsDlg", 7901, 0, 250, "Invalid PLC address.\nAllowed range is 0-250."},
    {"ladderModbusCommsDlg", 7903, 1, 49999, "Invalid Modbus address.", {{7901, "1"}, {7902, "#R1"}, {7904, "1"}}},
};

// The refusal OK gives with `text` entered in the row's field, as
// "message | focus", or "accepted".
std::string NarrowOutcome(const NarrowField& row, const std::string& text, Entry entry) {
  DialogRun run(CommandOfClass(row.className), 5, 48);
  InstructionDialog& dialog = run.Open();
  for (const auto& [id, value] : row.filled) dialog.SetText(id, value);
  configtest::Enter(dialog, row.id, text, entry);
  EXPECT_EQ(dialog.Text(row.id), text) << "the edit holds the whole text";
  const Refusal refusal = dialog.Ok();
  return refusal ? refusal->message + " | " + std::to_string(refusal->focus) : "accepted";
}

TEST(NarrowNumberFields, KeepTheEndsOfTheirRangeAndRefuseEveryNumberPastThem) {
  for (const NarrowField& row : kNarrowFields) {
    SCOPED_TRACE(std::string(row.className) + " " + std::to_string(row.id));
    const int command = CommandOfClass(row.className);
    ASSERT_NE(command, 0);
    const std::string refused = std::string(row.message) + "\nOut of range. Enter a number from " +
                                std::to_string(row.lowest) + " to " + std::to_string(row.highest) + ". | " +
                                std::to_string(row.id);
    for (const Entry entry : configtest::kEntries)
      for (const long long kept : {row.lowest, row.highest}) {
        const std::string outcome = NarrowOutcome(row, std::to_string(kept), entry);
        EXPECT_TRUE(outcome.find(" | " + std::to_string(row.id)) == std::string::npos)
            << kept << " " << EntryName(entry) << ": " << outcome;
      }
    std::vector<std::string> past = {std::to_string(row.lowest - 1), std::to_string(row.highest + 1),
                                     "65536",      "-1",          "-32769",     "2147483647", "2147483648",
                                     "4294967295", "4294967296",  "-2147483648", "-2147483649",
                                     "99999999999999999999"};
    for (const std::string& text : past) {
      long long number = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
      if (error == std::errc() && number >= row.lowest && number <= row.highest) continue;
      for (const Entry entry : configtest::kEntries)
        EXPECT_EQ(NarrowOutcome(row, text, entry), refused) << text << " " << EntryName(entry);
    }
  }
}

// A text that is not one number ("abc" is no 0, "12abc" no 12, "1,5" no 1)
// is refused at the field with its own text and its range; left empty, the
// field reads 0, kept where the field takes 0.
TEST(NarrowNumberFields, RefuseEveryTextThatIsNotOneNumber) {
  for (const NarrowField& row : kNarrowFields) {
    SCOPED_TRACE(std::string(row.className) + " " + std::to_string(row.id));
    const std::string refused = std::string(row.message) + "\nNot a number. Enter a number from " +
                                std::to_string(row.lowest) + " to " + std::to_string(row.highest) + ". | " +
                                std::to_string(row.id);
    const std::string lowest = std::to_string(row.lowest);
    const std::string highest = std::to_string(row.highest);
    for (const std::string& text : {std::string("abc"), std::string("12abc"), std::string("1,5"), lowest + "x",
                                    highest + ".0", "-" + std::string(" ") + lowest, std::string("#Q")})
      EXPECT_EQ(NarrowOutcome(row, text, Entry::Paste), refused) << text;
    for (const char* empty : {"", "  "}) {
      const std::string outcome = NarrowOutcome(row, empty, Entry::Paste);
      if (row.lowest <= 0)
        EXPECT_TRUE(outcome.find(" | " + std::to_string(row.id)) == std::string::npos) << outcome;
      else
        EXPECT_EQ(outcome, refused);
    }
  }
}

// Every plain number field of every family has a text to refuse a number
// past the 16 bits the cell keeps.
TEST(NarrowNumberFields, EveryPlainNumberFieldHasItsRefusal) {
  for (int command = 7107; command <= 7303; ++command) {
    const InstructionFamily* family = FamilyOfCommand(command);
    if (family == nullptr) continue;
    for (const FieldSpec& field : family->fields) {
      if (field.bind != Bind::IntConst) continue;
      EXPECT_STRNE(IntConstRefusal(field), "") << family->className << " " << field.id;
    }
  }
}

}  // namespace
