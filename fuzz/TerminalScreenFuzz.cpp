// What an RTU's terminal sends: text and VT100 sequences on the 26 x 80 screen.
#include "FuzzTarget.h"
#include "rtutools/TerminalScreen.h"

K32_FUZZ_TARGET(terminal_screen) {
  Korvane32::TerminalScreen screen;
  const auto bytes = input.Rest();
  screen.Feed(bytes.data(), static_cast<int>(bytes.size()));
  (void)screen.CaretPosition();
}
