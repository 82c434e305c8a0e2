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

using namespace Korvane32::Login;
using testsupport::ReadFileBytes;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

namespace {

class Dialogs : public ::testing::Test {
 protected:
  Dialogs() : app(argc, argv) {}
  std::filesystem::path File() const { return folder / "users.dat"; }
  Session Admin(UserStore& store) {
    std::string error;
    auto admin = store.CreateFirstUser("admin", "admin-password", "admin-pin", error);
    EXPECT_TRUE(admin) << error;
    return std::move(*admin);
  }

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
  dialog.confirmField->setText("admin-passwort");
  dialog.secondField->setText("admin-pin");
  dialog.accept();
  EXPECT_EQ(dialog.problem->text(), "The two passwords differ.");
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
  for (int attempt = 1; attempt <= LoginDialog::kMaxAttempts; ++attempt) {
    dialog.passwordField->setText("wrong-password");
    dialog.accept();
    EXPECT_FALSE(dialog.Result());
    EXPECT_TRUE(dialog.passwordField->text().isEmpty());
    if (attempt < LoginDialog::kMaxAttempts) {
      EXPECT_EQ(dialog.problem->text(), "Wrong user name or password.");
    }
  }
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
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
  change.levelField->setValue(3);
  change.accept();
  ASSERT_EQ(change.result(), QDialog::Accepted) << change.problem->text().toStdString();
  EXPECT_EQ(store.Authenticate("fitter", "fitter-password")->level, 3);

  manager.confirm = [](const QString&) { return true; };
  manager.list->setCurrentRow(0);  // admin: the last level-0 user stays
  manager.RemoveUser();
  EXPECT_FALSE(manager.problem->text().isEmpty());
  EXPECT_EQ(manager.list->count(), 2);
  manager.list->setCurrentRow(1);
  manager.RemoveUser();
  EXPECT_EQ(manager.list->count(), 1);
  EXPECT_FALSE(store.Authenticate("fitter", "fitter-password"));
}

namespace {

// Fills the next modal dialog's text fields, in order, and presses OK.
void AnswerNextDialog(QStringList entries) {
  QTimer::singleShot(10, [entries] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return AnswerNextDialog(entries);
    const auto fields = dialog->findChildren<QLineEdit*>();
    for (int i = 0; i < entries.size() && i < fields.size(); ++i) fields[i]->setText(entries[i]);
    dialog->accept();
  });
}

}  // namespace

TEST_F(Dialogs, EntryPointsRunTheFirstLoginTheNextLoginAndTheLists) {
  ScopedEnv xdg("XDG_DATA_HOME", folder.path().string());
  void* library = dlopen(K32_SECURITY_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  ASSERT_NE(library, nullptr) << dlerror();
  auto frontEnd = reinterpret_cast<int (*)(char*, char*)>(dlsym(library, "_InvokeFrontEnd"));
  auto list = reinterpret_cast<int (*)(const char*)>(dlsym(library, "_GenerateSecurityList"));
  auto lpList = reinterpret_cast<int (*)(const char*)>(dlsym(library, "_GenerateSecurityLPList"));
  ASSERT_TRUE(frontEnd && list && lpList);

  char user[17], second[17];
  std::memset(user, 'x', sizeof user);
  std::memset(second, 'x', sizeof second);
  AnswerNextDialog({"chief", "chief-password", "chief-password", "chief-pin"});
  EXPECT_EQ(frontEnd(user, second), 0);
  EXPECT_STREQ(user, "chief");
  EXPECT_STREQ(second, "chief-pin");
  const auto userFile = folder / "Tarnell/Korvane32/2.5/users.dat";
  EXPECT_TRUE(std::filesystem::exists(userFile));

  EXPECT_EQ(list((folder / "security.drv").c_str()), 0);
  EXPECT_EQ(ReadFileBytes(folder / "security.drv"), "KORVANE32 SECURITY LIST\r\nchief\t0\tchief-pin\r\n");
  EXPECT_EQ(lpList((folder / "security.dhi").c_str()), 0);
  EXPECT_EQ(list(""), 1);

  AnswerNextDialog({"chief", "chief-password"});
  EXPECT_EQ(frontEnd(user, second), 0);
  QTimer::singleShot(10, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
  EXPECT_EQ(frontEnd(user, second), -1) << "a cancelled login";
  dlclose(library);
}
