#pragma once
// What every step of a configuration download knows: the site, the link,
// where the requests go and what the RTU's status reply told about it.
//
// The sequence (ConfigDownload) fills it before the first block; a block
// reads it and sends its requests through RunDownloadStep or
// MultiDataSender (ConfigDownloadStep.h, RtuParameterItems.h):
//
//   bool SendInactivityMonitors(ConfigDownloadContext& context) {
//     RtuRequest request(context.later, context.comms.PcAddress(), SetDataBlock::kCode);
//     ... data ...
//     return RunDownloadStep(context, request, kInactivityStepFailure) != StepOutcome::kAborted;
//   }
//
// A block returns false when the download must stop (Abort, or a refusal of
// its own); warnings that let the download go on are shown and logged by the
// block itself.
#include <array>
#include <cstdint>
#include <functional>

#include "comms/RtuRequest.h"

class korvaneSiteDocument;
class korvaneV2Comms;

namespace Korvane32 {

// The exchange a download step goes through: the request's frame bytes from
// the destination on and their count without the CRC; the reply frame lands
// whole in `reply` (256 bytes). True for a good reply; a Negative Ack is false.
using ConverseFunction = std::function<bool(std::uint8_t* request, int len, std::uint8_t* reply)>;

// Waits of the sequence (2 s before the warm start, 3-4 s after it, 100 ms
// after an acknowledgement), on the link's clock unless a test puts a
// recorder in their place.
using WaitFunction = std::function<void(int milliseconds)>;
WaitFunction LinkPause(korvaneV2Comms& comms);

struct ConfigDownloadContext {
  ConfigDownloadContext(korvaneSiteDocument& site, korvaneV2Comms& comms);

  korvaneSiteDocument& site;
  korvaneV2Comms& comms;  // pcAddress (the source of every request), the comms picture, the link
  ConverseFunction converse;  // defaults to the link's exchange
  WaitFunction wait;
  std::uint8_t reply[256] = {};  // the last reply frame, from byte 0

  int localAddress = -1;  // A: the RTU on the PC's own link
  RtuRoute first;         // the hardware request, its acknowledgement and the system items
  RtuRoute later;         // every later block and the warm start

  int eventLogSize = 0;  // E: MemoryConfig word 7, at least 10 for RTU types 2 and 9
  int firmware = 0;      // F: 12 bits, 0x32F is 1.32f
  int rtuType = 0;       // T: from the CPU kind
  std::uint8_t cpuKind = 0;  // K: status reply byte 17, unmasked
  std::array<std::uint16_t, 3> optionWords{};  // drivers and features of the firmware
  bool optionBoardsKnown = false;  // the CPU has option boards and the reply told them
  std::uint8_t port2Board = 0;
  std::uint8_t port3Board = 0;
  int ramKb = 0;  // memory for the partition

  // True when bit `mask` of option word `word` (1 to 3) is set.
  bool HasOption(int word, std::uint16_t mask) const {
    return (optionWords[static_cast<std::size_t>(word - 1)] & mask) != 0;
  }
};

}  // namespace Korvane32
