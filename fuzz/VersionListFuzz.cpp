// The driver version list and the header of a driver file: the first byte
// picks the driver family, a NUL-ended name follows, then the list text; the
// same bytes are also read as a driver file header.
#include "FuzzTarget.h"
#include "rtutools/DriverDownload.h"

K32_FUZZ_TARGET(version_list) {
  using namespace Korvane32;
  const int family = input.Byte() % 4;
  const std::uint16_t firmware = input.Word();
  const std::string name = input.Line();
  const auto header = ReadDriverHeader(input.Rest(), family);
  const auto rules = ReadDriverVersionList(input.Text(), name);
  (void)DriverVersionQuestion(rules, name, header ? header->version : 0, firmware);
}
