#pragma once
// The login library's user file. Each user has a name, an access level 0..4,
// a salted argon2id password verifier and a second string. The second string is
// kept twice, never in the clear: sealed under a key derived from the user's
// own password (so the login can hand it back), and sealed under a list key
// that only level-0 users can unwrap (so the security lists for an RTU can be
// written without knowing every user's password).
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Korvane32::Login {

inline constexpr std::size_t kMaxNameLength = 16;    // the program's buffers hold 16 + terminator
inline constexpr std::size_t kMaxSecondLength = 16;
inline constexpr std::size_t kMinPasswordLength = 8;
inline constexpr int kLowestLevel = 4;               // 0 grants everything, 4 the least
inline constexpr std::size_t kKeyBytes = 32;

// Argon2id cost. Interactive for real users; Minimum only where a test needs
// many users quickly (the cost of each record is stored with it).
enum class HashCost { Interactive, Minimum };

// The list key, wiped when it goes.
class SecretKey {
 public:
  SecretKey();
  ~SecretKey();
  SecretKey(const SecretKey& other);
  SecretKey& operator=(const SecretKey& other);
  unsigned char* data() { return bytes_.data(); }
  const unsigned char* data() const { return bytes_.data(); }

 private:
  std::array<unsigned char, kKeyBytes> bytes_;
};

// The result of a good login.
struct Session {
  std::string name;
  int level = kLowestLevel;
  std::string second;
  std::optional<SecretKey> listKey;  // level 0 only
  ~Session();
};

struct UserSummary {
  std::string name;
  int level = 0;
};

struct ListEntry {
  std::string name;
  int level = 0;
  std::string second;
};

class UserStore {
 public:
  explicit UserStore(std::filesystem::path file, HashCost cost = HashCost::Interactive);
  ~UserStore();
  UserStore(const UserStore&) = delete;
  UserStore& operator=(const UserStore&) = delete;

  // The user file in the data folder.
  static std::filesystem::path DefaultFile();

  const std::filesystem::path& File() const { return file_; }
  bool FileExists() const;
  // Reads the file; false with `error` set when it is missing or damaged.
  bool Load(std::string& error);
  bool Save(std::string& error) const;

  std::vector<UserSummary> Users() const;

  // A wrong name or password gives nothing; both take the same time.
  // A record of the older form is rewritten in the current form (and the file
  // saved) at its first good login.
  std::optional<Session> Authenticate(const std::string& name, const std::string& password);

  // First run: the first user, level 0, and the list key. Saves the file.
  std::optional<Session> CreateFirstUser(const std::string& name, const std::string& password,
                                         const std::string& second, std::string& error);

  // User management; `admin` must be a level-0 session. Each saves the file.
  bool AddUser(const Session& admin, const std::string& name, int level, const std::string& password,
               const std::string& second, std::string& error);
  // Changes the level and, when `newPassword` is given, the password; the
  // second string is replaced when `newSecond` is given.
  bool ChangeUser(const Session& admin, const std::string& name, int level,
                  const std::optional<std::string>& newPassword,
                  const std::optional<std::string>& newSecond, std::string& error);
  bool RemoveUser(const Session& admin, const std::string& name, std::string& error);
  // Why the user cannot be removed (no such user, the last level-0 user);
  // empty when the user can go.
  std::string CheckRemove(const std::string& name) const;

  // Every user with the second string in the clear, for the RTU's lists.
  std::optional<std::vector<ListEntry>> ListForRtu(const Session& admin, std::string& error) const;

  // Checks of what a person types; empty when acceptable.
  static std::string CheckName(const std::string& name);
  static std::string CheckPassword(const std::string& password);
  static std::string CheckSecond(const std::string& second);

  struct Record;

 private:
  Record* Find(const std::string& name);
  const Record* Find(const std::string& name) const;
  bool IsAdmin(const Session& session) const;
  std::optional<Record> MakeRecord(const std::string& name, int level, const std::string& password,
                                   const std::string& second, const SecretKey& listKey,
                                   std::string& error) const;
  int AdminCount() const;

  std::filesystem::path file_;
  HashCost cost_;
  std::vector<Record> users_;
};

}  // namespace Korvane32::Login
