/*
 * Builds the login windows and turns what is typed into calls on one UserStore, which the dialogs
 * share by reference. The first-user and login dialogs end as accepted only with a session in
 * hand, which the caller takes from Result() after exec(). From the login dialog a level 0 user
 * can open the user manager, which opens the edit dialog to add or change a user. Refusals, from
 * the store or from the dialogs' own checks, go into a label and leave the dialog open, except for
 * the last allowed login failure, which closes it.
 */
#include "LoginDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/Codepage.h"

namespace Korvane32::Login {

// Names and second strings are code page 1252 bytes in the store and Unicode in the widgets.
// FromDisplay is the way back, and Selected() relies on the pair to find a listed name again.
QString ToDisplay(const std::string& bytes) { return QString::fromStdString(platform::Cp1252ToUtf8(bytes)); }
std::string FromDisplay(const QString& text) { return platform::Utf8ToCp1252(text.toStdString()); }

// Passwords stay UTF-8 and skip the code page: "é" gives the two bytes C3 A9 here, but the single
// byte E9 through FromDisplay. Another encoding here would hand the store different bytes for the
// same typed password.
std::string Secret(const QLineEdit* field) {
  const QByteArray bytes = field->text().toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

namespace {

// A maxLength of 0 leaves Qt's own limit in place, as the password fields do. The field has no
// parent yet; the dialog's layout gives it one, and with it an owner.
QLineEdit* TextField(int maxLength, bool masked) {
  auto* field = new QLineEdit;
  if (maxLength > 0) field->setMaxLength(maxLength);
  if (masked) field->setEchoMode(QLineEdit::Password);
  return field;
}

QLabel* ProblemLabel() {
  auto* label = new QLabel;
  label->setStyleSheet("color: #b00000");
  label->setWordWrap(true);
  return label;
}

// accept() is virtual, so OK runs the dialog's own override where it has one, and the dialog
// closes only if that override goes on to QDialog::accept().
QDialogButtonBox* OkCancel(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

QString LevelText(const UserSummary& user) {
  return ToDisplay(user.name) + QStringLiteral("   (level %1)").arg(user.level);
}

constexpr int kTextLength = static_cast<int>(kMaxNameLength);

// The rule a new password must meet, shown before the user can fail it.
QLabel* PasswordRule() {
  auto* label = new QLabel(QStringLiteral("At least %1 characters.").arg(kMinPasswordLength));
  label->setObjectName("passwordRule");
  return label;
}

// Shows a refusal and puts the focus into the field to correct, its text
// selected so that typing replaces it.
void RefuseField(QLabel* problem, const QString& text, QLineEdit* field) {
  problem->setText(text);
  field->setFocus(Qt::OtherFocusReason);
  field->selectAll();
}

// A problem shown goes as soon as the user corrects any of the fields.
void ClearOnEdit(QLabel* problem, std::initializer_list<QLineEdit*> fields) {
  // The label is the receiver, so the connections end with it. A programmatic clear() also emits
  // textChanged, so a message must be set after the fields are changed, not before.
  for (QLineEdit* field : fields) QObject::connect(field, &QLineEdit::textChanged, problem, &QLabel::clear);
}

}  // namespace

FirstUserDialog::FirstUserDialog(UserStore& store, QWidget* parent) : QDialog(parent), store_(store) {
  setWindowTitle("Korvane 32 User Security");
  nameField = TextField(kTextLength, false);
  passwordField = TextField(0, true);
  confirmField = TextField(0, true);
  secondField = TextField(static_cast<int>(kMaxSecondLength), true);
  problem = ProblemLabel();
  auto* form = new QFormLayout;
  form->addRow("User name:", nameField);
  form->addRow("Password:", passwordField);
  form->addRow("", PasswordRule());
  form->addRow("Confirm password:", confirmField);
  form->addRow("Second user string:", secondField);
  ClearOnEdit(problem, {nameField, passwordField, confirmField, secondField});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("No users have been set up yet.\nEnter the first user, who gets access level 0."));
  layout->addLayout(form);
  layout->addWidget(problem);
  layout->addWidget(OkCancel(this));
  nameField->setFocus();
}

// OK closes the dialog only after the field checks and the store have both agreed; until then
// everything typed stays.
void FirstUserDialog::accept() {
  const std::string name = FromDisplay(nameField->text());
  const std::string password = Secret(passwordField);
  const std::string second = FromDisplay(secondField->text());
  // The first field in the layout that fails is named and gets the focus.
  const std::pair<std::string, QLineEdit*> checks[] = {
      {UserStore::CheckName(name), nameField},
      {UserStore::CheckPassword(password), passwordField},
      {password != Secret(confirmField) ? "The two passwords differ." : "", confirmField},
      {UserStore::CheckSecond(second), secondField},
  };
  // All four checks have already run; the order of the array decides which one is told. A password
  // that CheckPassword refuses and that also differs from its confirmation is reported for the
  // first reason.
  for (const auto& [error, field] : checks) {
    if (error.empty()) continue;
    RefuseField(problem, QString::fromStdString(error), field);
    return;
  }
  std::string failure;
  // The store can still refuse after the checks pass. Without a session the dialog must not
  // accept, because the caller moves the session out of Result() on acceptance.
  session_ = store_.CreateFirstUser(name, password, second, failure);
  if (!session_) {
    RefuseField(problem, QString::fromStdString(failure), nameField);
    return;
  }
  QDialog::accept();
}

LoginDialog::LoginDialog(UserStore& store, QWidget* parent) : QDialog(parent), store_(store) {
  setWindowTitle("Korvane 32 Login");
  nameField = TextField(kTextLength, false);
  passwordField = TextField(0, true);
  problem = ProblemLabel();
  auto* form = new QFormLayout;
  form->addRow("User name:", nameField);
  form->addRow("Password:", passwordField);
  ClearOnEdit(problem, {nameField, passwordField});
  auto* buttons = OkCancel(this);
  // ActionRole makes the button neither accept nor reject, so a click does nothing but call
  // ManageUsers().
  usersButton = buttons->addButton("&Users...", QDialogButtonBox::ActionRole);
  connect(usersButton, &QPushButton::clicked, this, &LoginDialog::ManageUsers);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(problem);
  layout->addWidget(buttons);
  nameField->setFocus();
}

// Used by both OK and Users..., so wrong entries through either count towards the same limit. When
// nothing is returned the dialog may already have been rejected, and the callers just return.
std::optional<Session> LoginDialog::Check() {
  auto session = store_.Authenticate(FromDisplay(nameField->text()), Secret(passwordField));
  if (!session) Refuse();
  return session;
}

void LoginDialog::Refuse() {
  // Clearing the field also clears the problem label, so this has to come before the new message
  // is set.
  passwordField->clear();
  // With kMaxAttempts at 3, the first and second failures show the message and the third closes
  // the dialog. The count is not reset by a correct login.
  if (++failures_ >= kMaxAttempts) {
    reject();
    return;
  }
  // Which of the two was wrong is not told; an empty name is the one to fill.
  RefuseField(problem, "Wrong user name or password.", nameField->text().isEmpty() ? nameField : passwordField);
}

void LoginDialog::accept() {
  session_ = Check();
  if (session_) QDialog::accept();
}

void LoginDialog::ManageUsers() {
  // Empty fields are not a failed login: the user is told what to enter.
  if (nameField->text().isEmpty() || passwordField->text().isEmpty()) {
    RefuseField(problem,
             "Managing the users needs a level 0 login: enter its user name and password, then press "
             "Users... again.",
             nameField->text().isEmpty() ? nameField : passwordField);
    return;
  }
  // This session serves the manager only: session_ is not set, so the user still has to press OK
  // to log in. A valid user of another level is turned away below without adding to the failures.
  auto admin = Check();
  if (!admin) return;
  if (admin->level != 0) {
    problem->setText("Only a level 0 user may manage the users.");
    return;
  }
  problem->clear();
  // The manager keeps a reference to *admin, which stays alive because exec() returns before this
  // method does.
  UserManagerDialog manager(store_, *admin, this);
  manager.exec();
}

UserEditDialog::UserEditDialog(UserStore& store, const Session& admin, std::optional<UserSummary> existing,
                               QWidget* parent)
    : QDialog(parent), store_(store), admin_(admin), adding_(!existing) {
  setWindowTitle(adding_ ? "Add User" : "Change User");
  nameField = TextField(kTextLength, false);
  levelField = new QSpinBox;
  levelField->setRange(0, kLowestLevel);
  // Level 0 is the one that manages users, so a new user starts at the other end of the range.
  levelField->setValue(existing ? existing->level : kLowestLevel);
  passwordField = TextField(0, true);
  confirmField = TextField(0, true);
  replaceSecond = new QCheckBox("Set the second user string");
  secondField = TextField(static_cast<int>(kMaxSecondLength), true);
  problem = ProblemLabel();
  if (existing) {
    nameField->setText(ToDisplay(existing->name));
    // The name tells ChangeUser() which user is meant, so it cannot be edited here.
    nameField->setReadOnly(true);
  } else {
    // A new user has no earlier second string to keep, so the box is ticked and locked.
    replaceSecond->setChecked(true);
    replaceSecond->setEnabled(false);
  }
  // toggled reports only later changes, so the starting state is copied by hand.
  secondField->setEnabled(replaceSecond->isChecked());
  connect(replaceSecond, &QCheckBox::toggled, secondField, &QWidget::setEnabled);
  auto* form = new QFormLayout;
  form->addRow("User name:", nameField);
  form->addRow("Access level (0-4):", levelField);
  form->addRow(adding_ ? "Password:" : "New password (blank: keep):", passwordField);
  form->addRow("", PasswordRule());
  form->addRow("Confirm password:", confirmField);
  form->addRow(replaceSecond);
  form->addRow("Second user string:", secondField);
  ClearOnEdit(problem, {nameField, passwordField, confirmField, secondField});
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(problem);
  layout->addWidget(OkCancel(this));
}

// The error text alone decides the outcome: if it is still empty after the store call, the dialog
// closes.
void UserEditDialog::accept() {
  const std::string name = FromDisplay(nameField->text());
  const std::string password = Secret(passwordField);
  std::string error;
  if (password != Secret(confirmField)) {
    error = "The two passwords differ.";
  } else if (adding_) {
    store_.AddUser(admin_, name, levelField->value(), password, FromDisplay(secondField->text()), error);
  } else {
    // An unset optional means no new value. With a blank password and the box unticked, only the
    // level is passed on; a ticked box with an empty field passes an empty string as the new
    // value.
    std::optional<std::string> newPassword, newSecond;
    if (!password.empty()) newPassword = password;
    if (replaceSecond->isChecked()) newSecond = FromDisplay(secondField->text());
    store_.ChangeUser(admin_, name, levelField->value(), newPassword, newSecond, error);
  }
  if (!error.empty()) {
    problem->setText(QString::fromStdString(error));
    return;
  }
  QDialog::accept();
}

UserManagerDialog::UserManagerDialog(UserStore& store, const Session& admin, QWidget* parent)
    : QDialog(parent), store_(store), admin_(admin) {
  setWindowTitle("Korvane 32 Users");
  // Held in a public member so that the question can be replaced by another callable; RemoveUser()
  // goes through it.
  confirm = [this](const QString& question) {
    return QMessageBox::question(this, "Remove User", question) == QMessageBox::Yes;
  };
  list = new QListWidget;
  problem = ProblemLabel();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  connect(buttons->addButton("&Add...", QDialogButtonBox::ActionRole), &QPushButton::clicked, this,
          &UserManagerDialog::AddUser);
  connect(buttons->addButton("&Change...", QDialogButtonBox::ActionRole), &QPushButton::clicked, this,
          &UserManagerDialog::ChangeUser);
  connect(buttons->addButton("&Remove", QDialogButtonBox::ActionRole), &QPushButton::clicked, this,
          &UserManagerDialog::RemoveUser);
  // Close has the reject role. Nothing is lost by it, as each edit went to the store when it was
  // made.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list);
  layout->addWidget(problem);
  layout->addWidget(buttons);
  Refresh();
}

// Rebuilds the whole list from the store, which drops the current selection.
void UserManagerDialog::Refresh() {
  list->clear();
  for (const auto& user : store_.Users()) {
    auto* item = new QListWidgetItem(LevelText(user), list);
    // The visible text has the level appended, so the bare name is kept apart for Selected() to
    // read.
    item->setData(Qt::UserRole, ToDisplay(user.name));
  }
}

// Looks the name up in the store again rather than trusting the row, so the level is the store's
// present one. Gives nothing when no row is current or the name is gone.
std::optional<UserSummary> UserManagerDialog::Selected() const {
  const auto* item = list->currentItem();
  if (!item) return std::nullopt;
  const std::string name = FromDisplay(item->data(Qt::UserRole).toString());
  for (const auto& user : store_.Users())
    if (user.name == name) return user;
  return std::nullopt;
}

void UserManagerDialog::AddUser() {
  UserEditDialog edit(store_, admin_, std::nullopt, this);
  if (edit.exec() == QDialog::Accepted) Refresh();
}

void UserManagerDialog::ChangeUser() {
  const auto user = Selected();
  if (!user) return;
  UserEditDialog edit(store_, admin_, user, this);
  if (edit.exec() == QDialog::Accepted) Refresh();
}

void UserManagerDialog::RemoveUser() {
  const auto user = Selected();
  if (!user) return;
  // A removal that cannot be done is refused before the question.
  if (const std::string refusal = store_.CheckRemove(user->name); !refusal.empty()) {
    problem->setText(QString::fromStdString(refusal));
    Refresh();
    return;
  }
  if (!confirm(QString("Remove the user %1?").arg(ToDisplay(user->name)))) return;
  std::string error;
  // The store can refuse even after CheckRemove() and the question; the list is refreshed either
  // way to show what it holds now.
  if (!store_.RemoveUser(admin_, user->name, error)) problem->setText(QString::fromStdString(error));
  else problem->clear();
  Refresh();
}

}  // namespace Korvane32::Login
