#pragma once
// The "Read Drivers Info" command: asks the RTU for its status, its RAM area
// and each loaded driver in turn, and shows one line a driver in a message
// box whose columns are padded with the given text measurer.
#include "rtutools/DirectCommand.h"
#include "rtutools/DriversInfo.h"

namespace Korvane32 {

// The most driver records asked for; the RTU numbers its drivers with one byte.
inline constexpr int kMaxDriverRecords = 255;

// The RTU's RAM (driver) area, in 16-byte paragraphs: its system items $15 and $16.
struct RamArea {
  std::uint32_t start = 0;
  std::uint32_t size = 0;
};
// Get Multi Data of the two items.
RtuRequest RamAreaRequest(const korvaneV2Comms& comms);
// The two values of its reply.
RamArea RamAreaOfReply(const std::uint8_t* reply);

void CmReadDriversInfo(const RtuCommandContext& context, const TextWidthFunction& textWidth);

}  // namespace Korvane32
