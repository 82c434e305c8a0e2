// The comms analyser's readings of captured frames: RTU protocol and DNP3
// headers, and the masking of the user string in an unlock frame.
#include <vector>

#include "FuzzTarget.h"
#include "rtutools/AnalyserLines.h"
#include "rtutools/FrameDecoders.h"

K32_FUZZ_TARGET(frame_decoders) {
  using namespace Korvane32;
  const auto bytes = input.Rest();
  // A copy of exactly the frame's size, so a read past its end is caught.
  const std::vector<std::uint8_t> frame(bytes.begin(), bytes.end());
  const int count = static_cast<int>(frame.size());
  (void)DecodeFrameHeader(frame.data(), count);
  (void)DecodeRtuProtocolHeader(frame.data(), count);
  (void)DecodeDnp3Header(frame.data(), count);
  (void)UnlockCredentialBytes(frame.data(), count);
}
