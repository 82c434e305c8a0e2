#pragma once
// "Comms Terminal": where the terminal types to (the PC's own link or a
// port of an RTU) and how it shows what comes back.
#include <QDialog>

#include "rtutools/TerminalSession.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

class korvaneTerminalDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kResourceId = 80;
  static constexpr int kLocalPort = 417;
  static constexpr int kRemotePort = 418;
  static constexpr int kRtuAddress = 40200;
  static constexpr int kPortNumber = 40201;
  static constexpr int kEcho = 201;
  static constexpr int kVt100 = 202;

  korvaneTerminalDlg(QWidget* parent, int resourceId);

  // Shows `choice`, runs modally and, on OK, writes the fields back.
  bool Execute(Korvane32::TerminalChoice& choice);

 private:
  QRadioButton* localPort;
  QRadioButton* remotePort;
  QLineEdit* rtuAddress;
  QLineEdit* portNumber;
  QCheckBox* echo;
  QCheckBox* vt100;
};
