// The configuration upload against the simulated RTU: a filled site
// downloaded and uploaded again, the firmware branches, block
// acknowledgements, the prompt, and replies that lie about their counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>

#include "LinkFixture.h"
#include "MonitorHandlers.h"
#include "ScriptedPrompter.h"
#include "SiteBlocksSupport.h"
#include "TempFolder.h"
#include "RtuCommandHandlers.h"
#include "UploadHandlers.h"
#include "config/tables/PortTables.h"
#include "site/KorvaneSiteDocument.h"
#include "site/SiteFileReading.h"
#include "site/TextField.h"
#include "config/NetListModel.h"
#include "config/PortConfigModel.h"
#include "config/SysParametersModel.h"
#include "siteview/ConfigCommands.h"
#include "siteview/ConfigDownload.h"
#include "siteview/ConfigUpload.h"
#include "siteview/SiteSave.h"
#include "siteview/UnkeptSiteValues.h"

using namespace Korvane32;
using commstest::LinkToSimulator;
using commstest::LogCapture;
using platform::IDABORT;
using platform::IDIGNORE;
using rtusim::Bytes;
using rtusim::RtuState;

namespace {

struct LocalTarget : IDownloadTargetDialog {
  int Execute() override { return kLocalRtu; }
};

// The lines only one of two site files holds: "- " before, "+ " after.
std::vector<std::string> DifferentLines(const std::string& before, const std::string& after) {
  auto lines = [](const std::string& text) {
    std::multiset<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.insert(line);
    return out;
  };
  const auto a = lines(before);
  const auto b = lines(after);
  std::vector<std::string> diff;
  std::vector<std::string> only;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(only));
  for (const std::string& line : only) diff.push_back("- " + line);
  only.clear();
  std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(only));
  for (const std::string& line : only) diff.push_back("+ " + line);
  return diff;
}

// The lines of `text` that `other` holds too, in their order; blank lines,
// which say nothing about order, are left out.
std::vector<std::string> CommonLines(const std::string& text, const std::string& other) {
  std::multiset<std::string> pool;
  std::istringstream in(other);
  for (std::string line; std::getline(in, line);) pool.insert(line);
  std::vector<std::string> kept;
  std::istringstream again(text);
  for (std::string line; std::getline(again, line);) {
    const auto found = pool.find(line);
    if (found == pool.end() || line == "\r") continue;
    pool.erase(found);
    kept.push_back(line);
  }
  return kept;
}

class UploadFromSimulator : public ::testing::Test, public LinkToSimulator {
 protected:
  UploadFromSimulator() {
    uploaded.SetNewSiteDefaults();
    uploaded.SetDocPath(folder / "Uploaded.sdb");
    SetFirmware(0x3A0);
  }
  // F as the status reply gives it.
  void SetFirmware(int f) {
    sim.WithState([f](RtuState& s) {
      s.firmwareMinor = static_cast<std::uint8_t>(f >> 4);
      s.firmwareLow = static_cast<std::uint8_t>((f & 0xF) << 4 | (s.firmwareLow & 0x0F));
    });
  }
  bool Upload(const std::string& number = "1") {
    prompter.AnswerText(number);
    return Run();
  }
  // The upload with the prompter's answers queued by the test, number first.
  bool Run() {
    return RunUploadConfigCommand(uploaded, *link, [this](ConfigUpload& upload) {
      upload.wait = [this](int ms) { waits.push_back(ms); };
    });
  }
  std::vector<Bytes> FramesWithCode(std::uint8_t code) const {
    std::vector<Bytes> frames;
    for (const Bytes& frame : FramesReceived())
      if (frame[6] == code) frames.push_back(frame);
    return frames;
  }
  std::size_t ModemRequests() const {
    std::size_t count = 0;
    for (const Bytes& f : FramesWithCode(rtusim::kRequestPortDataDevice)) count += f[7] == 0x04;
    return count;
  }
  std::vector<int> BlocksAsked() const {
    std::vector<int> blocks;
    for (const Bytes& f : FramesWithCode(rtusim::kGetDataBlocks)) blocks.push_back(f[9]);
    return blocks;
  }

  testsupport::TempFolder folder;
  korvaneSiteDocument uploaded;
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter scope{prompter};
  std::vector<int> waits;
};

TEST_F(UploadFromSimulator, DownloadedSiteComesBackExceptForWhatTheRtuDoesNotKeep) {
  sim.WithState([](RtuState& s) { s.driverWords = {0xFFFF, 0xFFFF, 0xFFFF}; });
  korvaneSiteDocument site;
  site.SetNewSiteDefaults();
  site.SetDocPath(folder / "Pump.sdb");
  site.siteAddress = 1;
  site.rtuType = 9;
  CopyField(site.siteName, "UPLOADED");
  site.commsPriority = 2;
  site.commsRetries = 3;
  site.commsTimeout = 1500;
  site.quietBeforeTx = 20;
  site.systemId = 0xB1;
  site.ioScanInterval = 250;
  site.powerSaving[0] = 60;
  site.powerSaving[1] = 5;
  site.powerSaving[2] = 7;
  site.updateRegBlocks = 3;
  site.updateHwBlocks = 4;
  site.statusRegister = kRegisterBase + 10;
  site.dnp3BaseRegister = kRegisterBase + 200;
  site.memoryConfig.eventLogSize = 16;
  site.memoryConfig.logicSize = 64;
  site.memoryConfig.networkSize = 32;
  const std::pair<int, std::uint8_t> modules[] = {{0, 10}, {1, 9}, {3, 12}, {40, 7}};
  for (const auto& [slot, type] : modules) {
    IOModuleRecord& module = site.ioModules[site.ioModuleCount++];
    module.slot = static_cast<std::uint8_t>(slot);
    module.moduleType = type;
    for (int i = 0; i < 20; ++i) module.params[i] = static_cast<std::uint8_t>(slot + i);
  }
  sim.WithState([&](RtuState& s) {
    s.hardwareModules.resize(64);
    for (const auto& [slot, type] : modules) s.hardwareModules[static_cast<std::size_t>(slot)] = {type, 0x21};
  });
  blocktest::FillBlockAreas(site);
  LocalTarget target;
  ConfigDownload download(site, *link, target);
  download.Context().wait = [](int) {};
  ASSERT_TRUE(download.DownloadConfigOnly());

  ASSERT_TRUE(Upload());
  EXPECT_EQ(prompter.Messages().back(), "RTU configuration uploaded.");
  EXPECT_TRUE(uploaded.IsModified());
  uploaded.modified = 0;
  ASSERT_EQ(site.SaveAs(folder / "Pump.sdb"), 0);
  ASSERT_EQ(uploaded.SaveAs(folder / "Uploaded.sdb"), 0);
  const std::string before = testsupport::ReadFileBytes(folder / "Pump.sdb");
  const std::string after = testsupport::ReadFileBytes(folder / "Uploaded.sdb");
  // What the RTU does not keep as the site had it (see each line).
  const std::vector<std::string> expected = {
      "- \r",  // the two TMR sections: the upload reads no TMR settings
      "- \r",
      "- 2\tVK-x P3\t0\tY2_FSK\t115200\t12\t22\tMbus SCADA&parity\t2\r",  // FSK goes to the RTU as RADIO
      "- 21\t3\t4660\r",
      "- 22\t0\t7\r",
      "- 249\t255\t65535\r",
      "- 5\t600\t45\r",
      "- 6\tHB-x P3\t3\tETHER\t74565\t16\t26\tUser-Defined 8E2\t0\r",  // speeds above 16 bits read as 115200
      "- 7\t65535\t30\r",
      "- 9\t10.0.0.9\t\t255.0.0.0\tUDP\\IP\r",  // an empty address is stored as 0.0.0.0
      "- Port\tInact\tHangup\r",
      "- RTU\tPrefix\tIdentity\r",
      "- [PORT LIST - TMR CONFIG]\r",
      "- [TMR DIRECTORY]\r",
      "+ 1\t0.0.0.0\t0.0.0.0\t0.0.0.0\tTCP\\IP\r",  // port 2's address items always make a record
      "+ 2\tVK-x P3\t0\tRADIO\t115200\t12\t22\tMbus SCADA&parity\t2\r",
      "+ 6\tHB-x P3\t3\tETHER\t115200\t16\t26\tUser-Defined 8E2\t0\r",
      "+ 9\t10.0.0.9\t0.0.0.0\t255.0.0.0\tUDP\\IP\r",
  };
  EXPECT_EQ(DifferentLines(before, after), expected);
  // Apart from those lines both files hold the same lines in the same order.
  const auto common = CommonLines(before, after);
  const auto commonAfter = CommonLines(after, before);
  ASSERT_EQ(common.size(), commonAfter.size());
  for (std::size_t i = 0; i < common.size(); ++i) ASSERT_EQ(common[i], commonAfter[i]) << "line " << i;
}

// Configuration words of the simulated RTU, each with its value.
using Words = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

Words Join(std::initializer_list<Words> parts) {
  Words all;
  for (const Words& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Network list entry of RTU t: word 0 its route byte (1 direct), word 1 its
// port (not 0: the entry is in use), word 7 its Sys ID.
Words NetworkEntry(int t, std::uint16_t sysId, std::uint16_t route = 1) {
  const auto word = [t](int w) { return static_cast<std::uint16_t>(0x3000 + 8 * t + w); };
  return {{word(0), route}, {word(1), 1}, {word(7), sysId}};
}

// Port index p on the VK's first port: word 2 its type, word 7 its protocol.
Words PortEntry(int p, std::uint16_t type, std::uint16_t protocol) {
  const auto word = [p](int w) { return static_cast<std::uint16_t>(0x2800 + 32 * p + w); };
  return {{word(0), 30}, {word(2), type}, {word(7), protocol}};
}

// The port table of an RTU that a new site was downloaded to: port 1 the
// VK's first port, RS232 with "Vela 2" (its first option 1), the others not
// in use.
Words UsualPorts() {
  Words words = {{0x2800, 30}, {0x2800 + 8, 1}};
  for (int p = 1; p < kPortCount; ++p) words.push_back({static_cast<std::uint16_t>(0x2800 + 32 * p + 2), 0xFF});
  return words;
}

// What the upload of the RTU in the issue left in the site: three Sys IDs
// above FF, a route byte that is neither direct nor indirect, a protocol
// without a name on the port the window calls Port 5.
Words ValuesOfTheIssue() {
  return Join({UsualPorts(), NetworkEntry(40, 0x1234), NetworkEntry(9, 0x1FF), NetworkEntry(100, 0x300),
               NetworkEntry(12, 0x0A, 7), PortEntry(4, 1, 0xEE)});
}
const std::vector<std::string> kLinesOfTheIssue = {
    "PORT LIST, Port 5, Protocol: ????? (protocol 238) becomes Vela 2",
    "NETWORK LIST, RTU 9, Sys ID: 1FF becomes 0",
    "NETWORK LIST, RTU 12, Network Route: Direct via Port 1 (route byte 7) becomes Direct via Port 1",
    "NETWORK LIST, RTU 40, Sys ID: 1234 becomes 0",
    "NETWORK LIST, RTU 100, Sys ID: 300 becomes 0",
};

std::vector<std::string> LinesOf(const std::vector<UnkeptValue>& values) {
  std::vector<std::string> lines;
  for (const UnkeptValue& value : values) lines.push_back(UnkeptValueLine(value));
  return lines;
}

// The box's text: the first ten lines, then how many more its details list.
std::string Told(const std::string& heading, const std::vector<std::string>& lines, const std::string& closing) {
  std::string text = heading;
  for (std::size_t i = 0; i < lines.size() && i < 10; ++i) text += "\n" + lines[i];
  if (lines.size() > 10) text += "\nand " + std::to_string(lines.size() - 10) + " more, all listed under Details";
  return text + "\n" + closing;
}

// The box's details: every line when the text cannot name them all.
std::string Details(const std::vector<std::string>& lines) {
  if (lines.size() <= 10) return {};
  std::string details;
  for (const std::string& line : lines) details += (details.empty() ? "" : "\n") + line;
  return details;
}

const char* const kUploadHeading = "The site file cannot keep these values as the RTU gave them:";
const char* const kUploadClosing = "The site holds the RTU's values until it is saved; a save stores what they become.";
const char* const kSaveHeading = "The site file cannot keep these values as the site holds them:";
const char* const kSaveClosing = "The site is saved with what they become.";

using testsupport::RecordedQuestion;

// The last message box shown before the last one with the text `next`.
RecordedQuestion MessageBefore(const testsupport::ScriptedPrompter& prompter, const std::string& next) {
  const std::vector<RecordedQuestion> questions = prompter.Questions();
  bool nextSeen = false;
  for (auto q = questions.rbegin(); q != questions.rend(); ++q) {
    if (q->kind != RecordedQuestion::Kind::Message) continue;
    if (nextSeen) return *q;
    nextSeen = q->text == next;
  }
  return {};
}

RecordedQuestion LastMessage(const testsupport::ScriptedPrompter& prompter) {
  const std::vector<RecordedQuestion> questions = prompter.Questions();
  for (auto q = questions.rbegin(); q != questions.rend(); ++q)
    if (q->kind == RecordedQuestion::Kind::Message) return *q;
  return {};
}

struct SaveHost : ISiteSaveHost {
  void SetCaption(const std::string&) override {}
  void Repaint() override {}
};

// Values an RTU may hold that the site file cannot keep as they are: the
// upload's last box names each where the site window shows it, with the
// value the RTU gave and what the site file keeps, list by list, entries in
// the order of their numbers.
// Numbers typed into the dialogs at the top of what they take: the site
// saved, opened again, downloaded and uploaded gives each back as typed.
TEST_F(UploadFromSimulator, NumbersTypedAtTheTopOfTheirRangesComeBackAsTyped) {
  korvaneSiteDocument site;
  site.SetNewSiteDefaults();
  site.siteAddress = 1;
  CopyField(site.siteName, "TYPED");
  using S = SysParametersModel;
  const std::pair<int, const char*> system[] = {
      {S::kCommsPriority, "2"},   {S::kQuietBeforeTx, "65535"},  {S::kCommsRetries, "255"},
      {S::kSystemId, "FF"},       {S::kCommsTimeout, "65535"},   {S::kIoScanInterval, "65535"},
      {S::kPowerInterval, "65535"}, {S::kWarmUpTime, "65535"},  {S::kSampleTime, "65535"},
      {S::kUpdateRegBlocks, "16#FFFE"}, {S::kUpdateHwBlocks, "65535"}, {S::kStatusRegister, "#R2048"},
      {S::kDnp3BaseRegister, "#R2048"}};
  ASSERT_TRUE(RunSysParameters(site, [&](SysParameterFields& fields) {
    S model(fields);
    EXPECT_TRUE(model.SelectItem(S::kRtuType, "VK-42"));
    for (const auto& [id, text] : system) model.SetText(id, text);
    return !model.Ok();
  }));
  ASSERT_TRUE(RunPortList(site, [](PortWorkTables& work) {
    PortConfigModel model(work, 3);
    model.LoadRecord(work.ports[2]);
    model.SetText(PortConfigModel::kPreTx, "65535");
    model.SetText(PortConfigModel::kPostTx, "65535");
    return !model.Ok();
  }));
  ASSERT_TRUE(RunNetList(site, [](NetworkLinks& links) {
    korvaneNetListModel list(links);
    EntryDialogModel* entry = list.OpenLine(0);
    using L = korvaneNetPortCfgModel;
    for (const auto& [id, text] : {std::pair{+L::kTarget, "40"}, {+L::kSystemId, "ff"}, {+L::kPortOrVia, "255"},
                                   {+L::kRetries, "255"}, {+L::kTimeout, "65535"}, {+L::kIpAddress, "0.0.0.0"}})
      entry->SetText(id, text);
    return !entry->Ok() && !list.LineAccepted(0);
  }));
  ASSERT_EQ(site.SaveAs(folder / "Typed.sdb"), 0);
  korvaneSiteDocument reopened;
  ASSERT_TRUE(reopened.Open(folder / "Typed.sdb"));
  LocalTarget target;
  ConfigDownload download(reopened, *link, target);
  download.Context().wait = [](int) {};
  ASSERT_TRUE(download.DownloadConfigOnly());
  ASSERT_TRUE(Upload());

  for (const korvaneSiteDocument* back : {&reopened, &uploaded}) {
    SCOPED_TRACE(back == &uploaded ? "uploaded" : "reopened");
    EXPECT_EQ(back->rtuType, 9);
    EXPECT_EQ(back->commsPriority, 2);
    EXPECT_EQ(back->quietBeforeTx, 65535);
    EXPECT_EQ(back->commsRetries, 255);
    EXPECT_EQ(back->systemId, 0xFF);
    EXPECT_EQ(back->commsTimeout, 65535);
    EXPECT_EQ(back->ioScanInterval, 65535u);
    for (const unsigned value : back->powerSaving) EXPECT_EQ(value, 65535u);
    EXPECT_EQ(back->updateRegBlocks, 0xFFFE);
    EXPECT_EQ(back->updateHwBlocks, 0xFFFF);
    EXPECT_EQ(back->statusRegister, kRegisterBase + 2048);
    EXPECT_EQ(back->dnp3BaseRegister, kRegisterBase + 2048);
    EXPECT_EQ(back->ports[2].preTxMs, 65535u);
    EXPECT_EQ(back->ports[2].postTxMs, 65535u);
    const auto link40 = std::find_if(std::begin(back->networkLinks), std::end(back->networkLinks),
                                     [](const NetworkLinkEntry& l) { return l.targetRtu == 40; });
    ASSERT_NE(link40, std::end(back->networkLinks));
    EXPECT_EQ(link40->systemId, 0xFF);
    EXPECT_EQ(link40->portOrVia, 255);
    EXPECT_EQ(link40->retries, 255);
    EXPECT_EQ(link40->timeoutMs, 65535);
  }
}

TEST_F(UploadFromSimulator, TheBoxNamesEachValueWhereTheWindowShowsIt) {
  Words eleven;
  for (int t = 1; t <= 11; ++t) eleven = Join({eleven, NetworkEntry(t, static_cast<std::uint16_t>(0x100 + t))});
  std::vector<std::string> elevenLines;
  for (int t = 1; t <= 11; ++t) {
    char line[64];
    std::snprintf(line, sizeof line, "NETWORK LIST, RTU %d, Sys ID: %X becomes 0", t, 0x100 + t);
    elevenLines.push_back(line);
  }
  struct Case {
    const char* what;
    int firmware;
    Words words;
    std::vector<std::string> named;
  } cases[] = {
      {"a usual RTU", 0x3A0, {}, {}},
      {"system id FFFF", 0x3A0, {{0x2405, 0xFFFF}}, {"SYSTEM ID: FFFF becomes AE"}},
      {"baud 63226, kept", 0x3A0, {{0x2800 + 2, 1}, {0x2800 + 3, 63226}}, {}},
      {"network SysID FF, kept", 0x3A0, NetworkEntry(5, 0xFF), {}},
      {"the values of the issue", 0x3A0, ValuesOfTheIssue(), kLinesOfTheIssue},
      {"a port type without a keyword", 0x3A0, PortEntry(2, 19, 0),
       {"PORT LIST, Port 3, Type: type 19 becomes not in use"}},
      {"a QA-34's parameter byte that its ScanRate leaves out", 0x3A0,
       {{0x0A00 + 16 * 2, 1 << 8}, {0x0A00 + 16 * 2 + 1, 0x0A05}},
       {"IO Modules, Slot 3, Parameter byte 2: 5 becomes 0"}},
      // Port 2's address items make an Ethernet record even where port 2 is
      // no Ethernet port: settings a serial port has no use for, not named.
      {"Ethernet record of a serial port", 926, {}, {}},
      {"eleven values", 0x3A0, eleven, elevenLines},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetFirmware(c.firmware);
    sim.WithState([&](RtuState& s) {
      s.cpuBits = 0x60 | 0x0C;  // VK-40: RTU type 2
      for (const auto& [word, value] : Join({UsualPorts(), c.words})) s.config.words[word] = value;
    });
    const std::size_t before = prompter.Messages().size();
    ASSERT_TRUE(Upload());
    std::vector<std::string> messages = prompter.Messages();
    messages.erase(messages.begin(), messages.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(LinesOf(ValuesTheSiteFileCannotKeep(uploaded)), c.named);
    if (c.named.empty()) {
      EXPECT_EQ(messages, std::vector<std::string>{"RTU configuration uploaded."});
    } else {
      EXPECT_EQ(messages, (std::vector<std::string>{Told(kUploadHeading, c.named, kUploadClosing),
                                                    "RTU configuration uploaded."}));
      EXPECT_EQ(MessageBefore(prompter, "RTU configuration uploaded.").details, Details(c.named));
    }
    sim.WithState([&](RtuState& s) {
      for (const auto& [word, value] : c.words) s.config.words[word] = 0;
    });
  }
}

// Port rows that an RTU leaves blank (all words 0): each is an RS232 port
// with "Vela 2" whose first option byte, 0, the file cannot keep (it reads
// "Vela 2" back with 1), a change the site window does not show.
Words BlankPortRows() {
  Words words;
  for (int p = 0; p < kPortCount; ++p)
    for (const int w : {0, 2, 7, 8}) words.push_back({static_cast<std::uint16_t>(0x2800 + 32 * p + w), 0});
  return words;
}

// With the RTU's unused port rows blank, what the site window shows changed
// comes first (a protocol without a name with the RTU's number, the route
// byte, the Sys ID), then the option bytes the window shows alike; the box
// names ten and its details hold every one, at the upload and at a save.
TEST_F(UploadFromSimulator, BlankPortRowsComeAfterWhatTheWindowShowsAndAllCanBeRead) {
  sim.WithState([](RtuState& s) {
    for (const auto& [word, value] : Join({BlankPortRows(), NetworkEntry(40, 0x1234), NetworkEntry(12, 0x0A, 7),
                                           PortEntry(4, 1, 0xEE)}))
      s.config.words[word] = value;
  });
  std::vector<std::string> lines = {kLinesOfTheIssue[0], kLinesOfTheIssue[2], kLinesOfTheIssue[3]};
  for (int port = 1; port <= kPortCount; ++port) {
    if (port == 5) continue;
    lines.push_back("PORT LIST, Port " + std::to_string(port) +
                    ", Protocol: Vela 2 (protocol 0, options 0, 0, 0, 0) becomes Vela 2 (protocol 0, options 1, 0, 0, 0)");
  }
  ASSERT_TRUE(Upload());
  EXPECT_EQ(LinesOf(ValuesTheSiteFileCannotKeep(uploaded)), lines);
  const RecordedQuestion upload = MessageBefore(prompter, "RTU configuration uploaded.");
  EXPECT_EQ(upload.text, Told(kUploadHeading, lines, kUploadClosing));
  EXPECT_NE(upload.text.find("and 8 more, all listed under Details"), std::string::npos);
  EXPECT_EQ(upload.details, Details(lines));
  EXPECT_EQ(upload.caption, "Upload Configuration");
  EXPECT_EQ(upload.icon, platform::Icon::Exclamation);

  SaveHost host;
  ASSERT_TRUE(SaveSite(uploaded, host));
  const RecordedQuestion save = LastMessage(prompter);
  EXPECT_EQ(save.text, Told(kSaveHeading, lines, kSaveClosing));
  EXPECT_EQ(save.details, Details(lines));
  EXPECT_TRUE(ValuesTheSiteFileCannotKeep(uploaded).empty());
}

// A route byte of 7 is written as "Direct" and read back as 1: the file's
// text is the same before and after, the value is not.
TEST_F(UploadFromSimulator, ARouteByteTheFileTextCannotTellIsNamed) {
  sim.WithState([](RtuState& s) {
    for (const auto& [word, value] : Join({UsualPorts(), NetworkEntry(12, 0x0A, 7)})) s.config.words[word] = value;
  });
  ASSERT_TRUE(Upload());
  ASSERT_EQ(uploaded.networkLinks[0].direct, 7);
  SiteFileReading::DropSideRecordsOfOtherPorts(uploaded);
  auto reread = std::make_unique<korvaneSiteDocument>();
  reread->SetNewSiteDefaults();
  reread->LoadSiteText(uploaded.FormatSite_INIFormat());
  EXPECT_EQ(reread->FormatSite_INIFormat(), uploaded.FormatSite_INIFormat());
  EXPECT_EQ(LinesOf(ValuesTheSiteFileCannotKeep(uploaded)),
            std::vector<std::string>{kLinesOfTheIssue[2]});
  TakeWhatTheSiteFileKeeps(uploaded);
  EXPECT_EQ(uploaded.networkLinks[0].direct, 1);
  EXPECT_EQ(uploaded.networkLinks[0].portOrVia, 1);
  EXPECT_TRUE(ValuesTheSiteFileCannotKeep(uploaded).empty());
}

// Save and Save As of such a site name the same values again, once a
// command, and store what they become: the site then holds what its file
// holds, and opens again with no value changed and nothing to complain of.
TEST_F(UploadFromSimulator, ASaveNamesThemAgainAndTheSiteOpensAsSaved) {
  sim.WithState([](RtuState& s) {
    for (const auto& [word, value] : ValuesOfTheIssue()) s.config.words[word] = value;
  });
  SaveHost host;
  struct Case {
    const char* what;
    bool saveAs;
    std::filesystem::path path;  // the uploaded site's own
  } cases[] = {
      {"Save", false, "Uploaded.sdb"},
      {"Save As", true, "Uploaded.sdb"},
      {"Save of a site in a folder that is not there", false, "xxxxxxxxxx/Uploaded.sdb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Upload());
    uploaded.SetDocPath(folder / c.path);
    const auto held = std::make_unique<korvaneSiteDocument>(uploaded);
    const std::size_t before = prompter.Messages().size();
    const std::filesystem::path saved = folder / (std::string(c.what).substr(0, 7) + ".sdb");
    // Save As asks for the name first; Save meets the missing folder after its warning.
    if (c.path.has_parent_path()) prompter.Answer(platform::IDOK);
    if (c.saveAs || c.path.has_parent_path()) prompter.AnswerPath(saved.string());
    const bool done = c.saveAs ? SaveSiteAs(uploaded, host) : SaveSite(uploaded, host);
    ASSERT_TRUE(done);
    EXPECT_EQ(prompter.Messages().size(), before + 1) << "named once";
    const RecordedQuestion warning = LastMessage(prompter);
    EXPECT_EQ(warning.text, Told(kSaveHeading, kLinesOfTheIssue, kSaveClosing));
    EXPECT_EQ(warning.caption, c.saveAs ? "Save File As" : "Save File");
    EXPECT_EQ(warning.icon, platform::Icon::Exclamation);
    EXPECT_FALSE(uploaded.IsModified());
    // What was named, and nothing else, is what the site now holds otherwise.
    EXPECT_EQ(uploaded.networkLinks[1].targetRtu, 12);
    EXPECT_EQ(uploaded.networkLinks[1].direct, 1);
    EXPECT_EQ(held->networkLinks[1].direct, 7);
    SiteFileReading::DropSideRecordsOfOtherPorts(*held);
    CopyField(held->siteName, FieldText(uploaded.siteName));  // a Save As names the site after its file
    held->networkLinks[1].direct = 1;
    held->ports[4].protocol = 0;
    for (const int t : {1, 2, 3}) EXPECT_NE(held->networkLinks[t].systemId, 0);
    for (const int t : {0, 2, 3}) held->networkLinks[t].systemId = 0;
    EXPECT_EQ(uploaded.FormatSite_INIFormat(), held->FormatSite_INIFormat());
    const std::string file = testsupport::ReadFileBytes(uploaded.GetDocPath());
    EXPECT_EQ(file, uploaded.FormatSite_INIFormat());
    EXPECT_NE(file.find("\r\n40\t00\tDirect,  port 1\t"), std::string::npos);
    EXPECT_EQ(file.find("1234"), std::string::npos);

    commstest::LogCapture log;
    auto reopened = std::make_unique<korvaneSiteDocument>();
    reopened->Open(uploaded.GetDocPath());
    EXPECT_EQ(reopened->FormatSite_INIFormat(), file);
    EXPECT_TRUE(ValuesTheSiteFileCannotKeep(*reopened).empty());
    for (const commstest::LogLine& line : log.Lines()) EXPECT_EQ(line.message.find("out of range"), std::string::npos) << line.message;
    EXPECT_EQ(prompter.Messages().size(), before + 1) << "opened without a message";

    // Nothing is left to name: the next save is silent.
    uploaded.modified = 1;
    ASSERT_TRUE(SaveSite(uploaded, host));
    EXPECT_EQ(prompter.Messages().size(), before + 1);
  }
}

// A save that cannot write leaves the site as the upload left it: the
// values it named are still the RTU's, and the site is still modified.
TEST_F(UploadFromSimulator, ASaveThatFailsLeavesTheRtuValues) {
  sim.WithState([](RtuState& s) {
    for (const auto& [word, value] : ValuesOfTheIssue()) s.config.words[word] = value;
  });
  ASSERT_TRUE(Upload());
  const std::string before = uploaded.FormatSite_INIFormat();
  const std::size_t told = prompter.Messages().size();
  prompter.AnswerPath((folder / "missing" / "Pump.sdb").string());
  SaveHost host;
  EXPECT_FALSE(SaveSiteAs(uploaded, host));
  const std::vector<std::string> messages = prompter.Messages();
  ASSERT_EQ(messages.size(), told + 2);
  EXPECT_EQ(messages[told], Told(kSaveHeading, kLinesOfTheIssue, kSaveClosing));
  EXPECT_EQ(messages[told + 1], "Cannot save configuration file\n" + (folder / "missing" / "Pump.SDB").string() +
                                    "\n" + std::strerror(ENOENT));
  EXPECT_EQ(uploaded.FormatSite_INIFormat(), before);
  EXPECT_EQ(uploaded.networkLinks[1].direct, 7);
  EXPECT_TRUE(uploaded.IsModified());
  EXPECT_EQ(LinesOf(ValuesTheSiteFileCannotKeep(uploaded)), kLinesOfTheIssue);
}

TEST_F(UploadFromSimulator, ModuleTableFormFollowsFirmware879And880) {
  sim.WithState([](RtuState& s) {
    s.config.words[0x0A00 + 8 * 2] = 10 << 8;        // old table: slot 2
    s.config.words[0x0A00 + 16 * 5] = 9 << 8 | 1;   // new table: slot 5, priority byte not read
    s.config.words[0x0A00 + 16 * 5 + 1] = 0x1122;
    s.config.words[0x0A00 + 16 * 5 + 15] = 0x3344;
  });
  SetFirmware(879);
  ASSERT_TRUE(Upload());
  std::vector<int> old;
  for (int b = 0x28; b <= 0x2F; ++b) old.push_back(b);
  std::vector<int> blocks = BlocksAsked();
  EXPECT_EQ(std::vector<int>(blocks.begin(), blocks.begin() + 8), old);
  EXPECT_EQ(blocks[8], 0xA0);
  // Word 0x0A00 + 16 * 5 lies at slot 10 of the old table; 0x0A10 is slot 2.
  ASSERT_EQ(uploaded.ioModuleCount, 2);
  EXPECT_EQ(uploaded.ioModules[0].slot, 2);
  EXPECT_EQ(uploaded.ioModules[0].moduleType, 10);
  EXPECT_EQ(uploaded.ioModules[1].slot, 10);
  EXPECT_EQ(uploaded.ioModules[1].params[0], 0);

  sim.WithState([](RtuState& s) { s.config.words.erase(0x0A00 + 8 * 2); });
  SetFirmware(880);
  const std::size_t before = FramesWithCode(rtusim::kGetDataBlocks).size();
  ASSERT_TRUE(Upload());
  blocks = BlocksAsked();
  std::vector<int> now(blocks.begin() + static_cast<long>(before), blocks.begin() + static_cast<long>(before) + 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(now[static_cast<std::size_t>(i)], 0x28 + i);
  ASSERT_EQ(uploaded.ioModuleCount, 1);
  EXPECT_EQ(uploaded.ioModules[0].slot, 5);
  EXPECT_EQ(uploaded.ioModules[0].moduleType, 9);
  EXPECT_EQ(uploaded.ioModules[0].params[0], 0x11);
  EXPECT_EQ(uploaded.ioModules[0].params[1], 0x22);
  EXPECT_EQ(uploaded.ioModules[0].params[28], 0x33);
  EXPECT_EQ(uploaded.ioModules[0].params[29], 0x44);
  EXPECT_EQ(uploaded.ioModules[0].params[30], 0);
}

TEST_F(UploadFromSimulator, DirectoriesNeedFirmware604) {
  sim.WithState([](RtuState& s) {
    s.config.phoneDirectory[0] = {20, "0299", "55"};
    s.config.pstn[3] = {{1, 2, 3, 4}, "ATZ"};
  });
  SetFirmware(603);
  ASSERT_TRUE(Upload());
  EXPECT_TRUE(FramesWithCode(rtusim::kRequestRtuDataDevice).empty());
  EXPECT_EQ(ModemRequests(), 0u);
  EXPECT_EQ(uploaded.phoneDirectory[0].rtu, 0);
  for (const PortModemConfig& modem : uploaded.portModemConfigs) EXPECT_EQ(modem.port, kSideRecordUnused);

  SetFirmware(604);
  ASSERT_TRUE(Upload());
  EXPECT_EQ(FramesWithCode(rtusim::kRequestRtuDataDevice).size(), 256u);
  EXPECT_EQ(ModemRequests(), 16u);
  EXPECT_EQ(uploaded.phoneDirectory[0].rtu, 20);
  EXPECT_STREQ(uploaded.phoneDirectory[0].primary, "0299");
  EXPECT_STREQ(uploaded.phoneDirectory[0].secondary, "55");
  EXPECT_EQ(uploaded.portModemConfigs[3].port, 3);
  EXPECT_EQ(uploaded.portModemConfigs[3].value4, 4u);
  EXPECT_STREQ(uploaded.portModemConfigs[3].initString, "ATZ");
}

TEST_F(UploadFromSimulator, EthernetItemsAndRequestsFollowFirmware926And927OnType2) {
  sim.WithState([](RtuState& s) {
    s.cpuBits = 0x60 | 0x0C;  // VK-40: RTU type 2
    s.config.words[0x2441] = 10 | 1 << 8;
    s.config.words[0x2442] = 2 | 3 << 8;
    s.config.ethernet[4] = {{192, 168, 0, 4}, {192, 168, 0, 1}, {255, 255, 255, 0}, 1};
  });
  SetFirmware(926);
  ASSERT_TRUE(Upload());
  ASSERT_EQ(FramesWithCode(rtusim::kGetMultiData)[0][7], 20);
  EXPECT_EQ(FramesWithCode(rtusim::kRequestPortDataDevice).size(), ModemRequests()) << "modem requests only";
  EXPECT_EQ(uploaded.ethernetConfigs[1].port, 1);
  EXPECT_STREQ(uploaded.ethernetConfigs[1].ipAddress, "10.1.2.3");
  EXPECT_EQ(uploaded.ethernetConfigs[4].port, kSideRecordUnused);

  SetFirmware(927);
  const std::size_t before = FramesReceived().size();
  ASSERT_TRUE(Upload());
  std::vector<Bytes> ethernet;
  int items = -1;
  const std::vector<Bytes> frames = FramesReceived();
  for (std::size_t i = before; i < frames.size(); ++i) {
    const Bytes& f = frames[i];
    if (f[6] == rtusim::kGetMultiData && items < 0) items = f[7];
    if (f[6] == rtusim::kRequestPortDataDevice && f[7] == 0x0A) ethernet.push_back(f);
  }
  EXPECT_EQ(items, 14);
  ASSERT_EQ(ethernet.size(), 2u);
  EXPECT_EQ(ethernet[0][2], 18);
  EXPECT_EQ(ethernet[0][8], 8);
  EXPECT_EQ(ethernet[1][9], 8);
  EXPECT_EQ(uploaded.ethernetConfigs[1].port, kSideRecordUnused);
  EXPECT_EQ(uploaded.ethernetConfigs[4].port, 4);
  EXPECT_STREQ(uploaded.ethernetConfigs[4].ipAddress, "192.168.0.4");
  EXPECT_STREQ(uploaded.ethernetConfigs[4].subnetMask, "255.255.255.0");
  EXPECT_EQ(uploaded.ethernetConfigs[4].ipType, 1);
}

TEST_F(UploadFromSimulator, NumberedBlockRepliesAreAcknowledgedThenWaitedFor) {
  ASSERT_TRUE(Upload());
  EXPECT_TRUE(waits.empty());
  EXPECT_TRUE(FramesWithCode(0).empty());
  sim.WithState([](RtuState& s) {
    s.upload.blockNumber = 5;
    for (int address = 0x0A00; address < 0x3800; address += 64) s.config.words[static_cast<std::uint16_t>(address)] = 0;
    s.config.dataBlocks[0x88] = {};
  });
  ASSERT_TRUE(Upload());
  const std::size_t blocks = 16 + 8 + 32 + 1;
  EXPECT_EQ(waits, std::vector<int>(blocks, 200));
  const std::vector<Bytes> acks = FramesWithCode(0);
  ASSERT_EQ(acks.size(), blocks);
  EXPECT_EQ(acks[0][0], 0xAE);
  EXPECT_EQ(acks[0][5] >> 4, 5);
}

TEST_F(UploadFromSimulator, PromptCancelSendsNothingAndNumbersAboveAByteAreRefused) {
  prompter.Cancel();
  EXPECT_FALSE(RunUploadConfigCommand(uploaded, *link));
  EXPECT_TRUE(sim.Received().empty());
  EXPECT_EQ(prompter.Questions()[0].caption, "Upload RTU Configuration");
  EXPECT_EQ(prompter.Questions()[0].text, "Enter RTU number (1-255, or 0 for local RTU): ");
  EXPECT_EQ(prompter.Questions()[0].initial, "0");

  // Past a byte, below 0, no number or followed by anything else: never
  // another RTU, nor the local one.
  const std::string outOfRange = "RTU number must be 0 to 255.\nOut of range. Enter a number from 0 to 255.";
  const std::string notANumber = "RTU number must be 0 to 255.\nNot a number. Enter a number from 0 to 255.";
  for (const char* typed : {"300", "256", "-1", "12abc", "1,5", "abc"}) prompter.AnswerText(typed).Answer(platform::IDOK);
  prompter.Cancel();
  EXPECT_FALSE(RunUploadConfigCommand(uploaded, *link));
  EXPECT_EQ(prompter.Messages(),
            (std::vector<std::string>{outOfRange, outOfRange, outOfRange, notANumber, notANumber, notANumber}));
  EXPECT_TRUE(sim.Received().empty());

  // Only an empty entry is the local RTU.
  ASSERT_TRUE(Upload(""));
  EXPECT_EQ(link->RtuAddress(), 0);
}

TEST_F(UploadFromSimulator, ALyingCountIsRefusedAndAbortEndsTheUpload) {
  sim.SetHandler(rtusim::kGetMultiData, [](const Bytes&, RtuState&) {
    rtusim::Reply reply{17, {40}};  // forty items, none there
    for (int i = 0; i < 8; ++i) reply.data.push_back(1);
    return std::optional<rtusim::Reply>(reply);
  });
  prompter.AnswerText("1").Answer(IDABORT);
  LogCapture log;
  EXPECT_FALSE(Run());
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Comms failure uploading RTU parameters."});
  EXPECT_EQ(prompter.Questions()[1].caption, "Upload Configuration");
  EXPECT_TRUE(log.Contains("WARN", "UploadConfig: Comms failure uploading RTU parameters."));
  EXPECT_EQ(uploaded.siteAddress, 0);
  EXPECT_EQ(pictures.States().back(), kGadgetIdle);
}

// The RTU's address word is brought into the site's range as the site file's
// reader does: a word beyond 249 is stored as 249, never as itself.
TEST_F(UploadFromSimulator, AddressWordsOutsideTheSiteRangeAreBroughtIntoIt) {
  for (const auto& [word, address] : {std::pair{12544, 249}, {250, 249}, {249, 249}, {0, 0}, {17, 17}}) {
    sim.WithState([word = word](RtuState& s) { s.config.words[0x2400] = static_cast<std::uint16_t>(word); });
    ASSERT_TRUE(Upload()) << word;
    EXPECT_EQ(uploaded.siteAddress, address) << word;
  }
}

TEST_F(UploadFromSimulator, IgnoredStepStoresNothingFromAStaleReply) {
  sim.SetHandler(rtusim::kGetDataBlocks, [](const Bytes& request, RtuState& state) -> std::optional<rtusim::Reply> {
    if (request[9] != 0x88) return rtusim::Reply{13, {1, 0, 0}};
    (void)state;
    return rtusim::Reply{13, {1, 0, 80}};  // claims 80 words, carries none
  });
  prompter.AnswerText("1").Answer(IDIGNORE);
  ASSERT_TRUE(Run());
  for (const InactivityMonitorEntry& monitor : uploaded.inactivityMonitors) EXPECT_EQ(monitor.port, 0);
  EXPECT_EQ(prompter.Messages().front(), "Comms failure uploading inactivity monitor.");
  // The end names what the site lacks instead of a success.
  EXPECT_EQ(prompter.Messages().back(),
            "The RTU configuration was uploaded in part; the site lacks what these reads would have brought:\n"
            "Comms failure uploading inactivity monitor.");
  EXPECT_EQ(prompter.Questions().back().icon, platform::Icon::Exclamation);
}

TEST_F(UploadFromSimulator, InactivityTimesAndTonesAreReadBack) {
  sim.WithState([](RtuState& s) {
    s.config.dataBlocks[0x88] = {1, 0, 59, 0, 0, 0, 0, 0, 2, 0, 60, 0, 0, 0, 0, 0,
                                 3, 0, 3599, 0, 0, 0, 0, 0, 4, 0, 7300, 0, 0, 0, 0, 0};
    s.config.words[0x3000 + 8 * 7 + 1] = 3;       // RTU 7 through port 3
    s.config.words[0x3800 + 8 * 7 + 3] = 0x1FE;    // no tone code, wake-up bit
    s.config.words[0x3000 + 8 * 9 + 1] = 0;       // RTU 9: no port, not stored
    s.config.words[0x3000 + 8 * 12 + 1] = 2;
  });
  ASSERT_TRUE(Upload());
  const std::pair<unsigned, int> times[] = {{59, 0}, {1, 1}, {59, 1}, {2, 2}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(uploaded.inactivityMonitors[i].port, i + 1);
    EXPECT_EQ(uploaded.inactivityMonitors[i].time, times[i].first) << i;
    EXPECT_EQ(uploaded.inactivityMonitors[i].units, times[i].second) << i;
  }
  EXPECT_EQ(uploaded.networkLinks[0].targetRtu, 7);
  EXPECT_EQ(uploaded.networkLinks[0].ctcss, 0 + kCtcssWakeUp);
  EXPECT_EQ(uploaded.networkLinks[1].targetRtu, 12);
  EXPECT_EQ(uploaded.networkLinks[2].targetRtu, 0);
}

}  // namespace
