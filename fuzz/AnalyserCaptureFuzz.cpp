// The comms analyser's reading of the frames an RTU forwards from its
// analysing port: the capture's count against the bytes the frame carries,
// then the line with the decoded header and the masked credential.
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "rtutools/AnalyserSession.h"

K32_FUZZ_TARGET(analyser_capture) {
  using namespace Korvane32;
  const auto bytes = input.Rest();
  // A copy of exactly the received size, so a read past its end is caught.
  const std::vector<std::uint8_t> frame(bytes.begin(), bytes.end());
  const auto captured = ReadCapturedFrame(frame.data(), static_cast<int>(frame.size()));
  if (!captured) return;
  std::size_t total = 0;
  AnalyserLineFormatter formatter(true, nullptr, [&total](std::string line) { total += line.size(); });
  formatter.FormatLine(captured->bytes, captured->count, captured->direction);
}
