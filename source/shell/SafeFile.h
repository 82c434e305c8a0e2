#pragma once
// Saving that never loses the old file: the bytes go to a temporary file of
// its own in the same folder, are synced to the disk, and the file is then
// renamed over the old one; two writers never share a temporary file.
#include <filesystem>
#include <span>
#include <string_view>

// 0 when the file was written; otherwise the error code (errno) of the step
// that failed, with the old file left as it was and no temporary file left.
int WriteFileSafely(const std::filesystem::path& path, std::string_view bytes);

// Files that belong together (a site file and its variables file): every one
// is written whole to its temporary file first, and only then are they all
// renamed into place; a failure before that (a full disk) leaves every old
// file as it was. 0 or the error code of the step that failed, with the
// index of the file it failed on in `failed`.
struct SafeFileContent {
  std::filesystem::path path;
  std::string_view bytes;
};
int WriteFilesSafely(std::span<const SafeFileContent> files, std::size_t* failed = nullptr);

// The same for a file written in steps: the temporary file is made at once,
// takes the bytes as they come (or is worked on by its name), and replaces
// `path` only on Commit. Destroyed without a successful Commit, it removes
// the temporary file and the old file stays as it was.
class SafeFileWriter {
 public:
  explicit SafeFileWriter(std::filesystem::path path);
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // 0 while every step so far succeeded; otherwise the first error (errno).
  int Error() const { return error; }
  const std::filesystem::path& TemporaryPath() const { return temporary; }
  // Appends; false (the error kept) when not every byte was written.
  bool Write(std::string_view bytes);
  // Syncs the temporary file and renames it over `path`: 0 or the error.
  int Commit();

 private:
  std::filesystem::path path;
  std::filesystem::path temporary;
  int fd = -1;
  int error = 0;
  bool committed = false;
};

// Keeps a copy of the current `path` under `backup`, replacing an older
// backup. False when there is no current file or the copy fails.
bool KeepBackupCopy(const std::filesystem::path& path, const std::filesystem::path& backup);
