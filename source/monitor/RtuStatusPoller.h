#pragma once
// The RTU status window's polling and decoding (the window is
// korvaneRTUStatus): each poll sends Request RTU Status to the destination
// RTU and writes address, processor, RAM, firmware version, I/O and logic
// processing, network blocks, the RTU clock, the communication or general
// parameters, system flags and the firmware driver names into the window's
// controls. A failed poll leaves every text as it was.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "monitor/ControlTexts.h"
#include "monitor/PollingWindow.h"
#include "monitor/RequestPolls.h"

namespace Korvane32 {

// Control ids of the RTU status window.
enum RtuStatusControl : int {
  kStatusParameterGroup = 32101,  // group box; 32102-32105 label its four fields
  kStatusParameterLabel1 = 32102,
  kStatusAddress = 40200,
  kStatusProcessor = 40229,
  kStatusRamSize = 40230,
  kStatusFirmware = 40231,
  kStatusIoProcessing = 40232,
  kStatusLogicProcessing = 40233,
  kStatusNetblocks = 40234,
  kStatusDate = 40235,
  kStatusTime = 40236,
  kStatusParameter1 = 40237,  // to 40240
  kStatusDriver1 = 40251,     // to 40264
};
inline constexpr int kStatusParameterCount = 4;
inline constexpr int kStatusDriverCount = 14;

// The parameter group's two labellings, the group's title first: the older
// replies' communication parameters and the newer ones' general parameters.
using ParameterLabelling = std::array<const char*, kStatusParameterCount + 1>;
inline constexpr ParameterLabelling kCommunicationParameterLabels = {
    " Communication Parameters ", "Priority:", "Global Retries:", "Global Timeout (msec):",
    "Quiet Time Before Tx (msec):"};
inline constexpr ParameterLabelling kGeneralParameterLabels = {" General Parameters ", "I/O Scan Rate (scans/sec):",
                                                               "System Flags:", "", ""};

class RtuStatusPoller : public PollingWindow {
 public:
  RtuStatusPoller(LinkPoller& poller, IPollTimer& timer);

  const ControlTexts& Texts() const { return texts; }
  // Counts the replies shown: a poll whose reply repeats the last one shows nothing.
  unsigned Revision() const { return revision; }
  // Writes what a status reply (the whole frame from byte 0, 256 bytes)
  // tells into the texts, as a poll does with the RTU's reply.
  void ShowReply(const std::uint8_t* reply);

 protected:
  PollJob StartPoll() override;

 private:
  void ShowCommon(const std::uint8_t* reply);
  void ShowShortLayout(const std::uint8_t* reply);
  void ShowLongLayout(const std::uint8_t* reply);
  void LabelParameters(bool general);
  void ShowDrivers(const std::vector<std::string>& names);

  ControlTexts texts;
  ShownReply shownReply;
  unsigned revision = 0;
};

}  // namespace Korvane32
