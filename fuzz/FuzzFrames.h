#pragma once
// RTU reply frames for the reply targets: the input's bytes laid into the
// link's 256-byte receive buffer as a frame, with the start byte, a length
// byte that fits what arrived, and a good CRC, so that parsers behind the
// frame check are reached.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "comms/RtuFrame.h"

namespace Korvane32::Fuzz {

struct ReplyFrame {
  std::array<std::uint8_t, kMaxFrameSize> bytes{};
  int received = 0;  // frame bytes that arrived
};

// `body` is frame bytes 1 onward (destination, length, source, via, number,
// function code, data). With `fixLength` the length byte is set to the
// frame's last index; otherwise the body's own length byte stays, so the
// parser sees frames that disagree with themselves.
inline ReplyFrame MakeReply(std::span<const std::uint8_t> body, bool fixLength) {
  ReplyFrame frame;
  frame.bytes[0] = kDefaultSystemId;
  const int bodySize = static_cast<int>(std::min<std::size_t>(body.size(), kMaxFrameSize - 3));
  std::copy_n(body.begin(), bodySize, frame.bytes.begin() + 1);
  const int size = std::max(kMinFrameSize, bodySize + 3);  // start byte + body + CRC
  if (fixLength) frame.bytes[2] = static_cast<std::uint8_t>(size - 1);
  const std::uint16_t crc = Crc16(frame.bytes.data() + 1, size - 3);
  frame.bytes[size - 2] = static_cast<std::uint8_t>(crc >> 8);
  frame.bytes[size - 1] = static_cast<std::uint8_t>(crc);
  frame.received = size;
  return frame;
}

}  // namespace Korvane32::Fuzz
