// Every field that names the RTU or outside device an instruction talks to,
// in every family: a constant the cell cannot keep whole (a long or float
// constant, a number past the family's range) is refused at that field; the
// family's own range and a local register pass it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogTestSupport.h"

using namespace Korvane32;
using instructiontest::CommandOfClass;
using instructiontest::DialogRun;

namespace {

enum class Read { Operand, Number };  // parsed as an operand, or read as a plain number

struct RtuField {
  const char* className;
  int id;
  int lowest;
  int highest;  // 65535: any integer constant
  Read read = Read::Operand;
  std::vector<std::pair<int, const char*>> filled{};  // fields checked before it, made valid
};

// The field the dialog refuses with `text` typed in the RTU field; 0 when no
// field refuses, -1 when OK accepts.
int RefusedAt(const RtuField& row, const std::string& text, configtest::Entry entry) {
  DialogRun run(CommandOfClass(row.className), 5, 48);
  InstructionDialog& dialog = run.Open();
  for (const auto& [id, value] : row.filled) dialog.SetText(id, value);
  configtest::Enter(dialog, row.id, text, entry);
  const Refusal refusal = dialog.Ok();
  return refusal ? refusal->focus : -1;
}

const std::vector<RtuField> kRtuFields = {
    // RTU to RTU comms
    {"ladderDataCommsDlg", 7901, 0, 255},
    {"ladderGCU7CommsDlg", 7901, 1, 255, Read::Number},
    {"ladderRxUpdateLocalDlg", 7901, 0, 255, Read::Operand, {{7922, "10"}}},
    {"ladderRxUpdateNetwkDlg", 7901, 0, 255},
    {"ladderRxUpdateNetwkDlg", 7902, 0, 255, Read::Operand, {{7901, "1"}}},
    {"ladderRxUpdateSingleDlg", 7901, 0, 255},
    {"ladderTxUpdateLogsDlg", 7901, 0, 255},
    // PLC and fieldbus comms
    {"ladderModbusCommsDlg", 7901, 1, 255},
    {"ladderINLINECommsDlg", 7901, 1, 255, Read::Number},
    {"ladderMAC800TxCommsDlg", 7901, 1, 63, Read::Number},
    {"ladderMAC800RxCommsDlg", 7901, 1, 63, Read::Number},
    {"ladderIDECCommsDlg", 7901, 0, 249},
    {"ladderErDNP3CommsDlg", 7901, 0, 249},
    // images, event logs, clock
    {"ladderRxPicDlg", 7901, 0, 249},
    {"ladderTxPicDlg", 7901, 1, 249},
    {"ladderEventLogCommsDlg", 7901, 0, 65535},
    {"ladderEventLogClearDlg", 7901, 0, 65535},
    {"ladderRxEventLogPeriodDlg", 7901, 0, 65535},
    {"ladderSyncDlg", 7901, 1, 255, Read::Number},
    // field devices
    {"ladderHARTCommsDlg", 7902, 1, 249, Read::Number},
    {"ladderMT2PCCommsDlg", 7901, 1, 249, Read::Number, {{7902, "#R1"}}},
    {"ladderSTICCommsDlg", 7901, 0, 65535},
    {"ladderMercuryCommsDlg", 7901, 0, 65535},
    // PLC data transfers
    {"ladderTS5000CommsDlg", 7901, 1, 255},
    {"ladderMtranCommsDlg", 7901, 0, 255},
    {"ladderGESNPXCommsDlg", 7902, 0, 249},
    // loggers, ASCII, DNP3 master
    {"ladderRDLCommsDlg", 7901, 0, 65535},
    {"ladderMonWSCommsDlg", 7901, 0, 249},
    {"ladderYSICommsDlg", 7901, 0, 249},
    {"ladderRxASCIICommsDlg", 7901, 0, 249},
    {"ladderTxASCIICommsDlg", 7901, 0, 249},
    {"ladderRxDNP3CommsDlg", 7901, 0, 249},
    {"ladderTxDNP3CommsDlg", 7901, 0, 65535},
    // loggers, GPS, relays, remote outputs
    {"ladderRxDatatakerCommsDlg", 7901, 0, 249},
    {"ladderRxGPSDataDlg", 7901, 0, 249},
    {"ladderAlstomCommsDlg", 7901, 0, 249},
    {"ladderGERelayCommsDlg", 7901, 0, 249},
    {"ladderBCLARCCommsDlg", 7901, 0, 249},
    {"ladderDATRANCommsDlg", 7901, 0, 249},
    // user-defined, traffic controller, recloser, PEEK
    {"ladderRxUserCommsDlg", 7901, 0, 249},
    {"ladderTxUserCommsDlg", 7901, 0, 249},
    {"ladderTSCCommsDlg", 7901, 0, 255},
    {"ladderCOOPERCommsDlg", 7901, 0, 255},
    {"ladderPEEKCommsDlg", 7901, 0, 255},
    // broadcast, satellite, radio, Genisys
    {"ladderMIERCommsDlg", 7901, 0, 255},
    {"ladderTANDBERGCommsDlg", 7901, 0, 255},
    {"ladderTRIO_ECommsDlg", 7901, 0, 255},
    {"ladderSS_RADIOCommsDlg", 7901, 0, 255},
    {"ladderSER_SSPACommsDlg", 7901, 0, 255},
    {"ladderSM6615CommsDlg", 7901, 0, 127},
    {"ladderTT4030CommsDlg", 7901, 0, 255},
    {"ladderTxMGENISYSCommsDlg", 7901, 0, 65535},
    {"ladderRxMGENISYSCommsDlg", 7901, 0, 65535},
};

TEST(RtuNumberFields, RefuseWhatNamesNoRtuAndPassTheFamilysRange) {
  for (const RtuField& row : kRtuFields) {
    SCOPED_TRACE(std::string(row.className) + " " + std::to_string(row.id));
    ASSERT_NE(CommandOfClass(row.className), 0);
    // Past 16 and 32 bits, also longer than the edit is wide: taken whole and refused.
    // And a number followed by anything else, never taken as the number it starts with.
    std::vector<std::string> refused = {"70000",      "65537",      "-1",         "2147483648",
                                        "4294967295", "4294967296", "-2147483649", "99999999999999999999",
                                        "2.5",        "12abc",      "1,5",        "3 4"};
    if (row.highest < 65535) refused.push_back(std::to_string(row.highest + 1));
    if (row.lowest > 0) refused.push_back(std::to_string(row.lowest - 1));
    for (const configtest::Entry entry : configtest::kEntries)
      for (const std::string& text : refused)
        EXPECT_EQ(RefusedAt(row, text, entry), row.id) << text << " " << configtest::EntryName(entry);
    std::vector<std::string> passed = {std::to_string(row.lowest), std::to_string(row.highest)};
    if (row.read == Read::Operand) passed.push_back("#R5");
    for (const std::string& text : passed) EXPECT_NE(RefusedAt(row, text, configtest::Entry::Paste), row.id) << text;
  }
}

}  // namespace
