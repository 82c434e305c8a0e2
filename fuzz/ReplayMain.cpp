// Runs fuzz targets over files outside a fuzz build:
//   fuzz_replay <target> <file or folder>...
// Each file is one input; a folder gives every file in it. A fault shows as
// a sanitizer report or a crash, as under the fuzzer.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "FuzzTarget.h"

namespace Korvane32::Fuzz {
namespace {

std::map<std::string, TargetFunction>& Targets() {
  static std::map<std::string, TargetFunction> targets;
  return targets;
}

int RunFile(TargetFunction target, const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 1;
  }
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  FuzzInput input(bytes);
  target(input);
  return 0;
}

}  // namespace

Registration::Registration(const char* name, TargetFunction function) { Targets()[name] = function; }

}  // namespace Korvane32::Fuzz

int main(int argc, char** argv) {
  using namespace Korvane32::Fuzz;
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <target> <file or folder>...\ntargets:", argv[0]);
    for (const auto& [name, function] : Targets()) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  const auto found = Targets().find(argv[1]);
  if (found == Targets().end()) {
    std::fprintf(stderr, "no fuzz target %s\n", argv[1]);
    return 2;
  }
  PrepareProcess();
  int failures = 0;
  int inputs = 0;
  for (int i = 2; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    if (std::filesystem::is_directory(path)) {
      for (const auto& entry : std::filesystem::directory_iterator(path)) {
        if (!entry.is_regular_file()) continue;
        failures += RunFile(found->second, entry.path());
        ++inputs;
      }
    } else {
      failures += RunFile(found->second, path);
      ++inputs;
    }
  }
  if (inputs == 0) {
    std::fprintf(stderr, "no inputs for %s\n", argv[1]);
    return 1;
  }
  std::printf("%s: %d inputs\n", argv[1], inputs);
  return failures ? 1 : 0;
}
