#pragma once
// Files that hold user data are readable by their owner only.
#include <filesystem>
#include <string>

namespace Korvane32::Login {

// Writes `text` to `path` through the program's safe save, readable by its
// owner only whatever the old file allowed, so a failure never leaves half
// a file. False with `error` (the file and the reason) set on failure.
bool WritePrivateFile(const std::filesystem::path& path, const std::string& text, std::string& error);

}  // namespace Korvane32::Login
