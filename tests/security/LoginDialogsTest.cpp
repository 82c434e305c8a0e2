// The login library's dialogs, driven on the offscreen platform, and its
// entry points as the program calls them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTimer>
#include <functional>

#include "LoginDialogs.h"
#include "TempFolder.h"
#include "shell/ProgramLogger.h"

using namespace Korvane32::Login;
using testsupport::ReadFileBytes;
using testsupport::ScopedEnv;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

namespace {

// Exercises the login dialogs at two levels. Most tests build a dialog on a user store in a
// temporary folder, fill its fields and call accept() as the OK button would, then look at the
// result, the problem text and the store. The others load the built library and call its entry
// points, which open their own modal dialogs; a timer queued before the call answers them. Those
// tests share one data folder, so they depend on its user file being removed first.
constexpr const char* kUserFileInDataHome = "Tarnell/Korvane32/2.5/users.dat";

// The program's log is opened once per process, in the data folder of the
// first login that writes to it (the library keeps its own logger). The tests
// that run the library therefore share one data folder that outlives them;
// each starts from no user file (the log beside it stays).
std::filesystem::path FreshLibraryDataHome() {
  static TempFolder home;
  // Removing a file that isn't there is no error, so the first call passes as well.
  std::filesystem::remove(home.path() / kUserFileInDataHome);
  return home.path();
}

class Dialogs : public ::testing::Test {
 protected:
  Dialogs() : app(argc, argv) {}
  std::filesystem::path File() const { return folder / "users.dat"; }
  // Makes the store's first user, who has level 0, and returns the session that the user dialogs
  // need.
  Session Admin(UserStore& store) {
    std::string error;
    auto admin = store.CreateFirstUser("admin", "admin-password", "admin-pin", error);
    EXPECT_TRUE(admin) << error;
    return std::move(*admin);
  }

  // QApplication keeps references to argc and argv, so they are declared before it: members are
  // initialised in this order and destroyed in reverse.
  int argc = 1;
  char name[8] = "tests";
  char* argv[2] = {name, nullptr};
  QApplication app;
  TempFolder folder;
};

}  // namespace

TEST_F(Dialogs, FirstUserDialogMakesALevel0UserOnceTheEntriesAgree) {
  UserStore store(File(), HashCost::Minimum);
  FirstUserDialog dialog(store);
  dialog.nameField->setText("admin");
  dialog.passwordField->setText("admin-password");
  // Differs from the password in its last letter only.
  dialog.confirmField->setText("admin-passwort");
  dialog.secondField->setText("admin-pin");
  dialog.accept();
  EXPECT_EQ(dialog.problem->text(), "The two passwords differ.");
  // The refused entries must not have written anything.
  EXPECT_FALSE(store.FileExists());

  dialog.confirmField->setText("admin-password");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_TRUE(dialog.Result());
  EXPECT_EQ(dialog.Result()->level, 0);
  EXPECT_EQ(dialog.Result()->second, "admin-pin");
  EXPECT_EQ(dialog.secondField->echoMode(), QLineEdit::Password) << "the second string is never shown";
}

TEST_F(Dialogs, LoginRefusesAWrongPasswordAndGivesUpAfterThreeTries) {
  UserStore store(File(), HashCost::Minimum);
  Admin(store);
  LoginDialog dialog(store);
  dialog.nameField->setText("admin");
  // Each refusal empties the password field, so the password is typed again on every pass.
  for (int attempt = 1; attempt <= LoginDialog::kMaxAttempts; ++attempt) {
    dialog.passwordField->setText("wrong-password");
    dialog.accept();
    EXPECT_FALSE(dialog.Result());
    EXPECT_TRUE(dialog.passwordField->text().isEmpty());
    // The last try closes the dialog, so the problem text is checked only for the tries before it.
    if (attempt < LoginDialog::kMaxAttempts) {
      EXPECT_EQ(dialog.problem->text(), "Wrong user name or password.");
    }
  }
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// A refusal puts the focus into the field to correct, so that the user types
// on without reaching for the mouse.
TEST_F(Dialogs, RefusalsFocusTheFieldToCorrect) {
  UserStore store(File(), HashCost::Minimum);
  {
    FirstUserDialog first(store);
    first.show();
    first.nameField->setText("admin");
    first.passwordField->setText("admin-password");
    first.confirmField->setText("admin-passwort");
    first.secondField->setText("admin-pin");
    // Puts the focus on a field that is in order, so that the move to the wrong one shows.
    first.secondField->setFocus();
    first.accept();
    EXPECT_EQ(first.focusWidget(), first.confirmField);
    // The wrong text is selected, so typing replaces it.
    EXPECT_EQ(first.confirmField->selectedText(), "admin-passwort");
    // The passwords still differ, but the empty name is reported first and takes the focus.
    first.nameField->clear();
    first.accept();
    EXPECT_EQ(first.focusWidget(), first.nameField) << first.problem->text().toStdString();
  }
  Admin(store);
  LoginDialog dialog(store);
  dialog.show();
  EXPECT_EQ(dialog.focusWidget(), dialog.nameField) << "the first field takes the focus";
  dialog.nameField->setText("admin");
  dialog.passwordField->setText("wrong-password");
  dialog.accept();
  EXPECT_EQ(dialog.focusWidget(), dialog.passwordField);
  dialog.nameField->clear();
  // Asking for the user manager without a name is refused too, and focuses the name.
  dialog.ManageUsers();
  EXPECT_EQ(dialog.focusWidget(), dialog.nameField);
}

TEST_F(Dialogs, LoginAcceptsTheRightPassword) {
  UserStore store(File(), HashCost::Minimum);
  Admin(store);
  LoginDialog dialog(store);
  dialog.nameField->setText("admin");
  dialog.passwordField->setText("admin-password");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_TRUE(dialog.Result());
  EXPECT_EQ(dialog.Result()->name, "admin");
}

TEST_F(Dialogs, UserManagerAddsChangesAndRemovesUsers) {
  UserStore store(File(), HashCost::Minimum);
  const Session admin = Admin(store);
  UserManagerDialog manager(store, admin);
  ASSERT_EQ(manager.list->count(), 1);

  // Without a user summary the dialog adds a new user; with one, as below, it edits that user and
  // locks the name.
  UserEditDialog add(store, admin, std::nullopt);
  add.nameField->setText("fitter");
  add.levelField->setValue(1);
  add.passwordField->setText("fitter-password");
  add.confirmField->setText("fitter-password");
  add.secondField->setText("fit-pin");
  add.accept();
  ASSERT_EQ(add.result(), QDialog::Accepted) << add.problem->text().toStdString();
  EXPECT_TRUE(store.Authenticate("fitter", "fitter-password"));

  UserEditDialog change(store, admin, UserSummary{"fitter", 1});
  EXPECT_TRUE(change.nameField->isReadOnly());
  // The password fields stay empty, which keeps the old password: the login below still succeeds
  // with it, now at level 3.
  change.levelField->setValue(3);
  change.accept();
  ASSERT_EQ(change.result(), QDialog::Accepted) << change.problem->text().toStdString();
  EXPECT_EQ(store.Authenticate("fitter", "fitter-password")->level, 3);

  // Stands in for the question box, which would otherwise wait for an answer.
  manager.confirm = [](const QString&) { return true; };
  manager.list->setCurrentRow(0);  // admin: the last level-0 user stays
  manager.RemoveUser();
  EXPECT_FALSE(manager.problem->text().isEmpty());
  // The list had one row when the manager was built and "fitter" was added without it, so the
  // refused removal must have refreshed the list.
  EXPECT_EQ(manager.list->count(), 2);
  manager.list->setCurrentRow(1);
  manager.RemoveUser();
  EXPECT_EQ(manager.list->count(), 1);
  EXPECT_FALSE(store.Authenticate("fitter", "fitter-password"));
}

namespace {

// Fills the next modal dialog's text fields, in order, and presses OK.
void AnswerNextDialog(QStringList entries) {
  // Started before the call that opens the dialog, and run by that dialog's event loop. The
  // entries are captured by value because this function has returned by then.
  QTimer::singleShot(10, [entries] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // No dialog is up yet, so it tries again 10 ms later.
    if (!dialog) return AnswerNextDialog(entries);
    const auto fields = dialog->findChildren<QLineEdit*>();
    // Surplus entries or fields are ignored. The entries follow the order in which the dialog's
    // children are found.
    for (int i = 0; i < entries.size() && i < fields.size(); ++i) fields[i]->setText(entries[i]);
    dialog->accept();
  });
}

}  // namespace

TEST_F(Dialogs, EntryPointsRunTheFirstLoginTheNextLoginAndTheLists) {
  const std::filesystem::path dataHome = FreshLibraryDataHome();
  ScopedEnv xdg("XDG_DATA_HOME", dataHome.string());
  // RTLD_NODELETE keeps the library and its static data in the process after dlclose, so a later
  // test meets the same logger.
  void* library = dlopen(K32_SECURITY_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  ASSERT_NE(library, nullptr) << dlerror();
  auto frontEnd = reinterpret_cast<int (*)(char*, char*)>(dlsym(library, "_InvokeFrontEnd"));
  auto list = reinterpret_cast<int (*)(const char*)>(dlsym(library, "_GenerateSecurityList"));
  auto lpList = reinterpret_cast<int (*)(const char*)>(dlsym(library, "_GenerateSecurityLPList"));
  // dlsym gives null for a missing name, so the three pointers are checked before the first call.
  ASSERT_TRUE(frontEnd && list && lpList);

  char user[17], second[17];
  // The buffers start without a terminating zero, so the string comparisons also show that the
  // call wrote one.
  std::memset(user, 'x', sizeof user);
  std::memset(second, 'x', sizeof second);
  // There is no user file yet, so the library asks for a first user: name, password twice and
  // second string.
  AnswerNextDialog({"chief", "chief-password", "chief-password", "chief-pin"});
  EXPECT_EQ(frontEnd(user, second), 0);
  EXPECT_STREQ(user, "chief");
  EXPECT_STREQ(second, "chief-pin");
  const auto userFile = dataHome / kUserFileInDataHome;
  EXPECT_TRUE(std::filesystem::exists(userFile));

  WriteFileBytes(folder / "security.drv", "driver bytes");
  // Run twice, because the second list must take the place of the first.
  for (int time = 0; time < 2; ++time) {
    EXPECT_EQ(list((folder / "security.drv").c_str()), 0);
    // After the 12 driver bytes come 44 bytes of list, 25 for the heading line and 19 for the
    // user's, and then 8 bytes: the list's length 0x2c = 44, low byte first, and the mark K32U.
    // The total is given because the text contains zero bytes.
    EXPECT_EQ(ReadFileBytes(folder / "security.drv"),
              std::string("driver bytes" "KORVANE32 SECURITY LIST\r\nchief\t0\tchief-pin\r\n" "\x2c\0\0\0K32U", 12 + 44 + 8))
        << "the driver's bytes, then the newest list alone";
  }
  EXPECT_EQ(lpList((folder / "security.dhi").c_str()), 0);
  // An empty path is refused with 1.
  EXPECT_EQ(list(""), 1);

  // The user file exists now, so the library shows the login with its two fields.
  AnswerNextDialog({"chief", "chief-password"});
  EXPECT_EQ(frontEnd(user, second), 0);
  QTimer::singleShot(10, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
  EXPECT_EQ(frontEnd(user, second), -1) << "a cancelled login";
  dlclose(library);
}

// The rule of a new password is on show before it can be broken, and a
// problem shown goes once the user corrects a field.
TEST_F(Dialogs, NewPasswordDialogsStateTheRuleAndClearAProblemOnceCorrected) {
  UserStore store(File(), HashCost::Minimum);
  // Built while the store has no user; the other two dialogs need the session of the first one.
  FirstUserDialog first(store);
  const Session admin = Admin(store);
  UserEditDialog add(store, admin, std::nullopt);
  UserEditDialog change(store, admin, UserSummary{"admin", 0});
  for (QDialog* dialog : std::initializer_list<QDialog*>{&first, &add, &change}) {
    auto* rule = dialog->findChild<QLabel*>("passwordRule");
    ASSERT_NE(rule, nullptr) << dialog->windowTitle().toStdString();
    EXPECT_EQ(rule->text(), "At least 8 characters.");
  }

  first.nameField->setText("chief");
  first.passwordField->setText("short");
  // The two entries agree, so it is their length of 5 that is refused.
  first.confirmField->setText("short");
  first.accept();
  EXPECT_EQ(first.problem->text(), "A password has at least 8 characters.");
  // The confirmation still reads "short", yet the problem goes: an edit clears the text without
  // checking the entries again.
  first.passwordField->setText("long-enough");
  EXPECT_TRUE(first.problem->text().isEmpty());

  add.nameField->setText("fitter");
  add.passwordField->setText("fitter-password");
  add.confirmField->setText("fitter-passwort");
  add.accept();
  EXPECT_EQ(add.problem->text(), "The two passwords differ.");
  add.confirmField->setText("fitter-password");
  EXPECT_TRUE(add.problem->text().isEmpty());
}

TEST_F(Dialogs, TheLastLevel0UserIsRefusedBeforeAnyQuestion) {
  UserStore store(File(), HashCost::Minimum);
  const Session admin = Admin(store);
  UserManagerDialog manager(store, admin);
  int questions = 0;
  // Counts the questions and would agree to the removal, so a missing refusal shows both in the
  // count and in the list.
  manager.confirm = [&](const QString&) {
    ++questions;
    return true;
  };
  manager.list->setCurrentRow(0);
  manager.RemoveUser();
  EXPECT_EQ(questions, 0);
  EXPECT_EQ(manager.problem->text(), "The last level 0 user cannot be removed.");
  EXPECT_EQ(manager.list->count(), 1);
}

// Users... without a login typed says what it needs and counts no failure.
TEST_F(Dialogs, UsersWithEmptyFieldsAsksForALevel0Login) {
  UserStore store(File(), HashCost::Minimum);
  Admin(store);
  LoginDialog dialog(store);
  // Pressed as often as it takes to end the login if a press counted as a failure.
  for (int press = 0; press < LoginDialog::kMaxAttempts; ++press) dialog.ManageUsers();
  EXPECT_EQ(dialog.problem->text().toStdString(),
            "Managing the users needs a level 0 login: enter its user name and password, then press Users... "
            "again.");
  EXPECT_FALSE(dialog.TooManyFailures()) << "not counted as failed logins";
  dialog.nameField->setText("admin");
  EXPECT_TRUE(dialog.problem->text().isEmpty());
  dialog.passwordField->setText("admin-password");
  // The login still works after these presses.
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

namespace {

// One way a login can end without a user. `firstRun` leaves the user file missing, which brings up
// the first-user dialog, and no wrong entries means Cancel.
struct EndOfLogin {
  const char* name;
  bool firstRun;
  QStringList wrongEntries;  // each a password typed and refused
  const char* logLine;
};

// GoogleTest finds this by its signature and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const EndOfLogin& end, std::ostream* out) { *out << end.name; }

class LoginEnd : public Dialogs, public ::testing::WithParamInterface<EndOfLogin> {};

// The library's next dialog: each wrong password is typed with OK pressed
// (the dialog gives up after its last try); with none, Cancel.
void EndNextLogin(QStringList wrong) {
  // The list is captured by value, since the timer fires after this function has returned.
  QTimer::singleShot(10, [wrong] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return EndNextLogin(wrong);
    const auto fields = dialog->findChildren<QLineEdit*>();
    // Also closes a dialog without a name and a password field, so that the library's call can
    // return.
    if (wrong.isEmpty() || fields.size() < 2) return dialog->reject();
    fields[0]->setText("admin");
    // The tries run in one go and the last must use up the dialog's limit. With fewer, the dialog
    // would stay open and the call would not return.
    for (const QString& password : wrong) {
      fields[1]->setText(password);
      dialog->accept();
    }
  });
}

}  // namespace

// A login that ends without a user says why in the program's log, which the
// program's start-up message asks the user to read.
TEST_P(LoginEnd, IsLoggedWithItsReason) {
  // Set before the log's path is asked for and the library is called, as both go by the data
  // folder.
  ScopedEnv xdg("XDG_DATA_HOME", FreshLibraryDataHome().string());
  const std::filesystem::path log = ProgramLogger::Instance()->LogFilePath();
  // Only what this login adds counts: an earlier login may have logged the same reason.
  const std::size_t logged = ReadFileBytes(log).size();
  if (!GetParam().firstRun) {
    // Writes the user file where the library will look for it. The block ends the store before the
    // library is loaded.
    UserStore store(UserStore::DefaultFile(), HashCost::Minimum);
    std::string error;
    ASSERT_TRUE(store.CreateFirstUser("admin", "admin-password", "", error)) << error;
  }
  void* library = dlopen(K32_SECURITY_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  ASSERT_NE(library, nullptr) << dlerror();
  auto frontEnd = reinterpret_cast<int (*)(char*, char*)>(dlsym(library, "_InvokeFrontEnd"));
  ASSERT_TRUE(frontEnd);

  EndNextLogin(GetParam().wrongEntries);
  char user[17] = {}, second[17] = {};
  // A cancelled login and one with too many failures return the same -1; only the log tells them
  // apart.
  EXPECT_EQ(frontEnd(user, second), -1);
  dlclose(library);
  // Cuts off what was in the log before this login.
  const std::string text = ReadFileBytes(log).substr(logged);
  EXPECT_NE(text.find(std::string(" - ") + GetParam().logLine), std::string::npos) << text;
}

// The three wrong passwords match the number of tries the dialog allows. The case names become
// part of the test names, so they hold letters only.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, LoginEnd,
    ::testing::Values(EndOfLogin{"FirstUserCancelled", true, {}, "Login cancelled"},
                      EndOfLogin{"LoginCancelled", false, {}, "Login cancelled"},
                      EndOfLogin{"ThreeWrongPasswords", false, {"wrong-1", "wrong-2", "wrong-3"},
                                 "Too many failed login attempts"}),
    [](const ::testing::TestParamInfo<EndOfLogin>& info) { return std::string(info.param.name); });
