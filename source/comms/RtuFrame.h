#pragma once
// The RTU protocol frame as the PC speaks it:
//   0 system id | 1 destination | 2 length (index of the last byte) | 3 source
//   4 via | 5 message number (high nibble: number answered, low: own number)
//   6 function code | 7.. data | CRC high, CRC low (over bytes 1 .. n-2)
// A frame has 9 to 256 bytes; every 16-bit value is high byte first.
#include <cstdint>

namespace Korvane32 {

// Where each field of a frame sits, counted from the system id: a reply as
// the exchange stores it. (A request handed to the exchange starts at the
// destination, one byte later: RtuRequest.)
inline constexpr int kFrameSystemIdAt = 0;
inline constexpr int kFrameDestinationAt = 1;
inline constexpr int kFrameLengthAt = 2;
inline constexpr int kFrameSourceAt = 3;
inline constexpr int kFrameViaAt = 4;
inline constexpr int kFrameNumberAt = 5;
inline constexpr int kFrameCodeAt = 6;
inline constexpr int kFrameDataAt = 7;
// The same fields of a request as the exchange holds it, from the destination on.
inline constexpr int kRequestDestinationAt = kFrameDestinationAt - 1;
inline constexpr int kRequestViaAt = kFrameViaAt - 1;
inline constexpr int kRequestNumberAt = kFrameNumberAt - 1;
inline constexpr int kRequestCodeAt = kFrameCodeAt - 1;
inline constexpr int kRequestDataAt = kFrameDataAt - 1;

// The fields of a frame held from byte 0, at least its header (bytes 0-6).
inline int FrameLength(const std::uint8_t* frame) { return frame[kFrameLengthAt]; }  // index of the last byte
inline std::uint8_t FrameSource(const std::uint8_t* frame) { return frame[kFrameSourceAt]; }
inline std::uint8_t FrameCode(const std::uint8_t* frame) { return frame[kFrameCodeAt]; }
// The sender's own message number (low nibble of byte 5) and the number of
// the request it answers (high nibble).
inline int OwnNumber(const std::uint8_t* frame) { return frame[kFrameNumberAt] & 0x0F; }
inline int AnsweredNumber(const std::uint8_t* frame) { return frame[kFrameNumberAt] >> 4; }

constexpr int kMinFrameSize = 9;
constexpr int kMaxFrameSize = 256;
constexpr int kFrameHeaderSize = 3;  // system id, destination, length
constexpr std::uint8_t kDefaultSystemId = 0xAE;

// Exchange flags.
constexpr unsigned kQuiet = 1;           // no comms status picture
constexpr unsigned kAcceptNak = 2;       // a Negative Ack reply counts as success
constexpr unsigned kAcceptNoAccess = 4;  // a No access reply counts as success

// Outcome of the last exchange (korvaneV2Comms::lastResult).
enum LinkResult : std::uint8_t {
  kResultGood = 1,
  kResultNoReply = 2,  // also a wrong message number or a Negative Ack
  kResultCrcError = 4,
  kResultNoAccess = 8,
  kResultCancelled = 16,  // given up at once: the link's exchanges were cancelled
};

// The message polynomial itself divided by x^16 + x^12 + x^5 + 1, register
// starting at 0, bits entering at the low end, nothing appended: "abc" gives
// 0x1EE4 (not the CRC-16/XMODEM value 0x9DD6).
std::uint16_t Crc16(const std::uint8_t* data, int count);

// The CRC of `count` bytes equals the two bytes after them, high first.
bool CheckCrc(const std::uint8_t* data, int count);

// Frame errors the receiver counted and dropped, for diagnostics.
struct FrameErrorCounts {
  std::uint32_t droppedBytes = 0;  // bytes before a start byte
  std::uint32_t incomplete = 0;    // header or frame cut short by the deadline
  std::uint32_t tooShort = 0;      // length byte below a minimal frame
  std::uint32_t staleNumber = 0;   // answers another request
  std::uint32_t badCrc = 0;
  std::uint32_t notThisReply = 0;   // right number, but the function, echo or length of another request
  std::uint32_t foreignSource = 0;  // right number, but from another RTU than the one asked
  std::uint32_t lateReply = 0;      // the late reply to an earlier request that had timed out
  std::uint32_t unplaced = 0;       // came while the link had lost track of its requests
};

}  // namespace Korvane32
