#include "rtutools/TerminalSession.h"

#include <charconv>

#include "comms/FunctionCode.h"
#include "monitor/PollingWindow.h"
#include "platform/ExchangeAway.h"
#include "platform/MessageBox.h"
#include "rtutools/DirectCommand.h"
#include "rtutools/TerminalRequests.h"
#include "shell/ProgramLogger.h"

namespace Korvane32 {

namespace {

// What one read of the local link takes.
constexpr int kReadChunk = 255;
// Reads per tick at most: a device that never stops talking must not keep
// the window from ever returning to the user.
constexpr int kMaxReadsPerTick = 256;

constexpr const char* kNoAnswer = "Unable to communicate with RTU.";
constexpr const char* kNoSupport = "This RTU does not support comms terminal function.";
constexpr const char* kStillInMode = "Unable to communicate with RTU.\nRTU may still be in terminal mode.";

// Frame bytes before the terminal bytes: header, data 2 and the count.
constexpr int kTerminalBytesStart = 9;
constexpr int kCrcSize = 2;

}  // namespace

TerminalSession::TerminalSession(korvaneV2Comms& comms, IPollTimer& timer, ITerminalDisplay& display,
                                 bool vt100, bool echo)
    : comms(comms), timer(timer), display(display), vt100(vt100), echo(echo) {}

void TerminalSession::Show(const std::uint8_t* bytes, int count) {
  if (count <= 0) return;
  if (!vt100) {
    display.InsertText(bytes, count);
    return;
  }
  screen.Feed(bytes, count);
  display.ShowScreen(screen);
}

void LocalTerminal::EvChar(std::uint8_t c) {
  if (Echo()) Show(&c, 1);
  auto link = comms.TryConversation();
  if (!link.owns_lock()) return;
  comms.Send(&c, 1);  // the link reports it to the analyser as sent
}

void LocalTerminal::EvTimer(int timerId) {
  if (timerId != kTerminalTimer) return;
  auto link = comms.TryConversation();
  if (!link.owns_lock()) return;
  std::uint8_t bytes[kReadChunk];
  for (int reads = 0; reads < kMaxReadsPerTick; ++reads) {
    const int count = comms.ReadAvailable(bytes, 0, kReadChunk);
    if (count < 0) return;
    // Every read goes to the analyser, an empty one too.
    comms.analyserNotifier.Notify(bytes, count, 0);
    if (count == 0) return;
    Show(bytes, count);
  }
}

RemoteTerminal::RemoteTerminal(korvaneV2Comms& comms, IPollTimer& timer, ITerminalDisplay& display, int rtu,
                               int portIndex, bool vt100, bool echo)
    : TerminalSession(comms, timer, display, vt100, echo),
      rtu(rtu),
      portIndex(portIndex) {}

namespace {

bool CarriesTerminalBytes(int result, const std::uint8_t* frame) {
  return result > 0 && FrameCode(frame) == CommsAnalyser::kCode && frame[kFrameDataAt] == kTerminalReceived;
}

}  // namespace

void RemoteTerminal::ShowFrames(const std::vector<Frame>& frames) {
  for (const Frame& frame : frames) ShowReceived(frame.data(), FrameLength(frame.data()) + 1);
}

void RemoteTerminal::EvChar(std::uint8_t c) {
  timer.Kill();
  if (Echo()) Show(&c, 1);
  const auto frame = RemoteKeyFrame(comms, rtu, c, portIndex);
  std::vector<Frame> received;
  // The key, then every terminal frame waiting; false when a receive failed.
  const bool failed = platform::RunAwayFor([&] {
    auto link = comms.TryConversation();
    if (!link.owns_lock()) return false;
    comms.Send(frame.data(), static_cast<int>(frame.size()));
    for (;;) {
      Frame reply{};
      const int result = comms.ReceiveMessage(reply.data());
      if (result < 0) return true;
      if (!CarriesTerminalBytes(result, reply.data())) return false;
      received.push_back(reply);
    }
  });
  ShowFrames(received);
  // Told with the link free again, so no other window waits on it.
  if (failed) {
    Tell(kNoAnswer, kRemoteTerminalCaption, platform::MB_ICONSTOP);
    ShowPicture(comms, 0);
  }
  if (!left) StartTimer();
}

void RemoteTerminal::EvTimer(int timerId) {
  if (timerId != kTerminalTimer) return;
  timer.Kill();
  if (auto link = comms.TryConversation(); link.owns_lock()) {
    // Nothing waiting ends the read at once; a frame begun is read to its end.
    Frame reply{};
    if (CarriesTerminalBytes(comms.ReceiveMessage(reply.data()), reply.data())) ShowReceived(reply.data(), FrameLength(reply.data()) + 1);
  }
  if (!left) StartTimer();
}

void RemoteTerminal::ShowReceived(const std::uint8_t* frame, int count) {
  if (!frame || count <= kTerminalBytesStart + kCrcSize) return;
  const int held = count - kTerminalBytesStart - kCrcSize;
  const int n = frame[8] < held ? frame[8] : held;
  Show(frame + kTerminalBytesStart, n);
}

void RemoteTerminal::Leave() {
  timer.Kill();
  if (left) return;
  left = true;
  RtuRequest request = PortModeRequest(comms, rtu, PortMode::kLeave, portIndex);
  std::uint8_t reply[256];
  // whatever it answered, the port was told
  if (platform::RunAwayFor([&] { return Exchange(comms, request, 0, reply).has_value(); })) return;
  Tell(kStillInMode, kRemoteTerminalCaption, platform::MB_ICONSTOP);
  ShowPicture(comms, 0);
}

std::optional<RemoteTerminalTarget> EnterRemoteTerminal(korvaneV2Comms& comms, const TerminalChoice& choice,
                                                        bool noDocumentViews) {
  const TypedRemotePort typed = ReadRemotePort(choice.rtuAddress, choice.portNumber);
  if (!typed.port) {
    Tell(typed.refusal, kTerminalCaption, platform::MB_ICONSTOP);
    return std::nullopt;
  }
  const RemoteTerminalTarget target = *typed.port;
  comms.SetRtuAddress(target.rtu);
  platform::RunAway([&] { comms.ReDetectPort(noDocumentViews); });
  ShowPicture(comms, 0);
  for (;;) {
    RtuRequest request = PortModeRequest(comms, target.rtu, PortMode::kTerminal, target.portIndex);
    std::uint8_t reply[256];
    reply[kFrameCodeAt] = 55;  // an empty reply must not read as an acknowledgement
    const auto code = platform::RunAwayFor([&] { return Exchange(comms, request, 0, reply); });
    if (code) {
      if (*code == 0) return target;
      KLOG_WARN(kNoSupport);
      Tell(kNoSupport, kTerminalCaption, platform::MB_ICONSTOP);
      return std::nullopt;
    }
    KLOG_WARN(kNoAnswer);
    const int answer = platform::MessageBox(kNoAnswer, kTerminalCaption,
                                            platform::MB_ABORTRETRYIGNORE | platform::MB_ICONSTOP |
                                                platform::MB_TASKMODAL);
    if (answer == platform::IDABORT) {
      ShowPicture(comms, 0);
      return std::nullopt;
    }
    if (answer == platform::IDIGNORE) return target;
  }
}

}  // namespace Korvane32
