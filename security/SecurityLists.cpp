#include "SecurityLists.h"

#include <sodium.h>

#include "PrivateFile.h"

namespace Korvane32::Login {

namespace {

constexpr std::size_t kFieldBytes = 17;
constexpr std::size_t kMaxLpUsers = 255;

void AppendField(std::string& out, const std::string& text) {
  std::string field = text.substr(0, kFieldBytes - 1);
  field.resize(kFieldBytes, '\0');
  out += field;
}

bool WriteAndWipe(const std::filesystem::path& path, std::string& text, std::string& error) {
  const bool ok = WritePrivateFile(path, text, error);
  sodium_memzero(text.data(), text.size());
  return ok;
}

}  // namespace

bool WriteSecurityList(const std::filesystem::path& path, const std::vector<ListEntry>& users, std::string& error) {
  std::string text = "KORVANE32 SECURITY LIST\r\n";
  for (const auto& user : users)
    text += user.name + '\t' + std::to_string(user.level) + '\t' + user.second + "\r\n";
  return WriteAndWipe(path, text, error);
}

bool WriteSecurityLpList(const std::filesystem::path& path, const std::vector<ListEntry>& users,
                         std::string& error) {
  if (users.size() > kMaxLpUsers) {
    error = "An LP security list holds at most 255 users.";
    return false;
  }
  std::string bytes = "K32L";
  bytes += static_cast<char>(users.size());
  for (const auto& user : users) {
    AppendField(bytes, user.name);
    bytes += static_cast<char>(user.level);
    AppendField(bytes, user.second);
  }
  return WriteAndWipe(path, bytes, error);
}

}  // namespace Korvane32::Login
