// The Send Multi Data reply of the RTU parameter items.
#include "FuzzFrames.h"
#include "FuzzTarget.h"
#include "siteview/RtuParameterItems.h"

K32_FUZZ_TARGET(multi_data) {
  using namespace Korvane32;
  const bool fixLength = (input.Byte() & 1) != 0;
  const auto frame = Fuzz::MakeReply(input.Rest(), fixLength);
  (void)ParseMultiDataReply(frame.bytes.data(), frame.received);
}
