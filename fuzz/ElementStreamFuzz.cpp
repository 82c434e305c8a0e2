// Ladder element stream records as the editor and the compilers walk them:
// every record read into a cell and written back, and the same bytes skipped.
#include <vector>

#include "FuzzTarget.h"
#include "ladder/ElementStream.h"

K32_FUZZ_TARGET(element_stream) {
  const auto bytes = input.Rest();
  // A copy of exactly the input's size, so a read past its end is caught.
  const std::vector<std::uint8_t> stream(bytes.begin(), bytes.end());
  const std::uint8_t* const end = stream.data() + stream.size();
  std::vector<std::uint8_t> written;
  for (const std::uint8_t* cursor = stream.data(); cursor < end;) {
    if (*cursor <= 2) {
      ++cursor;  // markers are the callers' business
      continue;
    }
    FUNCTYPE cell;
    const std::uint8_t* before = cursor;
    if (get_llfunc(cursor, end, &cell) != 0) {
      if (cursor == before) ++cursor;
      continue;
    }
    put_llfunc(written, cell);
  }
  for (const std::uint8_t* cursor = stream.data(); cursor < end;) {
    if (*cursor == 0 || skip_llfunc(cursor, end) != 0) ++cursor;
  }
}
