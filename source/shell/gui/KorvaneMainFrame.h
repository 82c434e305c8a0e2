#pragma once
// The decorated MDI frame titled "Korvane 32": menu bar, toolbar, status bar
// and the MDI client. Every command has one action, shared by its menu item,
// toolbar button and accelerator; choosing it emits CommandChosen, where the
// command router takes over.
#include <QMainWindow>
#include <QStringList>
#include <map>

class QAction;
class QLabel;
class korvaneApp;
class korvaneMDIClient;

class korvaneMainFrame : public QMainWindow {
  Q_OBJECT
 public:
  static constexpr int kExitCommand = 24310;

  korvaneMainFrame(korvaneApp& app, korvaneMDIClient* client);

  // The one action of command `id`, made on first use: disabled until its
  // enabler allows it, with the picture of the same number when there is one.
  QAction* Action(int id);
  // The actions made so far, by command id.
  const std::map<int, QAction*>& Actions() const { return actions; }
  korvaneMDIClient* Client() const { return client; }
  QLabel* CapsLockIndicator() const { return capsLock; }
  void SetCapsLock(bool on);

 public slots:
  // Exit: closes the main window after asking every window whether it may close.
  void CmExit() { close(); }

 signals:
  void CommandChosen(int id);
  void FilesDropped(const QStringList& paths);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildStatusBar();

  korvaneApp& app;
  korvaneMDIClient* client;
  QLabel* capsLock = nullptr;
  std::map<int, QAction*> actions;
};
