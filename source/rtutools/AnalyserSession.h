#pragma once
// The comms analyser behind its window. Two modes: on the PC's own link it
// listens to the link's analyser notifications; on a port of an RTU it has
// put into analyser mode, a capture thread reads the frames the RTU forwards.
// Either way each frame becomes a line (AnalyserLines.h) that goes to the
// log file and, by value, to the window through the line sink, which may be
// called on any thread.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "comms/AnalyserMessageNotifier.h"
#include "comms/KorvaneV2Comms.h"
#include "rtutools/AnalyserLines.h"

namespace Korvane32 {

inline constexpr const char* kAnalyserCaption = "Comms Analyser";
inline constexpr int kAnalyserLineLimit = 200;

enum class AnalyserMode { kPcLink, kRtuCapture };

struct AnalyserSettings {
  std::string caption;
  int rtu = 0;
  int portIndex = 0;
  bool parser = false;
  AnalyserMode mode = AnalyserMode::kPcLink;
  int lineLimit = kAnalyserLineLimit;
  std::string dataFolder;
};

// One frame the RTU captured on its analysing port, as it forwards it in a
// Comms Analyser message: data byte 0 tells who sent it, data byte 1 the
// count, the bytes follow from data byte 6.
struct CapturedFrame {
  FrameDirection direction = FrameDirection::kReceived;
  const std::uint8_t* bytes = nullptr;
  int count = 0;
};

// Reads the capture out of `received` bytes of a whole frame (from byte 0,
// CRC last). Nothing for any other message or a frame too short to hold
// the capture's header; the count is held to the bytes the frame carries.
std::optional<CapturedFrame> ReadCapturedFrame(const std::uint8_t* frame, int received);

class AnalyserSession : public IAnalyserMessage {
 public:
  using LineSink = std::function<void(std::string line)>;
  // How long the capture thread waits on an idle line before it looks at
  // its run flag again.
  static constexpr std::chrono::milliseconds kCaptureWait{100};

  AnalyserSession(korvaneV2Comms& comms, AnalyserSettings settings, LineSink sink,
                std::function<LocalTime()> clock = NowLocal);
  // Stops a capture thread that still runs (without the leave request).
  ~AnalyserSession() override;
  AnalyserSession(const AnalyserSession&) = delete;
  AnalyserSession& operator=(const AnalyserSession&) = delete;

  // The window's set-up: opens the log file, then starts the capture thread
  // or subscribes to the link's notifications.
  void SetupWindow();
  // The window's clean-up: stops and joins the capture thread and tells the
  // RTU to leave analyser mode, or unsubscribes; closes the log file. Runs once.
  void CleanupWindow();

  void OnAnalyserMessage(const std::uint8_t* bytes, int count, int direction) override;

  const AnalyserSettings& Settings() const { return settings; }
  bool Capturing() const { return capture.joinable(); }
  // Path of the log file now being written; empty when there is none.
  std::string LogPath() const;

 private:
  void CaptureLoop();
  // Sleeps up to the capture wait; false once the run flag was cleared.
  bool IdleWait();
  void StopCapture();

  korvaneV2Comms& comms;
  AnalyserSettings settings;
  mutable std::mutex formatMutex;  // the link's thread and the capture thread both format
  AnalyserLogFile log;
  AnalyserLineFormatter formatter;
  std::atomic<bool> run{false};
  std::mutex runMutex;
  std::condition_variable runChanged;
  std::thread capture;
  bool subscribed = false;
  bool cleanedUp = false;
};

}  // namespace Korvane32
