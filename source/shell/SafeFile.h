#pragma once
// Saving that never loses the old file: the bytes go to a temporary file of
// its own in the same folder, are synced to the disk, and the file is then
// renamed over the old one; two writers never share a temporary file.
#include <filesystem>
#include <string_view>

// 0 when the file was written; otherwise the error code (errno) of the step
// that failed, with the old file left as it was and no temporary file left.
int WriteFileSafely(const std::filesystem::path& path, std::string_view bytes);

// Keeps a copy of the current `path` under `backup`, replacing an older
// backup. False when there is no current file or the copy fails.
bool KeepBackupCopy(const std::filesystem::path& path, const std::filesystem::path& backup);
