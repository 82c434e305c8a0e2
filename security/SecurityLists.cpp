#include "SecurityLists.h"

#include <sodium.h>

#include <cstdint>
#include <string_view>

#include "PrivateFile.h"
#include "shell/FileSizeLimits.h"
#include "shell/ReadWholeFile.h"
#include "shell/KeptCopy.h"

namespace Korvane32::Login {

namespace {

constexpr std::size_t kFieldBytes = 17;
constexpr std::size_t kMaxLpUsers = 255;

void AppendField(std::string& out, const std::string& text) {
  std::string field = text.substr(0, kFieldBytes - 1);
  field.resize(kFieldBytes, '\0');
  out += field;
}

// The mark that ends a driver file holding a user list, after the list's
// length (four bytes, low byte first).
constexpr std::string_view kListMark = "K32U";
constexpr std::size_t kListEndBytes = 4 + kListMark.size();

constexpr std::string_view kTextListHead = "KORVANE32 SECURITY LIST\r\n";
constexpr std::string_view kLpListHead = "K32L";

// How many bytes at the start of `file` are the driver's: all but a user
// list an earlier preparation put at its end (its length and mark after it,
// its own head at its start).
std::size_t DriverBytes(const std::string& file) {
  if (file.size() < kListEndBytes || file.compare(file.size() - kListMark.size(), kListMark.size(), kListMark) != 0)
    return file.size();
  std::size_t length = 0;
  for (std::size_t i = 0; i < 4; ++i)
    length |= static_cast<std::size_t>(static_cast<unsigned char>(file[file.size() - kListEndBytes + i])) << (8 * i);
  if (length > file.size() - kListEndBytes) return file.size();
  const std::string_view list = std::string_view(file).substr(file.size() - kListEndBytes - length, length);
  const bool aList = list.substr(0, kTextListHead.size()) == kTextListHead || list.substr(0, kLpListHead.size()) == kLpListHead;
  return aList ? file.size() - kListEndBytes - length : file.size();
}

// The driver file at `path` (none yet: an empty one) with `list` in the
// place of the one it held: the driver's own bytes stay, so a driver
// prepared again and again still holds them, with the newest list alone.
bool WriteAndWipe(const std::filesystem::path& path, std::string& list, std::string& error) {
  OfferUnfinishedSaves(path);
  OutsideFileFault fault = OutsideFileFault::kNone;
  std::string file = ReadWholeFile(path, FileSizeLimits::kIntelHexFile, &fault).value_or(std::string());
  std::error_code missing;
  if (fault != OutsideFileFault::kNone && std::filesystem::exists(path, missing)) {
    error = "Cannot read the driver file.\n" + path.string();
    if (IsRefusal(fault)) error += "\n" + RefusalReason(fault, FileSizeLimits::kIntelHexFile);
    return false;
  }
  const std::size_t driver = DriverBytes(file);
  sodium_memzero(file.data() + driver, file.size() - driver);
  file.resize(driver);
  const std::uint32_t length = static_cast<std::uint32_t>(list.size());
  file += list;
  for (int i = 0; i < 4; ++i) file += static_cast<char>((length >> (8 * i)) & 0xFF);
  file += kListMark;
  const bool ok = WritePrivateFile(path, file, error);
  sodium_memzero(list.data(), list.size());
  sodium_memzero(file.data(), file.size());
  return ok;
}

}  // namespace

bool WriteSecurityList(const std::filesystem::path& path, const std::vector<ListEntry>& users, std::string& error) {
  std::string text(kTextListHead);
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
  std::string bytes(kLpListHead);
  bytes += static_cast<char>(users.size());
  for (const auto& user : users) {
    AppendField(bytes, user.name);
    bytes += static_cast<char>(user.level);
    AppendField(bytes, user.second);
  }
  return WriteAndWipe(path, bytes, error);
}

}  // namespace Korvane32::Login
