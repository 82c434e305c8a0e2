#pragma once
// The frames that write and read RTU words by a 16-bit item address:
// SetMultiData (code 20) writes address and value pairs, GetMultiData
// (code 16) asks for addresses and SendMultiData (code 17) answers with the
// pairs. The configuration transfers, the register files and the event log
// tools all speak them.
#include <cstdint>
#include <vector>

#include "comms/RtuRequest.h"

namespace Korvane32 {

inline constexpr int kMaxItemsPerRequest = 32;

struct MultiDataItem {
  std::uint16_t address = 0;
  std::uint16_t value = 0;
  bool operator==(const MultiDataItem&) const = default;
};

// SetMultiData: the count, then address and value of each item; length 4n + 9.
RtuRequest BuildSetMultiData(RtuRoute route, int source, const std::vector<MultiDataItem>& items);
// GetMultiData: the count, then each address; length 2n + 9.
RtuRequest BuildGetMultiData(RtuRoute route, int source, const std::vector<std::uint16_t>& addresses);
// The items of a SendMultiData reply, no more than the frame holds.
std::vector<MultiDataItem> ParseMultiDataReply(const std::uint8_t* reply, int replySize);

}  // namespace Korvane32
