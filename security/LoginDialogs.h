#pragma once
// The login library's dialogs: the first-run dialog that makes the first
// level-0 user, the login dialog, and the user manager a level-0 user opens
// from the login dialog. Problems are shown in the dialog itself.
#include <QDialog>
#include <functional>
#include <optional>

#include "UserStore.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace Korvane32::Login {

QString ToDisplay(const std::string& bytes);
std::string FromDisplay(const QString& text);
std::string Secret(const QLineEdit* field);

class FirstUserDialog : public QDialog {
  Q_OBJECT
 public:
  FirstUserDialog(UserStore& store, QWidget* parent = nullptr);
  std::optional<Session>& Result() { return session_; }
  QLineEdit* nameField;
  QLineEdit* passwordField;
  QLineEdit* confirmField;
  QLineEdit* secondField;
  QLabel* problem;

 public slots:
  void accept() override;

 private:
  UserStore& store_;
  std::optional<Session> session_;
};

class LoginDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kMaxAttempts = 3;

  LoginDialog(UserStore& store, QWidget* parent = nullptr);
  std::optional<Session>& Result() { return session_; }
  // True when the dialog ended because of too many wrong logins.
  bool TooManyFailures() const { return failures_ >= kMaxAttempts; }
  QLineEdit* nameField;
  QLineEdit* passwordField;
  QPushButton* usersButton;
  QLabel* problem;

 public slots:
  void accept() override;
  // Opens the user manager for the level-0 user typed in the fields.
  void ManageUsers();

 private:
  std::optional<Session> Check();
  void Refuse();

  UserStore& store_;
  std::optional<Session> session_;
  int failures_ = 0;
};

// Add or change one user.
class UserEditDialog : public QDialog {
  Q_OBJECT
 public:
  // `existing`: the user to change; nothing to add a new one.
  UserEditDialog(UserStore& store, const Session& admin, std::optional<UserSummary> existing,
                 QWidget* parent = nullptr);
  QLineEdit* nameField;
  QSpinBox* levelField;
  QLineEdit* passwordField;
  QLineEdit* confirmField;
  QCheckBox* replaceSecond;
  QLineEdit* secondField;
  QLabel* problem;

 public slots:
  void accept() override;

 private:
  UserStore& store_;
  const Session& admin_;
  bool adding_;
};

class UserManagerDialog : public QDialog {
  Q_OBJECT
 public:
  UserManagerDialog(UserStore& store, const Session& admin, QWidget* parent = nullptr);
  QListWidget* list;
  QLabel* problem;
  // Asks before a user is removed; true to go on.
  std::function<bool(const QString&)> confirm;

 public slots:
  void AddUser();
  void ChangeUser();
  void RemoveUser();

 private:
  void Refresh();
  std::optional<UserSummary> Selected() const;

  UserStore& store_;
  const Session& admin_;
};

}  // namespace Korvane32::Login
