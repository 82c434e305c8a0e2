#pragma once
// The RTU's self-test results (processor, memory, firmware version and four
// tests) and its watchdog and cold-start counters, each polled by a window of
// its own on timer 50. Every window keeps its own texts.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "monitor/ControlTexts.h"
#include "monitor/PollingWindow.h"
#include "shell/ISecurityAccess.h"

namespace Korvane32 {

enum DiagnosticControl : int {
  kDiagProcessor = 40229,
  kDiagRamSize = 40230,
  kDiagFirmware = 40231,
  kDiagIoBus = 201,  // check boxes 201-204: "1" ticked (test passed), "0" clear
  kDiagCmBus = 202,
  kDiagClock = 203,
  kDiagRam = 204,
  kAdvWatchdog = 40229,
  kAdvColdStart = 40230,
};

inline constexpr std::uint16_t kWatchdogCountItem = 0x2417;
inline constexpr std::uint16_t kColdStartCountItem = 0x2418;

// The diagnostics window's texts from a Get Diagnostic Info reply frame
// (from byte 0, kMaxFrameSize bytes).
ControlTexts DecodeDiagnosticReply(const std::uint8_t* reply);

class RtuDiagnosticPoller : public PollingWindow {
 public:
  RtuDiagnosticPoller(LinkPoller& poller, IPollTimer& timer);
  const ControlTexts& Texts() const { return texts; }

 protected:
  PollJob StartPoll() override;

 private:
  ControlTexts texts;
};

class RtuAdvancedDiagnosticPoller : public PollingWindow {
 public:
  // `isActive`: whether the window is in front (only then it polls).
  RtuAdvancedDiagnosticPoller(LinkPoller& poller, IPollTimer& timer, const ISecurityAccess& security,
                              std::function<bool()> isActive);
  const ControlTexts& Texts() const { return texts; }

  // A tick of timer `id`: polls only on timer 50 with the window in front.
  TickResult Tick(int id);
  // Level 0 only; the next poll shows the new count.
  void ResetCounter(std::uint16_t item);
  void ResetWatchdog() { ResetCounter(kWatchdogCountItem); }
  void ResetColdStart() { ResetCounter(kColdStartCountItem); }

 protected:
  PollJob StartPoll() override;

 private:
  const ISecurityAccess& security;
  std::function<bool()> isActive;
  ControlTexts texts;
};

// "Access not allowed." under "User Security" unless the level is at most
// `highestLevel`; true when allowed.
bool CheckAccess(const ISecurityAccess& security, int highestLevel);

}  // namespace Korvane32
