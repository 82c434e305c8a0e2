#include "shell/ReadWholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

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
// bytes, still non-blocking; -1 otherwise, with the reason in `fault`.
// `size` receives the size it had when opened.
int OpenRegularDescriptor(const std::filesystem::path& path, std::uintmax_t limit, OutsideFileFault* fault,
                          std::uintmax_t& size) {
  Note(fault, OutsideFileFault::kCannotOpen);
  // Non-blocking, so that opening a FIFO with no writer returns at once.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  // A symbolic link that leads round in a loop, and a socket, are there but
  // are no regular files: told as such, not passed over as missing.
  if (fd < 0 && (errno == ELOOP || errno == ENXIO)) Note(fault, OutsideFileFault::kNotRegular);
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
  Note(fault, OutsideFileFault::kNone);
  size = static_cast<std::uintmax_t>(facts.st_size);
  return fd;
}

// Makes a descriptor opened non-blocking block again. O_NONBLOCK is the only
// status flag it was opened with: clearing all of them is one call instead
// of a read and a write of them.
bool MakeBlocking(int fd) { return ::fcntl(fd, F_SETFL, 0) == 0; }

// The same, blocking again for a stream's reads.
int OpenOutsideDescriptor(const std::filesystem::path& path, std::uintmax_t limit, OutsideFileFault* fault,
                          std::uintmax_t& size) {
  const int fd = OpenRegularDescriptor(path, limit, fault, size);
  if (fd < 0 || MakeBlocking(fd)) return fd;
  ::close(fd);
  Note(fault, OutsideFileFault::kCannotOpen);
  return -1;
}

// Reads into [data, data + length) until it is full or the file ends; the
// count read, or -1 on a read error. Once the `expected` bytes a file had
// when it was opened are in and a read stopped short there, the file has
// ended: a file on disk reads short only at its end, so no further call
// that reads nothing is needed. Linux ignores O_NONBLOCK on regular files
// (a call saved on each file); should a file system not, the descriptor is
// made blocking when it first says so.
long long ReadFully(int fd, char* data, std::size_t length, std::size_t expected = SIZE_MAX) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t count = ::read(fd, data + done, length - done);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && errno == EAGAIN && MakeBlocking(fd)) continue;
    if (count < 0) return -1;
    if (count == 0) break;
    done += static_cast<std::size_t>(count);
    if (done == expected) break;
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
  const int fd = OpenRegularDescriptor(path, limit, fault, size);
  if (fd < 0) return std::nullopt;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  const auto failed = [fault](OutsideFileFault why) {
    Note(fault, why);
    return std::nullopt;
  };
  // Straight into the string, the size it had when opened and one byte more
  // that tells whether it grew meanwhile, with no stream buffer between; a
  // file that grew goes on in pieces, each held to the bound.
  std::string bytes(static_cast<std::size_t>(size) + 1, '\0');
  const long long first = ReadFully(fd, bytes.data(), bytes.size(), static_cast<std::size_t>(size));
  if (first < 0) return failed(OutsideFileFault::kReadFailed);
  bytes.resize(static_cast<std::size_t>(first));
  if (bytes.size() <= size) return bytes;
  if (bytes.size() > limit) return failed(OutsideFileFault::kTooLarge);
  char buffer[65536];
  for (;;) {
    const long long count = ReadFully(fd, buffer, sizeof buffer);
    if (count < 0) return failed(OutsideFileFault::kReadFailed);
    if (static_cast<std::uintmax_t>(count) > limit - bytes.size()) return failed(OutsideFileFault::kTooLarge);
    if (count == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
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
