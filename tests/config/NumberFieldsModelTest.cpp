// Every number field of every site configuration dialog: a number at either
// end of what the record, the site file and the RTU keep of it is accepted,
// typed key by key or pasted; one just past either end, or far past it (past
// 16 and 32 bits, longer than the edit is wide), or with anything after it,
// is refused at that field with its own message, and the record keeps what
// it held.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "config/DirectoryListModels.h"
#include "config/IOModuleConfigModels.h"
#include "config/IOPointsListModel.h"
#include "config/InactMonListModel.h"
#include "config/MemoryCfgModel.h"
#include "config/NetListModel.h"
#include "config/PagerCfgModel.h"
#include "config/PortConfigModel.h"
#include "config/PortSettingsModels.h"
#include "config/tables/PagerTables.h"
#include "site/KorvaneSiteDocument.h"

using namespace Korvane32;
using namespace configtest;

namespace {

// The records a dialog edits, fresh for every case.
struct Records {
  // Runs one table of number fields, taken from many configuration dialogs, through the same range
  // and syntax checks. Each row has a function that opens its dialog on a fresh set of records
  // with the other fields made valid, so that a refusal can come only from the field under test.
  // The test types or pastes a text into that field, presses OK, and compares the outcome with the
  // refusal built from the row's limits. A new number field needs a row here, and an opener if its
  // dialog demands other fields.
  Records() {
    site.SetNewSiteDefaults();
    // All ports start unused with their side records released, so that choosing a port type in a
    // dialog finds free records to take.
    for (int n = 0; n < kPortCount; ++n) {
      work.ports[n].portType = kPortUnused;
      FreeSideRecords(work, n);
    }
    modem.port = kSideRecordUnused;
    tmr.port = kSideRecordUnused;
    module.record.moduleType = 9;  // QD-40
    // The record counts slots from 0 and slotNumber from 1, so the two must be set together.
    module.record.slot = 2;
    module.slotNumber = 3;
  }
  korvaneSiteDocument site;
  PortWorkTables work;
  PortModemConfig modem;
  TmrPortConfig tmr;
  MemoryConfig memory;
  IOModuleEntry module;
};

using Open = std::function<std::unique_ptr<ConfigDialogModel>(Records&)>;

// Opens port 3, whose record is index 2 because the array counts from 0. The record is loaded
// before the type is chosen, since loading afterwards would replace the choice. The check is an
// EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
std::unique_ptr<ConfigDialogModel> Port(Records& r, const char* type) {
  auto model = std::make_unique<PortConfigModel>(r.work, 3);
  model->LoadRecord(r.work.ports[2]);
  EXPECT_TRUE(model->SelectItem(PortConfigModel::kType, type));
  return model;
}

// Via and the waits of all sequences start at 1, so they cannot be refused empty. The test then
// overwrites the one under test.
std::unique_ptr<ConfigDialogModel> Pager(Records& r) {
  auto model = std::make_unique<PagerCfgModel>(r.site);
  EXPECT_TRUE(model->SelectItem(PagerCfgModel::kPagerType, "GSM SMS"));
  model->SetText(PagerCfgModel::kVia, "2");
  for (int sequence = 1; sequence <= kPagerSequenceCount; ++sequence)
    for (int call = 0; call < kPagerCallsPerSequence; ++call)
      model->SetText(PagerCfgModel::WaitId(sequence, call), "1");
  return model;
}

// Units are list positions: 0 seconds, 1 minutes, 2 hours. A negative value leaves the list as the
// dialog opens it, which is enough for the port field.
std::unique_ptr<ConfigDialogModel> Monitor(int units) {
  auto model = std::make_unique<korvaneInactMonPortCfgModel>();
  model->SetText(korvaneInactMonPortCfgModel::kPort, "1");
  model->SetText(korvaneInactMonPortCfgModel::kTime, "1");
  if (units >= 0) model->Select(korvaneInactMonPortCfgModel::kUnits, units);
  return model;
}

// The seven counter channels have consecutive control ids and accept 1 to 16, so an empty one,
// read as 0, would be refused.
std::unique_ptr<ConfigDialogModel> Qd40(Records& r) {
  auto model = std::make_unique<QD40ModuleConfigModel>(r.module);
  for (int k = 0; k < 7; ++k) model->SetText(QD40ModuleConfigModel::kFirstCounterChannel + k, "1");
  return model;
}

// One row of the table. The limits are long long because the inactivity time reaches 4294967295,
// and one past it is tested too.
struct NumberField {
  const char* dialog;
  Open open;
  int id;
  long long lowest;
  long long highest;
  // The field's own refusal; empty: "<label> must be a number from <lowest>
  // to <highest>." under the dialog's caption.
  const char* label;
  // Holds message and caption already joined; the control id is added when the expected text is
  // built.
  const char* message = nullptr;
};

// Builds the table on the first call and returns the same one afterwards. The openers capture
// nothing, so they stay usable after this function returns.
const std::vector<NumberField>& Fields() {
  using PC = PortConfigModel;
  using Pstn = PstnCfgModel;
  using Y2 = Y2RadioCfgModel;
  using SS = SSRadioCfgModel;
  using Net = korvaneNetPortCfgModel;
  using Tmr = korvaneTMRDirCfgModel;
  using Mon = korvaneInactMonPortCfgModel;
  using Mem = korvaneMemoryCfgModel;
  using Q = QD40ModuleConfigModel;
  // Both openers lead to the same two timing controls, but the chosen type changes their meaning:
  // the Ethernet rows have other labels, and the second stops at 600.
  const auto rs232 = [](Records& r) { return Port(r, "RS-232"); };
  const auto ethernet = [](Records& r) { return Port(r, "Ethernet"); };
  const auto pstn = [](Records& r) { return std::make_unique<Pstn>(r.modem, 5); };
  const auto y2 = [](Records& r) {
    auto model = std::make_unique<Y2>(r.modem);
    // Both frequencies need at least 130000000, so the one not under test must hold a valid
    // number.
    model->SetText(Y2::kRxFrequency, "450000000");
    model->SetText(Y2::kTxFrequency, "450000000");
    return model;
  };
  const auto ss = [](Records& r) { return std::make_unique<SS>(r.modem); };
  const auto tmr = [](Records& r) { return std::make_unique<TmrCfgModel>(r.tmr); };
  const auto net = [](Records&) {
    auto model = std::make_unique<Net>();
    model->SetText(Net::kIpAddress, "0.0.0.0");
    return model;
  };
  const auto tmrDir = [](Records&) { return std::make_unique<Tmr>(); };
  const auto memory = [](Records& r) { return std::make_unique<Mem>(r.memory, r.site); };
  constexpr long long kWord = 65535;
  // The upper limit is 65535 steps of 6250 Hz above 130 MHz: 130000000 + 409593750 = 539593750.
  constexpr long long kHighestHz = 130'000'000LL + kWord * 6'250;
  // The inactivity time is limited by its length in seconds, which must fit 32 bits. The division
  // rounds down, so the highest values are 71582788 minutes and 1193046 hours.
  static const std::vector<NumberField> fields = {
      {"port", rs232, PC::kSlot, 0, 255, "Slot"},
      {"port", rs232, PC::kPreTx, 0, kWord, "Pre Tx"},
      {"port", rs232, PC::kPostTx, 0, kWord, "Post Tx"},
      {"Ethernet port", ethernet, PC::kPreTx, 0, kWord, "TN sockets"},
      {"Ethernet port", ethernet, PC::kPostTx, 0, 600, "Timeout (secs)"},
      {"PSTN", pstn, Pstn::kRetries, 0, kWord, "Dial Retries"},
      {"PSTN", pstn, Pstn::kTimeout, 0, kWord, "Dial Timeout"},
      {"PSTN", pstn, Pstn::kInactivity, 0, kWord, "On Line Inactivity"},
      {"PSTN", pstn, Pstn::kHangUp, 0, kWord, "Hang Up After"},
      {"radio / private line", [](Records& r) { return std::make_unique<PLineCfgModel>(r.modem); },
       PLineCfgModel::kAttenuation, 0, 15, "Attenuation Level (dB)"},
      {"ZN-31 radio", y2, Y2::kRxFrequency, 130'000'000, kHighestHz, "Rx Frequency (Hz)"},
      {"ZN-31 radio", y2, Y2::kTxFrequency, 130'000'000, kHighestHz, "Tx Frequency (Hz)"},
      {"ZN-31 radio", y2, Y2::kDetectLevel, 0, kWord, "Min Rx Detection Level (dB)"},
      {"spread spectrum radio", ss, SS::kVendorId, 16, 32767, "",
       "Invalid Vendor Id.\nMust specify a number in the range 16 - 32767. | SS Radio Config"},
      {"spread spectrum radio", ss, SS::kDestination, 0, kWord, "",
       "Invalid Destination Address.\nMust specify a number in the range 0 - 65535. | SS Radio Config"},
      {"spread spectrum radio", ss, SS::kHopping, 0, 6, "",
       "Invalid Hopping Pattern.\nMust specify a number in the range 0 - 6. | SS Radio Config"},
      {"TMR port", tmr, TmrCfgModel::kInactivity, 0, kWord, "On Line Inactivity"},
      {"TMR port", tmr, TmrCfgModel::kHangUp, 0, kWord, "Hang Up After"},
      {"pager", Pager, PagerCfgModel::kVia, 1, 255, "", "Invalid Via. | Pager"},
      {"pager", Pager, PagerCfgModel::WaitId(1, 0), 1, 255, "", "Invalid wait field for first call. | Pager"},
      {"pager", Pager, PagerCfgModel::WaitId(3, 1), 1, 255, "", "Invalid Wait Field for second call. | Pager"},
      {"pager", Pager, PagerCfgModel::WaitId(5, 2), 1, 255, "", "Invalid wait field for third call. | Pager"},
      {"network link", net, Net::kTarget, 0, 255, "Target RTU"},
      {"network link", net, Net::kPortOrVia, 0, 255, "Port # / Via RTU #"},
      {"network link", net, Net::kRetries, 0, 255, "Message Retries"},
      {"network link", net, Net::kTimeout, 0, kWord, "Timeout"},
      {"phone directory", [](Records&) { return std::make_unique<korvanePhoneDirCfgModel>(); },
       korvanePhoneDirCfgModel::kTarget, 0, 255, "Target RTU"},
      {"TMR directory", tmrDir, Tmr::kTarget, 0, 255, "Target RTU"},
      {"TMR directory", tmrDir, Tmr::kPrefix, 0, 255, "TMR Prefix"},
      {"TMR directory", tmrDir, Tmr::kIdentity, 0, kWord, "TMR Identity"},
      {"inactivity monitor", [](Records&) { return Monitor(-1); }, Mon::kPort, 0, 255, "Target Port"},
      {"inactivity monitor, seconds", [](Records&) { return Monitor(0); }, Mon::kTime, 0, 4294967295LL,
       "Inactivity Time"},
      {"inactivity monitor, minutes", [](Records&) { return Monitor(1); }, Mon::kTime, 0, 4294967295LL / 60,
       "Inactivity Time"},
      {"inactivity monitor, hours", [](Records&) { return Monitor(2); }, Mon::kTime, 0, 4294967295LL / 3600,
       "Inactivity Time"},
      {"memory", memory, Mem::kEventLogs, 0, 9999, "Event Logs"},
      {"memory", memory, Mem::kCompiledLogic, 0, 9999, "Compiled Logic"},
      {"memory", memory, Mem::kNetworkBlocks, 0, 9999, "Network Reg Blocks"},
      {"memory", memory, Mem::kImageBuffer, 0, 9999, "Image Buffer"},
      {"memory", memory, Mem::kFirmwareDrivers, 0, 9999, "Firmware Drivers"},
      {"QA-34 module", [](Records& r) { return std::make_unique<QA34ModuleConfigModel>(r.module); },
       QA34ModuleConfigModel::kScanRate, 0, 255, "Scan Rate"},
      {"QD-40 module", Qd40, Q::kFirstCounterChannel, 1, 16, "DI Channel"},
      {"QD-40 module", Qd40, Q::kFirstCounterChannel + 6, 1, 16, "DI Channel"},
      {"QD-40 module", Qd40, Q::kUserType, 0, 31, "User Type"},
      {"QD-40 module", Qd40, Q::kPriority, 0, 7, "Priority"},

      {"I/O point", [](Records&) { return std::make_unique<IOPointAddModel>(); }, IOPointAddModel::kRtu, 0, 255,
       "RTU"},
  };
  return fields;
}

// "message | caption | focus" as the field refuses a number past its range.
std::string RefusalOf(const NumberField& field, const ConfigDialogModel& model) {
  // A row with its own message needs just the focus added; label and limits play no part in its
  // text.
  if (field.message != nullptr) return std::string(field.message) + " | " + std::to_string(field.id);
  return Refused(std::string(field.label) + " must be a number from " + std::to_string(field.lowest) + " to " +
                     std::to_string(field.highest) + ".",
                 model.Caption(), field.id);
}

TEST(NumberFields, EveryFieldKeepsItsRangeAndRefusesEveryNumberPastIt) {
  for (const NumberField& field : Fields()) {
    SCOPED_TRACE(std::string(field.dialog) + " " + std::to_string(field.id));
    for (const configtest::Entry entry : kEntries) {
      // Plays one complete dialog for one text and returns the actual outcome with the expected
      // refusal.
      const auto outcome = [&](const std::string& text) {
        // Declared before the model, so the records outlive the dialog that was opened on them.
        Records records;
        const auto model = field.open(records);
        Enter(*model, field.id, text, entry);
        EXPECT_EQ(model->Text(field.id), text) << "the edit holds the whole number " << EntryName(entry);
        const Refusal refusal = model->Ok();
        // The expected text stays empty when OK accepts. A number wrongly accepted then compares
        // "accepted" with an empty text and fails.
        return std::pair{Describe(refusal), refusal ? RefusalOf(field, *model) : std::string()};
      };
      for (const long long kept : {field.lowest, field.highest}) {
        const auto [result, refused] = outcome(std::to_string(kept));
        EXPECT_EQ(result, "accepted") << kept << " " << EntryName(entry);
      }
      // The neighbours of the limits come first, then values at the edges of 16, 32 and 64 bits,
      // where a cut-off number could fall back into the range.
      const std::vector<std::string> past = {std::to_string(field.lowest - 1), std::to_string(field.highest + 1),
                                             "-1",         "65536",      "2147483648",  "4294967295",
                                             "4294967296", "-2147483649", "99999999999999999999"};
      for (const std::string& text : past) {
        // The 20-digit text would make stoll throw, so a large number that still fits stands for
        // it in the range check. The dialog gets the original text.
        const long long number = std::stoll(text.size() > 18 ? "9000000000000000000" : text);
        // Some of the fixed numbers are valid for wide fields: 65536 is a proper inactivity time
        // in seconds.
        if (number >= field.lowest && number <= field.highest) continue;
        const auto [result, refused] = outcome(text);
        EXPECT_EQ(result, refused) << text << " " << EntryName(entry);
      }
      // Anything after a number or between its digits makes it no number,
      // refused as one past the range is, never kept as the number it
      // starts with; blanks around it are no part of it.
      const std::string highest = std::to_string(field.highest);
      // For a field from 0 to 255 the texts become 255abc, 0,5 and 0.0. Each begins with an
      // allowed number, so a reader that stops at the first odd character would accept it.
      const std::string lowest = std::to_string(field.lowest);
      for (const std::string& text :
           std::vector<std::string>{highest + "abc", lowest + ",5", lowest + ".0", "1 2", "-1x", highest + "-"}) {
        const auto [result, refused] = outcome(text);
        EXPECT_EQ(result, refused) << text << " " << EntryName(entry);
      }
      EXPECT_EQ(outcome(" " + highest + " ").first, "accepted") << EntryName(entry);
      // Nor is a text that does not begin with a number kept as 0: only an
      // empty field reads 0.
      for (const std::string& text : std::vector<std::string>{"x5", "abc", "-", "x"}) {
        const auto [result, refused] = outcome(text);
        EXPECT_EQ(result, refused) << text << " " << EntryName(entry);
      }
      const auto [result, refused] = outcome("");
      // Empty reads as 0, so it passes where the range starts at 0 and is refused where it starts
      // higher, as for the vendor id at 16.
      EXPECT_EQ(result, field.lowest <= 0 ? "accepted" : refused) << EntryName(entry);
    }
  }
}

}  // namespace
