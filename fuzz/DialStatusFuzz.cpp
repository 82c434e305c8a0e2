// The dial-site window's status replies, one after another as its polls get
// them: the station's status register (Send Multi Data) or a dial frame the
// RTU sent by itself. Each piece is a length-led chunk, made into a frame
// with a good CRC, or (choice bit 1) taken raw as it came off the line.
#include <algorithm>
#include <array>

#include "FuzzFrames.h"
#include "FuzzTarget.h"
#include "rtutools/DialSite.h"

K32_FUZZ_TARGET(dial_status) {
  using namespace Korvane32;
  bool dialingSeen = false;
  while (!input.Empty()) {
    const std::uint8_t choice = input.Byte();
    const auto chunk = input.Chunk();
    if (choice & 2) {
      std::array<std::uint8_t, kMaxFrameSize> raw{};
      std::copy(chunk.begin(), chunk.end(), raw.begin());
      const int received = static_cast<int>(chunk.size());
      if (IsWholeDialFrame(raw.data(), received, kDefaultSystemId))
        (void)ReadDialStatus(raw.data(), received, dialingSeen);
      continue;
    }
    const auto frame = Fuzz::MakeReply(chunk, (choice & 1) != 0);
    // As the poll reads it: a whole dial frame by its size, else the register reply's whole buffer.
    const bool dialFrame = IsWholeDialFrame(frame.bytes.data(), frame.received, kDefaultSystemId);
    const auto progress =
        ReadDialStatus(frame.bytes.data(), dialFrame ? frame.received : kMaxFrameSize, dialingSeen);
    if (progress && progress->stop) dialingSeen = false;
  }
}
