#pragma once
// For parsers that read a file by its path: the input written to a file in
// the run's own scratch folder.
#include <filesystem>
#include <span>
#include <string>

namespace Korvane32::Fuzz {

// The run's scratch folder (made on first use).
const std::filesystem::path& ScratchFolder();
// Writes `bytes` to ScratchFolder() / name and returns its path.
std::filesystem::path WriteScratchFile(const std::string& name, std::span<const std::uint8_t> bytes);

}  // namespace Korvane32::Fuzz
