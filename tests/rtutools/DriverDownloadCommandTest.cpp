// The firmware driver download against the simulated RTU: the RTU's status
// and SRAM area, the version list questions, the security lists, the place
// dialog's texts, the SRAM road into RTU memory with its warm start, the
// refusals of a driver that does not fit, and the flash road into the RTU's
// flash with its restart.
#include <gtest/gtest.h>

#include <algorithm>

#include "CommandFixture.h"
#include "MemoryHandlers.h"
#include "ScriptedRunner.h"
#include "TempFolder.h"
#include "TurkishLocale.h"
#include "rtutools/DriverDownloadCommand.h"
#include "rtutools/FirmwareImage.h"

using namespace Korvane32;
using rtutoolstest::CommandFixture;

namespace {

// FamilyFromTheCpuType in DriverDownloadTest.cpp maps the types 0xE0, 0xC0 and 0x60 to the same
// families 6, 2 and 4.
constexpr std::uint8_t kVk42 = 0xE0 | 0x0C;       // driver family 6
constexpr std::uint8_t kZn31 = 0xC0 | 0x0C;       // driver family 2
constexpr std::uint8_t kVk40 = 0x60 | 0x0C;       // driver family 4
constexpr std::uint8_t kWarmStart = 31;
constexpr std::uint8_t kProgramMode = 2;

// A driver file: `size` bytes with the header fields at their offsets.
std::string DriverBytes(const std::string& name, std::uint16_t version, std::size_t size, bool versionHighFirst,
                        std::uint16_t fixedSegment = 0) {
  std::string bytes(size, '\0');
  // The pattern goes in first because the header fields below overwrite parts of it. A step of 7
  // gives 256 different bytes before it repeats, so a block written a few bytes off does not
  // match. `size` must be at least 27, since the last header byte is at offset 26.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  // The name field takes offsets 5 to 18. A shorter name is padded with zeros so that the pattern
  // does not run on into it, and a longer one is cut at 14 characters, just before the version at
  // 19.
  for (std::size_t i = 0; i < 14; ++i) bytes[5 + i] = i < name.size() ? name[i] : '\0';
  // Version 0x0105 is stored as 01 05 with the high byte first and as 05 01 otherwise. The Pico
  // tests, family 2, pass true for drivers that must be read in that order.
  bytes[19] = static_cast<char>(versionHighFirst ? version >> 8 : version);
  bytes[20] = static_cast<char>(versionHighFirst ? version : version >> 8);
  // The low byte comes first whatever the version's order: 0xE100 is stored as 00 E1. Zero means
  // the driver has no place of its own, so the command asks for one in the place dialog.
  bytes[25] = static_cast<char>(fixedSegment);
  bytes[26] = static_cast<char>(fixedSegment >> 8);
  return bytes;
}

// Plays the user and the login library. Each call is recorded for the test to check and answered
// from the public fields, which a test sets before Run(). The records pile up over several runs,
// so tests that run more than once look at the last entry or at the total.
class Host : public IDriverDownloadHost {
 public:
  // An empty `chosen` plays a user who cancels. The filter is recorded before that, so a cancelled
  // choice still shows that the question was asked.
  bool ChooseFile(const std::string& filter, std::string& path) override {
    filters.push_back(filter);
    path = chosen;
    return !chosen.empty();
  }
  bool RunDriverDialog(int driverFamily, DriverDialogTransfer& transfer) override {
    dialogFamilies.push_back(driverFamily);
    // The transfer is copied before the answers go in, so `shown` keeps what the command offered,
    // for example address "0", and not what the user typed over it.
    shown = transfer;
    transfer.addressText = addressText;
    transfer.selection = selection;
    return confirm;
  }
  // As the login library does: the list goes after the driver's bytes.
  int GenerateSecurityList(const std::string& path) override {
    securityLists.push_back(path);
    return AddList(path);
  }
  int GenerateSecurityLPList(const std::string& path) override {
    lpSecurityLists.push_back(path);
    return AddList(path);
  }
  // Zero means success, and only then is the list appended. Since the file at `path` itself grows,
  // calling this twice on one file would leave two lists in it; the command has to hand over a
  // fresh copy for each download.
  int AddList(const std::string& path) {
    if (securityResult == 0) testsupport::WriteFileBytes(path, testsupport::ReadFileBytes(path) + kList);
    return securityResult;
  }
  static constexpr const char* kList = "USER LIST";
  void DownloadRedundancyFirmware() override { ++redundancyRuns; }

  std::string chosen;
  std::string addressText = "0";
  int selection = 0;
  bool confirm = true;
  int securityResult = 0;
  std::vector<std::string> filters;
  std::vector<int> dialogFamilies;
  DriverDialogTransfer shown;
  std::vector<std::string> securityLists, lpSecurityLists;
  int redundancyRuns = 0;
};

// Starts each test with a VK-42 on firmware 1.32f, an SRAM driver area, and a chosen file name
// without a file behind it. A test changes what it needs, writes the driver with Driver(), calls
// Run() and then reads the records of host, runner, prompter and simulator.
class DriverDownloadRun : public CommandFixture, public testing::Test {
 protected:
  DriverDownloadRun() {
    Rtu(kVk42);
    link.sim.WithState([](rtusim::RtuState& s) {
      // The area starts at segment 0x2000 and has 0x400 paragraphs of 16 bytes, which is 16 kB and
      // ends at 0x2400. The placement tests below count on these numbers.
      s.config.words[0x2415] = 0x2000;  // SRAM driver area start
      s.config.words[0x2416] = 0x0400;  // and size, in paragraphs
    });
    host.chosen = (folder / "modbus.drv").string();
    // Both lists exist but are empty, so a run neither asks a version question nor reports a
    // missing list unless the test arranges it. Tests that expect no questions at all depend on
    // this.
    VersionList("DRIVERS.VER", "");
    VersionList("HDRIVERS.VER", "");
  }
  // The firmware version is spread over two bytes: the low digit of firmwareLow is the major
  // number, firmwareMinor the minor one, and the high digit of firmwareLow the letter. 0xF1 with
  // 0x32 is 1.32f, and 0xA1 with 0x27 is 1.27a.
  void Rtu(std::uint8_t cpuBits, std::uint8_t firmwareLow = 0xF1, std::uint8_t firmwareMinor = 0x32) {
    link.sim.WithState([=](rtusim::RtuState& s) {
      s.cpuBits = cpuBits;
      s.firmwareLow = firmwareLow;
      s.firmwareMinor = firmwareMinor;
    });
  }
  // Writes to whatever host.chosen names at that moment, so a test that picks another file name
  // must set it before calling this.
  void Driver(const std::string& bytes) { testsupport::WriteFileBytes(host.chosen, bytes); }
  void VersionList(const std::string& name, const std::string& text) { testsupport::WriteFileBytes(folder / name, text); }
  // Each run builds a new command, so what two runs share is the simulator, the link, the host and
  // the runner. The second path, the data folder, is only named here; a test that wants a list in
  // it creates it first.
  void Run() {
    DriverDownloadCommand command(Context(), host, runner, {folder.path().string(), (folder / "data").string()});
    command.CmDownloadFirmwareModule();
  }
  std::vector<std::pair<std::string, int>> Statuses() const { return runner.Statuses(); }
  rtusim::Bytes Memory(std::uint32_t segment, std::uint32_t offset, std::size_t count) const {
    return rtusim::ReadMemory(link.sim.State(), segment, offset, count);
  }

  testsupport::TempFolder folder;
  Host host;
  rtutoolstest::ScriptedRunner runner;
};

rtusim::Bytes AsBytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

TEST_F(DriverDownloadRun, SramRoadWritesTheDriverIntoTheAreaAndWarmStarts) {
  const std::string driver = DriverBytes("MODBUS", 0x0105, 5 * 1024, false);
  Driver(driver);
  host.selection = 1;  // SRAM
  // 2 kB are 0x80 paragraphs, so the driver starts at 0x2080. Its 5 kB take 0x140 more and end at
  // 0x21C0, well below the area's end at 0x2400.
  host.addressText = "2";
  Run();

  EXPECT_EQ(host.filters, std::vector<std::string>{"VK-42 driver files (*.drv)|*.drv"});
  EXPECT_EQ(host.dialogFamilies, std::vector<int>{6});
  // The user's selection is an index into this list, so on a VK-42 0 is flash and 1 is SRAM.
  EXPECT_EQ(host.shown.places, (std::vector<std::string>{"Flash", "SRAM"}));
  EXPECT_EQ(host.shown.addressText, "0");
  EXPECT_EQ(host.shown.sizeLine, "Driver size = 5 kB");
  // Both lines work out kB from paragraphs: 0xF000 - 0xE000 = 0x1000 paragraphs of 16 bytes are 64
  // kB, and 0x400 are 16 kB.
  EXPECT_EQ(host.shown.areaLine, "Driver area in flash = 64 kB   (E000 - F000)");
  EXPECT_EQ(host.shown.sramLine, "Driver area in SRAM = 16 kB    (2000 - 2400)");
  EXPECT_EQ(runner.Captions(), std::vector<std::string>{"Downloading Driver"});

  // 2 kB into the area: paragraph 0x2080, written as a real-mode segment.
  EXPECT_EQ(Memory(0x2080, 0, driver.size()), AsBytes(driver));
  const auto controls = link.sim.State().transfers.programControls;
  ASSERT_FALSE(controls.empty());
  // Program mode has to be the first control sent. Only the front is checked, so this test does
  // not pin the controls that may follow.
  EXPECT_EQ(controls.front(), std::make_pair(kProgramMode, std::uint8_t{1}));
  EXPECT_EQ(Sent(kWarmStart).size(), 1u);
  EXPECT_EQ(Statuses().back(), std::make_pair(std::string("Download completed."), 3));
  EXPECT_EQ(runner.Closes(), 1);
  EXPECT_TRUE(prompter.Questions().empty());
}

TEST_F(DriverDownloadRun, PicoSramAreaIsAddressedInItsOwnMemoryKind) {
  Rtu(kZn31);
  host.chosen = (folder / "modbus.dhi").string();
  const std::string driver = DriverBytes("MODBUS", 0x0105, 300, true);
  Driver(driver);
  // 1 kB is 0x40 paragraphs, which gives 0x2040. The selection stays at 0, which means SRAM here
  // because a Pico is offered no flash and SRAM moves to the front of the list.
  host.addressText = "1";
  Run();

  EXPECT_EQ(host.filters, std::vector<std::string>{"Pico driver files (*.dhi)|*.dhi"});
  EXPECT_EQ(host.shown.places, std::vector<std::string>{"SRAM"});
  EXPECT_EQ(host.shown.areaLine, "Driver area in SRAM = 16 kB");
  EXPECT_EQ(host.shown.sramLine, "");
  // Paragraph 0x2040 in memory kind 2: segment 0x2040 / 4096 + 65, offset 0x040 x 16.
  EXPECT_EQ(Memory(67, 0x400, driver.size()), AsBytes(driver));
  EXPECT_EQ(Statuses().back().first, "Download completed.");
}

TEST_F(DriverDownloadRun, ADriverPastTheSramAreaIsRefusedBeforeTheRtuIsTouched) {
  Driver(DriverBytes("MODBUS", 0x0105, 5 * 1024, false));
  host.selection = 1;
  // 12 kB are 0x300 paragraphs: the driver would start at 0x2300 and, with its 0x140 paragraphs,
  // end at 0x2440, which is 0x40 past the area.
  host.addressText = "12";
  Run();

  EXPECT_EQ(prompter.Messages(),
            std::vector<std::string>{"Download address out of range.\n Requested: start = 2300, end = 2440\n "
                                     "Available: start = 2000, end = 2400."});
  EXPECT_EQ(prompter.Questions()[0].caption, "Download Module");
  // No program control was sent, so the RTU keeps running as before. The download window did open
  // for this refusal, unlike for an unreadable offset, and has to be closed once.
  EXPECT_TRUE(link.sim.State().transfers.programControls.empty());
  EXPECT_TRUE(Sent(70).empty());
  EXPECT_EQ(runner.Closes(), 1);
}

// "2k" is no offset: the driver does not go 2 kB in, nor anywhere; nor does
// "abc" or an empty offset put it at 0.
TEST_F(DriverDownloadRun, AnOffsetFollowedByAnythingElseIsRefusedBeforeTheRtuIsTouched) {
  const std::string range = "Enter a number from -9999999 to 9999999.";
  // The text must be a number from end to end; leading digits as in "12abc" are not enough. The
  // last two lie one beyond the limits on either side and get the range reason instead.
  const struct {
    const char* text;
    const char* why;
  } offsets[] = {{"2k", "Not a number. "},  {"1,5", "Not a number. "},      {"2 4", "Not a number. "},
                 {"abc", "Not a number. "}, {"12abc", "Not a number. "},    {"", "Not a number. "},
                 {"10000000", "Out of range. "}, {"-10000000", "Out of range. "}};
  for (const auto& offset : offsets) {
    SCOPED_TRACE(offset.text);
    Driver(DriverBytes("MODBUS", 0x0105, 1024, false));
    host.selection = 1;
    host.addressText = offset.text;
    Run();
    // The prompter keeps the messages of all rounds, so each round checks the newest one.
    EXPECT_EQ(prompter.Messages().back(), "Invalid address offset.\n" + std::string(offset.why) + range);
    EXPECT_EQ(prompter.Questions().back().caption, "Download Module");
  }
  // Checked after the loop, so it covers every offset at once: the text is refused before the
  // download window opens.
  EXPECT_TRUE(runner.Captions().empty());
  EXPECT_TRUE(link.sim.State().transfers.programControls.empty());
  EXPECT_TRUE(Sent(70).empty());
}

TEST_F(DriverDownloadRun, FlashRefusalsCloseTheWindowWithTheirMessage) {
  Driver(DriverBytes("MODBUS", 0x0105, 5 * 1024, false));
  host.addressText = "62";  // 0xE000 + 62 kB + 5 kB passes 0xF000
  Run();
  // 62 kB are 0xF80 paragraphs, giving 0xEF80, and 0x140 more end at 0xF0C0. The full stops and
  // line breaks differ from the SRAM message and are pinned as they stand.
  EXPECT_EQ(prompter.Messages(),
            std::vector<std::string>{"Download address out of range\n Requested: start = EF80, end = F0C0.\n "
                                     "Available: start = E000, end = F000"});
  EXPECT_TRUE(Sent(70).empty());
  EXPECT_EQ(runner.Closes(), 1);
}

TEST_F(DriverDownloadRun, CancelInThePlaceDialogSendsNothing) {
  Driver(DriverBytes("MODBUS", 0x0105, 1024, false));
  host.confirm = false;
  Run();
  EXPECT_TRUE(runner.Captions().empty());
  EXPECT_TRUE(Sent(33).empty());
}

// One version list with the answer waiting for a question. The answer is queued even where none is
// expected: there it is No, so a stray question would also stop the download and fail the
// `downloads` check.
struct VersionCase {
  const char* name;
  const char* list;
  std::uint16_t driverVersion;
  int answer;
  const char* question;  // empty: none asked
  bool downloads;
};

class DriverVersionQuestions : public DriverDownloadRun, public testing::WithParamInterface<VersionCase> {};

// The list's versions are compared as hexadecimal numbers with the RTU's 0x132F. "v140a" is 0x140A
// and above it, so the firmware question comes; "v120a" is below it, so the driver's own version
// decides: 0x105 against a required 0x106 asks, against 0x105 it does not.
TEST_P(DriverVersionQuestions, FollowTheVersionList) {
  const VersionCase& c = GetParam();
  VersionList("DRIVERS.VER", c.list);
  Driver(DriverBytes("MODBUS", c.driverVersion, 1024, false));
  host.selection = 1;
  prompter.Answer(c.answer);
  Run();

  // Tests the first character, so a case without a question must use "" and never a null pointer.
  if (*c.question) {
    ASSERT_FALSE(prompter.Questions().empty());
    const auto asked = prompter.Questions()[0];
    EXPECT_EQ(asked.text, c.question);
    EXPECT_EQ(asked.caption, "Download Firmware Driver");
    EXPECT_EQ(asked.buttons, platform::Buttons::YesNo);
    EXPECT_EQ(asked.icon, platform::Icon::Exclamation);
    EXPECT_EQ(asked.defaultButton, 1);
  } else {
    EXPECT_TRUE(prompter.Questions().empty());
  }
  // The download window is the sign that the command went on. It opens when nothing was asked or
  // the answer was Yes, and stays away after a No.
  EXPECT_EQ(runner.Captions().size(), c.downloads ? 1u : 0u);
}

// The RTU runs firmware 1.32f (0x132F).
INSTANTIATE_TEST_SUITE_P(
    Lines, DriverVersionQuestions,
    testing::Values(
        VersionCase{"NoLineForTheDriver", "\"DNP3\"  v140a  V 200\r\n", 0x105, platform::IDNO, "", true},
        VersionCase{"FirmwareTooOldNo", "\"MODBUS\"  v140a  V 105\r\n", 0x105, platform::IDNO,
                    "This driver requires firmware v1.40a or later.\nDownload anyway?", false},
        VersionCase{"FirmwareTooOldYes", "\"MODBUS\"  v140a  V 105\r\n\"MODBUS\" v100a V 200\r\n", 0x105,
                    platform::IDYES, "This driver requires firmware v1.40a or later.\nDownload anyway?", true},
        VersionCase{"Beta", "\"MODBUS\"  v100a  V 0ff\r\n", 0x0FF, platform::IDNO,
                    "Driver is BETA release 0ff.\nDownload anyway?", false},
        VersionCase{"UpdateRequired", "\"MODBUS\"  v120a  V 106\r\n", 0x105, platform::IDYES,
                    "Updated driver version required.\nDriver version 105, required version 106\nDownload anyway?",
                    true},
        VersionCase{"UpToDate", "\"MODBUS\"  v120a  V 105\r\n", 0x105, platform::IDNO, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DriverDownloadRun, AMissingVersionListIsReportedWithWhereItGoesAndTheDownloadGoesOn) {
  // Only DRIVERS.VER goes, the list a VK-42 reads. The message is just a notice: without a list
  // there are no rules to ask about, and the window still opens.
  std::filesystem::remove(folder / "DRIVERS.VER");
  Driver(DriverBytes("MODBUS", 0x105, 1024, false));
  host.selection = 1;
  Run();
  const std::string program = folder.path().string();
  const std::string data = (folder / "data").string();
  EXPECT_EQ(prompter.Messages(),
            std::vector<std::string>{"Unable to open " + program + "/DRIVERS.VER file for driver version control.\nPut "
                                     "DRIVERS.VER in " + program + " or " + data + "."});
  EXPECT_EQ(runner.Captions().size(), 1u);
}

TEST_F(DriverDownloadRun, AVersionListInTheDataFolderIsUsed) {
  // The copy in the program folder must go first, so that the question can only come from the list
  // in the data folder.
  std::filesystem::remove(folder / "DRIVERS.VER");
  std::filesystem::create_directories(folder / "data");
  testsupport::WriteFileBytes(folder / "data" / "DRIVERS.VER", "\"MODBUS\"  v140a  V 105\r\n");
  Driver(DriverBytes("MODBUS", 0x105, 1024, false));
  prompter.Answer(platform::IDNO);
  Run();
  EXPECT_EQ(prompter.Messages(),
            std::vector<std::string>{"This driver requires firmware v1.40a or later.\nDownload anyway?"});
}

TEST_F(DriverDownloadRun, TheRtuFamilyChoosesTheVersionListAndTheVersionByteOrder) {
  Rtu(kZn31);
  host.chosen = (folder / "modbus.dhi").string();
  // The two lists would lead to different questions. HDRIVERS.VER wants firmware 1.40a, which
  // 1.32f does not reach; DRIVERS.VER would be content with the firmware but ask for driver
  // version 200. The text of the message therefore shows which list was read.
  VersionList("HDRIVERS.VER", "\"MODBUS\"  v140a  V 105\r\n");
  VersionList("DRIVERS.VER", "\"MODBUS\"  v100a  V 200\r\n");
  Driver(DriverBytes("MODBUS", 0x0105, 1024, true));
  prompter.Answer(platform::IDNO);
  Run();
  EXPECT_EQ(prompter.Messages(),
            std::vector<std::string>{"This driver requires firmware v1.40a or later.\nDownload anyway?"});
}

// The list goes into a copy of the driver under the driver's own name (so
// ".dhi" still chooses the list), never into the file the user chose.
TEST_F(DriverDownloadRun, SecurityDriversGetTheirUserListFirst) {
  // The RTU is a VK-42 in both rounds, so it is the file name's ending, not the RTU, that picks
  // between the two kinds of list.
  for (const char* name : {"Security.drv", "security.dhi"}) {
    host.chosen = (folder / name).string();
    Driver(DriverBytes("SECURITY", 0x105, 512, false));
    host.selection = 1;
    Run();
    EXPECT_EQ(testsupport::ReadFileBytes(host.chosen), DriverBytes("SECURITY", 0x105, 512, false));
  }
  ASSERT_EQ(host.securityLists.size(), 1u);
  ASSERT_EQ(host.lpSecurityLists.size(), 1u);
  EXPECT_EQ(std::filesystem::path(host.securityLists[0]).filename(), "Security.drv");
  EXPECT_EQ(std::filesystem::path(host.lpSecurityLists[0]).filename(), "security.dhi");
  // The same file name under a different path: the host was handed the copy, not the chosen file.
  EXPECT_NE(host.securityLists[0], (folder / "Security.drv").string());
  EXPECT_EQ(runner.Captions().size(), 2u);
}

// Downloaded twice, a security driver goes to the RTU both times whole with
// the user list after it; the driver file keeps its bytes, and the copy the
// list was put in is gone once the download ends.
TEST_F(DriverDownloadRun, ASecurityDriverDownloadedTwiceSendsTheDriverBothTimes) {
  host.chosen = (folder / "security.drv").string();
  const std::string driver = DriverBytes("SECURITY", 0x105, 5 * 1024, false);
  Driver(driver);
  host.selection = 1;  // SRAM
  for (int time = 0; time < 2; ++time) {
    SCOPED_TRACE(time == 0 ? "first" : "second");
    // Empties the simulated memory, so that the second round cannot pass on bytes the first one
    // left there.
    link.sim.WithState([](rtusim::RtuState& s) { s.transfers.memory.clear(); });
    Run();
    // The nine bytes of the list make the copy 5129 bytes long, and the dialog still shows 5 kB.
    EXPECT_EQ(host.shown.sizeLine, "Driver size = 5 kB");
    // With offset 0 the driver lies at the start of the area. The 9 is the length of kList, so the
    // check takes in the list right behind the driver's last byte.
    EXPECT_EQ(Memory(0x2000, 0, driver.size() + 9), AsBytes(driver + Host::kList));
    EXPECT_EQ(testsupport::ReadFileBytes(host.chosen), driver);
    EXPECT_FALSE(std::filesystem::exists(host.securityLists.back())) << "the prepared copy is gone";
    EXPECT_EQ(Statuses().back(), std::make_pair(std::string("Download completed."), 3));
  }
}

// A driver's name is tested for "security" and ".dhi" in ASCII case, so a
// Turkish desktop, where 'I' lower-cases to a dotless i, changes nothing.
TEST_F(DriverDownloadRun, SecurityDriversInCapitalsGetTheirListsUnderATurkishLocale) {
  testsupport::ScopedTurkishLocale turkish;
  // The locale has to be installed on the machine. Without it the test would prove nothing, so it
  // is skipped with the reason instead of passing.
  if (!turkish.Missing().empty()) GTEST_SKIP() << "no Turkish locale: " << turkish.Missing();
  for (const char* name : {"SECURITY.DRV", "SECURITY.DHI"}) {
    host.chosen = (folder / name).string();
    Driver(DriverBytes("SECURITY", 0x105, 512, false));
    host.selection = 1;
    Run();
  }
  ASSERT_EQ(host.securityLists.size(), 1u);
  ASSERT_EQ(host.lpSecurityLists.size(), 1u);
  EXPECT_EQ(std::filesystem::path(host.securityLists[0]).filename(), "SECURITY.DRV");
  EXPECT_EQ(std::filesystem::path(host.lpSecurityLists[0]).filename(), "SECURITY.DHI");
}

TEST_F(DriverDownloadRun, AFailedSecurityListEndsTheCommand) {
  host.chosen = (folder / "security.drv").string();
  Driver(DriverBytes("SECURITY", 0x105, 512, false));
  // Any result but 0 counts as failure. The command then stops before the place dialog and the
  // download window, so no driver goes out without its user list.
  host.securityResult = 1;
  Run();
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Unable to generate Security List."});
  EXPECT_EQ(prompter.Questions()[0].caption, "Download Security List");
  EXPECT_TRUE(host.dialogFamilies.empty());
  EXPECT_TRUE(runner.Captions().empty());
}

TEST_F(DriverDownloadRun, OldFirmwareDownloadsRedundancyCodeInstead) {
  // A VK-40 on firmware this old is sent down the redundancy road, and the file question is not
  // even asked.
  Rtu(kVk40, 0xA1, 0x27);  // 1.27a
  Run();
  EXPECT_EQ(host.redundancyRuns, 1);
  EXPECT_TRUE(host.filters.empty());
}

TEST_F(DriverDownloadRun, OldFirmwareOnAVk42StillTakesDrivers) {
  Rtu(kVk42, 0xA1, 0x27);
  // Cancelling ends the run right after the file question, which is enough to show that a VK-42 on
  // the same firmware gets that far.
  host.chosen.clear();  // the user cancels the file choice
  Run();
  EXPECT_EQ(host.redundancyRuns, 0);
  EXPECT_EQ(host.filters.size(), 1u);
}

TEST_F(DriverDownloadRun, NoStatusReplyEndsTheCommand) {
  // One request is answered and the next meets silence. The command must give up there, before it
  // asks for a file.
  link.sim.QueuePlans({{{rtusim::Step::kReply}}, rtusim::kSilence});
  Run();
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Unable to communicate with RTU."});
  EXPECT_EQ(prompter.Questions()[0].caption, "Download Firmware Driver");
  EXPECT_TRUE(host.filters.empty());
}

TEST_F(DriverDownloadRun, AFileTooShortForAHeaderIsRefused) {
  // Five bytes cannot hold a header, whose last field ends at offset 26. The refusal comes before
  // the place dialog, which needs facts from the header.
  Driver("short");
  Run();
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Unable to open driver file."});
  EXPECT_TRUE(host.dialogFamilies.empty());
}

TEST_F(DriverDownloadRun, AFixedFlashSegmentGoesStraightToFlashAndWaitsForTheRestart) {
  // The RTU programs its flash but never says "OK": the wait counts down 15 reads of a second.
  link.sim.SetHandler(52, rtusim::AckHandler);
  const std::string driver = DriverBytes("MODBUS", 0x0105, 1000, false, 0xE100);
  Driver(driver);
  Run();

  EXPECT_TRUE(host.dialogFamilies.empty());
  const auto flash = Sent(52);
  ASSERT_EQ(flash.size(), 1u);
  const std::uint16_t crc = FirmwareCrc(AsBytes(driver));
  // The request carries the flash segment 0xE100, the staging segment 0x1000, the length in
  // paragraphs and the CRC, each with the high byte first. 1000 bytes are 62.5 paragraphs, so the
  // length is rounded up to 63; rounding down would lose the last 8 bytes.
  EXPECT_EQ(rtusim::Bytes(flash[0].begin() + 6, flash[0].end()),
            (rtusim::Bytes{0xE1, 0x00, 0x10, 0x00, 0x00, 63, static_cast<std::uint8_t>(crc >> 8),
                           static_cast<std::uint8_t>(crc)}));
  EXPECT_EQ(flash[0][1], 16);  // length byte
  EXPECT_EQ(Memory(0x1000, 0, driver.size()), AsBytes(driver));  // staged at 0x1000

  const auto statuses = Statuses();
  std::vector<std::string> countdown;
  for (const auto& [text, number] : statuses)
    if (text.rfind("Cold starting RTU", 0) == 0) {
      EXPECT_EQ(number, 2) << text;
      countdown.push_back(text);
    }
  // The opening line plus one line for each of the 15 reads, counting from 14 down to 0.
  ASSERT_EQ(countdown.size(), 16u);
  EXPECT_EQ(countdown[0], "Cold starting RTU. Please wait...");
  EXPECT_EQ(countdown[1], "Cold starting RTU. Please wait: 14 seconds");
  EXPECT_EQ(countdown[14], "Cold starting RTU. Please wait: 1 second ");
  EXPECT_EQ(countdown[15], "Cold starting RTU. Please wait: 0 second ");
  // A wait that runs out is no failure: the download still ends as completed.
  EXPECT_EQ(statuses.back(), std::make_pair(std::string("Download completed. RTU needs to be reconfigured."), 3));
  // The TCP link reopened after the restart (the simulator counts it on its own thread).
  EXPECT_TRUE(link.sim.WaitForConnections(2, 10000)) << link.sim.Connections();
  // A VK-42 is left as it is: only program mode was asked for.
  EXPECT_EQ(link.sim.State().transfers.programControls,
            (std::vector<std::pair<std::uint8_t, std::uint8_t>>{{kProgramMode, 1}}));
  EXPECT_EQ(runner.Closes(), 1);
}

TEST_F(DriverDownloadRun, AFlashRequestWithoutReplyAsksAbortRetryIgnore) {
  // An empty optional means the simulator sends no answer at all, not even a refusal.
  link.sim.SetHandler(52, [](const rtusim::Bytes&, rtusim::RtuState&) { return std::optional<rtusim::Reply>(); });
  Driver(DriverBytes("MODBUS", 0x0105, 500, false, 0xE100));
  // The answers are used in this order: Retry sends the request a second time, Abort ends the
  // download. That makes two requests and two questions.
  prompter.Answer(platform::IDRETRY).Answer(platform::IDABORT);
  const std::int32_t timeout = link.link->TimeoutSeconds();
  Run();

  EXPECT_EQ(Sent(52).size(), 2u);
  ASSERT_EQ(prompter.Questions().size(), 2u);
  for (const auto& asked : prompter.Questions()) {
    EXPECT_EQ(asked.text, "Unable to communicate with RTU.");
    EXPECT_EQ(asked.caption, "Download Module");
    EXPECT_EQ(asked.buttons, platform::Buttons::AbortRetryIgnore);
  }
  // The link outlives the command, so its timeout must be back at the earlier value even when the
  // user aborts.
  EXPECT_EQ(link.link->TimeoutSeconds(), timeout);
  for (const auto& status : Statuses()) EXPECT_EQ(status.first.find("Cold starting"), std::string::npos);
  EXPECT_EQ(runner.Closes(), 1);
}

// One driver on the flash road. `controls` is the complete list of program controls in their
// order, so one control too many fails as well as a missing one.
struct FlashRoadCase {
  const char* name;
  std::uint8_t cpuBits;
  std::uint16_t fixedSegment;  // 0: the user places it
  const char* offsetKb;
  std::uint16_t segment;       // where it must land
  std::vector<std::pair<std::uint8_t, std::uint8_t>> controls;
};

class DriverFlashRoad : public DriverDownloadRun, public testing::WithParamInterface<FlashRoadCase> {};

// The RTU copies the staged driver into flash, restarts and greets with "OK".
TEST_P(DriverFlashRoad, TheRtuFlashHoldsTheDriverUnderTheRequestsCrc) {
  const FlashRoadCase& c = GetParam();
  Rtu(c.cpuBits);
  // 1536 bytes are exactly 96 paragraphs, so the flash contents can be compared with the driver
  // byte for byte, with no filling at the end.
  const std::string driver = DriverBytes("MODBUS", 0x0105, 1536, false, c.fixedSegment);
  Driver(driver);
  // Matters only when the header names no segment: 4 kB are 0x100 paragraphs, so 0xC000 becomes
  // 0xC100.
  host.addressText = c.offsetKb;
  host.selection = 0;  // Flash
  Run();

  const auto s = link.sim.State();
  ASSERT_EQ(s.firmware.flashRequests.size(), 1u);
  const rtusim::FlashRequest& request = s.firmware.flashRequests[0];
  EXPECT_EQ(request.segment, c.segment);
  EXPECT_EQ(request.staging, 0x1000);
  EXPECT_EQ(request.paragraphs, 1536 / 16);
  ASSERT_TRUE(request.crc);
  EXPECT_EQ(*request.crc, FirmwareCrc(AsBytes(driver)));
  EXPECT_EQ(request.imageCrc, *request.crc);  // what the RTU flashed is what the request vouches for
  EXPECT_EQ(s.firmware.flash.at(c.segment), AsBytes(driver));
  EXPECT_EQ(s.transfers.programControls, c.controls);

  // The greeting ended the wait at once: no countdown.
  std::vector<std::string> texts;
  for (const auto& [text, number] : Statuses()) texts.push_back(text);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Cold starting RTU. Please wait..."), 1);
  // The colon tells the two texts apart: the opening line ends in "Please wait...", while
  // countdown lines have "Please wait:" and the seconds.
  for (const auto& text : texts) EXPECT_EQ(text.find("Please wait:"), std::string::npos) << text;
  EXPECT_EQ(Statuses().back(), std::make_pair(std::string("Download completed. RTU needs to be reconfigured."), 3));
  EXPECT_EQ(runner.Closes(), 1);
  EXPECT_TRUE(prompter.Questions().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, DriverFlashRoad,
    testing::Values(
        // The header's own segment: no place dialog; a VK-42 keeps its I/O scanning as it was.
        FlashRoadCase{"FixedSegment", kVk42, 0xE100, "0", 0xE100, {{kProgramMode, 1}}},
        // Placed 4 kB into a VK-40's flash driver area, which starts at 0xC000; I/O scanning back on.
        FlashRoadCase{"PlacedByTheUser", kVk40, 0, "4", 0xC100, {{kProgramMode, 1}, {1, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });
