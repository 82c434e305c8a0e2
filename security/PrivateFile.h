#pragma once
// Files that hold user data are readable by their owner only.
#include <filesystem>
#include <string>

namespace Korvane32::Login {

// Writes `text` to `path` with owner-only permissions, through a temporary
// file in the same folder renamed over the old one, so a failure never leaves
// half a file. False with `error` set on failure.
bool WritePrivateFile(const std::filesystem::path& path, const std::string& text, std::string& error);

}  // namespace Korvane32::Login
