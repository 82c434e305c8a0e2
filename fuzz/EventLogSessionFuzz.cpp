// The event log upload's replies as the session reads them, without an RTU:
// the log count, the definition table of older firmware (its pointer, then
// one definition per reply), the first log (at an index on the oldest
// firmware) and the worker's blocks. The input starts with the firmware
// level, the filters, the upper bound of logs and the answer to a failed
// exchange (Abort or Ignore); each reply is then a length-led chunk made into
// a frame with a good CRC.
#include <algorithm>
#include <string>

#include "FuzzFiles.h"
#include "FuzzFrames.h"
#include "FuzzTarget.h"
#include "comms/KorvaneV2Comms.h"
#include "comms/RtuRequest.h"
#include "platform/MessageBox.h"
#include "platform/Prompter.h"
#include "rtutools/EventLogSession.h"

namespace {

class AnsweringPrompter : public platform::Prompter {
 public:
  explicit AnsweringPrompter(int failedExchange) : failedExchange(failedExchange) {}
  int MessageBox(const std::string&, const std::string&, unsigned type) override {
    return (type & platform::MB_BUTTONMASK) == platform::MB_ABORTRETRYIGNORE ? failedExchange : platform::IDOK;
  }
  std::optional<std::string> InputText(const platform::InputRequest&) override { return std::nullopt; }
  std::optional<std::filesystem::path> OpenFile(const platform::FileRequest&) override { return std::nullopt; }
  std::optional<std::filesystem::path> SaveFile(const platform::FileRequest&) override { return std::nullopt; }
  std::optional<std::filesystem::path> ChooseFolder(const platform::FolderRequest&) override { return std::nullopt; }

 private:
  int failedExchange;
};

class NoPorts : public Korvane32::IAvailablePcPorts {
 public:
  Korvane32::PcPortList GetAvailablePorts() override { return {{0, "TCP"}}; }
};

struct ProgressWindow : IDownloadListener, IProgressListener {
  bool OnDownloadStatus(const std::string&, int) override { return true; }
  void OnProgress(ProgressInfo) override {}
  bool IsCancelled() override { return false; }
  void CloseProgress() override {}
  int GetStepCount() override { return 100; }
};

constexpr int kLevels[] = {0x200, 0x26C, Korvane32::kCurrentEventLogLevel};

}  // namespace

K32_FUZZ_TARGET(event_log_session) {
  using namespace Korvane32;
  const std::uint8_t setup = input.Byte();
  const std::uint8_t filters = input.Byte();
  const std::uint32_t maxLogs = 1u + input.Byte();
  AnsweringPrompter prompter((setup & 0x80) ? platform::IDABORT : platform::IDIGNORE);
  platform::ScopedPrompter scoped(prompter);
  static korvaneV2Comms comms(std::make_shared<NoPorts>());

  EventLogUploadData& data = TheEventLogUploadData();
  data = {};
  data.priorityComparison = filters & 3;
  data.priority = std::to_string((filters >> 2) & 7);
  data.userTypeComparison = (filters >> 5) & 3;
  data.userType = "3";
  data.dateFilter = (setup >> 2) % 3;
  data.date = "14/11/2023";
  data.time = "22:13:20";

  EventLogSession session(comms);
  session.clockSecond = [] { return 0; };
  session.linkCheck = [] {};
  session.reportPause = [] {};
  session.exchange = [&input](RtuRequest&, unsigned, std::uint8_t* reply) {
    reply[6] = 0;
    if (input.Empty()) return false;
    const std::uint8_t length = input.Byte();
    const auto frame = Fuzz::MakeReply(input.Take(length), (length & 1) != 0);
    std::copy(frame.bytes.begin(), frame.bytes.end(), reply);
    return true;
  };
  session.firmwareLevel = (setup & 3) < 3 ? kLevels[setup & 3] : EventLogFirmwareLevel(input.Byte(), input.Byte());

  if (!session.ReadLogCount()) return;
  session.logCount = std::min(session.logCount, maxLogs);
  session.records.assign(session.logCount, {});
  if (!IsCurrentEventLogFormat(session.firmwareLevel)) session.UploadDefinitionTable();
  if (session.ReadFirstLog() == 0 && session.logCount > 1) {
    ProgressWindow window;
    session.UploadWorker(window, window);
  }
  const EventLogView view = session.View(nullptr, (Fuzz::ScratchFolder() / "no-system-texts").string());
  for (std::size_t first = 0; first < session.recordCount; first += kEventLogLines)
    (void)session.ShowLogs(first, view);
}
