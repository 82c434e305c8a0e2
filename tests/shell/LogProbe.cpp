// A small program that logs one line at each level, run by the logging tests
// in a process of its own (logging is configured once per process). Given
// "writers", it logs instead from every kind of place a statement stands in.
#include <optional>
#include <string>
#include <string_view>

#include "shell/ProgramLogger.h"

class LogProbe {
 public:
  static void Run() {
    KLOG_TRACE("probe trace");
    KLOG_DEBUG("probe debug");
    KLOG_INFO("probe info");
  }
};

namespace Korvane32 {

class korvaneSiteProbe {
 public:
  // A site name is code-page text.
  static void Load(const std::string& siteName) { KLOG_INFO("Site name: " << siteName); }
  static void Later() {
    [] { KLOG_INFO("from a lambda in a member"); }();
  }
};

template <int N>
struct Counter {
  static void Count() { KLOG_INFO("counted " << N); }
};

namespace {
void PcSetup() { KLOG_INFO("PC port setup."); }
}  // namespace

}  // namespace Korvane32

std::optional<std::string> ReadProbeFile(const std::string& path) {
  KLOG_WARN("Cannot open " << path << ".\nIt is not a regular file.");
  return std::nullopt;
}

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "writers") {
    Korvane32::korvaneSiteProbe::Load("\xFCnterwer");
    Korvane32::korvaneSiteProbe::Later();
    Korvane32::Counter<3>::Count();
    Korvane32::PcSetup();
    ReadProbeFile("/tmp/Z\xC3\xBCrich.reg");
    return 0;
  }
  LogProbe::Run();
  return 0;
}
