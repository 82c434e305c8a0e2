// The Send Data Block reply the register windows show, in every display format.
#include "FuzzFrames.h"
#include "FuzzTarget.h"
#include "monitor/RegisterFormat.h"

K32_FUZZ_TARGET(data_block) {
  using namespace Korvane32;
  const int chosen = input.Byte();
  const auto frame = Fuzz::MakeReply(input.Rest(), (chosen & 0x80) != 0);
  RegDisplayFormat format{};
  SelectFormat(format, chosen % kValueFormatCount);
  format[kFormatReverseBytes] = (chosen & 0x40) ? 1 : 0;
  const RegisterBlockReply reply(frame.bytes.data(), frame.received);
  (void)ShowValues(reply, format);
}
