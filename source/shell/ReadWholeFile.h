#pragma once
// Opening files that come from outside the program (picked by the user, named
// in a project, lying in the data folder). Only a regular file is opened: a
// FIFO, a device or a folder would block the caller in open or read forever,
// or read as an empty file. Each kind of file has a size bound far above any
// real one, so no file can take gigabytes of memory or minutes to read.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

// Why an outside file was not opened or read.
enum class OutsideFileFault {
  kNone,
  kCannotOpen,  // missing or not allowed: the caller's usual case
  kNotRegular,  // a FIFO, device, socket or folder
  kTooLarge,    // beyond the kind's size bound
  kReadFailed,
};

struct OutsideFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using OutsideFilePtr = std::unique_ptr<std::FILE, OutsideFileCloser>;

// Opens `path` for reading when it is a regular file of at most `limit`
// bytes; otherwise null, with the reason in `fault`. The file is checked
// after it was opened (without waiting for a writer), so nothing swapped in
// between a check and the open gets through.
OutsideFilePtr OpenOutsideFile(const std::filesystem::path& path, std::uintmax_t limit,
                               OutsideFileFault* fault = nullptr);

// The whole file's bytes, under the same rules; nullopt when it cannot be
// opened or read, with the reason in `fault`.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::uintmax_t limit,
                                         OutsideFileFault* fault = nullptr);

// A refusal worth telling the user: a file that is there but is no regular
// file or is too large (a missing file is each caller's own business).
inline bool IsRefusal(OutsideFileFault fault) {
  return fault == OutsideFileFault::kNotRegular || fault == OutsideFileFault::kTooLarge;
}

// Why a file was refused, as one sentence: "It is not a regular file." ...
std::string RefusalReason(OutsideFileFault fault, std::uintmax_t limit);

// Why `path` was refused, for a message box or a log line: "Cannot open
// <path>.\n" followed by the reason.
std::string OutsideFileRefusal(const std::filesystem::path& path, OutsideFileFault fault, std::uintmax_t limit);

// ReadWholeFile for the kinds whose missing file is silent (a new document,
// defaults): a refused file is still told, in a stop box with `caption`, and
// logged, and then treated as missing.
std::optional<std::string> ReadWholeFileTelling(const std::filesystem::path& path, std::uintmax_t limit,
                                                const std::string& caption);
