#pragma once
// The register bit editor's logic, Qt-free (the window is
// korvaneSetBinaryRegister): polls one register on timer 48 while the
// editor is the active window, draws each bit's state box (" ON" on red,
// " OFF" on green) and writes the register with one bit inverted when its
// button is clicked.
//
// The timer runs at 1 ms after the set-up and after each toggle (so the
// register is read at once) and at the poll period after each poll. A
// toggle starts from the value of the last good poll only: before the first
// one, after a failed poll and after a write until the next good poll it
// sends nothing.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "monitor/DisplayList.h"
#include "monitor/PollingWindow.h"

namespace Korvane32 {

class BinaryRegisterEditor : public PollingWindow {
 public:
  static constexpr int kBits = 16;
  static constexpr int kFirstBitButton = 101;  // button 101 + i stands for bit i
  static constexpr int kFastPeriodMs = 1;

  // `address`: 0x1000 + n - 1 for register n, 0x800 + n - 1 for digital
  // module word n; `rtuNumber`: 0 for the destination RTU itself.
  BinaryRegisterEditor(LinkPoller& poller, IPollTimer& timer, int address, int rtuNumber);

  std::string Caption() const;
  int Address() const { return address; }
  int RtuNumber() const { return rtuNumber; }
  // "Bit 1" .. "Bit 16" for bit 0 .. 15.
  static std::string BitLabel(int bit);
  // Bit i's button (client pixels) and its state box (window pixels).
  static Rect ButtonRect(int bit);
  static int StateX(int bit) { return 100 + 150 * (bit / 8); }
  static int StateY(int bit) { return 50 + 36 * (bit % 8); }

  // The set-up: the first poll follows at once.
  void SetupWindow() { timer.Start(kFastPeriodMs); }
  // A tick of the window's timer; an ignored tick slows a 1 ms timer to the poll period.
  TickResult Tick(int id);
  // The button of `bit` was clicked.
  void ToggleBit(int bit);
  // "OK": stops the timer; the window ends its modal run.
  void CmOk() { timer.Kill(); }

  // The register's value by the last good poll, if nothing happened since.
  std::optional<std::uint16_t> CurrentValue() const { return current; }
  std::uint16_t LastValue() const { return lastValue; }
  const DisplayList& Display() const { return screen; }
  const DisplayList& LastPoll() const { return lastPoll; }
  void SetActiveQuery(std::function<bool()> query) { isActive = std::move(query); }

 protected:
  PollJob StartPoll() override;
  bool IsActiveWindow() const override { return !isActive || isActive(); }

 private:
  // What a poll read (nothing when it failed), drawn; the timer armed again.
  void Show(std::optional<std::uint16_t> read);

  int address;
  int rtuNumber;
  std::uint16_t lastValue = 0;
  std::optional<std::uint16_t> current;
  int writes = 0;  // toggles sent: a poll that was out over one is not shown
  std::function<bool()> isActive;
  DisplayList screen;
  DisplayList lastPoll;
};

}  // namespace Korvane32
