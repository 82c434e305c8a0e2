#pragma once
// The program's wrapper of the login library, security.so beside the
// executable: loaded once at start-up, unloaded at the end.
#include <string>

namespace Korvane32 {

// The text of this thread's last library-loading error; empty when none.
std::string GetLastErrorText();

class Security {
 public:
  // Loads the library; a failure is logged and leaves it unloaded.
  Security();
  ~Security();
  Security(const Security&) = delete;
  Security& operator=(const Security&) = delete;

  static constexpr const char* kLibraryName = "security.so";
  bool IsLoaded() const { return module != nullptr; }

  // Runs the library's login; fills both 17-byte buffers and returns the
  // access level, or -1 when the library or its entry point is missing or
  // the call fails.
  int InvokeFrontEnd(char* userName, char* userCredential);
  // Write the user lists for a security driver at `path`; 0 on success.
  int GenerateSecurityList(const std::string& path);
  int GenerateSecurityLPList(const std::string& path);

 private:
  void* Entry(const char* name) const;
  int GenerateList(const char* entry, const std::string& path);

  void* module = nullptr;
};

}  // namespace Korvane32
