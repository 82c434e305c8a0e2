// Register file upload and download against the simulated RTU: refreshing
// an existing file (backup, every other byte kept), writing a new one from
// the groups picked, downloading a file, the batches of 32, the progress
// pictures, and the failures (no reply, unreadable or unwritable files).
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "CommandFixture.h"
#include "FullDisk.h"
#include "TempFolder.h"
#include "rtutools/RegisterFileCommands.h"

using namespace Korvane32;
using platform::Icon;
using rtutoolstest::CommandFixture;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

// Codes passed to Sent() to pick one kind of request out of everything the simulated RTU received.
// In the frames it returns, the code itself is byte 5 and the item data starts at byte 7.
constexpr std::uint8_t kGetMultiData = 16;
constexpr std::uint8_t kSetMultiData = 20;
constexpr std::uint8_t kGetDataBlocks = 12;

// A plan for one request that is simply answered. It fills the places before and between the
// silent requests when a test queues a failure.
const rtusim::Plan kAnswer{{rtusim::Step::kReply}};

// Stands in for the dialog that asks which groups a new file gets. It keeps the transfer it was
// handed before overwriting it, so a test can see which ticks the command offered, and `runs`
// tells whether the dialog was reached at all.
struct GroupsDialog : IReadLocalRegsDialog {
  std::optional<korvaneReadLocalRegsXfer> choice;  // nothing: Cancel
  korvaneReadLocalRegsXfer shown;
  int runs = 0;
  bool Execute(korvaneReadLocalRegsXfer& transfer) override {
    ++runs;
    // Must come before the choice is copied in, or `shown` would hold the test's own choice
    // instead of what the command passed.
    shown = transfer;
    if (!choice) return false;
    transfer = *choice;
    return true;
  }
};

// Root passes every permission check; while this lives, the calling thread
// does not, so a folder without write permission refuses it as it would
// refuse any user.
class WithoutRootFileRights {
 public:
  // Does nothing for an ordinary user, who is refused anyway. If a capability call fails,
  // `dropped` stays false and Effective() reports it, so a test run as root stops instead of
  // passing or failing for the wrong reason.
  WithoutRootFileRights() {
    if (::geteuid() != 0) return;
    if (::syscall(SYS_capget, &header, saved) != 0) return;
    __user_cap_data_struct reduced[2] = {saved[0], saved[1]};
    // The three capabilities have numbers below 32, so their bits lie in the first of the two
    // structs that version 3 uses. Only the effective set is reduced: the permitted set keeps
    // them, which is what lets the destructor raise them again.
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    dropped = ::syscall(SYS_capset, &header, reduced) == 0;
  }
  // Restores the saved sets only if they were changed. The tests keep the object in an inner
  // scope, so the full rights are back before permissions are reset and results are read.
  ~WithoutRootFileRights() {
    if (dropped) ::syscall(SYS_capset, &header, saved);
  }
  bool Effective() const { return ::geteuid() != 0 || dropped; }

 private:
  // The process id 0 means the calling thread, so the command under test has to run on the thread
  // that made this object.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved[2]{};
  bool dropped = false;
};

// Each test gets its own folder, dialog and simulated link. A test sets the RTU's words, queues
// the prompter's answers, runs a command to its end through Upload or Download, and then looks at
// the frames sent, the files left and the last message.
class RegisterFiles : public CommandFixture, public testing::Test {
 protected:
  std::filesystem::path File(const std::string& name, const std::string& bytes) {
    const auto path = folder / name;
    WriteFileBytes(path, bytes);
    return path;
  }
  // Runs a command on the file; `answers` answer the message boxes it shows.
  void Upload(const std::filesystem::path& path, const std::vector<int>& answers = {}) {
    // The answers have to be queued before the command starts, since it asks its questions while
    // it runs.
    Choose(path, answers);
    CmReadLocalRegs(Context(), dialog);
  }
  void Download(const std::filesystem::path& path, const std::vector<int>& answers = {}) {
    Choose(path, answers);
    CmWriteLocalRegs(Context());
  }
  // The path answers the file prompt, and the numbers answer the message boxes after it in the
  // order given. In Questions() the file prompt therefore has index 0 and the first message box
  // index 1.
  void Choose(const std::filesystem::path& path, const std::vector<int>& answers) {
    prompter.AnswerPath(path.string());
    for (const int answer : answers) prompter.Answer(answer);
  }
  // Plans for the requests after the link check's status request.
  void QueueAfterLinkCheck(std::vector<rtusim::Plan> plans) {
    plans.insert(plans.begin(), kAnswer);
    link.sim.QueuePlans(plans);
  }
  // Addresses are those of the RTU's words: #R1 is 0x1000, so #Rn is 0x0FFF + n, which is how the
  // loops below fill a run of registers.
  void SetWord(std::uint16_t address, std::uint16_t value) {
    link.sim.WithState([&](rtusim::RtuState& s) { s.config.words[address] = value; });
  }
  std::uint16_t Word(std::uint16_t address) {
    std::uint16_t value = 0;
    link.sim.WithState([&](rtusim::RtuState& s) { value = s.config.words[address]; });
    return value;
  }
  // The item counts of the requests with this function code.
  std::vector<int> Batches(std::uint8_t code) const {
    std::vector<int> counts;
    // Byte 6 of a frame holds the number of items, so 70 registers show up as 32, 32 and 6. at()
    // throws on a frame too short to have the byte.
    for (const auto& frame : Sent(code)) counts.push_back(frame.at(6));
    return counts;
  }
  // The addresses asked for by the Get Multi Data requests, in order.
  std::vector<std::uint16_t> AskedAddresses() const {
    std::vector<std::uint16_t> addresses;
    // Addresses follow the item count as pairs of bytes, high byte first: 0x10 0x0B is 0x100B, the
    // address of #R12.
    for (const auto& frame : Sent(kGetMultiData))
      for (std::size_t at = 7; at + 1 < frame.size(); at += 2)
        addresses.push_back(static_cast<std::uint16_t>(frame[at] << 8 | frame[at + 1]));
    return addresses;
  }
  // Lists the whole folder, so a comparison also catches a backup or temporary file left behind.
  // The names are sorted because a directory iterator gives no fixed order.
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The message of a file that cannot be written: its text, the file, the reason.
  static std::string CannotWrite(const std::filesystem::path& file, const std::string& reason) {
    return "Unable to open file for writing.\n" + file.string() + "\n" + reason;
  }
  // Looks at the last question of any kind. If the command showed no message, that is the file
  // prompt and the texts differ. The ASSERT leaves only this helper, so the calling test goes on
  // after it.
  void ExpectLastMessage(const std::string& text, const std::string& caption, Icon icon) {
    const auto questions = prompter.Questions();
    ASSERT_FALSE(questions.empty());
    EXPECT_EQ(questions.back().text, text);
    EXPECT_EQ(questions.back().caption, caption);
    EXPECT_EQ(questions.back().icon, icon);
  }
  // Builds lines #R1 to #Rcount in which #Rn holds value + n: RegisterLines(2, 100) gives 101 and
  // 102. Since each register has its own value, a shifted or swapped batch shows up.
  static std::string RegisterLines(int count, int value) {
    std::string lines;
    for (int n = 1; n <= count; ++n) lines += "#R" + std::to_string(n) + "\t" + std::to_string(value + n) + "\r\n";
    return lines;
  }

  testsupport::TempFolder folder;
  GroupsDialog dialog;
};

// The head that stands above the local registers in a newly written file, with CR LF line ends.
const std::string kHeads = ";\r\n; LOCAL REGISTERS\r\n;\r\n";

}  // namespace

TEST_F(RegisterFiles, RefreshRewritesOnlyTheValuesAndKeepsAByteIdenticalBackup) {
  // Mixes lines that carry a variable with lines that must pass through unchanged: numbers just
  // out of range, and a comment with a register line's text far inside it. CR LF, LF and a last
  // line without an end must each survive as they are.
  const std::string old = kHeads +
                          "#r12\t9\r\n"
                          "#R3 40\n"
                          "#R0\t1\n#R2049\t1\n#YLSUCC256\t1\n"
                          ";" + std::string(300, '-') + "#R7\t1 not a line of its own\n"
                          "#YLLOGIDX2\t5 ; kept comment\n"
                          "#ylfail1\t6";
  const auto path = File("plant.reg", old);
  // The addresses belong to #R12, #R3, #YLLOGIDX2 and #YLFAIL1. Locals count up by one from
  // 0x1000, the others by eight: 0x3804 + 8 * 2 = 0x3814 and 0x3005 + 8 * 1 = 0x300D.
  SetWord(0x100B, 4321);
  SetWord(0x1002, 8);
  SetWord(0x3814, 17);
  SetWord(0x300D, 65535);

  Upload(path);

  // Only the four valid lines are asked for, in the order of the file and not of the addresses.
  EXPECT_EQ(AskedAddresses(), (std::vector<std::uint16_t>{0x100B, 0x1002, 0x3814, 0x300D}));
  // Names come back in capitals and the old value gives way to the new one. The #R3 line has no
  // TAB and so no old value: TAB and 8 are put in after the name, and its " 40" stays.
  EXPECT_EQ(ReadFileBytes(path), kHeads +
                                     "#R12\t4321\r\n"
                                     "#R3\t8 40\n"
                                     "#R0\t1\n#R2049\t1\n#YLSUCC256\t1\n"
                                     ";" + std::string(300, '-') + "#R7\t1 not a line of its own\n"
                                     "#YLLOGIDX2\t17 ; kept comment\n"
                                     "#YLFAIL1\t65535");
  EXPECT_EQ(ReadFileBytes(folder / "plant.BAK"), old);
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"plant.BAK", "plant.reg"}));
  ExpectLastMessage("RTU Variables successfully read", "Read RTU Variables", Icon::Information);
  EXPECT_EQ(link.pictures.States().back(), 0);
  // A file that already exists decides by its own lines what is read, so the groups dialog does
  // not appear.
  EXPECT_EQ(dialog.runs, 0);
}

TEST_F(RegisterFiles, SeventyLinesGoInBatchesOf32BothWays) {
  const auto path = File("seventy.reg", RegisterLines(70, 100));
  Download(path);
  // 70 lines make two full batches and a rest of 6. #R70 lies at 0x1000 + 69 = 0x1045 and gets 100
  // + 70 = 170.
  EXPECT_EQ(Batches(kSetMultiData), (std::vector<int>{32, 32, 6}));
  EXPECT_EQ(Word(0x1000), 101);
  EXPECT_EQ(Word(0x1045), 170);
  ExpectLastMessage("RTU Variables successfully written", "Write RTU Variables", Icon::Information);

  // New values 501 to 570 differ from the 101 to 170 just downloaded, so the file can match only
  // if the upload really read them back.
  for (int n = 1; n <= 70; ++n) SetWord(static_cast<std::uint16_t>(0x0FFF + n), static_cast<std::uint16_t>(500 + n));
  Upload(path);
  EXPECT_EQ(Batches(kGetMultiData), (std::vector<int>{32, 32, 6}));
  EXPECT_EQ(ReadFileBytes(path), RegisterLines(70, 500));
  EXPECT_EQ(ReadFileBytes(folder / "seventy.BAK"), RegisterLines(70, 100));
}

TEST_F(RegisterFiles, DownloadProgressShowsTheShareSent) {
  Download(File("sixtyfour.reg", RegisterLines(64, 0)));
  const auto states = link.pictures.States();
  std::vector<int> progress;
  // Pictures from 8 up are the progress ones; lower numbers are other states of the link. The 64
  // lines go in two batches, giving picture 16 for half sent and 23 for all sent, and the display
  // ends on 0.
  for (const int state : states)
    if (state >= 8) progress.push_back(state);
  EXPECT_EQ(progress, (std::vector<int>{16, 23}));
  EXPECT_EQ(states.back(), 0);
}

TEST_F(RegisterFiles, DownloadPassesOverLinesWithoutAValue) {
  const auto path = File("mixed.reg",
                         "; comment #R5\t1\n"
                         "#R3 40\n"       // no TAB
                         "#R0\t1\n"       // out of range
                         "#R6\t-1\n"
                         "#YLSUCC2\t7\r\n"
                         "#YLLOGIDX255\t9\n"
                         "#ylfail0\t3");
  // A marker in #R3, whose line has no TAB. It must still be there afterwards, which shows the
  // line was skipped and not sent as 40 or 0.
  SetWord(0x1002, 1234);
  Download(path);
  ASSERT_EQ(Sent(kSetMultiData).size(), 1u);
  // Four items of address and value: #R6 with -1 as 0xFFFF, #YLSUCC2 at 0x3006 + 16 = 0x3016,
  // #YLLOGIDX255 at 0x3804 + 2040 = 0x3FFC, and #YLFAIL0 at 0x3005. Byte 4 is copied from the
  // frame itself, so it is not checked.
  EXPECT_EQ(Sent(kSetMultiData)[0], (rtusim::Bytes{0, 25, 254, 0, Sent(kSetMultiData)[0][4], 20, 4,
                                                   0x10, 0x05, 0xFF, 0xFF, 0x30, 0x16, 0x00, 0x07,
                                                   0x3F, 0xFC, 0x00, 0x09, 0x30, 0x05, 0x00, 0x03}));
  EXPECT_EQ(Word(0x1002), 1234);
  ExpectLastMessage("RTU Variables successfully written", "Write RTU Variables", Icon::Information);
}

// A value no RTU word can hold refuses the whole file before anything is
// sent: no success is ever reported over a value left out.
TEST_F(RegisterFiles, DownloadOfAValueNoWordHoldsSendsNothingAndSaysWhich) {
  // One value above the range, one below it, and one too long for any built-in integer, which must
  // count as out of range and not wrap round to something that fits.
  for (const char* value : {"70000", "-32769", "99999999999999999999"}) {
    const std::string line = std::string("#R4\t") + value;
    // The bad line is the 41st, behind more than one full batch. A download that sent batches
    // while still reading would have sent the first 32 by then, and the empty Received() below
    // would catch it.
    const auto path = File("big.reg", RegisterLines(40, 0) + line + "\r\n#R5\t1\r\n");
    commstest::LogCapture log;
    Download(path);
    EXPECT_TRUE(link.sim.Received().empty()) << value;
    ExpectLastMessage("Value out of range in line:\n" + line +
                          "\nValues must lie between -32768 and 65535.\nNo RTU Variables were written.",
                      "Write RTU Variables", Icon::Stop);
    EXPECT_TRUE(log.Contains("WARN", "Write local registers: value out of range, nothing written: " + line));
  }
}

// A register file that is a FIFO or a folder is refused with the usual
// message and the reason, before anything is sent.
TEST_F(RegisterFiles, DownloadAndRefreshOfAFileThatIsNoRegularFileSayWhy) {
  // Opening a FIFO for reading normally blocks until someone writes to it, so a command that
  // opened it without looking first could hang here.
  ASSERT_EQ(::mkfifo((folder / "fifo.reg").c_str(), 0600), 0);
  Download(folder / "fifo.reg");
  ExpectLastMessage("Unable to open file for reading.\nIt is not a regular file.", "Tarnell Korvane32", Icon::Stop);
  Upload(folder / "fifo.reg");
  ExpectLastMessage("Unable to open file for reading.\nIt is not a regular file.", "Read RTU Variables", Icon::Stop);
  EXPECT_TRUE(Sent(kGetMultiData).empty());
  EXPECT_TRUE(Sent(kSetMultiData).empty());
}

// Whatever lies under the name of an upload is looked at before the RTU is
// asked anything (the link check included): a FIFO, a folder or a link that
// leads round in a loop is refused and stays as it was.
TEST_F(RegisterFiles, AnUploadIntoAnythingButARegularFileIsRefusedBeforeTheRtuIsAsked) {
  // Each case makes its entry, and `stays` is the type it must still have after the refusal.
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    std::filesystem::file_type stays;
  } cases[] = {
      {"fifo.reg", [](const auto& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
       std::filesystem::file_type::fifo},
      {"folder.reg", [](const auto& path) { std::filesystem::create_directory(path); },
       std::filesystem::file_type::directory},
      {"loop.reg", [](const auto& path) { std::filesystem::create_symlink(path.filename(), path); },
       std::filesystem::file_type::symlink},
  };
  // All groups are ticked, so a command that took the entry for a new file would go on to read and
  // write. That the dialog never runs shows the refusal comes earlier.
  dialog.choice = korvaneReadLocalRegsXfer{1, 1, 1};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = folder / c.name;
    c.make(path);
    Upload(path);
    EXPECT_TRUE(link.sim.Received().empty());
    EXPECT_EQ(dialog.runs, 0);
    ExpectLastMessage("Unable to open file for reading.\nIt is not a regular file.", "Read RTU Variables", Icon::Stop);
    // symlink_status looks at the entry itself. Following the link, as status does, would fail on
    // the loop.
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), c.stays);
  }
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"fifo.reg", "folder.reg", "loop.reg"}));
}

// A refresh the disk has no room for leaves the file and the backup of an
// earlier refresh as they were, and no new backup beside them.
TEST_F(RegisterFiles, ARefreshOnAFullDiskLeavesTheFileAndItsOlderBackupAsTheyWere) {
  const std::string old = RegisterLines(40, 0);
  const auto path = File("plant.reg", old);
  // The round without a backup has to come first, because the older backup made in the second
  // round stays in the folder.
  for (const bool olderBackup : {false, true}) {
    SCOPED_TRACE(olderBackup ? "with an older backup" : "without a backup");
    if (olderBackup) File("plant.BAK", "older");
    for (int n = 1; n <= 40; ++n) SetWord(static_cast<std::uint16_t>(0x0FFF + n), 1000);
    {
      // The refreshed text takes 431 bytes, 9 lines of 10 and 31 of 11, more than the 100 given
      // here, so writing it fails with EFBIG. The inner scope ends the limit before the results
      // are read.
      const testsupport::FullDisk disk(100);
      Upload(path);
    }
    EXPECT_EQ(ReadFileBytes(path), old);
    if (olderBackup) {
      EXPECT_EQ(ReadFileBytes(folder / "plant.BAK"), "older");
      EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"plant.BAK", "plant.reg"}));
    } else {
      EXPECT_EQ(FolderEntries(), std::vector<std::string>{"plant.reg"});
    }
    ExpectLastMessage(CannotWrite(path, std::strerror(EFBIG)), "Read RTU Variables", Icon::Stop);
  }
}

// Comment lines alone give no items, and no empty request is sent for them. Having nothing to
// write still counts as success.
TEST_F(RegisterFiles, DownloadOfAFileWithoutVariablesSendsNothingAndSucceeds) {
  Download(File("empty.reg", ";\n; LOCAL REGISTERS\n;\n"));
  EXPECT_TRUE(Sent(kSetMultiData).empty());
  ExpectLastMessage("RTU Variables successfully written", "Write RTU Variables", Icon::Information);
}

TEST_F(RegisterFiles, DownloadOfAMissingFileSaysSo) {
  commstest::LogCapture log;
  Download(folder / "missing.reg");
  // Not even the link check is sent: the file is opened before the RTU is contacted.
  EXPECT_TRUE(link.sim.Received().empty());
  ExpectLastMessage("Unable to open file for reading.", "Tarnell Korvane32", Icon::Stop);
  EXPECT_TRUE(log.Contains("WARN", "Write local regs: unable to open file " + (folder / "missing.reg").string()));
}

TEST_F(RegisterFiles, DownloadFailureAsksAndFollowsTheAnswer) {
  const auto path = File("retry.reg", RegisterLines(40, 0));
  // Retry after the first failure, Ignore the second failure.
  QueueAfterLinkCheck({rtusim::kSilence, kAnswer, rtusim::kSilence});
  Download(path, {platform::IDRETRY, platform::IDIGNORE});
  EXPECT_EQ(Batches(kSetMultiData), (std::vector<int>{32, 32, 8}));
  EXPECT_EQ(Word(0x1000), 1);
  const auto questions = prompter.Questions();
  ASSERT_EQ(questions.size(), 4u);  // the file, two failures, the outcome
  EXPECT_EQ(questions[1].caption, "Write RTU Variables");
  EXPECT_EQ(questions[1].text, "Unable to communicate with RTU.");
  EXPECT_EQ(questions[1].buttons, platform::Buttons::AbortRetryIgnore);
  EXPECT_EQ(questions[1].icon, Icon::Stop);
  EXPECT_EQ(questions[3].text, "RTU Variables successfully written");
}

TEST_F(RegisterFiles, DownloadAbortEndsWithoutSuccess) {
  QueueAfterLinkCheck({rtusim::kSilence});
  Download(File("abort.reg", RegisterLines(40, 0)), {platform::IDABORT});
  EXPECT_EQ(Batches(kSetMultiData), (std::vector<int>{32}));
  // Messages() has to hold the failure alone, so no success message may follow an abort. The link
  // picture must return to 0 all the same.
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Unable to communicate with RTU."});
  EXPECT_EQ(link.pictures.States().back(), 0);
}

TEST_F(RegisterFiles, RefreshAbortLeavesTheFileUntouchedAndIgnoreKeepsOldValues) {
  const std::string old = RegisterLines(40, 0);
  const auto path = File("abort.reg", old);
  // The silence falls on the first batch. The abort comes before anything is written, so there is
  // no backup either.
  QueueAfterLinkCheck({rtusim::kSilence});
  Upload(path, {platform::IDABORT});
  EXPECT_EQ(ReadFileBytes(path), old);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"abort.reg"});
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Unable to communicate with RTU."});
  EXPECT_EQ(prompter.Questions().at(1).caption, "Read RTU Variables");

  // Ignored, the first 32 names have no values: the file stays as it was,
  // and the message names them instead of a success.
  for (int n = 1; n <= 40; ++n) SetWord(static_cast<std::uint16_t>(0x0FFF + n), 7);
  QueueAfterLinkCheck({rtusim::kSilence});
  Upload(path, {platform::IDIGNORE});
  EXPECT_EQ(ReadFileBytes(path), old);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"abort.reg"});
  ExpectLastMessage("Not every RTU Variable could be read:\n#R1 to #R32\n" + path.string() + " was not written.",
                    "Read RTU Variables", Icon::Stop);
}

TEST_F(RegisterFiles, AnUnwritableFolderLeavesTheFileUntouchedWithAMessage) {
  const std::string old = kHeads + "#R1\t5\r\n";
  const auto sub = folder / "locked";
  std::filesystem::create_directory(sub);
  const auto path = sub / "plant.reg";
  WriteFileBytes(path, old);
  SetWord(0x1000, 77);
  // Read and execute rights let the command find and read the file, but nothing can be created or
  // renamed in the folder.
  std::filesystem::permissions(sub, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  commstest::LogCapture log;
  {
    WithoutRootFileRights rights;
    // Without this a run as root could write into the folder regardless, and the test would blame
    // the command.
    ASSERT_TRUE(rights.Effective());
    Upload(path);
  }
  // The write permission has to come back, since an ordinary user could not delete the file inside
  // when the temporary folder is cleared away.
  std::filesystem::permissions(sub, std::filesystem::perms::owner_all);

  EXPECT_EQ(ReadFileBytes(path), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sub), std::filesystem::directory_iterator()), 1);
  ExpectLastMessage(CannotWrite(path, std::strerror(EACCES)), "Read RTU Variables", Icon::Stop);
  EXPECT_TRUE(log.Contains("WARN", "Unable to open file for writing: " + path.string()));
}

TEST_F(RegisterFiles, AReadOnlyFileKeepsItsBytesAndGetsNoBackup) {
  const std::string old = "#R1\t5\n";
  const auto path = File("plant.reg", old);
  SetWord(0x1000, 77);
  // The folder stays writable here. Renaming a new file over this one needs rights on the folder
  // only, so the command must respect the file's own permission for the test to pass.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  {
    WithoutRootFileRights rights;
    ASSERT_TRUE(rights.Effective());
    Upload(path);
  }
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(ReadFileBytes(path), old);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"plant.reg"});
  ExpectLastMessage(CannotWrite(path, std::strerror(EACCES)), "Read RTU Variables", Icon::Stop);
}

// The backup takes the file's name with the ending .BAK, which for plant.BAK is the file itself.
// Going on would leave no separate copy of the old bytes, so the refresh is refused with EINVAL.
TEST_F(RegisterFiles, AFileNamedAsItsOwnBackupIsNotReplaced) {
  const std::string old = "#R1\t5\n";
  const auto path = File("plant.BAK", old);
  SetWord(0x1000, 77);
  Upload(path);
  EXPECT_EQ(ReadFileBytes(path), old);
  ExpectLastMessage(CannotWrite(path, std::strerror(EINVAL)), "Read RTU Variables", Icon::Stop);
}

// A folder at the backup's name stays, and the refresh that needs the
// backup is refused naming it.
TEST_F(RegisterFiles, AFolderAtTheBackupsNameStopsTheRefreshAndIsNamed) {
  const std::string old = "#R1\t5\n";
  const auto path = File("plant.reg", old);
  std::filesystem::create_directory(folder / "plant.BAK");
  SetWord(0x1000, 77);
  Upload(path);
  EXPECT_EQ(ReadFileBytes(path), old);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "plant.BAK"));
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"plant.BAK", "plant.reg"}));
  // The reason itself runs over three lines here: what failed, the path of the backup, and the
  // system's text for it. The first path in the message is still the register file.
  ExpectLastMessage(CannotWrite(path, "Its backup could not be kept:\n" + (folder / "plant.BAK").string() + "\nIs a directory"),
                    "Read RTU Variables", Icon::Stop);
}

TEST_F(RegisterFiles, ANewFileOfCommsCountersHoldsOneHeadAndBothCounterRuns) {
  for (int n = 0; n < 256; ++n) {
    // Success and failure counters lie side by side, eight words apart from one number to the
    // next. Values 0 to 255 and 1000 to 1255 do not overlap, so mixing up the two runs would show.
    SetWord(static_cast<std::uint16_t>(0x3006 + 8 * n), static_cast<std::uint16_t>(n));
    SetWord(static_cast<std::uint16_t>(0x3005 + 8 * n), static_cast<std::uint16_t>(1000 + n));
  }
  // The three ticks stand for local registers, log index pointers and comms counters, in that
  // order.
  dialog.choice = korvaneReadLocalRegsXfer{0, 0, 1};
  const auto path = folder / "counters.reg";
  Upload(path);

  std::string expected = ";\r\n; COMMS COUNTER REGISTERS\r\n;\r\n";
  for (int n = 0; n < 256; ++n) expected += "#YLSUCC" + std::to_string(n) + "\t" + std::to_string(n) + "\r\n";
  for (int n = 0; n < 256; ++n) expected += "#YLFAIL" + std::to_string(n) + "\t" + std::to_string(1000 + n) + "\r\n";
  EXPECT_EQ(ReadFileBytes(path), expected);
  // Two runs of 256 counters are 512 items, which fill exactly 16 batches of 32.
  EXPECT_EQ(Batches(kGetMultiData), std::vector<int>(16, 32));
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"counters.reg"});
  ExpectLastMessage("RTU Variables successfully read", "Read RTU Variables", Icon::Information);
  // The next run shows the last choice.
  Upload(folder / "again.reg");
  EXPECT_EQ(dialog.shown.commsCounters, 1);
  EXPECT_EQ(dialog.shown.localRegisters, 0);
}

TEST_F(RegisterFiles, ANewFileOfLocalRegistersReadsTheThirtyTwoBlocks) {
  link.sim.WithState([](rtusim::RtuState& s) {
    // The first and the last local register, #R1 and #R2048, so both ends of the 32 blocks are
    // checked.
    s.config.words[0x1000] = 11;
    s.config.words[0x17FF] = 2048;
    s.registers.blockNumber = 3;  // numbered replies: each is acknowledged
  });
  dialog.choice = korvaneReadLocalRegsXfer{1, 1, 0};
  const auto path = folder / "locals.reg";
  Upload(path);

  const auto blocks = Sent(kGetDataBlocks);
  ASSERT_EQ(blocks.size(), 32u);
  // A block is 64 words and its number times 64 is its first address: block 64 starts at 0x1000
  // with #R1, and block 95 covers 0x17C0 to 0x17FF, ending with #R2048.
  EXPECT_EQ(blocks[0], (rtusim::Bytes{0, 11, 254, 0, blocks[0][4], 12, 1, 0, 64}));
  EXPECT_EQ(blocks[31][8], 95);
  EXPECT_EQ(Sent(0).size(), 32u);  // a Simple Ack for each numbered reply

  const std::string text = ReadFileBytes(path);
  EXPECT_EQ(text.rfind(kHeads + "#R1\t11\r\n#R2\t0\r\n", 0), 0u);
  EXPECT_NE(text.find("#R2047\t0\r\n#R2048\t2048\r\n;\r\n; LOG INDEX POINTER REGISTERS\r\n;\r\n#YLLOGIDX0\t0\r\n"),
            std::string::npos);
  // Two heads of three lines each, 2048 local registers and 256 log index pointers.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3 + 2048 + 3 + 256);
}

TEST_F(RegisterFiles, AShortBlockFillsWithZeros) {
  link.sim.WithState([](rtusim::RtuState& s) {
    s.registers.wordsPerBlock = 2;
    s.config.words[0x1000] = 5;
    s.config.words[0x1001] = 6;
    s.config.words[0x1002] = 7;  // beyond the two words the RTU returns
  });
  dialog.choice = korvaneReadLocalRegsXfer{1, 0, 0};
  const auto path = folder / "short.reg";
  Upload(path);

  const std::string text = ReadFileBytes(path);
  // #R3 holds 7 in the RTU but lies beyond the two words returned, so the file shows 0. The short
  // reply counts as read, and each of the 2048 registers still gets its line.
  EXPECT_EQ(text.rfind(kHeads + "#R1\t5\r\n#R2\t6\r\n#R3\t0\r\n", 0), 0u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3 + 2048);
  ExpectLastMessage("RTU Variables successfully read", "Read RTU Variables", Icon::Information);
}

// A block that never comes, ignored, or an upload aborted: no file appears
// under the name (one there before keeps its bytes), and an ignored block
// is named instead of a success.
TEST_F(RegisterFiles, AnIgnoredOrAbortedNewFileIsNotWrittenAndTheUnreadBlockIsNamed) {
  // The silence is tied to the block and not to a queued plan, so it also holds for the second
  // upload. The handler sees the block number at byte 9, one place further on than in the frames
  // from Sent().
  link.sim.SetHandler(kGetDataBlocks, [](const rtusim::Bytes& request, rtusim::RtuState& state) {
    if (request[9] == 65) return std::optional<rtusim::Reply>();  // #R65 to #R128 never come
    return rtusim::DefaultHandlers().at(kGetDataBlocks)(request, state);
  });
  dialog.choice = korvaneReadLocalRegsXfer{1, 1, 0};
  const auto path = folder / "new.reg";
  Upload(path, {platform::IDIGNORE});
  EXPECT_TRUE(FolderEntries().empty());
  ExpectLastMessage("Not every RTU Variable could be read:\n#R65 to #R128\n" + path.string() + " was not written.",
                    "Read RTU Variables", Icon::Stop);
  EXPECT_EQ(Sent(kGetMultiData).size(), 8u);  // the rest was still read

  // The same block fails again, this time answered with Abort, so the failure is the last message
  // and no list of unread variables follows.
  Upload(path, {platform::IDABORT});
  EXPECT_TRUE(FolderEntries().empty());
  EXPECT_EQ(prompter.Messages().back(), "Unable to communicate with RTU.");
}

TEST_F(RegisterFiles, NothingTickedSaysSoAndWritesNothing) {
  // The dialog is confirmed with every group unticked. Unlike Cancel, which ends silently, this
  // gets a message.
  dialog.choice = korvaneReadLocalRegsXfer{0, 0, 0};
  Upload(folder / "empty.reg");
  EXPECT_TRUE(FolderEntries().empty());
  EXPECT_TRUE(Sent(kGetDataBlocks).empty());
  EXPECT_TRUE(Sent(kGetMultiData).empty());
  ExpectLastMessage("No group of RTU Variables was ticked.\nNothing was read and no file was written.",
                    "Read RTU Variables", Icon::Exclamation);
}

TEST_F(RegisterFiles, ANewFileThatCannotBeMadeSaysSoBeforeAnyRequest) {
  dialog.choice = korvaneReadLocalRegsXfer{1, 1, 1};
  commstest::LogCapture log;
  Upload(folder / "no-such-folder" / "new.reg");
  // The name is tried before any register is requested, so the user does not wait for a long read
  // whose result has nowhere to go.
  for (const std::uint8_t code : {kGetMultiData, kGetDataBlocks}) EXPECT_TRUE(Sent(code).empty());
  ExpectLastMessage(CannotWrite(folder / "no-such-folder" / "new.reg", std::strerror(ENOENT)),
                    "Tarnell Korvane32", Icon::Stop);
}

// A new file the disk has no room for is reported and leaves nothing
// behind: no empty file under its name, no temporary file.
TEST_F(RegisterFiles, ANewFileOnAFullDiskIsReportedAndLeavesNoFile) {
  // Log index pointers and counters make 768 lines, far more than the 100 allowed below, so the
  // write is sure to fail.
  dialog.choice = korvaneReadLocalRegsXfer{0, 1, 1};
  {
    const testsupport::FullDisk disk(100);
    Upload(folder / "full.reg");
  }
  EXPECT_TRUE(FolderEntries().empty());
  ExpectLastMessage(CannotWrite(folder / "full.reg", std::strerror(EFBIG)), "Tarnell Korvane32", Icon::Stop);
}

TEST_F(RegisterFiles, CancelledChoicesWriteNothing) {
  // `choice` is left empty, so the dialog answers Cancel: no file is made and no message appears.
  Upload(folder / "cancelled.reg");
  EXPECT_EQ(dialog.runs, 1);
  EXPECT_FALSE(std::filesystem::exists(folder / "cancelled.reg"));
  EXPECT_TRUE(prompter.Messages().empty());

  // Now the file prompt itself is cancelled. The command is called directly because Upload would
  // queue a path, and `runs` staying at 1 shows the groups dialog is not reached.
  prompter.Cancel();
  CmReadLocalRegs(Context(), dialog);
  EXPECT_EQ(dialog.runs, 1);
}
