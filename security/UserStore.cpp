/*
 * Turns a name and password into a session and manages the users behind it, held as records in
 * memory and as tab-separated lines of hex in a file. Load fills users_, logins and changes work
 * on that list, and a change rewrites the whole file; when the save fails, the old records are put
 * back. A random list key, drawn with the first user, is shared by the level 0 users: each holds
 * it sealed under a key from their own password, and a login unwraps it into the session. The
 * management methods take that session as proof of rights and as the source of the list key.
 */
#include "UserStore.h"

#include <sodium.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>

#include "PrivateFile.h"
#include "shell/Folders.h"
#include "shell/NumberText.h"
#include "shell/KeptCopy.h"

namespace Korvane32::Login {

namespace {

// Records of both forms (below) are read under either header; files are
// written as version 2, which older builds refuse as a whole.
constexpr const char* kHeader = "K32USERS 2";
constexpr const char* kOldHeader = "K32USERS 1";
// crypto_pwhash takes the salt without a length and reads exactly this many bytes, so a salt
// handed to DeriveMaster must have this size.
constexpr std::size_t kSaltBytes = crypto_pwhash_SALTBYTES;
constexpr std::size_t kNonceBytes = crypto_secretbox_NONCEBYTES;
// Second strings are sealed padded to one length, so the file does not tell
// how long they are.
constexpr std::size_t kSecondPadded = kMaxSecondLength;
// Bounds on a record's stored cost, so a damaged file cannot make a login
// ask for gigabytes.
constexpr unsigned long long kMaxOpsLimit = crypto_pwhash_OPSLIMIT_SENSITIVE;
constexpr std::size_t kMaxMemLimit = crypto_pwhash_MEMLIMIT_SENSITIVE;

// sodium_init gives 0 the first time, 1 when already started and -1 on failure, hence the test for
// >= 0. The static keeps the first answer, a failure included, for the life of the program.
bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// sodium_bin2hex also writes a terminating NUL, so the buffer has one character more than the
// digits and drops it afterwards: a 16-byte salt needs 33 characters and returns 32.
std::string ToHex(const std::string& bytes) {
  std::string hex(bytes.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  hex.pop_back();
  return hex;
}

// Exactly `size` bytes of hex, or nothing.
std::optional<std::string> FromHex(const std::string& hex, std::size_t size) {
  // Checked before decoding, so the decoded bytes cannot outgrow the buffer; for 24 bytes only a
  // text of 48 digits goes on.
  if (hex.size() != size * 2) return std::nullopt;
  std::string bytes(size, '\0');
  std::size_t length = 0;
  if (sodium_hex2bin(reinterpret_cast<unsigned char*>(bytes.data()), size, hex.c_str(), hex.size(), nullptr,
                     &length, nullptr) != 0 ||
      length != size)
    return std::nullopt;
  return bytes;
}

std::string RandomBytes(std::size_t size) {
  std::string bytes(size, '\0');
  randombytes_buf(bytes.data(), size);
  return bytes;
}

// The bytes are zeroed before clear(), which only sets the length to 0 and would leave the secret
// in the buffer. sodium_memzero is used because the compiler may drop an ordinary fill of memory
// that is not read again.
void Wipe(std::string& secret) {
  if (!secret.empty()) sodium_memzero(secret.data(), secret.size());
  secret.clear();
}

struct Cost {
  unsigned long long ops;
  std::size_t mem;
};

// Sets the cost of new records only. Existing ones are checked with the limits stored in them, so
// other values here leave old users able to log in.
Cost CostOf(HashCost cost) {
  if (cost == HashCost::Minimum) return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
  return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

// Empty fields are kept, also at the end: "a", TAB, TAB gives "a", "" and "". ParseRecord counts
// on this, since a record of level 1 to 4 ends in two empty fields. For the last field `tab` is
// npos, and substr cuts the huge count down to what is left.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

}  // namespace

SecretKey::SecretKey() { bytes_.fill(0); }
SecretKey::~SecretKey() { sodium_memzero(bytes_.data(), bytes_.size()); }
// The declared destructor and copy operations leave the class without a move, so moving a key
// copies it. Each copy wipes itself when it is destroyed.
SecretKey::SecretKey(const SecretKey& other) : bytes_(other.bytes_) {}
SecretKey& SecretKey::operator=(const SecretKey& other) {
  bytes_ = other.bytes_;
  return *this;
}

// Only the second string needs wiping here; the list key does it in its own destructor.
Session::~Session() { Wipe(second); }

// One user as held in memory. Salt, verifier, nonces and boxes are raw bytes here and become hex
// only in FormatRecord. A new field must go into FormatRecord and ParseRecord alike, at the same
// position.
struct UserStore::Record {
  std::string name;
  int level = kLowestLevel;
  // One Argon2id computation over the password and `keySalt` gives a master
  // secret; the verifier kept here and the key that seals the user's own
  // copies are derived from it under distinct labels, so a login costs one
  // hash and the verifier tells nothing of the key. Records of the older form
  // hold a separate argon2id string instead and seal under the master itself;
  // they are rewritten in the new form at their user's next login.
  std::string verifier;
  std::string passwordHash;  // older form only: argon2id string with its own salt
  std::string keySalt;
  // Both limits are part of what the hash is computed from: a login must repeat them exactly, or
  // it gets another master and the right password fails.
  unsigned long long opsLimit = 0;
  std::size_t memLimit = 0;
  std::string ownNonce, ownBox;    // second string under the user's key
  std::string listNonce, listBox;  // second string under the list key
  std::string wrapNonce, wrappedListKey;  // level 0 only: the list key under the user's key
};

namespace {

// Marks a record's verifier in the password field; the older form holds a
// full argon2id string there.
constexpr std::string_view kVerifierMark = "$argon2id$split$";
// Goes into every derived key together with the label. Changing the context or a label would make
// the verifiers and boxes of existing records unusable.
constexpr char kDeriveContext[crypto_kdf_CONTEXTBYTES] = {'K', '3', '2', 'L', 'O', 'G', 'I', 'N'};
// The two labels must stay different: the verifier stands in the file, and with equal labels it
// would be the sealing key itself.
constexpr std::uint64_t kVerifierLabel = 1;
constexpr std::uint64_t kSealingLabel = 2;

// ParseRecord fills either passwordHash or verifier, so an empty passwordHash is what marks the
// new form. Clearing it is therefore enough to switch a record over, as Authenticate does.
bool OlderForm(const UserStore::Record& record) { return !record.passwordHash.empty(); }

// The one expensive step of a login.
std::optional<SecretKey> DeriveMaster(const std::string& password, const std::string& salt,
                                      unsigned long long ops, std::size_t mem) {
  SecretKey key;
  if (crypto_pwhash(key.data(), kKeyBytes, password.data(), password.size(),
                    reinterpret_cast<const unsigned char*>(salt.data()), ops, mem,
                    crypto_pwhash_ALG_ARGON2ID13) != 0)
    return std::nullopt;
  return key;
}

std::optional<SecretKey> DeriveMaster(const std::string& password, const UserStore::Record& record) {
  return DeriveMaster(password, record.keySalt, record.opsLimit, record.memLimit);
}

// Gives the same key for the same master and label, at almost no cost beside the password hash.
SecretKey Subkey(const SecretKey& master, std::uint64_t label) {
  SecretKey key;
  crypto_kdf_derive_from_key(key.data(), kKeyBytes, label, kDeriveContext, master.data());
  return key;
}

std::string VerifierOf(const SecretKey& master) {
  const SecretKey verifier = Subkey(master, kVerifierLabel);
  return std::string(reinterpret_cast<const char*>(verifier.data()), kKeyBytes);
}

// Each call draws a new nonce, because secretbox must not see the same nonce twice under one key.
// The box is longer than the text by the 16-byte authentication tag: a padded second string of 16
// bytes gives 32.
void Seal(const std::string& plain, const SecretKey& key, std::string& nonce, std::string& box) {
  nonce = RandomBytes(kNonceBytes);
  box.assign(plain.size() + crypto_secretbox_MACBYTES, '\0');
  crypto_secretbox_easy(reinterpret_cast<unsigned char*>(box.data()),
                        reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                        reinterpret_cast<const unsigned char*>(nonce.data()), key.data());
}

std::optional<std::string> Open(const std::string& nonce, const std::string& box, const SecretKey& key) {
  // The size test must come first: a box shorter than the tag would make the subtraction below
  // wrap round to a huge length. A wrong key or altered bytes are found later, by the tag.
  if (box.size() < crypto_secretbox_MACBYTES || nonce.size() != kNonceBytes) return std::nullopt;
  std::string plain(box.size() - crypto_secretbox_MACBYTES, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                 reinterpret_cast<const unsigned char*>(box.data()), box.size(),
                                 reinterpret_cast<const unsigned char*>(nonce.data()), key.data()) != 0)
    return std::nullopt;
  return plain;
}

// "abc" becomes its 3 bytes and 13 NULs. A longer string would be cut to 16 without notice, so
// CheckSecond has to pass before this is called.
std::string PadSecond(const std::string& second) {
  std::string padded = second;
  padded.resize(kSecondPadded, '\0');
  return padded;
}

// The text ends at the first NUL, which works because CheckSecond lets no NUL into a second
// string. One of the full 16 characters has no NUL, so find gives npos and the whole string is
// taken.
std::string UnpadSecond(std::string padded) {
  const std::size_t end = padded.find('\0');
  std::string second = padded.substr(0, end);
  Wipe(padded);
  return second;
}

std::optional<std::string> OpenSecond(const std::string& nonce, const std::string& box, const SecretKey& key) {
  auto plain = Open(nonce, box, key);
  if (!plain || plain->size() != kSecondPadded) return std::nullopt;
  return UnpadSecond(std::move(*plain));
}

// The user's own copies: the second string and, for level 0, the list key.
void SealOwn(UserStore::Record& r, const SecretKey& key, const std::string& second, const SecretKey* listKey) {
  std::string padded = PadSecond(second);
  Seal(padded, key, r.ownNonce, r.ownBox);
  Wipe(padded);
  // Cleared first so that a record sealed without a list key holds no wrapped one; ParseRecord
  // refuses a record of level 1 to 4 that has these fields.
  r.wrapNonce.clear();
  r.wrappedListKey.clear();
  if (listKey) {
    const std::string keyBytes(reinterpret_cast<const char*>(listKey->data()), kKeyBytes);
    Seal(keyBytes, key, r.wrapNonce, r.wrappedListKey);
  }
}

// Writes the twelve fields in the order in which ParseRecord reads f[0] to f[11]. For levels 1 to
// 4 the last two are empty, but their tabs are still written, so the count stays twelve.
std::string FormatRecord(const UserStore::Record& r) {
  std::ostringstream line;
  line << r.name << '\t' << r.level << '\t' << r.opsLimit << '\t' << r.memLimit << '\t'
       << (OlderForm(r) ? r.passwordHash : std::string(kVerifierMark) + ToHex(r.verifier)) << '\t'
       << ToHex(r.keySalt) << '\t' << ToHex(r.ownNonce) << '\t' << ToHex(r.ownBox) << '\t' << ToHex(r.listNonce)
       << '\t' << ToHex(r.listBox) << '\t' << ToHex(r.wrapNonce) << '\t' << ToHex(r.wrappedListKey);
  return line.str();
}

bool ParseNumber(const std::string& text, unsigned long long& value) {
  // At most 19 digits, so stoull cannot overflow: 9999999999999999999 is still below 2^64, which
  // has 20 digits. The digit test also keeps out signs and spaces, which stoull would accept.
  if (text.empty() || text.size() > 19 || !std::all_of(text.begin(), text.end(), Korvane32::IsDigit)) return false;
  value = std::stoull(text);
  return true;
}

// Takes a line whole or not at all: one bad field refuses the record, and Load then refuses the
// file. Only the form is checked here; whether the boxes open shows at a login or when the lists
// are made.
std::optional<UserStore::Record> ParseRecord(const std::string& line) {
  const auto f = SplitTabs(line);
  if (f.size() != 12) return std::nullopt;
  UserStore::Record r;
  r.name = f[0];
  if (!UserStore::CheckName(r.name).empty()) return std::nullopt;
  // One digit from '0' to '4': "3" passes, while "5", "-1" and "03" are refused.
  if (f[1].size() != 1 || f[1][0] < '0' || f[1][0] > '0' + kLowestLevel) return std::nullopt;
  r.level = f[1][0] - '0';
  unsigned long long ops = 0, mem = 0;
  if (!ParseNumber(f[2], ops) || !ParseNumber(f[3], mem)) return std::nullopt;
  // Tested while `mem` is still an unsigned long long, so the cast to size_t below cannot cut a
  // large number down to one that looks acceptable.
  if (ops < crypto_pwhash_OPSLIMIT_MIN || ops > kMaxOpsLimit || mem < crypto_pwhash_MEMLIMIT_MIN ||
      mem > kMaxMemLimit)
    return std::nullopt;
  r.opsLimit = ops;
  r.memLimit = static_cast<std::size_t>(mem);
  // This mark must be tested before the older form, because it also begins with "$argon2id$".
  if (f[4].starts_with(kVerifierMark)) {
    auto verifier = FromHex(f[4].substr(kVerifierMark.size()), kKeyBytes);
    if (!verifier) return std::nullopt;
    r.verifier = *verifier;
  } else {
    r.passwordHash = f[4];
    if (!r.passwordHash.starts_with("$argon2id$") || r.passwordHash.starts_with(kVerifierMark) ||
        r.passwordHash.size() >= crypto_pwhash_STRBYTES)
      return std::nullopt;
  }
  // 16 bytes of padded text and a 16-byte tag make 32, so each box field has 64 hex digits.
  const std::size_t boxBytes = kSecondPadded + crypto_secretbox_MACBYTES;
  auto salt = FromHex(f[5], kSaltBytes);
  auto ownNonce = FromHex(f[6], kNonceBytes);
  auto ownBox = FromHex(f[7], boxBytes);
  auto listNonce = FromHex(f[8], kNonceBytes);
  auto listBox = FromHex(f[9], boxBytes);
  if (!salt || !ownNonce || !ownBox || !listNonce || !listBox) return std::nullopt;
  r.keySalt = *salt;
  r.ownNonce = *ownNonce;
  r.ownBox = *ownBox;
  r.listNonce = *listNonce;
  r.listBox = *listBox;
  // The wrapped list key and level 0 belong together: with level 0 both fields must be there (24
  // and 48 bytes), with another level both must be empty.
  if (r.level == 0) {
    auto wrapNonce = FromHex(f[10], kNonceBytes);
    auto wrapped = FromHex(f[11], kKeyBytes + crypto_secretbox_MACBYTES);
    if (!wrapNonce || !wrapped) return std::nullopt;
    r.wrapNonce = *wrapNonce;
    r.wrappedListKey = *wrapped;
  } else if (!f[10].empty() || !f[11].empty()) {
    return std::nullopt;
  }
  return r;
}

}  // namespace

// Starts libsodium at once, so that CreateFirstUser can draw keys without a Load before it. The
// file is not touched here.
UserStore::UserStore(std::filesystem::path file, HashCost cost) : file_(std::move(file)), cost_(cost) {
  SodiumReady();
}

// Defined here because destroying users_ needs the complete Record, which the header only
// declares.
UserStore::~UserStore() = default;

std::filesystem::path UserStore::DefaultFile() {
  return std::filesystem::path(GetLocalAppDataPath()) / "users.dat";
}

bool UserStore::FileExists() const {
  std::error_code ec;
  // With an error code the call does not throw; a path that cannot be examined counts as not
  // there.
  return std::filesystem::exists(file_, ec);
}

// Starts from an empty list and empties it again on a failure after the header, so a false result
// leaves no users from a partly read file.
bool UserStore::Load(std::string& error) {
  users_.clear();
  if (!SodiumReady()) {
    error = "The cryptography library could not be started.";
    return false;
  }
  OfferUnfinishedSaves(file_);
  std::ifstream in(file_, std::ios::binary);
  if (!in) {
    error = "Cannot read the user file " + file_.string();
    return false;
  }
  std::string line;
  if (std::getline(in, line) && !line.empty() && line.back() == '\r') line.pop_back();
  // getline fails on an empty file, which `!in` catches. A header without a line end passes here
  // and is refused below for having no users.
  if (!in || (line != kHeader && line != kOldHeader)) {
    error = "The user file " + file_.string() + " is not a user file.";
    return false;
  }

  std::vector<Record> users;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    auto record = ParseRecord(line);
    // The records read so far are already in users_, so Find discovers a name that comes twice.
    // Names must be unique, since every lookup stops at the first match.
    if (!record || Find(record->name)) {
      error = "The user file " + file_.string() + " is damaged.";
      users_.clear();
      return false;
    }
    users_.push_back(std::move(*record));
  }
  // Without a level 0 user nobody could unwrap the list key or manage the users.
  if (users_.empty() || AdminCount() == 0) {
    error = "The user file " + file_.string() + " holds no level 0 user.";
    users_.clear();
    return false;
  }
  return true;
}

// Records of the older form are written as they are, under the new header; they change only when
// their user logs in, because that takes the password.
bool UserStore::Save(std::string& error) const {
  std::string text = std::string(kHeader) + "\r\n";
  for (const auto& user : users_) text += FormatRecord(user) + "\r\n";
  return WritePrivateFile(file_, text, error);
}

std::vector<UserSummary> UserStore::Users() const {
  std::vector<UserSummary> out;
  for (const auto& user : users_) out.push_back({user.name, user.level});
  return out;
}

// Compares bytes, so "Anna" and "anna" are two users. The pointer goes into users_ and must not be
// used after an add, a removal or a new Load.
UserStore::Record* UserStore::Find(const std::string& name) {
  for (auto& user : users_)
    if (user.name == name) return &user;
  return nullptr;
}

const UserStore::Record* UserStore::Find(const std::string& name) const {
  return const_cast<UserStore*>(this)->Find(name);
}

int UserStore::AdminCount() const {
  return static_cast<int>(std::count_if(users_.begin(), users_.end(), [](const Record& r) { return r.level == 0; }));
}

// The record is looked up again, so a session opened before its user was removed or moved to
// another level loses its rights. Testing listKey here is what lets the callers dereference it
// without a test of their own.
bool UserStore::IsAdmin(const Session& session) const {
  const Record* record = Find(session.name);
  return session.level == 0 && session.listKey && record && record->level == 0;
}

std::optional<Session> UserStore::Authenticate(const std::string& name, const std::string& password) {
  Record* record = Find(name);
  if (!record) {
    // Spend the same effort on an unknown name as on a known one.
    const Cost cost = CostOf(cost_);
    // Only the length matters here, since the derived key is thrown away.
    static const std::string salt(kSaltBytes, '\0');
    (void)DeriveMaster(password, salt, cost.ops, cost.mem);
    return std::nullopt;
  }
  // A record of the older form checks its own argon2id string first, as it
  // always did, and seals under the master itself.
  if (OlderForm(*record) &&
      crypto_pwhash_str_verify(record->passwordHash.c_str(), password.data(), password.size()) != 0)
    return std::nullopt;
  // Also gives nothing when the memory for the hash cannot be had; the caller cannot tell this
  // from a wrong password.
  const auto master = DeriveMaster(password, *record);
  if (!master) return std::nullopt;
  if (!OlderForm(*record)) {
    const std::string verifier = VerifierOf(*master);
    // The size is tested first because sodium_memcmp reads kKeyBytes from both sides. It takes the
    // same time wherever the bytes differ, unlike ==.
    if (record->verifier.size() != kKeyBytes ||
        sodium_memcmp(verifier.data(), record->verifier.data(), kKeyBytes) != 0)
      return std::nullopt;
  }
  const SecretKey key = OlderForm(*record) ? *master : Subkey(*master, kSealingLabel);
  auto second = OpenSecond(record->ownNonce, record->ownBox, key);
  if (!second) return std::nullopt;
  Session session;
  session.name = record->name;
  session.level = record->level;
  session.second = std::move(*second);
  if (record->level == 0) {
    auto listKey = Open(record->wrapNonce, record->wrappedListKey, key);
    if (!listKey || listKey->size() != kKeyBytes) return std::nullopt;
    session.listKey.emplace();
    std::copy(listKey->begin(), listKey->end(), session.listKey->data());
    Wipe(*listKey);
  }
  if (OlderForm(*record)) {
    // Rewritten in the new form from the same master: no further hash. A
    // failed save leaves the file as it was, still readable.
    const Record before = *record;
    // The hash, the verifier and the user's own boxes must change together: with passwordHash
    // empty, the next login derives the sealing key by label and could not open boxes sealed under
    // the master. The list box stays, as the list key is the same.
    record->passwordHash.clear();
    record->verifier = VerifierOf(*master);
    SealOwn(*record, Subkey(*master, kSealingLabel), session.second,
            session.listKey ? &*session.listKey : nullptr);
    std::string error;
    // After a failed save the older record is put back in memory too, so it matches the file. The
    // login itself still succeeds, and the next one tries again.
    if (!Save(error)) *record = before;
  }
  return session;
}

// Builds a complete record without touching users_ or the file; the callers put it in place and
// save it.
std::optional<UserStore::Record> UserStore::MakeRecord(const std::string& name, int level,
                                                       const std::string& password, const std::string& second,
                                                       const SecretKey& listKey, std::string& error) const {
  for (const std::string& problem : {CheckName(name), CheckPassword(password), CheckSecond(second)}) {
    if (!problem.empty()) {
      error = problem;
      return std::nullopt;
    }
  }
  if (level < 0 || level > kLowestLevel) {
    error = "The access level must be 0 to 4.";
    return std::nullopt;
  }
  const Cost cost = CostOf(cost_);
  Record r;
  r.name = name;
  r.level = level;
  r.opsLimit = cost.ops;
  r.memLimit = cost.mem;
  // Salt and limits must be in the record before DeriveMaster reads them from it.
  r.keySalt = RandomBytes(kSaltBytes);
  const auto master = DeriveMaster(password, r);
  if (!master) {
    error = "Not enough memory to protect the password.";
    return std::nullopt;
  }
  r.verifier = VerifierOf(*master);
  SealOwn(r, Subkey(*master, kSealingLabel), second, level == 0 ? &listKey : nullptr);
  // The second copy, under the list key, is what ListForRtu and a password change by an
  // administrator open.
  std::string padded = PadSecond(second);
  Seal(padded, listKey, r.listNonce, r.listBox);
  Wipe(padded);
  return r;
}

std::optional<Session> UserStore::CreateFirstUser(const std::string& name, const std::string& password,
                                                  const std::string& second, std::string& error) {
  if (!users_.empty()) {
    error = "There are users already.";
    return std::nullopt;
  }
  SecretKey listKey;
  // The list key is drawn only here. Later level 0 users receive the same key from the session of
  // the administrator who adds them.
  randombytes_buf(listKey.data(), kKeyBytes);
  auto record = MakeRecord(name, 0, password, second, listKey, error);
  if (!record) return std::nullopt;
  users_.push_back(std::move(*record));
  if (!Save(error)) {
    users_.clear();
    return std::nullopt;
  }
  // Built from the values at hand, which saves the second password hash that a login would cost.
  Session session;
  session.name = name;
  session.level = 0;
  session.second = second;
  session.listKey = listKey;
  return session;
}

bool UserStore::AddUser(const Session& admin, const std::string& name, int level, const std::string& password,
                        const std::string& second, std::string& error) {
  if (!IsAdmin(admin)) {
    error = "Only a level 0 user may change the users.";
    return false;
  }
  if (Find(name)) {
    error = "There is already a user called " + name + ".";
    return false;
  }
  auto record = MakeRecord(name, level, password, second, *admin.listKey, error);
  if (!record) return false;
  users_.push_back(std::move(*record));
  if (Save(error)) return true;
  // The new record is the last one, so taking it off restores the list as it was.
  users_.pop_back();
  return false;
}

bool UserStore::ChangeUser(const Session& admin, const std::string& name, int level,
                           const std::optional<std::string>& newPassword,
                           const std::optional<std::string>& newSecond, std::string& error) {
  if (!IsAdmin(admin)) {
    error = "Only a level 0 user may change the users.";
    return false;
  }
  Record* record = Find(name);
  if (!record) {
    error = "There is no user called " + name + ".";
    return false;
  }
  // Comes before any change. With one level 0 user, a change from 0 to 2 is refused; with two it
  // goes through.
  if (record->level == 0 && level != 0 && AdminCount() == 1) {
    error = "The last level 0 user must stay at level 0.";
    return false;
  }
  const Record before = *record;
  if (newPassword) {
    std::optional<std::string> second = newSecond;
    // A new password needs the second string sealed again under the user's new key. The list key
    // opens the existing one, so the administrator needs neither the old password nor the string.
    if (!second) second = OpenSecond(record->listNonce, record->listBox, *admin.listKey);
    if (!second) {
      error = "The user file is damaged.";
      return false;
    }
    auto fresh = MakeRecord(name, level, *newPassword, *second, *admin.listKey, error);
    Wipe(*second);
    if (!fresh) return false;
    *record = std::move(*fresh);
  } else {
    // Without the password neither the user's own copy of the second string
    // nor a wrapped list key can be made.
    if (newSecond) {
      error = "Give a new password to change the second string.";
      return false;
    }
    // A level 0 record needs the list key sealed under the user's own key, and that key can be
    // derived only from the password.
    if (level == 0 && record->level != 0) {
      error = "Give a new password to make a user level 0.";
      return false;
    }
    // The other branch has this test in MakeRecord, which is not called here.
    if (level < 0 || level > kLowestLevel) {
      error = "The access level must be 0 to 4.";
      return false;
    }
    record->level = level;
    // The wrapped list key must go with the level, or ParseRecord would refuse the record and with
    // it the whole file at the next Load.
    if (level != 0) {
      record->wrapNonce.clear();
      record->wrappedListKey.clear();
    }
  }
  if (Save(error)) return true;
  *Find(name) = before;
  return false;
}

bool UserStore::RemoveUser(const Session& admin, const std::string& name, std::string& error) {
  if (!IsAdmin(admin)) {
    error = "Only a level 0 user may change the users.";
    return false;
  }
  // An empty text from CheckRemove is the permission to go on. It also means that the user exists,
  // so Find below cannot give null.
  error = CheckRemove(name);
  if (!error.empty()) return false;
  const Record* record = Find(name);
  const auto before = users_;
  // The distance from the start of the vector is the index: for the third user it is 2. The copy
  // above leaves users_ in place, so the pointer still holds.
  users_.erase(users_.begin() + (record - users_.data()));
  if (Save(error)) return true;
  users_ = before;
  return false;
}

std::string UserStore::CheckRemove(const std::string& name) const {
  const Record* record = Find(name);
  if (!record) return "There is no user called " + name + ".";
  if (record->level == 0 && AdminCount() == 1) return "The last level 0 user cannot be removed.";
  return {};
}

// Gives all users or nothing: one box that does not open ends the call, so no list goes out with a
// user left out unnoticed.
std::optional<std::vector<ListEntry>> UserStore::ListForRtu(const Session& admin, std::string& error) const {
  if (!IsAdmin(admin)) {
    error = "Only a level 0 user may write the security lists.";
    return std::nullopt;
  }
  std::vector<ListEntry> entries;
  for (const auto& user : users_) {
    auto second = OpenSecond(user.listNonce, user.listBox, *admin.listKey);
    if (!second) {
      error = "The user file is damaged.";
      return std::nullopt;
    }
    entries.push_back({user.name, user.level, std::move(*second)});
  }
  return entries;
}

namespace {
// Keeps TAB, CR and LF out of names, where they would break the record lines, and NUL out of
// second strings, where it would end the text early. The cast matters where char is signed: bytes
// from 0x80 up, as in UTF-8 letters, would be negative and count as control characters.
bool PrintableText(const std::string& text) {
  return std::none_of(text.begin(), text.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}
}  // namespace

std::string UserStore::CheckName(const std::string& name) {
  if (name.empty()) return "Enter a user name.";
  // Counts bytes, so a letter that takes two bytes in UTF-8 counts as two.
  if (name.size() > kMaxNameLength) return "A user name has at most 16 characters.";
  if (!PrintableText(name)) return "A user name cannot hold control characters.";
  return {};
}

// No test for control characters is needed, as the password itself is not written to the file.
std::string UserStore::CheckPassword(const std::string& password) {
  if (password.size() < kMinPasswordLength) return "A password has at least 8 characters.";
  return {};
}

// An empty second string is accepted. The upper limit equals the padded length, so PadSecond does
// not cut a string that passes here.
std::string UserStore::CheckSecond(const std::string& second) {
  if (second.size() > kMaxSecondLength) return "The second string has at most 16 characters.";
  if (!PrintableText(second)) return "The second string cannot hold control characters.";
  return {};
}

}  // namespace Korvane32::Login
