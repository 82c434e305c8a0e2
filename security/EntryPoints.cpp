// The login library's entry points, found by the program by these names.
#include <QApplication>
#include <QMessageBox>
#include <log4cxx/logger.h>
#include <cstring>
#include <optional>

#include "LoginDialogs.h"
#include "SecurityLists.h"
#include "UserStore.h"
#include "shell/Folders.h"

using namespace Korvane32::Login;

namespace {

// The session of the login, kept for the list generators.
std::optional<Session>& CurrentSession() {
  static std::optional<Session> session;
  return session;
}

void CopyText(char* buffer, const std::string& text) {
  const std::size_t length = std::min(text.size(), kMaxNameLength);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

// Why nobody logged in, in the program's log, where the program's start-up
// message sends the user. The program has put its log file on the logger;
// the library only writes to it.
void LogLoginEnd(const std::string& reason) {
  LOG4CXX_WARN(log4cxx::Logger::getLogger("Korvane32"), reason);
}

void ShowProblem(const std::string& text) {
  LogLoginEnd(text);
  QMessageBox::critical(nullptr, "User Security", ToDisplay(text));
}

std::optional<Session> RunLogin() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    LogLoginEnd("The login has no windows to show in");
    return std::nullopt;
  }
  if (GetLocalAppDataPath().empty()) {
    ShowProblem("The data folder for the user file could not be made.");
    return std::nullopt;
  }
  UserStore store(UserStore::DefaultFile());
  if (!store.FileExists()) {
    FirstUserDialog first(store);
    if (first.exec() != QDialog::Accepted) {
      LogLoginEnd("Login cancelled");
      return std::nullopt;
    }
    return std::move(first.Result());
  }
  std::string error;
  if (!store.Load(error)) {
    ShowProblem(error);
    return std::nullopt;
  }
  LoginDialog login(store);
  if (login.exec() != QDialog::Accepted) {
    LogLoginEnd(login.TooManyFailures() ? "Too many failed login attempts" : "Login cancelled");
    return std::nullopt;
  }
  return std::move(login.Result());
}

template <typename Writer>
int GenerateList(const char* path, Writer write) {
  const auto& session = CurrentSession();
  if (!path || !*path || !session || session->level != 0) return 1;
  UserStore store(UserStore::DefaultFile());
  std::string error;
  if (!store.Load(error)) return 1;
  auto users = store.ListForRtu(*session, error);
  if (!users) return 1;
  return write(path, *users, error) ? 0 : 1;
}

}  // namespace

#define K32_EXPORT extern "C" __attribute__((visibility("default")))

// Runs the whole login; fills both 17-byte buffers and returns the level 0..4,
// or -1 when nobody logged in.
K32_EXPORT int _InvokeFrontEnd(char* userName, char* secondString) {
  if (!userName || !secondString) return -1;
  auto session = RunLogin();
  if (!session) return -1;
  CopyText(userName, session->name);
  CopyText(secondString, session->second);
  const int level = session->level;
  CurrentSession() = std::move(session);
  return level;
}

// 0 when the file at `path` holds the current user list.
K32_EXPORT int _GenerateSecurityList(const char* path) { return GenerateList(path, WriteSecurityList); }

K32_EXPORT int _GenerateSecurityLPList(const char* path) { return GenerateList(path, WriteSecurityLpList); }
