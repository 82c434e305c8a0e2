#pragma once
// One request frame, built in place as the link's exchange wants it: frame
// bytes from the destination on, with two spare bytes behind the data for
// the CRC the exchange appends. Every subsystem that talks to an RTU builds
// its requests with it.
//
//   RtuRequest request({rtu, via}, comms.PcAddress(), SetDataBlock::kCode);
//   request.Add8(0x88);
//   request.Add16(seconds >> 16);
//
// The length byte follows the data: data bytes + 8. Data past the frame's
// 247-byte limit is refused and marks the request as overflowed, so a builder
// bug shows up in tests instead of as a cut frame on the wire.
#include <array>
#include <cstdint>
#include <string_view>

namespace Korvane32 {

// Where a request goes: frame bytes 1 (destination) and 4 (via).
struct RtuRoute {
  int destination = 0;
  int via = 0;
  bool operator==(const RtuRoute&) const = default;
};

class RtuRequest {
 public:
  static constexpr int kHeaderSize = 6;  // destination .. function code
  static constexpr int kMaxData = 247;

  RtuRequest(RtuRoute route, int source, std::uint8_t functionCode);

  void Add8(std::uint32_t value);   // the low 8 bits
  void Add16(std::uint32_t value);  // the low 16 bits, high byte first
  void Add32(std::uint32_t value);  // high byte first
  void AddText(std::string_view text);

  int DataSize() const { return dataSize; }
  bool Overflowed() const { return overflowed; }
  std::uint8_t FunctionCode() const { return bytes[5]; }
  // Frame bytes 1 onward, for the exchange (which stamps the number and CRC).
  std::uint8_t* Frame() { return bytes.data(); }
  const std::uint8_t* Frame() const { return bytes.data(); }
  // The count of request bytes without the CRC: the length byte - 2.
  int Length() const { return kHeaderSize + dataSize; }
  // Data byte `index` (frame byte 7 + index).
  std::uint8_t Data(int index) const { return bytes[kHeaderSize + index]; }

 private:
  bool Room(int count);

  std::array<std::uint8_t, kHeaderSize + kMaxData + 2> bytes{};
  int dataSize = 0;
  bool overflowed = false;
};

}  // namespace Korvane32
