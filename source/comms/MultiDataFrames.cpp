/*
 * Builds the requests that write or ask for item words, and unpacks the address and value pairs of
 * a reply, high byte first.
 */
#include "comms/MultiDataFrames.h"

#include <algorithm>

#include "comms/FunctionCode.h"
#include "comms/RtuFrame.h"

namespace Korvane32 {

RtuRequest BuildSetMultiData(RtuRoute route, int source, const std::vector<MultiDataItem>& items) {
  RtuRequest request(route, source, SetMultiData::kCode);
  request.Add8(static_cast<std::uint32_t>(items.size()));
  for (const MultiDataItem& item : items) {
    request.Add16(item.address);
    request.Add16(item.value);
  }
  return request;
}

RtuRequest BuildGetMultiData(RtuRoute route, int source, const std::vector<std::uint16_t>& addresses) {
  RtuRequest request(route, source, GetMultiData::kCode);
  request.Add8(static_cast<std::uint32_t>(addresses.size()));
  for (const std::uint16_t address : addresses) request.Add16(address);
  return request;
}

std::vector<MultiDataItem> ParseMultiDataReply(const std::uint8_t* reply, int replySize) {
  std::vector<MultiDataItem> items;
  // Ten bytes is a frame without pairs: eight before the data and two of CRC. Leaving here keeps
  // the length and count from being read out of a shorter reply.
  if (replySize < 10) return items;
  // Data runs from byte 8 up to the CRC; the frame may claim more than arrived.
  const int frameEnd = std::min(replySize, FrameLength(reply) + 1) - 2;
  const int count = reply[kFrameDataAt];
  for (int i = 0; i < count; ++i) {
    const int at = 8 + 4 * i;
    // A pair cut short is dropped: with 20 bytes received and a count of 5, frameEnd is at most
    // 18, so the pairs at 8 and 12 are the last taken.
    if (at + 4 > frameEnd) break;
    items.push_back({static_cast<std::uint16_t>(reply[at] << 8 | reply[at + 1]),
                     static_cast<std::uint16_t>(reply[at + 2] << 8 | reply[at + 3])});
  }
  return items;
}

}  // namespace Korvane32
