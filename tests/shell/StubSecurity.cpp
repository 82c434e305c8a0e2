// A stand-in for the login library, for tests only (never installed). The
// test chooses what the login gives through the environment:
//   K32_STUB_LEVEL   the level returned (default 0), or "throw"
//   K32_STUB_USER    the user name written (default "tester")
//   K32_STUB_SECOND  the second user string written (default "stub-secret")
//   K32_STUB_NO_WRITE  when set, the buffers are left untouched
//   K32_STUB_CLOSE_MS  when set, every window (a message box too) is closed
//                      that many milliseconds after the login, and again
//                      until the program ends
//   K32_STUB_LIST_RESULT  the list generators' result (default 0); they
//                      write the path they were given into K32_STUB_LIST_LOG
#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

std::string Env(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value ? value : fallback;
}

void CloseWindowsEvery(int ms) {
  QTimer::singleShot(ms, qApp, [ms] {
    QApplication::closeAllWindows();
    CloseWindowsEvery(ms);
  });
}

int ListResult(const char* entry, const char* path) {
  if (const char* log = std::getenv("K32_STUB_LIST_LOG"))
    std::ofstream(log, std::ios::app) << entry << ' ' << path << '\n';
  return std::stoi(Env("K32_STUB_LIST_RESULT", "0"));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int _InvokeFrontEnd(char* userName, char* second) {
  const std::string level = Env("K32_STUB_LEVEL", "0");
  if (level == "throw") throw std::runtime_error("stub login failed");
  if (!std::getenv("K32_STUB_NO_WRITE")) {
    std::strncpy(userName, Env("K32_STUB_USER", "tester").c_str(), 16);
    userName[16] = '\0';
    std::strncpy(second, Env("K32_STUB_SECOND", "stub-secret").c_str(), 16);
    second[16] = '\0';
  }
  if (const char* ms = std::getenv("K32_STUB_CLOSE_MS"); ms && qApp) CloseWindowsEvery(std::atoi(ms));
  return std::stoi(level);
}

extern "C" __attribute__((visibility("default"))) int _GenerateSecurityList(const char* path) {
  return ListResult("list", path);
}

extern "C" __attribute__((visibility("default"))) int _GenerateSecurityLPList(const char* path) {
  return ListResult("lp", path);
}
