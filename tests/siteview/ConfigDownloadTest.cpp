/*
 * Downloads a site configuration into a simulated RTU over a loopback connection and compares what
 * the RTU then holds with what the site holds. The fixture gives the site the address and type of
 * the simulated RTU, so a plain download goes straight through; a test then changes the site, the
 * RTU or the scripted answers. A download first detects the RTU and checks the site against it,
 * then sends system items, memory partition and the other blocks, and ends with a warm start.
 * Tests of a refusal check the message and also which frames reached the RTU, since a stop must
 * come before the writes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "LinkFixture.h"
#include "ScriptedPrompter.h"
#include "SiteBlocksSupport.h"
#include "config/SysParametersModel.h"
#include "config/tables/PortTables.h"
#include "TempFolder.h"
#include "site/KorvaneSiteDocument.h"
#include "siteview/ConfigCommands.h"
#include "siteview/ConfigDownload.h"
#include "siteview/DownloadModuleBlocks.h"
#include "siteview/MemoryPartition.h"
#include "siteview/RtuParameterItems.h"

using namespace Korvane32;
using commstest::LinkToSimulator;
using commstest::LogCapture;
using platform::IDABORT;
using platform::IDIGNORE;
using platform::IDNO;
using platform::IDRETRY;
using platform::IDYES;
using rtusim::Bytes;
using rtusim::RtuState;
using rtusim::Step;

namespace {

// Stands in for the dialog that asks which RTU is meant. It answers Cancel unless a test chooses
// otherwise, and its count shows whether the question came up at all.
struct ScriptedTargetDialog : IDownloadTargetDialog {
  int Execute() override {
    ++shown;
    return answer;
  }
  int answer = kCancel;
  int shown = 0;
};

// A site downloaded over loopback TCP into the simulated RTU (address 1,
// firmware 1.32f, a VK-42 CPU: RTU type 9).
class DownloadToSimulator : public ::testing::Test, public LinkToSimulator {
 protected:
  // Address 1 and type 9 match the simulated RTU, so the target dialog and the type check stay out
  // of the way unless a test changes one of them.
  DownloadToSimulator() {
    site.SetNewSiteDefaults();
    site.SetDocPath(folder.path() / "Pump.SDB");
    site.siteAddress = 1;
    site.rtuType = 9;
    std::strcpy(site.siteName, "Pump");
  }

  // Adds a module to both sides: `type` is what the site has configured, and `rtuType` with
  // `version` is what the RTU reports for that slot. Passing two different types creates a
  // mismatch. The version goes to the RTU alone, so the site can learn it only from the download.
  void AddModule(int slot, std::uint8_t type, std::uint8_t rtuType, std::uint8_t version = 0x21) {
    IOModuleRecord& module = site.ioModules[site.ioModuleCount++];
    module.slot = static_cast<std::uint8_t>(slot);
    module.moduleType = type;
    // The first and the twentieth parameter byte get different marks, so that a word dropped or
    // swapped at either end of the block shows up.
    module.params[0] = 0x11;
    module.params[19] = 0x99;
    sim.WithState([&](RtuState& s) {
      // The RTU's list is indexed by slot and grows as needed: after slots 0 and 2 it has three
      // entries, with slot 1 left at its default.
      if (s.hardwareModules.size() <= static_cast<std::size_t>(slot)) s.hardwareModules.resize(slot + 1);
      s.hardwareModules[slot] = {rtuType, version};
    });
  }

  bool Download() {
    ConfigDownload download(site, *link, dialog);
    // The wait function is replaced so that the pauses around the warm start are recorded instead
    // of slept through. It belongs to this one download, so each call installs it again.
    download.Context().wait = [this](int ms) { waits.push_back(ms); };
    return download.DownloadConfigOnly();
  }

  // Returns a snapshot copied inside WithState, because the simulator works on its state from a
  // thread of its own.
  RtuState State() {
    RtuState copy;
    sim.WithState([&](RtuState& s) { copy = s; });
    return copy;
  }

  // Frames the RTU received with function code `code`.
  std::vector<Bytes> FramesWithCode(std::uint8_t code) const {
    std::vector<Bytes> frames;
    for (const Bytes& frame : FramesReceived()) {
      // A received frame has one byte in front of the destination, so each position is one higher
      // than in a built request: the function code is at 6, and the destination and the via
      // address that Route reads are at 1 and 4.
      if (frame[6] == code) frames.push_back(frame);
    }
    return frames;
  }

  // The site saved and opened again holds what it held (its file as it was
  // written), and its download names `named` and sends nothing at all.
  void ExpectSiteFileOpensAndIsNeverSent(const std::string& named);

  void ExpectWordsKept(const std::vector<MultiDataItem>& items) {
    const auto words = State().config.words;
    for (const MultiDataItem& item : items) {
      const auto kept = words.find(item.address);
      // A failed assertion leaves this helper but not the test that called it, so the items after
      // the first missing one go unchecked while the test carries on.
      ASSERT_NE(kept, words.end()) << std::hex << item.address;
      EXPECT_EQ(kept->second, item.value) << std::hex << item.address;
    }
  }

  testsupport::TempFolder folder;
  korvaneSiteDocument site;
  ScriptedTargetDialog dialog;
  testsupport::ScriptedPrompter prompter;
  // Declared after the prompter it installs, so it is destroyed first and the prompter outlives
  // its use.
  platform::ScopedPrompter scope{prompter};
  std::vector<int> waits;
};

constexpr std::uint8_t kStatusRequest = 34;
constexpr std::uint8_t kSetMultiData = 20;
constexpr std::uint8_t kWarmStart = 31;

std::pair<int, int> Route(const Bytes& frame) { return {frame[1], frame[4]}; }

}  // namespace

TEST_F(DownloadToSimulator, LocalDownloadOfTheSameAddressFillsTheRtusTables) {
  AddModule(0, 10, 10);
  AddModule(2, 5, 5);
  LogCapture log;
  ASSERT_TRUE(Download());
  EXPECT_EQ(dialog.shown, 0);
  EXPECT_TRUE(prompter.Questions().empty());
  for (const Bytes& frame : FramesReceived()) {
    // The detection is addressed to 0 because the RTU's own address is not yet known; the frames
    // after it must carry address 1.
    if (frame[6] == kStatusRequest && frame[1] == 0) continue;  // the detection
    EXPECT_EQ(Route(frame), std::make_pair(1, 0)) << "function code " << int(frame[6]);
  }
  ExpectWordsKept(SystemItems(site, 9, 0x32F));
  ExpectWordsKept(MemoryItems(site.memoryConfig, 9, DownloadEventLogSize(site)));
  for (int i = 0; i < site.ioModuleCount; ++i) ExpectWordsKept(ModuleItems(site.ioModules[i], 0x32F));
  EXPECT_EQ(State().warmStarts, 1);
  // The version was empty in the site and has been filled in from the RTU's hardware reply, which
  // is the default version AddModule gave it.
  EXPECT_EQ(site.ioModules[0].hardwareVersion, 0x21);
  EXPECT_EQ(waits, (std::vector<int>{2000, 3000}));
  // TCP closed and opened again after the warm start; the simulator counts
  // the new connection on its own thread, so give it a moment.
  EXPECT_TRUE(sim.WaitForConnections(2, 10000));
  EXPECT_EQ(sim.Connections(), 2);
  EXPECT_TRUE(log.Contains("INFO", "DownloadConfig: Memsize=10"));
  EXPECT_TRUE(log.Contains("DEBUG", "Local download."));
  EXPECT_TRUE(log.Contains("DEBUG", "Number of I/O modules: 2"));
  EXPECT_TRUE(log.Contains("DEBUG", "Configuration download OK."));
  EXPECT_FALSE(site.IsModified());
}

TEST_F(DownloadToSimulator, OldFirmwareLocalRtuOfAnotherAddressIsReachedThroughIts) {
  // With this firmware, requests go to destination 0 by way of the RTU's address. The system items
  // still use address 1, and the frames after them use 5, the address of the site.
  sim.WithState([](RtuState& s) { s.firmwareMinor = 0x21; });  // 1.21f: F = 0x21F
  site.siteAddress = 5;
  dialog.answer = IDownloadTargetDialog::kLocalRtu;
  LogCapture log;
  ASSERT_TRUE(Download());
  EXPECT_EQ(dialog.shown, 1);
  EXPECT_TRUE(log.Contains("DEBUG", "Local download to address 1"));
  const auto multi = FramesWithCode(kSetMultiData);
  ASSERT_GE(multi.size(), 2u);
  EXPECT_EQ(Route(multi[0]), std::make_pair(0, 1));  // system items: first route
  for (std::size_t i = 1; i < multi.size(); ++i) EXPECT_EQ(Route(multi[i]), std::make_pair(0, 5));
  EXPECT_EQ(Route(FramesWithCode(kWarmStart).at(0)), std::make_pair(0, 5));
}

TEST_F(DownloadToSimulator, CurrentFirmwareLocalRtuOfAnotherAddressIsAddressedDirectly) {
  site.siteAddress = 5;
  dialog.answer = IDownloadTargetDialog::kLocalRtu;
  ASSERT_TRUE(Download());
  // The same choice of the local RTU with firmware 1.32f keeps destination 1 for the whole
  // download, although the site's address is 5.
  for (const Bytes& frame : FramesWithCode(kSetMultiData)) EXPECT_EQ(Route(frame), std::make_pair(1, 0));
}

TEST_F(DownloadToSimulator, NetworkDownloadAsksForAValidRtuNumber) {
  site.siteAddress = 5;
  sim.WithState([](RtuState& s) { s.networkRtus = {7}; });  // RTU 7 answers through the simulated one
  dialog.answer = IDownloadTargetDialog::kNetworkRtu;
  // Seven texts are refused, and the question returns each time; the eighth, 7 with blanks around
  // it, is taken. That makes the eight questions counted below.
  for (const char* text : {"0", "250", "", "-3", "7x", "7,5", "7 1", " 7 "}) prompter.AnswerText(text);
  LogCapture log;
  ASSERT_TRUE(Download());
  const auto questions = prompter.Questions();
  ASSERT_EQ(questions.size(), 8u);
  EXPECT_EQ(questions[0].caption, "Download Configuration");
  EXPECT_EQ(questions[0].text, "Unique network RTU to be configured (1-249):");
  EXPECT_TRUE(log.Contains("DEBUG", "Network download to address 1"));
  const auto statusRequests = FramesWithCode(kStatusRequest);
  EXPECT_EQ(Route(statusRequests.back()), std::make_pair(7, 0));
  // The destination is now the network RTU 7 and the via address is 1, the RTU on the link.
  for (const Bytes& frame : FramesWithCode(kSetMultiData)) EXPECT_EQ(Route(frame), std::make_pair(7, 1));
  EXPECT_EQ(Route(FramesWithCode(kWarmStart).at(0)), std::make_pair(7, 1));
}

TEST_F(DownloadToSimulator, CancelledNetworkNumberStopsTheDownload) {
  site.siteAddress = 5;
  dialog.answer = IDownloadTargetDialog::kNetworkRtu;
  // The number 0 is refused and asked for again, and Cancel at that second question ends the
  // download before anything has been written.
  prompter.AnswerText("0").Cancel();
  LogCapture log;
  EXPECT_FALSE(Download());
  EXPECT_TRUE(log.Contains("WARN", "  Cancelled download."));
  EXPECT_TRUE(FramesWithCode(kSetMultiData).empty());
}

TEST_F(DownloadToSimulator, SiteOfTypeOtherTakesTheRtusType) {
  // Type Other matches whatever answers: the download goes ahead, and the site takes over type 9
  // from the RTU.
  site.rtuType = kRtuTypeOther;
  ASSERT_TRUE(Download());
  EXPECT_EQ(site.rtuType, 9);
}

TEST_F(DownloadToSimulator, WrongRtuTypeStopsBeforeAnyWrite) {
  site.rtuType = 3;
  LogCapture log;
  EXPECT_FALSE(Download());
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Wrong RTU Type configured"});
  EXPECT_TRUE(log.Contains("WARN", "DownloadConfig: wrong RTU Type configured."));
  // Finding out the RTU's type needs status requests, so those may have been sent; a frame with
  // any other function code would mean the check came too late.
  for (const Bytes& frame : FramesReceived()) EXPECT_EQ(frame[6], kStatusRequest);
}

// A site file may hold a value out of its range (COMMS PRIORITY 3), or one
// its item cannot carry (COMMS RETRIES 256 would reach the RTU as 0): the
// download names it before it asks the RTU anything, and sends nothing.
TEST_F(DownloadToSimulator, ValueOutOfItsRangeStopsBeforeAnyWrite) {
  // The setters are lambdas without captures, which is what lets them be stored as plain function
  // pointers. The status register 100 is refused because it is neither 0 nor within 4096 to 6143.
  const struct {
    void (*set)(korvaneSiteDocument&);
    const char* message;
  } cases[] = {
      {[](korvaneSiteDocument& s) { s.commsPriority = 3; },
       "COMMS PRIORITY 3 is out of its range (0 to 2).\nDownload stopped."},
      {[](korvaneSiteDocument& s) { s.commsRetries = 256; },
       "COMMS RETRIES 256 is out of its range (0 to 255).\nDownload stopped."},
      {[](korvaneSiteDocument& s) { s.commsPriority = -1; },
       "COMMS PRIORITY -1 is out of its range (0 to 2).\nDownload stopped."},
      {[](korvaneSiteDocument& s) { s.commsTimeout = 65536; },
       "GLOBAL TIMEOUT 65536 is out of its range (0 to 65535).\nDownload stopped."},
      {[](korvaneSiteDocument& s) { s.powerSaving[2] = 4294967295u; },
       "SAMPLE TIME 4294967295 is out of its range (0 to 65535).\nDownload stopped."},
      {[](korvaneSiteDocument& s) { s.statusRegister = 100; },
       "STATUS REGISTER 100 is no local register (none, or #R1 to #R2048).\nDownload stopped."},
  };
  for (const auto& c : cases) {
    korvaneSiteDocument& held = site;
    // The fields that the cases spoil are put back into range first, so a case has one bad value
    // and its message cannot come from the case before it.
    held.commsRetries = 3;
    held.commsPriority = 0;
    held.commsTimeout = 1000;
    held.powerSaving[2] = 0;
    held.statusRegister = 0;
    c.set(held);
    EXPECT_FALSE(Download());
    ASSERT_FALSE(prompter.Messages().empty());
    EXPECT_EQ(prompter.Messages().back(), c.message);
  }
  // One message for each case: nothing else was asked or reported in between.
  EXPECT_EQ(prompter.Messages().size(), std::size(cases));
  EXPECT_TRUE(FramesReceived().empty()) << "named before the RTU is asked anything";
}

// A site file holding COMMS PRIORITY 3 opens as it is, nothing lost; its
// download names the value and sends none of the site.
TEST_F(DownloadToSimulator, SiteFileWithAPriorityPastItsRangeOpensAndIsNeverSent) {
  site.commsPriority = 3;
  ExpectSiteFileOpensAndIsNeverSent("COMMS PRIORITY 3 is out of its range (0 to 2).");
}

// So does one with an Ethernet port's time-out of 601, which its file keeps
// and its item could carry.
TEST_F(DownloadToSimulator, SiteFileWithAnEthernetTimeoutPastItsRangeOpensAndIsNeverSent) {
  // Entry 1 is the port shown as Port 2, and the last value of the record is its time-out in
  // seconds.
  site.ports[1] = PortRecord{94, 0, kPortTypeEther, 0, 5, 601};
  ExpectSiteFileOpensAndIsNeverSent("PORT LIST, Port 2, Timeout (secs) 601 is out of its range (0 to 600).");
}

void DownloadToSimulator::ExpectSiteFileOpensAndIsNeverSent(const std::string& named) {
  ASSERT_EQ(site.SaveSiteFiles(), 0);
  korvaneSiteDocument opened;
  ASSERT_TRUE(opened.Open(folder.path() / "Pump.SDB"));
  // Comparing the complete text of both documents shows that opening the file neither clips the
  // bad value nor changes any other field that is written.
  EXPECT_EQ(opened.FormatSite_INIFormat(), site.FormatSite_INIFormat());
  // Download() would send the fixture's own site, so the reopened document gets a download of its
  // own here.
  ConfigDownload download(opened, *link, dialog);
  download.Context().wait = [this](int ms) { waits.push_back(ms); };
  EXPECT_FALSE(download.DownloadConfigOnly());
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{named + "\nDownload stopped."});
  EXPECT_TRUE(FramesReceived().empty());
}

// A site file's value at each end of the range its dialog keeps it in
// reaches the simulated RTU as it is; one past an end, though its item could
// carry it, is named with its field and range before the RTU is asked
// anything, and nothing of the site is sent.
TEST_F(DownloadToSimulator, SiteValueAtItsRangesEndsIsSentAndOnePastIsNamed) {
  using Site = korvaneSiteDocument;
  using Blocks = rtusim::ConfigBlocks;
  // A row sets one value and then either reads it back from the RTU's blocks or expects a refusal.
  // Refused rows carry a null reader, which the loop does not call for them.
  struct Case {
    const char* what;
    void (*set)(Site&, std::uint32_t);
    std::optional<std::uint32_t> (*received)(const Blocks&);
    std::uint32_t value;
    std::string refused;  // empty: sent
  };
  // An absent word gives nullopt and not 0, because 0 is a value that some rows expect to arrive.
  // The helper is static so that the captureless lambdas in the table can use it.
  static constexpr auto word = [](const Blocks& b, std::uint16_t address) -> std::optional<std::uint32_t> {
    const auto held = b.words.find(address);
    if (held == b.words.end()) return std::nullopt;
    return held->second;
  };
  // Here `n` counts from 0, whereas the setter below counts the same values from 1: vendor id is
  // written as value 2 and read back at index 1.
  static constexpr auto modemValue = [](const Blocks& b, int n) -> std::optional<std::uint32_t> {
    const auto held = b.pstn.find(2);
    if (held == b.pstn.end()) return std::nullopt;
    return held->second.values[n];
  };
  // Port 3 of `type`, its modem record in range but for value `n` (1 to 4).
  static constexpr auto modem = [](Site& s, std::uint8_t type, PortModemConfig record, int n, std::uint32_t v) {
    s.ports[2] = PortRecord{123, 0, type, 9600, 0, 0};
    record.port = 2;
    // The chosen value overwrites one field of a record whose other values are in range, so a
    // refusal can come from that field alone. It has to be written before the record is copied
    // into the site.
    std::uint32_t* values[] = {&record.value1, &record.value2, &record.value3, &record.value4};
    *values[n - 1] = v;
    s.portModemConfigs[2] = record;
  };
  static constexpr auto ssRadio = [](Site& s, int n, std::uint32_t v) {
    modem(s, kPortTypeSsRadio, {0, 0, 13106, 65535, 0, "AT"}, n, v);
  };
  // The port table has 32 words for each port, so base + 32 + 5 is the time-out of Port 2 and base
  // + 4 the pre Tx of Port 1. Rx channels are reported as frequencies, 130000000 Hz plus 6250 Hz
  // for each channel: 65535 gives 539593750, the upper end, and 65536 gives 539600000, which is
  // refused.
  const Case rows[] = {
      {"Ethernet time-out",
       [](Site& s, std::uint32_t v) { s.ports[1] = PortRecord{94, 0, kPortTypeEther, 0, 5, v}; },
       [](const Blocks& b) { return word(b, kPortTableBase + 32 + 5); }, 0, {}},
      {"Ethernet time-out",
       [](Site& s, std::uint32_t v) { s.ports[1] = PortRecord{94, 0, kPortTypeEther, 0, 5, v}; },
       [](const Blocks& b) { return word(b, kPortTableBase + 32 + 5); }, 600, {}},
      {"Ethernet time-out",
       [](Site& s, std::uint32_t v) { s.ports[1] = PortRecord{94, 0, kPortTypeEther, 0, 5, v}; }, nullptr, 601,
       "PORT LIST, Port 2, Timeout (secs) 601 is out of its range (0 to 600)."},
      {"pre Tx", [](Site& s, std::uint32_t v) { s.ports[0] = PortRecord{30, 0, kPortTypeRs232, 9600, v, 0}; },
       [](const Blocks& b) { return word(b, kPortTableBase + 4); }, 65535, {}},
      {"pre Tx", [](Site& s, std::uint32_t v) { s.ports[0] = PortRecord{30, 0, kPortTypeRs232, 9600, v, 0}; },
       nullptr, 65536, "PORT LIST, Port 1, Pre Tx 65536 is out of its range (0 to 65535)."},
      {"vendor id", [](Site& s, std::uint32_t v) { ssRadio(s, 2, v); },
       [](const Blocks& b) { return modemValue(b, 1); }, 16, {}},
      {"vendor id", [](Site& s, std::uint32_t v) { ssRadio(s, 2, v); },
       [](const Blocks& b) { return modemValue(b, 1); }, 32767, {}},
      {"vendor id", [](Site& s, std::uint32_t v) { ssRadio(s, 2, v); }, nullptr, 15,
       "MODEM SETTINGS, Port 3, Vendor Id 15 is out of its range (16 to 32767)."},
      {"vendor id", [](Site& s, std::uint32_t v) { ssRadio(s, 2, v); }, nullptr, 32768,
       "MODEM SETTINGS, Port 3, Vendor Id 32768 is out of its range (16 to 32767)."},
      {"hopping", [](Site& s, std::uint32_t v) { ssRadio(s, 4, v); },
       [](const Blocks& b) { return modemValue(b, 3); }, 6, {}},
      {"hopping", [](Site& s, std::uint32_t v) { ssRadio(s, 4, v); }, nullptr, 7,
       "MODEM SETTINGS, Port 3, Hopping Pattern 7 is out of its range (0 to 6)."},
      {"attenuation", [](Site& s, std::uint32_t v) { modem(s, kPortTypePline, {}, 1, v); },
       [](const Blocks& b) { return modemValue(b, 0); }, 15, {}},
      {"attenuation", [](Site& s, std::uint32_t v) { modem(s, kPortTypePline, {}, 1, v); }, nullptr, 16,
       "MODEM SETTINGS, Port 3, Attenuation Level (dB) 16 is out of its range (0 to 15)."},
      {"ZN-31 Rx channel", [](Site& s, std::uint32_t v) { modem(s, kPortTypeY2Ffsk, {0, 120, 100}, 3, v); },
       [](const Blocks& b) { return modemValue(b, 2); }, 0, {}},
      {"ZN-31 Rx channel", [](Site& s, std::uint32_t v) { modem(s, kPortTypeY2Ffsk, {0, 120, 100}, 3, v); },
       [](const Blocks& b) { return modemValue(b, 2); }, 65535, {}},
      {"ZN-31 Rx channel", [](Site& s, std::uint32_t v) { modem(s, kPortTypeY2Ffsk, {0, 120, 100}, 3, v); },
       nullptr, 65536,
       "MODEM SETTINGS, Port 3, Rx Frequency (Hz) 539600000 is out of its range (130000000 to 539593750)."},
      {"dial retries", [](Site& s, std::uint32_t v) { modem(s, kPortTypePstn, {0, 2, 45, 45, 45, "AT"}, 1, v); },
       [](const Blocks& b) { return modemValue(b, 0); }, 65535, {}},
      {"dial retries", [](Site& s, std::uint32_t v) { modem(s, kPortTypePstn, {0, 2, 45, 45, 45, "AT"}, 1, v); },
       nullptr, 65536, "MODEM SETTINGS, Port 3, Dial Retries 65536 is out of its range (0 to 65535)."},
      {"network Sys ID",
       [](Site& s, std::uint32_t v) {
         // The entry is first in the site's list, but its place in the RTU depends on RTU number
         // 40: eight words for each number, the system ID in the last, at 8 * 40 + 7 = 327 words
         // from the base.
         s.networkLinks[0] = NetworkLinkEntry{40, 1, 2, 3, 100, static_cast<std::int32_t>(v), 0, {}};
       },
       [](const Blocks& b) { return word(b, kNetworkTableBase + 8 * 40 + 7); }, 255, {}},
      {"network Sys ID",
       [](Site& s, std::uint32_t v) {
         s.networkLinks[0] = NetworkLinkEntry{40, 1, 2, 3, 100, static_cast<std::int32_t>(v), 0, {}};
       },
       nullptr, 256, "NETWORK LIST, RTU 40, System Id 256 is out of its range (0 to 255)."},
      {"pager wait",
       [](Site& s, std::uint32_t v) {
         s.pagerConfig.pagerType = 1;
         // The value goes into each call of each sequence, so index 14 read back below holds it
         // whichever call that index belongs to.
         for (auto& sequence : s.pagerConfig.sequences)
           for (PagerCall& call : sequence) call.waitMinutes = static_cast<std::uint8_t>(v);
       },
       [](const Blocks& b) -> std::optional<std::uint32_t> {
         if (!b.pager) return std::nullopt;
         return b.pager->waits[14];
       },
       255, {}},
      {"pager wait",
       [](Site& s, std::uint32_t v) {
         // With a wait of 0 in all the calls, the message names the first sequence and the
         // download stops at that one report.
         s.pagerConfig.pagerType = 1;
         for (auto& sequence : s.pagerConfig.sequences)
           for (PagerCall& call : sequence) call.waitMinutes = static_cast<std::uint8_t>(v);
       },
       nullptr, 0, "PAGER, Sequence 1, Wait 0 is out of its range (1 to 255)."},
  };
  for (const Case& c : rows) {
    SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.value));
    // Going back to the defaults removes what the row before had set. The address and type must be
    // set again afterwards, because the defaults replace them.
    site.SetNewSiteDefaults();
    site.siteAddress = 1;
    site.rtuType = 9;
    c.set(site, c.value);
    // The RTU's stored blocks are emptied so that a value left by the previous row cannot pass for
    // the one sent now.
    sim.WithState([](RtuState& s) { s.config = {}; });
    // Frames and messages pile up over the rows, so a refusal is judged by what was added since
    // this point.
    const std::size_t framesBefore = FramesReceived().size();
    const std::size_t messagesBefore = prompter.Messages().size();
    const bool sent = Download();
    const std::vector<std::string> messages = prompter.Messages();
    if (c.refused.empty()) {
      EXPECT_TRUE(sent);
      // The messages of an accepted row are not compared, since a port type may bring a warning of
      // its own; what counts is the value that arrived.
      const std::optional<std::uint32_t> received = c.received(State().config);
      ASSERT_TRUE(received.has_value());
      EXPECT_EQ(*received, c.value);
      continue;
    }
    EXPECT_FALSE(sent);
    EXPECT_EQ(std::vector<std::string>(messages.begin() + messagesBefore, messages.end()),
              std::vector<std::string>{c.refused + "\nDownload stopped."});
    EXPECT_EQ(FramesReceived().size(), framesBefore);
  }
}

// Typed in the System Parameters dialog -> what the RTU's COMMS PRIORITY
// item holds after the next download, or the dialog's message and the site
// unchanged. Only an empty field is 0.
TEST_F(DownloadToSimulator, TypedCommsPriorityReachesTheRtuAsTypedOrIsRefused) {
  const std::string refused = "Comms Priority must be a number from 0 to 2.";
  const struct {
    const char* typed;
    std::optional<int> received;
    std::string message;
  } cases[] = {
      {"0", 0, {}},        {"2", 2, {}},           {" 1", 1, {}},           {"", 0, {}},
      {"3", {}, refused},  {"-1", {}, refused},    {"abc", {}, refused},    {"12abc", {}, refused},
      {"1,5", {}, refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.typed + '"');
    // The starting value 1 is put back for each text, so a refused one can be shown to have left
    // it unchanged.
    site.commsPriority = 1;
    std::string message;
    const bool accepted = RunSysParameters(site, [&](SysParameterFields& fields) {
      SysParametersModel model(fields);
      model.SetText(SysParametersModel::kCommsPriority, c.typed);
      const Refusal refusal = model.Ok();
      if (refusal) message = refusal->message;
      // A refusal is returned as Cancel, where the real dialog would stay open. The command then
      // leaves the site as it was.
      return !refusal;
    });
    EXPECT_EQ(message, c.message);
    // This must be an assertion: the lines below read the expected value on the strength of it.
    ASSERT_EQ(accepted, c.received.has_value());
    if (!accepted) {
      EXPECT_EQ(site.commsPriority, 1);
      continue;
    }
    ASSERT_TRUE(Download());
    // The map is copied first, because State() returns a temporary and an iterator into that would
    // not outlive its statement.
    const auto words = State().config.words;
    const auto held = words.find(ParameterItem(0x01));
    ASSERT_NE(held, words.end());
    EXPECT_EQ(held->second, *c.received);
  }
}

// 1024 kB of logic would reach the RTU as 0 units: the download names the
// size after the system items and sends no partition.
TEST_F(DownloadToSimulator, PartitionSizeTheRtuCannotTakeWholeStopsBeforeThePartition) {
  site.memoryConfig.logicSize = 1024;
  LogCapture log;
  // Unlike a partition that is merely larger than the RTU's RAM, this size is not put to the
  // operator as a question; the download ends with the message.
  EXPECT_FALSE(Download());
  EXPECT_EQ(prompter.Messages(),
            std::vector<std::string>{"Compiled Logic 1024 kB does not fit the RTU (0 to 1023 kB).\nDownload stopped."});
  EXPECT_TRUE(log.Contains("WARN", "DownloadConfig: Compiled Logic 1024 kB does not fit the RTU (0 to 1023 kB)."));
  EXPECT_EQ(FramesWithCode(kSetMultiData).size(), 1u);  // the system items alone
}

TEST_F(DownloadToSimulator, SilentRtuCannotBeDownloaded) {
  // A handler that returns an empty optional makes the simulated RTU take the request and send no
  // reply.
  sim.SetHandler(kStatusRequest, [](const Bytes&, RtuState&) { return std::optional<rtusim::Reply>(); });
  LogCapture log;
  EXPECT_FALSE(Download());
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Cannot communicate with RTU"});
  EXPECT_TRUE(log.Contains("WARN", "DownloadConfig: cannot communicate with RTU."));
}

TEST_F(DownloadToSimulator, RetryResendsTheStepAndAbortEndsIt) {
  // detection, status, system items (silent twice), memory (silent)
  sim.QueuePlans({{{Step::kReply}}, {{Step::kReply}}, rtusim::kSilence, {{Step::kReply}}, rtusim::kSilence});
  // Retry answers the silence after the system items, and their second sending uses up the fourth
  // plan, a reply. Abort answers the silence after the memory items. That makes three multi-data
  // frames, and no warm start.
  prompter.Answer(IDRETRY).Answer(IDABORT);
  LogCapture log;
  EXPECT_FALSE(Download());
  const auto multi = FramesWithCode(kSetMultiData);
  ASSERT_EQ(multi.size(), 3u);
  // The same request again, under a new message number.
  Bytes first(multi[0].begin() + 6, multi[0].end() - 2), second(multi[1].begin() + 6, multi[1].end() - 2);
  // The comparison starts at the function code and leaves out the last two bytes: the message
  // number in the header differs between the sendings, and so does the CRC calculated over it.
  EXPECT_EQ(first, second);
  EXPECT_EQ(prompter.Messages(), (std::vector<std::string>{"Could not communicate with RTU.",
                                                           "Could not communicate with RTU."}));
  EXPECT_TRUE(log.Contains("WARN", ": Could not communicate with RTU."));
  EXPECT_EQ(pictures.States().back(), 0);
  EXPECT_TRUE(FramesWithCode(kWarmStart).empty());
}

TEST_F(DownloadToSimulator, IgnoreGoesOnToTheNextBlockAndTheWarmStart) {
  // Plans are used up one per request; after the fourth, the simulator replies as usual again, so
  // the blocks after the ignored one and the warm start go through.
  sim.QueuePlans({{{Step::kReply}}, {{Step::kReply}}, {{Step::kReply}}, rtusim::kSilence});  // memory silent
  prompter.Answer(IDIGNORE);
  EXPECT_TRUE(Download());
  EXPECT_EQ(State().warmStarts, 1);
}

TEST_F(DownloadToSimulator, IgnoredHardwareRequestComparesNothing) {
  AddModule(0, 10, 3);  // differs, but no fresh reply tells it
  // With a module in the site, the third request asks for the hardware list, ahead of the system
  // items. Its silence is ignored, so types 10 and 3 are not compared and the version stays 0.
  sim.QueuePlans({{{Step::kReply}}, {{Step::kReply}}, rtusim::kSilence});
  prompter.Answer(IDIGNORE);
  EXPECT_TRUE(Download());
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Could not communicate with RTU."});
  EXPECT_EQ(site.ioModules[0].hardwareVersion, 0);
}

TEST_F(DownloadToSimulator, DifferentModulesAskBeforeGoingOn) {
  // Slot 0 counts as equal although the codes 60 and 59 differ. Slot 1 is the real difference: its
  // version is still read, the comparison ends there, and so slot 2 keeps version 0.
  AddModule(0, 60, 59);  // the same module under two codes
  AddModule(1, 10, 11, 0x33);
  AddModule(2, 7, 8, 0x44);
  prompter.Answer(IDNO);
  LogCapture log;
  EXPECT_FALSE(Download());
  EXPECT_EQ(prompter.Messages(),
            std::vector<std::string>{
                "Configured I/O Modules List is not identical to RTU hardware.\nContinue with download anyway?"});
  EXPECT_TRUE(log.Contains("WARN", "DownloadConfig: Download cancelled. Modules lists not identical."));
  EXPECT_EQ(site.ioModules[1].hardwareVersion, 0x33);
  EXPECT_EQ(site.ioModules[2].hardwareVersion, 0);  // after the first difference nothing is read
  EXPECT_TRUE(FramesWithCode(kSetMultiData).empty());
}

TEST_F(DownloadToSimulator, ModuleInASlotBeyondTheReplyIsNotRead) {
  AddModule(0, 10, 10);
  // This module is added to the site alone, not through AddModule, so that the RTU's list stays
  // one entry long.
  IOModuleRecord& far = site.ioModules[site.ioModuleCount++];
  far.slot = 60;  // the reply tells slots 0 only
  far.moduleType = 10;
  far.hardwareVersion = 0x05;
  prompter.Answer(IDYES);
  EXPECT_TRUE(Download());
  EXPECT_EQ(prompter.Questions().size(), 1u);
  // A slot outside the reply counts as a difference, hence the one question, but the stored
  // version must stay as it was and not be filled from beyond the reply's end.
  EXPECT_EQ(far.hardwareVersion, 0x05);
}

TEST_F(DownloadToSimulator, FortyModulesGoInBatchesOf32Items) {
  sim.WithState([](RtuState& s) { s.firmwareMinor = 0x37; });  // 1.37f: ten parameter words a module
  for (int slot = 0; slot < 40; ++slot) AddModule(slot, 10, 10);
  ASSERT_TRUE(Download());
  std::vector<int> counts;
  for (const Bytes& frame : FramesWithCode(kSetMultiData)) {
    // Byte 8 is the high byte of the first item's address and byte 7 the number of items. The
    // filter picks out the module batches and leaves out the system, memory and other items sent
    // with the same function code.
    if (frame[8] == 0x0A || frame[8] == 0x0B || frame[8] == 0x0C) counts.push_back(frame[7]);
  }
  // Forty modules with eleven items each make 440 items: 13 batches of 32 are 416, and 24 remain
  // for the last one.
  std::vector<int> expected(13, 32);
  expected.push_back(24);
  EXPECT_EQ(counts, expected);
}

TEST_F(DownloadToSimulator, PartitionBeyondTheRtusRamAsks) {
  site.memoryConfig.logicSize = 500;  // VK-42: 448 kB
  prompter.Answer(IDNO);
  LogCapture log;
  // 500 kB of logic alone is already more than the 448 kB of this RTU. It is left to the operator
  // to go on, and No ends the download.
  EXPECT_FALSE(Download());
  const auto questions = prompter.Questions();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].text, "Config memory size greater then RTU RAM.\nDownload anyway?");
  EXPECT_EQ(questions[0].defaultButton, 1);
  EXPECT_TRUE(log.Contains("WARN", "Download cancelled. Config memory size greater then RTU RAM."));
}

TEST_F(DownloadToSimulator, OldFirmwareTakesAtMost128KbOfNetworkRegisters) {
  sim.WithState([](RtuState& s) { s.firmwareMinor = 0x32; s.firmwareLow = 0x91; });  // 0x329
  site.memoryConfig.networkSize = 128;
  // 128 kB is exactly the 1024 blocks named in the message, eight to each kB, and must still pass.
  // One kB more is refused without a question.
  ASSERT_TRUE(Download());
  site.memoryConfig.networkSize = 129;
  LogCapture log;
  EXPECT_FALSE(Download());
  EXPECT_EQ(prompter.Messages().back(), "Memory Config Error.\nFirmware only supports up to 1024 Network Blocks");
  EXPECT_TRUE(log.Contains("WARN", ": Firmware only supports up to 1024 Network Blocks."));
}

TEST_F(DownloadToSimulator, FailedWarmStartStillEndsTheDownload) {
  sim.SetHandler(kWarmStart, [](const Bytes&, RtuState&) { return std::optional<rtusim::Reply>(); });
  LogCapture log;
  // By the time of the warm start the configuration has been sent, so its failure is reported but
  // does not turn the result into false.
  EXPECT_TRUE(Download());
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Unable to perform warm start."});
  EXPECT_TRUE(log.Contains("WARN", "Unable to perform warm start."));
}

TEST_F(DownloadToSimulator, CommandAsksToSaveAndOffersTheLadder) {
  site.modified = 1;
  int saves = 0, ladders = 0;
  prompter.Answer(IDYES).Answer(IDYES);
  DownloadCommandHooks hooks;
  hooks.saveSite = [&] { ++saves; };
  hooks.downloadLadder = [&] { ++ladders; };
  // The command creates the download itself, so this hook is how a test reaches its context before
  // it runs, here to leave out the waits.
  hooks.prepare = [](ConfigDownload& download) { download.Context().wait = [](int) {}; };
  RunDownloadConfigCommand(site, *link, dialog, hooks);
  const auto questions = prompter.Questions();
  // The order matters: unsaved changes are dealt with before the download starts, and the ladder
  // is offered once it has succeeded. Yes to each runs its hook exactly once.
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0].text, "Site Pump has unsaved changes.\nSave these changes before downloading?");
  EXPECT_EQ(questions[0].caption, "Save Site");
  EXPECT_EQ(questions[1].text, "RTU Configuration has been downloaded.\nDownload Ladder Logic now?");
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(ladders, 1);
}

TEST_F(DownloadToSimulator, UdpEthernetOnAnRtuWithEthernetItemsAsks) {
  // The CPU bits make the simulated RTU a VK-51, which matches site type 3, so the type check
  // passes and the UDP setting is what raises the question.
  sim.WithState([](RtuState& s) { s.cpuBits = 0x40 | 0x0C; });  // VK-51: RTU type 3
  site.rtuType = 3;
  site.ethernetConfigs[1].ipType = kIpTypeUdp;
  prompter.Answer(IDNO);
  LogCapture log;
  EXPECT_FALSE(Download());
  EXPECT_EQ(prompter.Messages(),
            std::vector<std::string>{"Ethernet IP type not supported.\nContinue with download anyway?"});
  EXPECT_TRUE(log.Contains("WARN", "Download cancelled. Ethernet IP type not supported."));
  // The question comes before the first write, so No leaves the RTU's configuration untouched.
  EXPECT_TRUE(FramesWithCode(kSetMultiData).empty());
}

TEST_F(DownloadToSimulator, FullDownloadLeavesTheRtuHoldingEveryArea) {
  sim.WithState([](RtuState& s) { s.driverWords = {0xFFFF, 0xFFFF, 0xFFFF}; });
  site.commsPriority = 2;
  site.commsRetries = 3;
  site.commsTimeout = 1500;
  site.quietBeforeTx = 20;
  site.systemId = 0xB1;
  site.ioScanInterval = 250;
  site.statusRegister = kRegisterBase + 10;
  site.memoryConfig.eventLogSize = 16;
  AddModule(0, 10, 10);
  AddModule(1, 19, 19);
  AddModule(3, 9, 9);
  blocktest::FillBlockAreas(site);
  // The port 2 settings follow FillBlockAreas so that they stand, whatever it has put into that
  // port.
  site.ports[1].portType = kPortTypeEther;  // port 2 carries the RTU's own address
  site.ethernetConfigs[1].port = 1;
  std::strcpy(site.ethernetConfigs[1].ipAddress, "192.168.1.20");
  std::strcpy(site.ethernetConfigs[1].gateway, "192.168.1.254");
  std::strcpy(site.ethernetConfigs[1].subnetMask, "255.255.255.0");
  ASSERT_TRUE(Download());
  // The FSK port is the only warning: this CPU is no Pico.
  EXPECT_EQ(prompter.Messages().size(), 1u);
  ExpectWordsKept(SystemItems(site, 9, 0x32F));
  // The number of items is checked as well, because the comparison above would pass just as well
  // on an empty list.
  EXPECT_EQ(SystemItems(site, 9, 0x32F).size(), 20u);
  ExpectWordsKept(MemoryItems(site.memoryConfig, 9, DownloadEventLogSize(site)));
  for (int i = 0; i < site.ioModuleCount; ++i) ExpectWordsKept(ModuleItems(site.ioModules[i], 0x32F));
  blocktest::ExpectRtuHoldsBlockAreas(State().config, site, blocktest::Forms::kNew, true);
  EXPECT_EQ(State().warmStarts, 1);
}

TEST_F(DownloadToSimulator, CommandKeepsPollsOffTheLinkUntilTheLadderOfferIsDone) {
  prompter.Answer(IDYES);
  std::vector<bool> suspendedAtWaits;
  bool suspendedAtLadder = false;
  DownloadCommandHooks hooks;
  hooks.prepare = [&](ConfigDownload& download) {
    // The waits serve as probes: each one happens in the middle of the download and notes whether
    // polling is held off at that moment.
    download.Context().wait = [&](int) { suspendedAtWaits.push_back(bool(link->suspendPolling)); };
  };
  // During the ladder offer both guards must still be in place: polling is suspended, and another
  // attempt to start a conversation on the link gets no lock.
  hooks.downloadLadder = [&] { suspendedAtLadder = bool(link->suspendPolling) && !link->TryConversation(); };
  RunDownloadConfigCommand(site, *link, dialog, hooks);
  EXPECT_EQ(suspendedAtWaits, std::vector<bool>(suspendedAtWaits.size(), true));
  // Without this check the comparison above would also pass if no wait had taken place.
  EXPECT_FALSE(suspendedAtWaits.empty());
  EXPECT_TRUE(suspendedAtLadder);
  EXPECT_FALSE(link->suspendPolling);
  EXPECT_TRUE(link->TryConversation().owns_lock());
}

TEST_F(DownloadToSimulator, FailedCommandLetsPollsBackOntoTheLink) {
  sim.SetHandler(kStatusRequest, [](const Bytes&, RtuState&) { return std::optional<rtusim::Reply>(); });
  // Read before the command, because a failed command must give the link back with its time-out
  // unchanged as well as with polling allowed and the conversation free.
  const int timeout = link->TimeoutSeconds();
  RunDownloadConfigCommand(site, *link, dialog, {});
  EXPECT_EQ(prompter.Messages(),
            (std::vector<std::string>{"No site detected using Ethernet.", "Cannot communicate with RTU"}));
  EXPECT_FALSE(link->suspendPolling);
  EXPECT_TRUE(link->TryConversation().owns_lock());
  EXPECT_EQ(link->TimeoutSeconds(), timeout);
}
