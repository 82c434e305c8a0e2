#pragma once
// The comms analyser: its dialog (which link, which RTU port, whether to
// decode headers), its window inside the main frame (a read-only edit of the
// newest lines, Ctrl+Q to pause the display) and the command that opens it.
#include <QDialog>
#include <QPlainTextEdit>
#include <memory>
#include <string>

#include "rtutools/AnalyserLines.h"
#include "rtutools/AnalyserSession.h"
#include "rtutools/CommsAnalyserCommand.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class korvaneApp;

class korvaneCommsAnalyserDlg : public QDialog, public Korvane32::ICommsAnalyserDialog {
  Q_OBJECT
 public:
  static constexpr int kResourceId = 79;
  static constexpr int kLocalPort = 417;
  static constexpr int kRemotePort = 418;
  static constexpr int kRtuAddress = 40200;
  static constexpr int kPortNumber = 40201;
  static constexpr int kParser = 201;

  korvaneCommsAnalyserDlg(QWidget* parent, int resourceId);

  bool Execute(Korvane32::CommsAnalyserChoice& choice) override;
  // The control with that id, for tests and the walk.
  QWidget* Control(int id) const;
  void Show(const Korvane32::CommsAnalyserChoice& choice);
  void Read(Korvane32::CommsAnalyserChoice& choice) const;

 private:
  QRadioButton* local;
  QRadioButton* remote;
  QLineEdit* address;
  QLineEdit* port;
  QCheckBox* parser;
};

class korvaneCommsAnalyserRemote : public QPlainTextEdit {
  Q_OBJECT
 public:
  korvaneCommsAnalyserRemote(Korvane32::AnalyserSettings settings, korvaneV2Comms& comms,
                             QWidget* parent = nullptr);
  ~korvaneCommsAnalyserRemote() override;

  // The font, read-only, then the session: the capture thread or the link's notifications.
  void SetupWindow();
  // Once, when the window closes: stops the session (the leave request in capture mode).
  void CleanupWindow();
  // A finished line, on the GUI thread.
  void EvAnalyserLine(const std::string& line);
  void AddLine(const std::string& line);

  const Korvane32::AnalyserLineList& Lines() const { return lines; }
  Korvane32::AnalyserSession& Session() { return *session; }
  // The caption the frame shows now (with the pause marker while paused).
  std::string Caption() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowCaption();

  std::string caption;
  Korvane32::AnalyserLineList lines;
  std::unique_ptr<Korvane32::AnalyserSession> session;
  bool cleanedUp = false;
};

// The command: the dialog, the mode request for an RTU port, the window.
// The window, or null when none was opened.
korvaneCommsAnalyserRemote* CmCommsAnalyser(korvaneApp& app, const Korvane32::RtuCommandContext& context,
                                            Korvane32::ICommsAnalyserDialog& dialog);
// The dialog's record while the program runs.
Korvane32::CommsAnalyserChoice& CommsAnalyserRecord();
