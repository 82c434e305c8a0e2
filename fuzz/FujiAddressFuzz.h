#pragma once
// Fuji PLC data addresses, typed into a dialog or read from a cell of a
// ladder file: the first five bytes are a stored address (as the file keeps
// it, 16 bits of value), the rest a typed text. A text that reads shows again
// as a text that reads back to the same address; a refusal leaves the
// parameter as it was; where `storedReadsBack`, every stored address shows
// as a text that reads back to it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "ladder/LadderRecords.h"

namespace Korvane32::Fuzz {

inline bool SameFujiAddress(const PARAMETER& a, const PARAMETER& b) {
  return a.kind == b.kind && a.sub1 == b.sub1 && a.sub2 == b.sub2 && a.value == b.value;
}

inline void FuzzFujiAddress(FuzzInput& input, bool (*read)(PARAMETER&, std::string_view),
                            std::string (*write)(const PARAMETER&), bool storedReadsBack) {
  PARAMETER stored;
  stored.kind = input.Byte();
  stored.sub1 = input.Byte();
  stored.sub2 = input.Byte();
  stored.value = input.Word();
  PARAMETER shown = stored;
  const bool readsBack = read(shown, write(stored));
  if (storedReadsBack && (!readsBack || shown.sub2 != stored.sub2 || shown.value != stored.value)) std::abort();

  PARAMETER typed = stored;
  if (!read(typed, input.Text())) {
    if (!SameFujiAddress(typed, stored)) std::abort();
    return;
  }
  PARAMETER again = stored;
  if (!read(again, write(typed)) || !SameFujiAddress(again, typed)) std::abort();
}

}  // namespace Korvane32::Fuzz
