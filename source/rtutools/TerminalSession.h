#pragma once
#include <array>
#include <memory>
#include <vector>
// The comms terminals behind their windows: the local terminal types to and
// reads from the device on the PC's own link; the remote terminal reaches a
// device on a port of an RTU, which relays the bytes in function code 60
// frames while that port is in terminal mode.
//
// Both run on the window's timer 51 (every 100 ms) and share the one link
// with every other window. A tick or key is skipped while a transfer has
// the link (or has polling suspended): bytes a download waits for are never
// taken by a terminal.
#include <cstdint>
#include <optional>
#include <string>

#include "comms/KorvaneV2Comms.h"
#include "monitor/PollTimer.h"
#include "rtutools/TerminalRequests.h"
#include "rtutools/TerminalScreen.h"

namespace Korvane32 {

inline constexpr const char* kTerminalCaption = "Comms Terminal";
inline constexpr const char* kRemoteTerminalCaption = "Remote Terminal";
inline constexpr int kTerminalPeriodMs = 100;

// What the terminal dialog asks; it keeps its values while the program runs.
struct TerminalChoice {
  bool localPort = true;
  bool remotePort = false;
  std::string rtuAddress;  // decimal, as typed (3 characters)
  std::string portNumber;  // 1 to 16, as typed (3 characters)
  bool echo = false;
  bool vt100 = false;
};

// The window the terminal draws into.
class ITerminalDisplay {
 public:
  virtual ~ITerminalDisplay() = default;
  // Text mode: `bytes` go in at the caret, replacing the selection.
  virtual void InsertText(const std::uint8_t* bytes, int count) = 0;
  // VT100 mode: the screen changed; the caret goes to its cursor.
  virtual void ShowScreen(const TerminalScreen& screen) = 0;
};

class TerminalSession {
 public:
  TerminalSession(korvaneV2Comms& comms, IPollTimer& timer, ITerminalDisplay& display, bool vt100,
                  bool echo);
  virtual ~TerminalSession() = default;
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // A typed character, with the echo shown first when it is on.
  virtual void EvChar(std::uint8_t c) = 0;
  virtual void EvTimer(int timerId) = 0;

  // Bytes from the device, as text at the caret or through the VT100 screen.
  void Show(const std::uint8_t* bytes, int count);
  bool Vt100() const { return vt100; }
  bool Echo() const { return echo; }
  const TerminalScreen& Screen() const { return screen; }
  void StartTimer() { timer.Start(kTerminalPeriodMs); }

 protected:
  korvaneV2Comms& comms;
  IPollTimer& timer;

 private:
  ITerminalDisplay& display;
  bool vt100;
  bool echo;
  TerminalScreen screen;
};

// The device on the PC's own link: keys go out as single bytes, and each
// tick shows what has arrived.
class LocalTerminal : public TerminalSession {
 public:
  using TerminalSession::TerminalSession;
  void EvChar(std::uint8_t c) override;
  void EvTimer(int timerId) override;
};

// The device on port `portIndex` (0 to 15) of RTU `rtu`, which has taken
// terminal mode for it.
//
// The window never waits on the RTU: a key's frame and the replies drained
// after it are waited for away from the window's thread (platform::RunAway);
// each tick takes the frame that has come, if any (waiting only for the
// rest of a frame already begun), and arms the timer again.
class RemoteTerminal : public TerminalSession {
 public:
  RemoteTerminal(korvaneV2Comms& comms, IPollTimer& timer, ITerminalDisplay& display, int rtu,
                 int portIndex, bool vt100, bool echo);

  void EvChar(std::uint8_t c) override;
  void EvTimer(int timerId) override;
  // A frame of terminal bytes (`count` bytes from frame byte 0).
  void ShowReceived(const std::uint8_t* frame, int count);
  // Puts the RTU's port back out of terminal mode; the window closes whatever the answer.
  void Leave();

  int Rtu() const { return rtu; }
  int PortIndex() const { return portIndex; }

 private:
  using Frame = std::array<std::uint8_t, 256>;
  void ShowFrames(const std::vector<Frame>& frames);

  int rtu;
  int portIndex;
  bool left = false;
};

using RemoteTerminalTarget = RemotePort;

// The remote half of the terminal command: the RTU and port from `choice`
// (korvaneV2Comms::rtuAddress becomes that RTU), the link check, and the
// request that puts the port into terminal mode, with the user's Abort,
// Retry or Ignore when the RTU does not answer. The RTU and port when the
// window should open; nothing when the user gave up or the RTU refused.
std::optional<RemoteTerminalTarget> EnterRemoteTerminal(korvaneV2Comms& comms, const TerminalChoice& choice,
                                                        bool noDocumentViews);

}  // namespace Korvane32
