#include <log4cxx/level.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <mutex>
#include <string>

#include "FuzzFiles.h"
#include "FuzzTarget.h"
#include "shell/ProgramLogger.h"

namespace Korvane32::Fuzz {

void PrepareProcess() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The program's folders (log, settings) go to a folder of this run, never
    // the user's own; log lines would only slow the search down.
    std::string folder = (std::filesystem::temp_directory_path() / "k32-fuzz-XXXXXX").string();
    if (mkdtemp(folder.data())) setenv("XDG_DATA_HOME", folder.c_str(), 1);
    ProgramLogger::Instance()->GetLogger()->setLevel(log4cxx::Level::getOff());
  });
}

const std::filesystem::path& ScratchFolder() {
  static const std::filesystem::path folder = [] {
    std::string name = (std::filesystem::temp_directory_path() / "k32-fuzz-files-XXXXXX").string();
    if (!mkdtemp(name.data())) std::abort();
    return std::filesystem::path(name);
  }();
  return folder;
}

std::filesystem::path WriteScratchFile(const std::string& name, std::span<const std::uint8_t> bytes) {
  const std::filesystem::path path = ScratchFolder() / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

}  // namespace Korvane32::Fuzz
