#include "PrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace Korvane32::Login {

bool WritePrivateFile(const std::filesystem::path& path, const std::string& text, std::string& error) {
  std::string temp = (path.parent_path() / (path.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    error = "Cannot create a file in " + path.parent_path().string();
    return false;
  }
  fchmod(fd, S_IRUSR | S_IWUSR);
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  ok = (close(fd) == 0) && ok;
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    unlink(temp.c_str());
    error = "Cannot write " + path.string();
  }
  return ok;
}


}  // namespace Korvane32::Login
