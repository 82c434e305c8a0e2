#pragma once
// A file read block by block up to the size it had when it was opened, as the
// memory transfers send it.
#include <cstdint>
#include <fstream>
#include <string>

namespace Korvane32 {

class FileBlocks {
 public:
  explicit FileBlocks(const std::string& path);
  bool IsOpen() const { return file.is_open(); }
  std::int64_t Size() const { return size; }
  std::int64_t Read() const { return read; }
  bool AtEnd() const { return read >= size; }
  // The next bytes, at most `most` and never past the size; 0 at the end or
  // when the file gives no more.
  int Next(std::uint8_t* into, int most);

 private:
  std::ifstream file;
  std::int64_t size = 0;
  std::int64_t read = 0;
};

}  // namespace Korvane32
