// Replies of the RTU tools: Get Diagnostic Info as the diagnostics window
// shows it, and a drivers info record from a reply's data.
#include <vector>

#include "FuzzFrames.h"
#include "FuzzTarget.h"
#include "rtutools/DriversInfo.h"
#include "rtutools/RtuDiagnostics.h"

K32_FUZZ_TARGET(diagnostic_reply) {
  using namespace Korvane32;
  const std::uint8_t choice = input.Byte();
  const auto bytes = input.Rest();
  const auto frame = Fuzz::MakeReply(bytes, (choice & 1) != 0);
  (void)DecodeDiagnosticReply(frame.bytes.data());
  const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
  (void)ReadDriverInfoRecord(data);
}
