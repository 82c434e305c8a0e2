/*
 * Turns frames from the PC's own link or from an RTU's port into analyser lines. On the PC link
 * the notifier calls OnAnalyserMessage; in capture mode a thread waits for input, unpacks each
 * forwarded frame with ReadCapturedFrame and formats it. Both paths end in one formatter and log
 * file guarded by formatMutex, while the run flag and runMutex govern stopping the thread.
 * Clean-up ends the source of frames before it closes the log.
 */
#include "rtutools/AnalyserSession.h"

#include <algorithm>

#include "comms/CommsStatusGadgetNotifier.h"
#include "comms/FunctionCode.h"
#include "comms/RtuFrame.h"
#include "platform/MessageBox.h"
#include "rtutools/DirectCommand.h"
#include "rtutools/TerminalRequests.h"
#include "shell/ProgramLogger.h"

namespace Korvane32 {

namespace {

constexpr int kCaptureKind = 7;    // frame byte of data byte 0
constexpr int kCaptureCount = 8;   // data byte 1
constexpr int kCaptureBytes = 13;  // data byte 6: the captured frame's first byte
constexpr int kCrcSize = 2;

}  // namespace

std::optional<CapturedFrame> ReadCapturedFrame(const std::uint8_t* frame, int received) {
  // The shortest frame accepted has 15 bytes, 13 ahead of the captured bytes and 2 of CRC, and
  // gives a count of 0.
  if (!frame || received < kCaptureBytes + kCrcSize) return std::nullopt;
  // Another message that comes by itself (a dial status) is not a capture.
  if (FrameCode(frame) != CommsAnalyser::kCode) return std::nullopt;
  CapturedFrame captured;
  captured.direction =
      frame[kCaptureKind] == kAnalyserSent ? FrameDirection::kSent : FrameDirection::kReceived;
  // Points into the caller's buffer, so the capture must be used before the next receive
  // overwrites it.
  captured.bytes = frame + kCaptureBytes;
  // With 20 bytes received there is room for 20 - 2 - 13 = 5, so a stated count of 9 becomes 5.
  captured.count = std::min<int>(frame[kCaptureCount], received - kCrcSize - kCaptureBytes);
  return captured;
}

// The initialisers read this->settings because the parameter of the same name has already been
// moved from.
AnalyserSession::AnalyserSession(korvaneV2Comms& comms, AnalyserSettings settings, LineSink sink,
                             std::function<LocalTime()> clock)
    : comms(comms),
      settings(std::move(settings)),
      log(this->settings.dataFolder, clock),
      formatter(this->settings.parser, &log, std::move(sink), clock) {}

AnalyserSession::~AnalyserSession() {
  StopCapture();
  if (subscribed) comms.analyserNotifier.Unsubscribe(this);
}

void AnalyserSession::SetupWindow() {
  {
    std::lock_guard lock(formatMutex);
    // Without a file the window still works.
    if (!log.Open()) KLOG_WARN("Comms analyser: cannot create a log file in " << settings.dataFolder);
  }
  if (settings.mode == AnalyserMode::kRtuCapture) {
    // Set before the thread starts, or CaptureLoop could find it false and end at once.
    run.store(true);
    capture = std::thread([this] { CaptureLoop(); });
  } else {
    comms.analyserNotifier.Subscribe(this);
    subscribed = true;
  }
}

void AnalyserSession::CleanupWindow() {
  if (cleanedUp) return;
  cleanedUp = true;
  KLOG_DEBUG("Clean up Comms Analyser Window");
  if (settings.mode == AnalyserMode::kRtuCapture) {
    // The thread is joined first, so it no longer reads the link when the leave request waits for
    // its reply.
    StopCapture();
    RtuRequest leave = PortModeRequest(comms, settings.rtu, PortMode::kLeave, settings.portIndex);
    if (!Exchange(comms, leave, 0)) {
      Tell("Cannot communicate with RTU.\nRTU may still be in analyser mode.", kAnalyserCaption,
           platform::MB_ICONSTOP);
      ShowPicture(comms, kGadgetIdle);
    }
  } else if (subscribed) {
    comms.analyserNotifier.Unsubscribe(this);
    subscribed = false;
  }
  std::lock_guard lock(formatMutex);
  log.Close();
}

void AnalyserSession::OnAnalyserMessage(const std::uint8_t* bytes, int count, int direction) {
  std::lock_guard lock(formatMutex);
  formatter.FormatLine(bytes, count, direction == 1 ? FrameDirection::kSent : FrameDirection::kReceived);
}

std::string AnalyserSession::LogPath() const {
  std::lock_guard lock(formatMutex);
  return log.IsOpen() ? log.Path() : std::string();
}

void AnalyserSession::StopCapture() {
  {
    // Clearing the flag under the mutex keeps IdleWait from missing the wake-up between its test
    // and its sleep.
    std::lock_guard lock(runMutex);
    run.store(false);
  }
  runChanged.notify_all();
  // The test lets the destructor call this again after CleanupWindow.
  if (capture.joinable()) capture.join();
}

bool AnalyserSession::IdleWait() {
  std::unique_lock lock(runMutex);
  runChanged.wait_for(lock, kCaptureWait, [this] { return !run.load(); });
  return run.load();
}

void AnalyserSession::CaptureLoop() {
  std::uint8_t frame[kMaxFrameSize];
  while (run.load()) {
    // The wait holds no lock: exchanges of other windows go on meanwhile.
    const int waiting = comms.WaitForInput(kCaptureWait);
    if (!run.load()) break;
    if (waiting == 0) continue;
    int result = 0;
    // A negative value skips the read and leaves result at 0, which leads to IdleWait below.
    if (waiting > 0) {
      auto conversation = comms.Conversation();
      result = comms.ReceiveMessage(frame);
    }
    if (result > 0) {
      if (const auto captured = ReadCapturedFrame(frame, FrameLength(frame) + 1)) {
        std::lock_guard lock(formatMutex);
        formatter.FormatLine(captured->bytes, captured->count, captured->direction);
      }
    } else if (result == 0 && !IdleWait()) {
      // A closed link, a hang-up or bytes another reader took: no spinning
      // on a line that reports input it never delivers.
      break;
    }
  }
}

}  // namespace Korvane32
