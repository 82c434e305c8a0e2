// The RTU's status reply, as the site window, the transfers and the status
// window decode it.
#include "FuzzFrames.h"
#include "FuzzTarget.h"
#include "comms/RtuStatus.h"

K32_FUZZ_TARGET(rtu_status) {
  using namespace Korvane32;
  const bool fixLength = (input.Byte() & 1) != 0;
  const auto frame = Fuzz::MakeReply(input.Rest(), fixLength);
  const auto status = DecodeRtuStatus(frame.bytes.data(), frame.received);
  if (!status) return;
  for (int word = 1; word <= 3; ++word) (void)DriverNames(word, status->drivers[word - 1], !status->currentReading);
  (void)SystemFlagNames(status->systemFlags, status->cpuKind);
}
