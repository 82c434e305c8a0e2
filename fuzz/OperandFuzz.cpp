// Operand text as typed into a cell or a dialog: the first byte picks the
// destination flag, the rest is the text; what is read is shown again.
#include "FuzzTarget.h"
#include "ladder/ParameterText.h"

K32_FUZZ_TARGET(operand) {
  const int destination = input.Byte() & 1;
  const int width = input.Byte() % 40;
  PARAMETER parameter;
  std::string text(input.Text());
  if (GetParameter(&parameter, text, destination, nullptr)) {
    (void)ParameterToText(&parameter, width, nullptr, nullptr);
    (void)NativeText(parameter);
  }
}
