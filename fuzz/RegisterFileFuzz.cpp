// A register file's text: every line is read as the upload and the download
// read it; a line that names a variable is refreshed with a new value, and
// the refreshed line must read back as the same variable with that value.
#include <cstdlib>

#include "FuzzTarget.h"
#include "rtutools/RegisterFile.h"

K32_FUZZ_TARGET(register_file) {
  using namespace Korvane32;
  const std::uint16_t value = input.Word();
  for (const std::string_view line : SplitLines(input.Text())) {
    (void)HasVariablePrefix(line);
    const auto read = ReadRegisterLine(line);
    if (!read) continue;
    (void)ReadDownloadValue(line, *read);
    const std::string refreshed = RefreshedLine(line, *read, value);
    const auto again = ReadRegisterLine(refreshed);
    if (!again || !(again->variable == read->variable) || ReadDownloadValue(refreshed, *again).value != value)
      std::abort();
  }
}
