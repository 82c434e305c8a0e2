/*
 * Builds and checks protocol frames and cuts a byte stream into them. BuildFrame and FrameCrcOk
 * share ProtocolCrc and leave the system id out of it. FrameCollector goes by start byte and
 * length alone, so its caller has to check the CRC of what Next returns.
 */
#include "SimFrame.h"

namespace rtusim {

namespace {

std::uint16_t Xmodem(const std::uint8_t* data, std::size_t count) {
  std::uint16_t crc = 0;
  for (std::size_t i = 0; i < count; ++i) {
    crc ^= static_cast<std::uint16_t>(data[i] << 8);
    for (int k = 0; k < 8; ++k)
      crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

}  // namespace

// For "abc" the XMODEM remainder of "a", 0x7C87, XORed with the tail 0x6263 gives 0x1EE4.
std::uint16_t ProtocolCrc(const std::uint8_t* data, std::size_t count) {
  if (count == 0) return 0;
  if (count == 1) return data[0];
  const std::uint16_t tail = static_cast<std::uint16_t>(data[count - 2] << 8 | data[count - 1]);
  return Xmodem(data, count - 2) ^ tail;
}

// The length byte is the index of the last CRC byte, so it has room for at most 247 data bytes.
Bytes BuildFrame(std::uint8_t systemId, std::uint8_t destination, std::uint8_t source,
                 std::uint8_t via, std::uint8_t messageNumber, std::uint8_t functionCode,
                 const Bytes& data) {
  Bytes frame{systemId, destination, static_cast<std::uint8_t>(8 + data.size()), source, via,
              messageNumber, functionCode};
  frame.reserve(frame.size() + data.size() + 2);
  frame.insert(frame.end(), data.begin(), data.end());
  const std::uint16_t crc = ProtocolCrc(frame.data() + 1, frame.size() - 1);
  frame.push_back(static_cast<std::uint8_t>(crc >> 8));
  frame.push_back(static_cast<std::uint8_t>(crc));
  return frame;
}

bool FrameCrcOk(const Bytes& frame) {
  if (frame.size() < 9) return false;
  const std::size_t n = frame.size();
  const std::uint16_t crc = ProtocolCrc(frame.data() + 1, n - 3);
  return frame[n - 2] == (crc >> 8) && frame[n - 1] == (crc & 0xFF);
}

void FrameCollector::Add(const std::uint8_t* data, std::size_t count) {
  pending.insert(pending.end(), data, data + count);
}

// Bytes of an unfinished frame stay pending for the next Add.
bool FrameCollector::Next(Bytes& frame) {
  for (;;) {
    std::size_t start = 0;
    while (start < pending.size() && pending[start] != systemId) ++start;
    skipped += start;
    pending.erase(pending.begin(), pending.begin() + static_cast<long>(start));
    if (pending.size() < 3) return false;
    // The length byte is an index, so the frame is one byte longer: 8 means 9 bytes.
    const std::size_t size = pending[2] + 1u;
    if (size < 9) {  // not a frame: look for the next start byte
      // Only the start byte is dropped, since a real frame may begin right behind it.
      pending.erase(pending.begin());
      ++skipped;
      continue;
    }
    if (pending.size() < size) return false;
    frame.assign(pending.begin(), pending.begin() + static_cast<long>(size));
    pending.erase(pending.begin(), pending.begin() + static_cast<long>(size));
    return true;
  }
}

}  // namespace rtusim
