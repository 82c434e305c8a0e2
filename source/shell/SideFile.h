#pragma once
// Side files (".VAR", ".LL", ".LLX", ".LOG" beside a site or ladder file) may
// come from Windows installations, where names differ from ours in case only.
#include <filesystem>

// `path` when it exists; otherwise the first file in its folder whose name
// equals its name but for ASCII case; otherwise `path` itself.
std::filesystem::path FindSideFile(const std::filesystem::path& path);

// `path` when it exists; otherwise the path whose every missing name is
// replaced by the first name in its folder that equals it but for ASCII
// case, as far as such names exist; the rest of `path` follows unchanged.
std::filesystem::path FindFileIgnoringCase(const std::filesystem::path& path);
