// A frame of terminal bytes as the RTU sends it to the remote terminal: the
// count byte may claim more than the frame holds; the bytes then go through
// the VT100 screen.
#include "FuzzTarget.h"
#include "monitor/PollTimer.h"
#include "rtutools/TerminalSession.h"

namespace {

struct NoTimer : Korvane32::IPollTimer {
  void Start(int) override {}
  void Kill() override {}
  bool IsRunning() const override { return false; }
  int PeriodMs() const override { return 0; }
};

struct NoDisplay : Korvane32::ITerminalDisplay {
  void InsertText(const std::uint8_t*, int) override {}
  void ShowScreen(const Korvane32::TerminalScreen& screen) override { (void)screen.CaretPosition(); }
};

}  // namespace

K32_FUZZ_TARGET(terminal_frame) {
  static korvaneV2Comms link;
  NoTimer timer;
  NoDisplay display;
  Korvane32::RemoteTerminal terminal(link, timer, display, 1, 0, input.Byte() & 1, false);
  const auto frame = input.Rest();
  terminal.ShowReceived(frame.data(), static_cast<int>(frame.size()));
}
