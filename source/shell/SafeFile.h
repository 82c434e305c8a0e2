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

// Keeps a copy of the current `path` under `backup`, replacing an older
// backup. False when there is no current file or the copy fails.
bool KeepBackupCopy(const std::filesystem::path& path, const std::filesystem::path& backup);
