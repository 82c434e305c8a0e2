#pragma once
// The simulated RTU's own view of the protocol frame, written apart from the
// link's code so that it catches the link's mistakes:
//   0 system id | 1 destination | 2 index of the last byte | 3 source | 4 via
//   5 message number (high nibble: answered, low: own) | 6 function code
//   7.. data | CRC high | CRC low   (CRC over bytes 1 .. n-2)
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rtusim {

using Bytes = std::vector<std::uint8_t>;

// A protocol word onto a reply's data: high byte first.
inline void PutWord(Bytes& data, std::uint16_t value) {
  data.push_back(static_cast<std::uint8_t>(value >> 8));
  data.push_back(static_cast<std::uint8_t>(value));
}

// The protocol word at a frame's byte offset, high byte first.
inline std::uint16_t WordAt(const Bytes& frame, std::size_t at) {
  return static_cast<std::uint16_t>(frame[at] << 8 | frame[at + 1]);
}

// The protocol CRC, computed as CRC-16/XMODEM of all but the last two bytes
// XORed with those two bytes (high first): the remainder of the message
// polynomial itself, with no zero bits appended.
std::uint16_t ProtocolCrc(const std::uint8_t* data, std::size_t count);

// A whole frame from its header fields and data, CRC appended.
Bytes BuildFrame(std::uint8_t systemId, std::uint8_t destination, std::uint8_t source,
                 std::uint8_t via, std::uint8_t messageNumber, std::uint8_t functionCode,
                 const Bytes& data);

// True when the frame's last two bytes are the CRC of bytes 1 .. n-2.
bool FrameCrcOk(const Bytes& frame);

// Collects a byte stream into frames: bytes before the start byte and
// frames whose length byte is below a minimal frame are skipped and counted.
class FrameCollector {
 public:
  explicit FrameCollector(std::uint8_t systemId) : systemId(systemId) {}
  void Add(const std::uint8_t* data, std::size_t count);
  // The next whole frame, or false when none is complete yet.
  bool Next(Bytes& frame);
  std::size_t SkippedBytes() const { return skipped; }
  void Reset() { pending.clear(); }

 private:
  std::uint8_t systemId;
  Bytes pending;
  std::size_t skipped = 0;
};

}  // namespace rtusim
