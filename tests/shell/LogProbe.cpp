// A small program that logs one line at each level, run by the logging tests
// in a process of its own (logging is configured once per process).
#include "shell/ProgramLogger.h"

class LogProbe {
 public:
  static void Run() {
    KLOG_TRACE("probe trace");
    KLOG_DEBUG("probe debug");
    KLOG_INFO("probe info");
  }
};

int main() {
  LogProbe::Run();
  return 0;
}
