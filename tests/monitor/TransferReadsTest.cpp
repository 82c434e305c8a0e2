// Uploads against an RTU and a network that misbehave, over the real link to
// the simulated RTU on both roads, with live windows turning register pages
// between them: the register file, memory, configuration and event log
// uploads, and single block reads. A block reply tells nothing of the block
// it answers, so an RTU that repeats its last reply under a number, a copy
// of an older reply delivered ahead of the real one, or a reply delivered
// again later, could each pass for another block's. None may: every block
// a transfer keeps is its own; a read the link cannot be sure of is asked
// again (here the user answers Retry).
//
// The RTU's values name their place: register n holds n, every memory
// block and configuration word differs from the others, and the event logs
// differ from log to log.
//
// K32_TRANSFER_SEEDS: seeds per case, for a long run by hand; with
// K32_TRANSFER_FIGURES the frames each upload sent are printed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "EventLogHandlers.h"
#include "LinkFixture.h"
#include "PollNow.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "comms/FunctionCode.h"
#include "comms/LinkPoller.h"
#include "comms/RtuFrame.h"
#include "platform/Prompter.h"
#include "rtutools/DirectCommand.h"
#include "rtutools/EventLogSession.h"
#include "rtutools/MemoryUploadCommand.h"
#include "rtutools/RegisterFileCommands.h"
#include "site/KorvaneSiteDocument.h"
#include "siteview/ConfigUpload.h"

using namespace Korvane32;

// Every name of this file lives here: test files are compiled in batches.
namespace transfer_reads {

using commstest::Road;

constexpr int kRegisters = 2048;
constexpr int kBlockWords = 64;
constexpr std::uint32_t kMemoryStart = 0x10000;
constexpr int kMemoryKb = 4;
constexpr int kMemoryBlock = 128;
constexpr int kEventLogs = 60;

enum class Fault { kHealthy, kRepeats, kCopiesAhead, kLateCopies, kLosses };

struct FaultCase {
  Fault fault;
  const char* name;
};

const FaultCase kFaults[] = {
    {Fault::kHealthy, "Healthy"},         {Fault::kRepeats, "RepeatsOfTheLastReply"},
    {Fault::kCopiesAhead, "CopiesAhead"}, {Fault::kLateCopies, "LateCopies"},
    {Fault::kLosses, "Losses"},
};

using Param = std::tuple<FaultCase, Road>;

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

std::string ParamName(const testing::TestParamInfo<Param>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + commstest::Name(std::get<1>(info.param));
}

std::uint8_t MemoryByte(std::size_t i) { return static_cast<std::uint8_t>(i * 3 + 1 + i / 256); }

int SeedsPerCase() {
  const char* asked = std::getenv("K32_TRANSFER_SEEDS");
  return asked ? std::max(1, std::atoi(asked)) : 2;
}

// Answers every Abort/Retry/Ignore question with Retry and every other
// message with OK; texts and paths come from the script.
class RetryingPrompter final : public testsupport::ForwardingPrompter {
 public:
  explicit RetryingPrompter(testsupport::ScriptedPrompter& script) : ForwardingPrompter(script) {}
  int MessageBox(const std::string& text, const std::string&, unsigned type) override {
    messages.push_back(text);
    if ((type & platform::MB_BUTTONMASK) != platform::MB_ABORTRETRYIGNORE) return platform::IDOK;
    if (onQuestion) onQuestion();
    if (abort) return platform::IDABORT;
    ++retries;
    return platform::IDRETRY;
  }
  int MessageBoxWithDetails(const std::string& text, const std::string&, const std::string& caption,
                            unsigned type) override {
    return MessageBox(text, caption, type);
  }

  std::vector<std::string> messages;
  int retries = 0;
  bool abort = false;  // Abort instead of Retry
  std::function<void()> onQuestion;
};

struct LocalRegistersOnly : IReadLocalRegsDialog {
  bool Execute(korvaneReadLocalRegsXfer& transfer) override {
    transfer = {1, 0, 0};
    return true;
  }
};

struct Level0 : ISecurityAccess {
  int GetAccessLevel() const override { return 0; }
  std::string GetUserName() const override { return "engineer"; }
  std::string GetUserCredential() const override { return "secret"; }
};

// The event log window without a window: the dialog says OK to every log,
// the worker runs on a thread of its own under polling suspended.
class EventLogHost : public EventLogUploadHost {
 public:
  explicit EventLogHost(korvaneV2Comms& link) : link(link) {}
  bool RunUploadDialog(std::uint32_t) override {
    EventLogUploadData values;
    values.date = "01/01/2026";
    values.time = "00:00:00";
    TheEventLogUploadData() = values;
    return true;
  }
  void RunWorker(int, const Work& work) override {
    struct Quiet : IDownloadListener, IProgressListener {
      bool OnDownloadStatus(const std::string&, int) override { return true; }
      void OnProgress(ProgressInfo) override {}
      bool IsCancelled() override { return false; }
      void CloseProgress() override {}
      int GetStepCount() override { return 100; }
    } quiet;
    WorkerTransfer transfer(link, [&] { work(quiet, quiet); });
    transfer.Start();
  }
  void SetHeader() override {}
  void ShowFromFirst() override {}

 private:
  korvaneV2Comms& link;
};

// What one run of the uploads found.
struct Findings {
  int blocks = 0;       // blocks (or logs, or configuration lines) kept
  int wrong = 0;        // of them another's
  int windowWrong = 0;  // window polls that showed another page's words
  std::vector<std::pair<std::string, std::size_t>> frames;  // per upload
};

class TransferReads : public testing::TestWithParam<Param> {
 protected:
  TransferReads() : link(std::get<1>(GetParam())) {
    link.link->SetRtuAddress(1);
    link.link->SetRetries(1);
    link.sim.WithState([](rtusim::RtuState& s) {
      s.address = 1;
      s.cpuBits = 0x60 | 0x0C;  // memory addressed by paragraph
      for (int n = 1; n <= kRegisters; ++n) s.config.words[static_cast<std::uint16_t>(0x0FFF + n)] = static_cast<std::uint16_t>(n);
      // The configuration tables: every word its own.
      for (int a = 0x1800; a < 0x4000; ++a) s.config.words[static_cast<std::uint16_t>(a)] = static_cast<std::uint16_t>(a * 7 + 3);
      for (std::size_t i = 0; i < std::size_t{kMemoryKb} * 1024; ++i)
        s.transfers.memory[kMemoryStart + static_cast<std::uint32_t>(i)] = MemoryByte(i);
      rtusim::PutSampleEventLogs(s, kEventLogs);
    });
  }

  const FaultCase& Case() const { return std::get<0>(GetParam()); }

  // The fault's rate for `seed`: repeats every 2nd to 15th request, the
  // others at rates of their own.
  void Misbehave(int seed) {
    switch (Case().fault) {
      case Fault::kHealthy: break;
      case Fault::kRepeats: link.sim.RepeatLastReplyEvery(2 + seed % 14); break;
      case Fault::kCopiesAhead: link.sim.CopyAheadEvery(2 + seed % 7); break;
      case Fault::kLateCopies: link.sim.LateCopyEvery(2 + seed % 5); break;
      case Fault::kLosses: link.sim.LoseReplyEvery(3 + seed % 6); break;
    }
  }
  void Behave() {
    link.sim.RepeatLastReplyEvery(0);
    link.sim.CopyAheadEvery(0);
    link.sim.LateCopyEvery(0);
    link.sim.LoseReplyEvery(0);
  }

  // Two Local Registers windows poll a few times, turned to other pages.
  void TurnPages(Findings& found) {
    for (int round = 0; round < 3; ++round)
      for (int w = 0; w < 2; ++w) {
        pages[w] = (pages[w] + w) % 32 + 1;
        RtuRequest request = DirectRequest(*link.link, GetDataBlocks::kCode);
        request.Add8(1);
        request.Add8(0);
        request.Add8(static_cast<std::uint32_t>(63 + pages[w]));
        std::uint8_t reply[kMaxFrameSize] = {};
        if (testsupport::PollNow(poller, windows[w], request, reply) != LinkPoller::Outcome::kAnswered) continue;
        if (FrameCode(reply) != SendDataBlock::kCode || reply[9] != kBlockWords) continue;
        const int first = reply[10] << 8 | reply[11];
        if (first != kBlockWords * (pages[w] - 1) + 1) ++found.windowWrong;
      }
  }

  std::size_t Frames() const { return link.sim.Received().size(); }

  void RegisterFileUpload(Findings& found) {
    const auto path = folder / ("plant" + std::to_string(++runs) + ".reg");
    script.AnswerPath(path.string());
    LocalRegistersOnly groups;
    CmReadLocalRegs({*link.link, security, [] { return true; }}, groups);
    const std::string text = testsupport::ReadFileBytes(path);
    for (int b = 0; b < kRegisters / kBlockWords; ++b) {
      std::string block;
      for (int n = b * kBlockWords + 1; n <= (b + 1) * kBlockWords; ++n)
        block += "#R" + std::to_string(n) + "\t" + std::to_string(n) + "\r\n";
      ++found.blocks;
      if (text.find(block) == std::string::npos) ++found.wrong;
    }
  }

  void MemoryUpload(Findings& found) {
    const std::string name = "dump" + std::to_string(++runs);
    script.AnswerText("10000").AnswerText(std::to_string(kMemoryKb)).AnswerText(name);
    CmUploadMemory(*link.link, folder.path().string());
    const std::string bytes = testsupport::ReadFileBytes(folder / (name + ".BIN"));
    for (std::size_t at = 0; at < std::size_t{kMemoryKb} * 1024; at += kMemoryBlock) {
      ++found.blocks;
      bool own = bytes.size() >= at + kMemoryBlock;
      for (std::size_t i = at; own && i < at + kMemoryBlock; ++i) own = static_cast<std::uint8_t>(bytes[i]) == MemoryByte(i);
      if (!own) ++found.wrong;
    }
  }

  // The site the configuration upload makes, as its file's text.
  std::string ConfigurationUpload() {
    script.AnswerText("1");
    korvaneSiteDocument site;
    RunUploadConfigCommand(site, *link.link, [](ConfigUpload& upload) { upload.wait = [](int) {}; });
    return site.FormatSite_INIFormat();
  }

  std::vector<EventLogRecord> EventLogUpload() {
    EventLogSession session(*link.link);
    session.clockSecond = [] { return 0; };
    session.reportPause = [] {};
    EventLogHost host(*link.link);
    session.CmUpload(host);
    return std::vector<EventLogRecord>(session.records.begin(),
                                       session.records.begin() + static_cast<std::ptrdiff_t>(session.recordCount));
  }

  // Lines of `got` that `expected` does not hold at the same place.
  static int DifferentLines(const std::string& expected, const std::string& got, int& lines) {
    auto split = [](const std::string& text) {
      std::vector<std::string> out;
      std::size_t from = 0;
      for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
        out.push_back(text.substr(from, at - from));
      return out;
    };
    const auto a = split(expected);
    const auto b = split(got);
    int different = a.size() == b.size() ? 0 : 1;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) different += a[i] != b[i] ? 1 : 0;
    lines += static_cast<int>(a.size());
    return different;
  }

  // Every upload once, with the windows turning pages between them.
  Findings Run(int seed) {
    Findings found;
    // What a healthy RTU gives the configuration and event log uploads.
    Behave();
    const std::string site = ConfigurationUpload();
    const std::vector<EventLogRecord> logs = EventLogUpload();
    EXPECT_EQ(logs.size(), static_cast<std::size_t>(kEventLogs));
    Misbehave(seed);
    // Each upload, its frames counted, and what it said last (a retried
    // read asks first).
    const auto timed = [&](const char* name, const char* success, const std::function<void()>& upload) {
      TurnPages(found);
      const std::size_t before = Frames();
      const int wrongBefore = found.wrong;
      prompter.messages.clear();
      upload();
      found.frames.emplace_back(name, Frames() - before);
      EXPECT_EQ(found.wrong, wrongBefore) << name << " upload, seed " << seed;
      if (success) {
        EXPECT_FALSE(prompter.messages.empty() || prompter.messages.back().rfind(success, 0) != 0)
            << name << " upload, seed " << seed << (prompter.messages.empty() ? "" : ": " + prompter.messages.back());
      }
    };
    timed("register file", "RTU Variables successfully read", [&] { RegisterFileUpload(found); });
    timed("memory", "Successfully uploaded memory.", [&] { MemoryUpload(found); });
    timed("configuration", "RTU configuration uploaded.",
          [&] { found.wrong += DifferentLines(site, ConfigurationUpload(), found.blocks); });
    timed("event log", nullptr, [&] {
      const std::vector<EventLogRecord> again = EventLogUpload();
      found.blocks += kEventLogs;
      for (std::size_t i = 0; i < logs.size(); ++i) found.wrong += i < again.size() && again[i] == logs[i] ? 0 : 1;
    });
    TurnPages(found);
    Behave();
    return found;
  }

  testsupport::TempFolder folder;
  testsupport::ScriptedPrompter script;
  RetryingPrompter prompter{script};
  platform::ScopedPrompter installed{prompter};
  commstest::LinkToSimulator link;
  LinkPoller poller{*link.link};  // each poll waits for its reply at once
  testsupport::PollOwner windows[2];
  int pages[2] = {1, 7};
  Level0 security;
  int runs = 0;
};

}  // namespace transfer_reads

using transfer_reads::TransferReads;

TEST_P(TransferReads, NoUploadKeepsABlockThatIsNotItsOwn) {
  const bool figures = std::getenv("K32_TRANSFER_FIGURES") != nullptr;
  for (int seed = 1; seed <= transfer_reads::SeedsPerCase() && !HasFailure(); ++seed) {
    const transfer_reads::Findings found = Run(seed);
    EXPECT_GT(found.blocks, 0);
    EXPECT_EQ(found.wrong, 0) << "seed " << seed << ": of " << found.blocks;
    EXPECT_EQ(found.windowWrong, 0) << "seed " << seed;
    if (figures) {
      std::cout << std::get<0>(GetParam()).name << " " << commstest::Name(std::get<1>(GetParam())) << " seed " << seed
                << ": " << found.wrong << " of " << found.blocks << " wrong; frames";
      for (const auto& [name, frames] : found.frames) std::cout << " " << name << " " << frames;
      std::cout << "; " << prompter.retries << " retries asked\n";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Uploads, TransferReads,
                         testing::Combine(testing::ValuesIn(transfer_reads::kFaults),
                                          testing::Values(commstest::Road::kTcp, commstest::Road::kSerial)),
                         transfer_reads::ParamName);

namespace transfer_reads {

// A healthy RTU, whatever live windows are open.
class HealthyTransferReads : public TransferReads {
 protected:
  // `registerWindows` Local Registers windows polling pages of their own,
  // and an RTU Status window before or after them.
  void OpenWindows(int registerWindows, bool statusFirst) {
    const auto status = [&] {
      std::uint8_t reply[kMaxFrameSize] = {};
      RtuRequest request = DirectRequest(*link.link, RequestRTUStatus::kCode);
      ASSERT_EQ(testsupport::PollNow(poller, statusWindow, request, reply), LinkPoller::Outcome::kAnswered);
    };
    if (statusFirst) status();
    for (int w = 0; w < registerWindows; ++w) {
      RtuRequest request = DirectRequest(*link.link, GetDataBlocks::kCode);
      request.Add8(1);
      request.Add8(0);
      request.Add8(static_cast<std::uint32_t>(64 + w));
      std::uint8_t reply[kMaxFrameSize] = {};
      ASSERT_EQ(testsupport::PollNow(poller, registerWindows14[w], request, reply), LinkPoller::Outcome::kAnswered);
    }
    if (!statusFirst) status();
  }
  void CloseWindows() {
    poller.Leave(statusWindow);
    for (auto& w : registerWindows14) poller.Leave(w);
  }

  testsupport::PollOwner registerWindows14[14];
  testsupport::PollOwner statusWindow;
};

}  // namespace transfer_reads

using transfer_reads::HealthyTransferReads;

// Whatever windows are open and in whatever order they opened, a register
// file upload from a healthy RTU reads every block at once, with at most
// one status request before each block.
TEST_P(HealthyTransferReads, NoReadFailsAndEachCostsOneStatusRequestAtMost) {
  link.link->SetRetries(0);
  const struct {
    int registerWindows;
    bool statusFirst;
  } cases[] = {{0, false}, {2, false}, {10, false}, {13, false}, {14, false}, {12, true}, {14, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.registerWindows) + (c.statusFirst ? " windows after" : " windows before") +
                 " the RTU Status window");
    OpenWindows(c.registerWindows, c.statusFirst);
    transfer_reads::Findings found;
    prompter.messages.clear();
    const std::size_t before = Frames();
    RegisterFileUpload(found);
    EXPECT_EQ(found.wrong, 0);
    EXPECT_EQ(prompter.retries, 0);
    ASSERT_FALSE(prompter.messages.empty());
    EXPECT_EQ(prompter.messages.back().rfind("RTU Variables successfully read", 0), 0u) << prompter.messages.back();
    // The 32 blocks and the acknowledgements of their replies, and a status
    // request before each block at most.
    EXPECT_LE(Frames() - before, std::size_t{3} * transfer_reads::kRegisters / transfer_reads::kBlockWords);
    if (std::getenv("K32_TRANSFER_FIGURES"))
      std::cout << c.registerWindows << " register windows" << (c.statusFirst ? " after" : " before")
                << " the status window: " << Frames() - before << " frames\n";
    CloseWindows();
  }
}

// An RTU that stops answering in the middle of an upload: the read fails
// after its own attempts (and the status request clearing its number),
// not after a run of status requests each waiting for its time-out.
TEST_P(HealthyTransferReads, AnRtuThatStopsFailsTheReadAfterItsOwnTimeouts) {
  constexpr int kRetries = 1;
  link.link->SetRetries(kRetries);
  link.link->SetReplyTimeoutMs(50);
  OpenWindows(2, false);
  std::vector<rtusim::Plan> plans(20, rtusim::Plan{{rtusim::Step::kReply}});
  plans.insert(plans.end(), 200, rtusim::kSilence);
  const std::size_t start = Frames();
  link.sim.QueuePlans(plans);
  std::size_t unanswered = 0;
  prompter.abort = true;
  prompter.onQuestion = [&] { unanswered = Frames() - std::min(Frames(), start + 20); };
  transfer_reads::Findings found;
  RegisterFileUpload(found);
  EXPECT_GT(unanswered, 0u);
  EXPECT_LE(unanswered, static_cast<std::size_t>(kRetries + 1 + 1));
}

INSTANTIATE_TEST_SUITE_P(Healthy, HealthyTransferReads,
                         testing::Combine(testing::Values(transfer_reads::kFaults[0]),
                                          testing::Values(commstest::Road::kTcp, commstest::Road::kSerial)),
                         transfer_reads::ParamName);
