/*
 * Builds a request frame in a fixed buffer, from the destination byte on. The wider adders all end
 * in Add8, which stores one byte and renews the length byte.
 */
#include "comms/RtuRequest.h"

namespace Korvane32 {

RtuRequest::RtuRequest(RtuRoute route, int source, std::uint8_t functionCode) {
  bytes[0] = static_cast<std::uint8_t>(route.destination);
  bytes[2] = static_cast<std::uint8_t>(source);
  bytes[3] = static_cast<std::uint8_t>(route.via);
  bytes[4] = 0;  // the exchange stamps the message number
  bytes[5] = functionCode;
  // With no data the frame's last byte, the second CRC byte, has index 8.
  bytes[1] = 8;
}

bool RtuRequest::Room(int count) {
  if (dataSize + count <= kMaxData) return true;
  overflowed = true;
  return false;
}

void RtuRequest::Add8(std::uint32_t value) {
  if (!Room(1)) return;
  bytes[kHeaderSize + dataSize++] = static_cast<std::uint8_t>(value);
  bytes[1] = static_cast<std::uint8_t>(dataSize + 8);
}

// Room is asked for both bytes first, so no half value is stored: at 246 data bytes nothing is
// added.
void RtuRequest::Add16(std::uint32_t value) {
  if (!Room(2)) return;
  Add8(value >> 8);
  Add8(value);
}

void RtuRequest::Add32(std::uint32_t value) {
  if (!Room(4)) return;
  Add16(value >> 16);
  Add16(value);
}

void RtuRequest::AddText(std::string_view text) {
  if (!Room(static_cast<int>(text.size()))) return;
  for (const char c : text) Add8(static_cast<std::uint8_t>(c));
}

}  // namespace Korvane32
