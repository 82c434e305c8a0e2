// Ladder file (".LL"): loaded as a program, every page unpacked and packed
// back, then checked.
#include "FuzzFiles.h"
#include "FuzzTarget.h"
#include "ladder/FunctionBlockTable.h"
#include "ladder/LadderPageStream.h"

K32_FUZZ_TARGET(ladder_file) {
  const bool library = (input.Byte() & 1) != 0;
  const auto path = Korvane32::Fuzz::WriteScratchFile("FUZZ.LL", input.Rest());
  LadderPageStream stream;
  FunctionBlockTable blocks;
  stream.load_llfile(path, library, blocks);
  for (int page = 0; page <= stream.lastPage && page < 20; ++page) {
    stream.seek_llpage(page);
    stream.put_llpage(false, blocks);
  }
  stream.check_llfile();
}
