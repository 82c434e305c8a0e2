#include "shell/ReadWholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/MessageBox.h"
#include "shell/ProgramLogger.h"

namespace {

void Note(OutsideFileFault* fault, OutsideFileFault value) {
  if (fault) *fault = value;
}

std::string SizeText(std::uintmax_t bytes) {
  constexpr std::uintmax_t kMiB = 1024 * 1024;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MB";
  return std::to_string(bytes) + " bytes";
}

// The descriptor of `path` when it is a regular file of at most `limit`
// bytes, blocking again for reading; -1 otherwise, with the reason in
// `fault`. `size` receives the size it had when opened.
int OpenOutsideDescriptor(const std::filesystem::path& path, std::uintmax_t limit, OutsideFileFault* fault,
                          std::uintmax_t& size) {
  Note(fault, OutsideFileFault::kCannotOpen);
  // Non-blocking, so that opening a FIFO with no writer returns at once.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat facts {};
  const auto refuse = [&](OutsideFileFault why) {
    ::close(fd);
    Note(fault, why);
    return -1;
  };
  if (::fstat(fd, &facts) != 0) return refuse(OutsideFileFault::kCannotOpen);
  if (!S_ISREG(facts.st_mode)) return refuse(OutsideFileFault::kNotRegular);
  if (static_cast<std::uintmax_t>(facts.st_size) > limit) return refuse(OutsideFileFault::kTooLarge);
  // O_NONBLOCK is the only status flag it was opened with: clearing all of
  // them makes it blocking, one call instead of a read and a write of them.
  if (::fcntl(fd, F_SETFL, 0) != 0) return refuse(OutsideFileFault::kCannotOpen);
  Note(fault, OutsideFileFault::kNone);
  size = static_cast<std::uintmax_t>(facts.st_size);
  return fd;
}

// Reads into [data, data + length) until it is full or the file ends; the
// count read, or -1 on a read error.
long long ReadFully(int fd, char* data, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t count = ::read(fd, data + done, length - done);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return -1;
    if (count == 0) break;
    done += static_cast<std::size_t>(count);
  }
  return static_cast<long long>(done);
}

}  // namespace

OutsideFilePtr OpenOutsideFile(const std::filesystem::path& path, std::uintmax_t limit, OutsideFileFault* fault) {
  std::uintmax_t size = 0;
  const int fd = OpenOutsideDescriptor(path, limit, fault, size);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "rb");
  if (!file) {
    ::close(fd);
    Note(fault, OutsideFileFault::kCannotOpen);
    return nullptr;
  }
  return OutsideFilePtr(file);
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::uintmax_t limit,
                                         OutsideFileFault* fault) {
  std::uintmax_t size = 0;
  const int fd = OpenOutsideDescriptor(path, limit, fault, size);
  if (fd < 0) return std::nullopt;
  // Straight into the string, the size it had when opened, with no stream
  // buffer between; a file that grew meanwhile goes on in pieces, each held
  // to the bound.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  std::string bytes(static_cast<std::size_t>(size), '\0');
  const long long first = ReadFully(fd, bytes.data(), bytes.size());
  if (first < 0) {
    Note(fault, OutsideFileFault::kReadFailed);
    return std::nullopt;
  }
  bytes.resize(static_cast<std::size_t>(first));
  char buffer[65536];
  for (;;) {
    const long long count = ReadFully(fd, buffer, sizeof buffer);
    if (count < 0) {
      Note(fault, OutsideFileFault::kReadFailed);
      return std::nullopt;
    }
    if (count == 0) break;
    if (static_cast<std::uintmax_t>(count) > limit - bytes.size()) {
      Note(fault, OutsideFileFault::kTooLarge);
      return std::nullopt;
    }
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  return bytes;
}

std::string RefusalReason(OutsideFileFault fault, std::uintmax_t limit) {
  switch (fault) {
    case OutsideFileFault::kNotRegular:
      return "It is not a regular file.";
    case OutsideFileFault::kTooLarge:
      return "It is larger than " + SizeText(limit) + ", more than a file of this kind can hold.";
    case OutsideFileFault::kReadFailed:
      return "It could not be read.";
    default:
      return "It does not exist or may not be read.";
  }
}

std::string OutsideFileRefusal(const std::filesystem::path& path, OutsideFileFault fault, std::uintmax_t limit) {
  return "Cannot open " + path.string() + ".\n" + RefusalReason(fault, limit);
}

std::optional<std::string> ReadWholeFileTelling(const std::filesystem::path& path, std::uintmax_t limit,
                                                const std::string& caption) {
  OutsideFileFault fault = OutsideFileFault::kNone;
  std::optional<std::string> bytes = ReadWholeFile(path, limit, &fault);
  if (IsRefusal(fault)) {
    const std::string text = OutsideFileRefusal(path, fault, limit);
    KLOG_WARN(text);
    platform::MessageBox(text, caption, platform::MB_OK | platform::MB_ICONSTOP);
  }
  return bytes;
}
