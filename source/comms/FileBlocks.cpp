/*
 * Hands out a regular file in consecutive blocks, counting what was read against the size taken at
 * opening.
 */
#include "comms/FileBlocks.h"

#include <algorithm>
#include <filesystem>

namespace Korvane32 {

FileBlocks::FileBlocks(const std::string& path) {
  // A folder opens as a stream too, with a nonsense size.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return;
  file.open(path, std::ios::binary);
  if (!file) return;
  file.seekg(0, std::ios::end);
  // tellg gives -1 on failure, which becomes size 0.
  size = std::max<std::streamoff>(file.tellg(), 0);
  file.seekg(0, std::ios::beg);
}

int FileBlocks::Next(std::uint8_t* into, int most) {
  // With 300 bytes and a most of 128, the calls give 128, 128, 44, then 0.
  const std::int64_t wanted = std::min<std::int64_t>(most, size - read);
  if (wanted <= 0) return 0;
  file.read(reinterpret_cast<char*>(into), wanted);
  const int got = static_cast<int>(file.gcount());
  read += got;
  return got;
}

}  // namespace Korvane32
