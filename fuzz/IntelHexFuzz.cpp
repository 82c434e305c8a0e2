// Intel HEX firmware files, read into the padded image and given its CRC tail.
#include "FuzzTarget.h"
#include "rtutools/FirmwareImage.h"

K32_FUZZ_TARGET(intel_hex) {
  using namespace Korvane32;
  HexImage image = ReadHexImage(input.Text());
  if (image.error == HexImageError::None) (void)WithCrcTail(std::move(image.bytes));
}
