#include "shell/ReadWholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

}  // namespace

OutsideFilePtr OpenOutsideFile(const std::filesystem::path& path, std::uintmax_t limit, OutsideFileFault* fault) {
  Note(fault, OutsideFileFault::kCannotOpen);
  // Non-blocking, so that opening a FIFO with no writer returns at once.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat facts {};
  const auto refuse = [&](OutsideFileFault why) {
    ::close(fd);
    Note(fault, why);
    return nullptr;
  };
  if (::fstat(fd, &facts) != 0) return refuse(OutsideFileFault::kCannotOpen);
  if (!S_ISREG(facts.st_mode)) return refuse(OutsideFileFault::kNotRegular);
  if (static_cast<std::uintmax_t>(facts.st_size) > limit) return refuse(OutsideFileFault::kTooLarge);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return refuse(OutsideFileFault::kCannotOpen);
  std::FILE* file = ::fdopen(fd, "rb");
  if (!file) return refuse(OutsideFileFault::kCannotOpen);
  Note(fault, OutsideFileFault::kNone);
  return OutsideFilePtr(file);
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::uintmax_t limit,
                                         OutsideFileFault* fault) {
  const OutsideFilePtr file = OpenOutsideFile(path, limit, fault);
  if (!file) return std::nullopt;
  // The size the file has now, read straight into the string (OpenOutsideFile
  // held it to the limit); a file that grew meanwhile goes on in pieces.
  std::string bytes;
  struct stat facts {};
  if (::fstat(::fileno(file.get()), &facts) == 0 && facts.st_size > 0) {
    bytes.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(static_cast<std::uintmax_t>(facts.st_size), limit)));
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
  }
  char buffer[65536];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    // The file may grow while it is read: the bound holds for what is read.
    if (count > limit - bytes.size()) {
      Note(fault, OutsideFileFault::kTooLarge);
      return std::nullopt;
    }
    bytes.append(buffer, count);
  }
  if (std::ferror(file.get())) {
    Note(fault, OutsideFileFault::kReadFailed);
    return std::nullopt;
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
