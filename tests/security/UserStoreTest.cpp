// The login library's user file, checks and user management.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sodium.h>
#include <sys/stat.h>

#include <functional>

#include "SecurityLists.h"
#include "TempFolder.h"
#include "UserStore.h"

using namespace Korvane32::Login;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

namespace {

// What follows a user list in a driver file: its length, low byte first,
// and the mark.
std::string ListEnd(std::size_t length) {
  // The four length bytes are taken from the lowest up, so a list of 75 bytes ends in 4B 00 00 00
  // and then K32U, and one of 300 in 2C 01 00 00. With the mark that makes 8 bytes, the figure the
  // size checks further down add or subtract.
  std::string end;
  for (int i = 0; i < 4; ++i) end += static_cast<char>((length >> (8 * i)) & 0xFF);
  return end + "K32U";
}

constexpr const char* kAdminPassword = "correct horse";
constexpr const char* kAdminSecond = "PIN-73914";

// Follows symbolic links, since stat does, so asking about a link gives the mode of the file it
// names. The mask drops the file type bits. If stat fails, the zeroed struct gives 0, which no
// check for 0600 accepts.
unsigned Permissions(const std::filesystem::path& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // Read as unsigned char so that bytes above 0x7F index the digit table from 0 to 15 and never
  // below it: 0xB2 becomes "b2".
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Encrypts with a fresh random nonce, which goes back through the parameter because the box can't
// be opened without it. The box is longer than the text by the MAC, so altering either one makes
// opening fail.
std::string Sealed(const std::string& plain, const unsigned char* key, std::string& nonce) {
  nonce.assign(crypto_secretbox_NONCEBYTES, '\0');
  randombytes_buf(nonce.data(), nonce.size());
  std::string box(plain.size() + crypto_secretbox_MACBYTES, '\0');
  crypto_secretbox_easy(reinterpret_cast<unsigned char*>(box.data()),
                        reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                        reinterpret_cast<const unsigned char*>(nonce.data()), key);
  return box;
}

// A record as earlier builds wrote it: an argon2id string of its own to check
// the password, and a second hash over the key salt whose output sealed the
// user's own copies directly.
std::string OlderFormRecord(const std::string& name, int level, const std::string& password,
                            const std::string& second, const unsigned char* listKey) {
  const auto ops = crypto_pwhash_OPSLIMIT_MIN;
  const auto mem = crypto_pwhash_MEMLIMIT_MIN;
  // libsodium writes this as a zero-terminated string, which is why it can be joined to the record
  // as it stands, while the raw salt, nonces and boxes go through Hex first.
  char hash[crypto_pwhash_STRBYTES];
  EXPECT_EQ(crypto_pwhash_str_alg(hash, password.data(), password.size(), ops, mem, crypto_pwhash_ALG_ARGON2ID13), 0);
  std::string salt(crypto_pwhash_SALTBYTES, '\0');
  randombytes_buf(salt.data(), salt.size());
  unsigned char key[32];
  EXPECT_EQ(crypto_pwhash(key, sizeof key, password.data(), password.size(),
                          reinterpret_cast<const unsigned char*>(salt.data()), ops, mem, crypto_pwhash_ALG_ARGON2ID13),
            0);
  // Padding to 16 bytes gives every second string a box of the same size, so the box doesn't show
  // how long the string is.
  std::string padded = second;
  padded.resize(16, '\0');
  std::string ownNonce, listNonce, wrapNonce;
  const std::string ownBox = Sealed(padded, key, ownNonce);
  const std::string listBox = Sealed(padded, listKey, listNonce);
  // Only a level-0 record carries the list key, sealed under the key made from that user's
  // password. For other levels Sealed isn't called and the nonce stays empty, so the last two of
  // the twelve fields are empty but their tabs remain.
  const std::string wrapped =
      level == 0 ? Sealed(std::string(reinterpret_cast<const char*>(listKey), 32), key, wrapNonce) : "";
  return name + "\t" + std::to_string(level) + "\t" + std::to_string(ops) + "\t" + std::to_string(mem) + "\t" +
         hash + "\t" + Hex(salt) + "\t" + Hex(ownNonce) + "\t" + Hex(ownBox) + "\t" + Hex(listNonce) + "\t" +
         Hex(listBox) + "\t" + Hex(wrapNonce) + "\t" + Hex(wrapped) + "\r\n";
}

// Googletest builds a new fixture for each test, so each one starts with its own temporary folder
// and no user file in it.
class Users : public ::testing::Test {
 protected:
  std::filesystem::path File() const { return folder / "users.dat"; }
  // Every test that needs a level-0 session starts here. The session returned is what the store's
  // managing calls ask for as their first argument.
  Session MakeAdmin(UserStore& store) {
    std::string error;
    auto admin = store.CreateFirstUser("admin", kAdminPassword, kAdminSecond, error);
    EXPECT_TRUE(admin) << error;
    return std::move(*admin);
  }
  // Logs in through a new store that reads the file from disk, so a success shows what was saved
  // and not what another store still has in memory. A file that won't load is reported as a
  // failure of its own, apart from a refused password.
  std::optional<Session> Login(const std::string& name, const std::string& password) {
    UserStore store(File(), HashCost::Minimum);
    std::string error;
    EXPECT_TRUE(store.Load(error)) << error;
    return store.Authenticate(name, password);
  }
  TempFolder folder;
};

}  // namespace

TEST_F(Users, FirstUserIsLevel0AndLogsInWithHisPasswordOnly) {
  UserStore store(File(), HashCost::Minimum);
  EXPECT_FALSE(store.FileExists());
  const Session admin = MakeAdmin(store);
  EXPECT_EQ(admin.level, 0);
  EXPECT_EQ(Permissions(File()), 0600u);

  auto session = Login("admin", kAdminPassword);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->level, 0);
  EXPECT_EQ(session->second, kAdminSecond);
  EXPECT_TRUE(session->listKey);
  // One letter differs in case here, and in the next line the name does, so both are compared
  // exactly. An unknown name and an empty password get the same empty answer.
  EXPECT_FALSE(Login("admin", "correct horsE"));
  EXPECT_FALSE(Login("Admin", kAdminPassword));
  EXPECT_FALSE(Login("nobody", kAdminPassword));
  EXPECT_FALSE(Login("admin", ""));
}

TEST_F(Users, TheFileHoldsNeitherPasswordNorSecondInTheClear) {
  UserStore store(File(), HashCost::Minimum);
  const Session admin = MakeAdmin(store);
  std::string error;
  ASSERT_TRUE(store.AddUser(admin, "operator", 2, "operator-pass", "op-secret-9", error)) << error;
  const std::string bytes = ReadFileBytes(File());
  // Each secret is looked for as plain bytes and as hex digits, because a field written in hex
  // without being sealed would escape the first search.
  for (const std::string secret : {kAdminPassword, kAdminSecond, "operator-pass", "op-secret-9"}) {
    EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
    EXPECT_EQ(bytes.find(Hex(secret)), std::string::npos) << secret;
  }
  // Shows that the searches above ran over a file that really holds password records and not over
  // an empty one.
  EXPECT_NE(bytes.find("$argon2id$"), std::string::npos);
}

TEST_F(Users, ALevel0UserManagesTheOthers) {
  UserStore store(File(), HashCost::Minimum);
  const Session admin = MakeAdmin(store);
  std::string error;
  ASSERT_TRUE(store.AddUser(admin, "operator", 2, "operator-pass", "op-pin", error)) << error;
  EXPECT_FALSE(store.AddUser(admin, "operator", 1, "another-pass", "", error)) << "names are unique";

  // After each change the operator logs in afresh, since a session taken earlier would still show
  // the old level and second string.
  auto op = Login("operator", "operator-pass");
  ASSERT_TRUE(op);
  EXPECT_EQ(op->level, 2);
  EXPECT_EQ(op->second, "op-pin");
  EXPECT_FALSE(op->listKey);
  // The store refuses by the level of the session it is given, even when that session is genuine
  // and comes from a login through another store object.
  EXPECT_FALSE(store.AddUser(*op, "intruder", 0, "intruder-pass", "", error)) << "only level 0 manages users";
  EXPECT_FALSE(store.RemoveUser(*op, "admin", error));

  // The level alone; the second string stays.
  ASSERT_TRUE(store.ChangeUser(admin, "operator", 3, std::nullopt, std::nullopt, error)) << error;
  op = Login("operator", "operator-pass");
  ASSERT_TRUE(op);
  EXPECT_EQ(op->level, 3);
  EXPECT_EQ(op->second, "op-pin");

  // A new password keeps the second string, which the admin never needs to know.
  ASSERT_TRUE(store.ChangeUser(admin, "operator", 3, std::string("new-operator-pass"), std::nullopt, error));
  EXPECT_FALSE(Login("operator", "operator-pass"));
  op = Login("operator", "new-operator-pass");
  ASSERT_TRUE(op);
  EXPECT_EQ(op->second, "op-pin");

  // Without the user's password neither the second string nor level 0 can be given.
  EXPECT_FALSE(store.ChangeUser(admin, "operator", 3, std::nullopt, std::string("x"), error));
  EXPECT_FALSE(store.ChangeUser(admin, "operator", 0, std::nullopt, std::nullopt, error));
  ASSERT_TRUE(store.ChangeUser(admin, "operator", 0, std::string("promoted-pass"), std::string("new-pin"), error));
  op = Login("operator", "promoted-pass");
  ASSERT_TRUE(op);
  EXPECT_EQ(op->level, 0);
  EXPECT_EQ(op->second, "new-pin");
  EXPECT_TRUE(op->listKey) << "a new level-0 user can write the lists too";

  ASSERT_TRUE(store.RemoveUser(admin, "operator", error)) << error;
  EXPECT_FALSE(Login("operator", "promoted-pass"));
}

// The user file is saved as the user keeps it: through a symbolic link to
// the file it names, a second name seeing the new users, and readable by
// its owner only whatever it allowed before. A save that fails names the
// file and says why, and leaves it as it was.
TEST_F(Users, TheUserFileIsSavedAsTheUserKeepsIt) {
  std::filesystem::create_directories(folder / "keep");
  // The target is relative to the folder the link is in. It doesn't exist yet, so the first save
  // has to create the file through the link.
  std::filesystem::create_symlink("keep/users.dat", File());
  UserStore store(File(), HashCost::Minimum);
  const Session admin = MakeAdmin(store);
  ASSERT_TRUE(std::filesystem::is_symlink(File()));
  // A hard link shares the file's contents. Had the save put a new file in place of the old one,
  // copy.dat would still hold the list without the operator, and the comparison below would fail.
  std::filesystem::create_hard_link(folder / "keep/users.dat", folder / "keep/copy.dat");
  // Opened up on purpose: without this the 0600 checked below could simply be left over from the
  // first save.
  ASSERT_EQ(::chmod((folder / "keep/users.dat").c_str(), 0644), 0);

  std::string error;
  ASSERT_TRUE(store.AddUser(admin, "operator", 2, "operator-pass", "op-pin", error)) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(File()));
  EXPECT_EQ(ReadFileBytes(folder / "keep/copy.dat"), ReadFileBytes(File()));
  EXPECT_NE(ReadFileBytes(File()).find("operator\t2\t"), std::string::npos);
  EXPECT_EQ(Permissions(folder / "keep/copy.dat"), 0600u);

  const std::string before = ReadFileBytes(File());
  // This removes the link alone, and the user file in keep stays. The new link leads into a folder
  // that doesn't exist, so the save fails with ENOENT.
  std::filesystem::remove(File());
  std::filesystem::create_symlink("gone/users.dat", File());
  EXPECT_FALSE(store.AddUser(admin, "viewer", 4, "viewer-pass", "", error));
  EXPECT_EQ(error, "Cannot write the file.\n" + File().string() + "\n" + std::strerror(ENOENT));
  EXPECT_EQ(ReadFileBytes(folder / "keep/users.dat"), before);
}

// Removing the only level-0 user and lowering him to level 1 would both leave nobody able to
// manage users, so both are refused and his login goes on working.
TEST_F(Users, TheLastLevel0UserStays) {
  UserStore store(File(), HashCost::Minimum);
  const Session admin = MakeAdmin(store);
  std::string error;
  EXPECT_FALSE(store.RemoveUser(admin, "admin", error));
  EXPECT_FALSE(store.ChangeUser(admin, "admin", 1, std::nullopt, std::nullopt, error));
  EXPECT_TRUE(Login("admin", kAdminPassword));
}

// The checks return an empty string for good input and a message otherwise. The samples sit on the
// limits: 16 characters pass and 17 don't for a name or second string, and a password needs 8. A
// tab is refused in a name because tabs separate the fields of a record.
TEST_F(Users, WhatAPersonTypesIsChecked) {
  EXPECT_EQ(UserStore::CheckName("sixteen-chars-ok"), "");
  EXPECT_NE(UserStore::CheckName("seventeen-chars-x"), "");
  EXPECT_NE(UserStore::CheckName(""), "");
  EXPECT_NE(UserStore::CheckName("tab\there"), "");
  EXPECT_NE(UserStore::CheckPassword("1234567"), "");
  EXPECT_EQ(UserStore::CheckPassword("12345678"), "");
  EXPECT_EQ(UserStore::CheckSecond(""), "");
  EXPECT_NE(UserStore::CheckSecond("seventeen-chars-x"), "");
  UserStore store(File(), HashCost::Minimum);
  std::string error;
  EXPECT_FALSE(store.CreateFirstUser("admin", "short", "", error));
  EXPECT_FALSE(store.FileExists()) << "nothing is written for a refused user";
}

TEST_F(Users, DamagedFilesAreRefused) {
  {
    UserStore store(File(), HashCost::Minimum);
    MakeAdmin(store);
  }
  const std::string good = ReadFileBytes(File());
  // Everything after the header line, with the record's own line end, so that it can be put behind
  // other headers or doubled.
  const std::string record = good.substr(good.find('\n') + 1);
  // Counts fields from 0, the name, and works on a copy of the record. For index 1 in "admin",
  // tab, "0", the start is 6 and the end 7, so only the level is replaced. Stopping at a carriage
  // return as well lets the last field be found.
  auto replaceField = [&](int index, const std::string& value) {
    std::string line = record;
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) start = line.find('\t', start) + 1;
    const std::size_t end = line.find_first_of("\t\r", start);
    return "K32USERS 1\r\n" + line.replace(start, end - start, value);
  };
  const std::string damaged[] = {
      "",                                           // empty
      "USERS 1\r\n" + record,                       // wrong header
      "K32USERS 1\r\n",                             // nobody
      "K32USERS 1\r\n" + record + record,           // the same name twice
      replaceField(1, "9"),                         // no such level
      replaceField(1, "2"),                         // no level-0 user left
      replaceField(3, "99999999999999"),            // a memory cost nobody should grant
      replaceField(2, "\xB2"),                      // bytes above 0x7F are no digits
      replaceField(3, "6553\xB9\xF0"),
      replaceField(5, "abcd"),                      // a short salt
      "K32USERS 1\r\nadmin\t0\r\n",                 // too few fields
  };
  for (const auto& bytes : damaged) {
    WriteFileBytes(File(), bytes);
    UserStore store(File(), HashCost::Minimum);
    std::string error;
    EXPECT_FALSE(store.Load(error)) << bytes;
    EXPECT_FALSE(error.empty());
  }
  // A sealed second string altered in the file fails the login.
  std::string tampered = good;
  // The tab that ends the verifier opens the salt field. Two tabs further on comes the sealed
  // copy, just past its nonce.
  const std::size_t box = tampered.find('\t', tampered.find("$argon2id$"));
  std::size_t at = box;
  for (int i = 0; i < 2; ++i) at = tampered.find('\t', at + 1);  // the user's own sealed copy
  // The digit is swapped for another valid hex digit, so the file still loads, as Login expects,
  // and it is the login itself that has to refuse.
  tampered[at + 1] = tampered[at + 1] == '0' ? '1' : '0';
  WriteFileBytes(File(), tampered);
  EXPECT_FALSE(Login("admin", kAdminPassword));
}

TEST_F(Users, SecurityListsHoldEveryUserAndOnlyTheOwnerReadsThem) {
  UserStore store(File(), HashCost::Minimum);
  const Session admin = MakeAdmin(store);
  std::string error;
  ASSERT_TRUE(store.AddUser(admin, "viewer", 4, "viewer-pass", "v-pin", error));
  auto op = Login("viewer", "viewer-pass");
  ASSERT_TRUE(op);
  EXPECT_FALSE(store.ListForRtu(*op, error)) << "only level 0 sees every second string";

  const auto users = store.ListForRtu(admin, error);
  ASSERT_TRUE(users) << error;
  ASSERT_TRUE(WriteSecurityList(folder / "security.drv", *users, error)) << error;
  // The users come in the order they were added. This text is 60 bytes long, so the ending after
  // it starts with 3C 00 00 00.
  const std::string list = "KORVANE32 SECURITY LIST\r\nadmin\t0\tPIN-73914\r\nviewer\t4\tv-pin\r\n";
  EXPECT_EQ(ReadFileBytes(folder / "security.drv"), list + ListEnd(list.size()));
  EXPECT_EQ(Permissions(folder / "security.drv"), 0600u);

  ASSERT_TRUE(WriteSecurityLpList(folder / "security.dhi", *users, error)) << error;
  const std::string lp = ReadFileBytes(folder / "security.dhi");
  // Five bytes of header, 35 for each user and 8 for the ending: 83 in all. The 35 are 17 for the
  // name, one for the level and 17 for the second string, so 16 characters still leave a zero at
  // the end.
  ASSERT_EQ(lp.size(), 5u + 2 * 35 + 8);
  EXPECT_EQ(lp.substr(75), ListEnd(75));
  EXPECT_EQ(lp.substr(0, 5), std::string("K32L\x02", 5));
  EXPECT_EQ(lp.substr(5, 17), std::string("admin") + std::string(12, '\0'));
  EXPECT_EQ(lp[22], 0);
  EXPECT_EQ(lp.substr(23, 17), std::string("PIN-73914") + std::string(8, '\0'));
  // The second user starts at 40, after the header and the first user, and the level follows 17
  // bytes of name, at 57. It is stored as the number 4, not as the digit.
  EXPECT_EQ(lp[5 + 35 + 17], 4);
  EXPECT_EQ(Permissions(folder / "security.dhi"), 0600u);
}

// A security driver keeps its own bytes however often its list is prepared:
// each preparation replaces the list the one before put after them.
TEST_F(Users, ADriverPreparedAgainKeepsItsBytesAndTheNewestListAlone) {
  UserStore store(File(), HashCost::Minimum);
  const Session admin = MakeAdmin(store);
  std::string error;
  // The driver's own bytes begin with the same four characters as the mark, so finding the mark
  // somewhere in the file isn't enough to tell where a list is. The length is given because the
  // zero byte would otherwise end the string early.
  const std::string driver("\x4b\x33\x32\x55\x00\x01\xfe driver code K32U", 21);
  // Both writers go through the same steps. The lambdas take the error string by reference, so a
  // failure in either shows in the messages below.
  const struct {
    const char* name;
    std::function<bool(const std::filesystem::path&, const std::vector<ListEntry>&)> write;
  } kinds[] = {
      {"security.drv", [&](const auto& path, const auto& users) { return WriteSecurityList(path, users, error); }},
      {"security.dhi", [&](const auto& path, const auto& users) { return WriteSecurityLpList(path, users, error); }},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const std::filesystem::path path = folder / kind.name;
    WriteFileBytes(path, driver);
    const auto first = store.ListForRtu(admin, error);
    ASSERT_TRUE(first && kind.write(path, *first)) << error;
    const std::string once = ReadFileBytes(path);
    // The store is shared by both rounds and names must be unique, so the eleventh character of
    // the file name is added: "op-r" for security.drv and "op-h" for security.dhi.
    ASSERT_TRUE(store.AddUser(admin, std::string("op-") + kind.name[10], 2, "op-password", "op-pin", error)) << error;
    const auto second = store.ListForRtu(admin, error);
    // Writing the same list twice in a row must leave one copy, just as writing a longer list over
    // a shorter one must.
    ASSERT_TRUE(second && kind.write(path, *second) && kind.write(path, *second)) << error;

    const std::string twice = ReadFileBytes(path);
    ASSERT_GT(twice.size(), once.size());
    EXPECT_EQ(twice.substr(0, driver.size()), driver);
    // What remains once the driver and the 8 bytes of the ending are taken off. If an older list
    // were still there, this would be more than the length stored in the ending, and the
    // comparison would fail.
    const std::size_t listSize = twice.size() - driver.size() - 8;
    EXPECT_EQ(twice.substr(twice.size() - 8), ListEnd(listSize)) << "one list, the newest";
    EXPECT_NE(twice.find("op-pin"), std::string::npos);
    EXPECT_EQ(Permissions(path), 0600u);
  }
}

TEST_F(Users, InteractiveCostHashesVerifyToo) {
  // Made without a cost, so the store uses its default, unlike the other tests, which ask for the
  // minimum. The second store has only the file to go by when it checks the password.
  UserStore store(File());
  std::string error;
  ASSERT_TRUE(store.CreateFirstUser("admin", kAdminPassword, "", error)) << error;
  UserStore reread(File());
  ASSERT_TRUE(reread.Load(error)) << error;
  EXPECT_TRUE(reread.Authenticate("admin", kAdminPassword));
}

TEST_F(Users, AnAlteredVerifierRefusesTheRightPassword) {
  {
    UserStore store(File(), HashCost::Minimum);
    MakeAdmin(store);
  }
  std::string bytes = ReadFileBytes(File());
  const std::size_t mark = bytes.find("$argon2id$split$");
  ASSERT_NE(mark, std::string::npos);
  // The mark is 16 characters long, so this is the first character of the verifier after it. The
  // file still has to load, and only the login may fail.
  char& digit = bytes[mark + 16];
  digit = digit == '0' ? '1' : '0';
  WriteFileBytes(File(), bytes);
  EXPECT_FALSE(Login("admin", kAdminPassword));
}

TEST_F(Users, AFileOfTheOlderFormOpensAndIsRewrittenAtEachUsersNextLogin) {
  // The sodium calls below run before any store has been made, so the library has to be started
  // here.
  ASSERT_GE(sodium_init(), 0);
  unsigned char listKey[32];
  randombytes_buf(listKey, sizeof listKey);
  // One list key serves both records: it seals both second strings for the lists, and the admin's
  // record holds it wrapped under his password's key.
  WriteFileBytes(File(), "K32USERS 1\r\n" + OlderFormRecord("admin", 0, kAdminPassword, kAdminSecond, listKey) +
                             OlderFormRecord("operator", 2, "operator-pass", "op-pin", listKey));

  EXPECT_FALSE(Login("admin", "correct horsE"));
  EXPECT_EQ(ReadFileBytes(File()).substr(0, 12), "K32USERS 1\r\n") << "a failed login rewrites nothing";
  auto admin = Login("admin", kAdminPassword);
  ASSERT_TRUE(admin);
  EXPECT_EQ(admin->level, 0);
  EXPECT_EQ(admin->second, kAdminSecond);
  ASSERT_TRUE(admin->listKey);
  // The rewrite has to keep the old list key. With a new one, the operator's copy, still sealed
  // under the old, could no longer be opened for the lists.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(admin->listKey->data()), 32),
            std::string(reinterpret_cast<const char*>(listKey), 32));

  // The admin's record is in the new form now; the operator's waits for his login.
  const std::string migrated = ReadFileBytes(File());
  EXPECT_EQ(migrated.substr(0, 12), "K32USERS 2\r\n");
  // The header takes 12 bytes with its line end, so the admin's record runs from there to the next
  // line end. Cutting it out matters because the operator's record still holds the older string
  // searched for.
  const std::string adminLine = migrated.substr(12, migrated.find("\r\n", 12) - 12);
  EXPECT_EQ(adminLine.find("$argon2id$v="), std::string::npos) << adminLine;
  EXPECT_NE(migrated.find("operator\t2\t"), std::string::npos);
  EXPECT_NE(migrated.find("$argon2id$v="), std::string::npos) << "the operator's record is still the older form";
  EXPECT_EQ(Permissions(File()), 0600u);

  auto again = Login("admin", kAdminPassword);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->second, kAdminSecond);
  ASSERT_TRUE(again->listKey);
  EXPECT_FALSE(Login("admin", "correct horsE"));
  EXPECT_EQ(ReadFileBytes(File()), migrated) << "a record of the new form is left as it is";

  // The operator's second string still reaches the RTU lists through the list key.
  UserStore store(File(), HashCost::Minimum);
  std::string error;
  ASSERT_TRUE(store.Load(error)) << error;
  // The session comes from another store object, yet the list key in it opens the copies in this
  // one, and the operator hasn't logged in since the older form was written.
  auto users = store.ListForRtu(*again, error);
  ASSERT_TRUE(users) << error;
  ASSERT_EQ(users->size(), 2u);
  EXPECT_EQ((*users)[1].second, "op-pin");

  auto op = Login("operator", "operator-pass");
  ASSERT_TRUE(op);
  EXPECT_EQ(op->level, 2);
  EXPECT_EQ(op->second, "op-pin");
  EXPECT_FALSE(op->listKey);
  EXPECT_EQ(ReadFileBytes(File()).find("$argon2id$v="), std::string::npos) << "both records in the new form";
  // This login reads the record as the one before rewrote it, so it shows that the new form
  // accepts the right password, and the next line that it still refuses a wrong one.
  EXPECT_TRUE(Login("operator", "operator-pass"));
  EXPECT_FALSE(Login("operator", "operator-pasS"));
}
