#pragma once
// Dialling a network RTU through the connected RTU: the dial request, then
// polls of the dialled station's status until the link is up or has failed.
// The status comes as a register of the station's statistics record, or as
// a dial frame the RTU sends of its own accord; such a frame is used only
// when it is whole and its CRC is good, since a run of line noise would
// otherwise end the dialling with a made-up outcome.
#include <cstdint>
#include <optional>
#include <string>

#include "comms/KorvaneV2Comms.h"
#include "monitor/PollingWindow.h"

namespace Korvane32 {

inline constexpr const char* kDialCaption = "Dial Site";
// The window's status text control.
inline constexpr int kDialStatusControl = 32630;
// A dial frame with its one status byte.
inline constexpr int kDialFrameSize = 10;

// What one status reply tells the dial-site window.
struct DialProgress {
  std::string text;
  bool stop = false;  // polling ends with this text
};

// The progress shown by a reply frame of `received` bytes (from byte 0):
// the status register's reply (Send Multi Data) or a dial frame. Nothing for
// any other function code. Sets `dialingSeen` once dialling is under way.
std::optional<DialProgress> ReadDialStatus(const std::uint8_t* reply, int received, bool& dialingSeen);

// True when `count` bytes are one whole dial-sized frame: the start byte
// `systemId`, the length byte of a 10-byte frame and a good CRC.
bool IsWholeDialFrame(const std::uint8_t* bytes, int count, std::uint8_t systemId);

class DialSitePoller : public PollingWindow {
 public:
  DialSitePoller(LinkPoller& poller, IPollTimer& timer);

  // The dial step, before the window shows: asks for the network RTU (1-249)
  // and asks the connected RTU to dial it. True when the RTU took the
  // request; otherwise the user was told why.
  bool Dial();
  // A tick of timer `id`; only the window in front polls.
  TickResult Tick(int id, bool inFront) { return EvTimerInFront(id, inFront); }

  int Rtu() const { return rtu; }
  const std::string& StatusText() const { return statusText; }
  // False once a status ended the polling.
  bool Polling() const { return !stopped; }

 protected:
  // One status poll: a dial frame that came by itself, else the status
  // register. The link's poller listens for the frame, then sends the
  // request, the window waiting on neither. The drawing ends the polling
  // once a status says so.
  PollJob StartPoll() override;

 private:
  int rtu = 0;
  bool dialingSeen = false;
  bool stopped = false;
  std::string statusText;
};

}  // namespace Korvane32
