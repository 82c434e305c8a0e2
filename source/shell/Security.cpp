/*
 * Opens a shared library in the executable's folder and calls its entry points by name. The
 * constructor loads it, Entry looks a symbol up afresh for each call, and the destructor drops the
 * handle. An unloaded library, a missing symbol and an exception out of the call all end as
 * kCallFailed, so callers have one failure value to handle.
 */
#include "shell/Security.h"

#include <dlfcn.h>

#include "shell/Folders.h"
#include "shell/ProgramLogger.h"

namespace Korvane32 {

namespace {
using FrontEnd = int (*)(char*, char*);
using ListGenerator = int (*)(const char*);
constexpr int kCallFailed = -1;
}  // namespace

std::string GetLastErrorText() {
  // dlerror hands over the pending error and clears it, so a second call straight after this one
  // returns an empty string.
  const char* text = dlerror();
  return text ? text : "";
}

Security::Security() {
  const std::string path = GetExeFolder() + "/" + kLibraryName;
  // The library's code stays mapped after it is released: Qt objects it made
  // (timers, dialog classes) may be cleaned up by the application later.
  module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!module) KLOG_FATAL("Error loading DLL. Error no = " << GetLastErrorText());
}

Security::~Security() {
  if (module) dlclose(module);
}

void* Security::Entry(const char* name) const { return module ? dlsym(module, name) : nullptr; }

int Security::InvokeFrontEnd(char* userName, char* userCredential) {
  auto frontEnd = reinterpret_cast<FrontEnd>(Entry("_InvokeFrontEnd"));
  if (frontEnd) {
    // An exception is swallowed here and falls through to the same log line and result as a
    // missing entry point.
    try {
      return frontEnd(userName, userCredential);
    } catch (...) {
    }
  }
  KLOG_FATAL("Failed to invoke front end - this is usually due to Borland DB dlls not being installed correctly.");
  return kCallFailed;
}

int Security::GenerateList(const char* entry, const std::string& path) {
  auto generate = reinterpret_cast<ListGenerator>(Entry(entry));
  if (!generate) return kCallFailed;
  try {
    return generate(path.c_str());
  } catch (...) {
    return kCallFailed;
  }
}

int Security::GenerateSecurityList(const std::string& path) { return GenerateList("_GenerateSecurityList", path); }

int Security::GenerateSecurityLPList(const std::string& path) {
  return GenerateList("_GenerateSecurityLPList", path);
}

}  // namespace Korvane32
