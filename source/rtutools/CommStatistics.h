#pragma once
// Link statistics: the connected RTU's record of its traffic with one
// network RTU (polled), and the PC's own counts of its exchanges, which the
// link keeps (read only, no request).
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "comms/KorvaneV2Comms.h"
#include "monitor/ControlTexts.h"
#include "monitor/PollingWindow.h"

namespace Korvane32 {

// Control ids of both statistics windows.
enum CommStatControl : int {
  kCommStatRtu = 40200,
  kCommStatLinkType = 40201,
  kCommStatPortOrVia = 40202,
  kCommStatTotal = 40203,
  kCommStatSuccesses = 40204,
  kCommStatFailures = 40205,
};
enum PcCommStatControl : int {
  kPcStatGood = 40200,
  kPcStatFailed = 40201,
  kPcStatPercent = 40202,
  kPcStatConsecutive = 40203,
  kPcStatAverageMs = 40204,
};

inline constexpr const char* kCommStatCaption = "Network Comms Statistics";

// The first register of the connected RTU's 8-word record of its traffic
// with network RTU `rtu`.
int CommStatRecordAddress(int rtu);
// Get Data Frame data for the 8 words of network RTU `rtu`'s record at
// 0x3000 + 8 x rtu: count, address high, address low.
std::array<std::uint8_t, 3> CommStatRequestData(int rtu);

class RtuCommStatPoller : public PollingWindow {
 public:
  RtuCommStatPoller(LinkPoller& poller, IPollTimer& timer, int networkRtu);

  int NetworkRtu() const { return networkRtu; }
  const ControlTexts& Texts() const { return texts; }
  // The six texts from a reply frame (from byte 0, kMaxFrameSize bytes).
  void ShowReply(const std::uint8_t* reply);

 protected:
  PollJob StartPoll() override;

 private:
  int networkRtu;
  ControlTexts texts;
};

// The PC statistics window's five texts from the link's counts.
ControlTexts PcCommStatTexts(const korvaneV2Comms& comms);
// Zero counts and average; the next good reply's time becomes the average.
void ResetPcCommStats(korvaneV2Comms& comms);

// The RTU comms statistics command up to the window: checks that an RTU
// answers, asks for the network RTU number (starting from and keeping the
// last entry in `lastEntry`) and refuses one outside 1-255. The number, or
// nothing when the command ends (after its message, if any).
std::optional<int> AskNetworkRtuNumber(korvaneV2Comms& comms, std::string& lastEntry);

}  // namespace Korvane32
