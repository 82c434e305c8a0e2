#pragma once
// What the simulated RTU tells the diagnostics windows.
#include <cstdint>
#include <vector>

namespace rtusim {

struct DiagnosticState {
  // Get Diagnostic Info reply data from byte 2 on; bytes 0 and 1 are the
  // firmware version of the status reply (RtuState::firmwareLow and
  // firmwareMinor). Four bytes here make the short form (length byte 14),
  // more the long form.
  std::vector<std::uint8_t> diagnosticData{0x20, 0xE0, 0x00, 0x00, 0x00, 0x00};
};

}  // namespace rtusim
