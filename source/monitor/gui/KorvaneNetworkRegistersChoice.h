#pragma once
// The network register chooser (resource 28): the network RTU's number and
// the kind of register, asked before a network register window opens.
#include <QDialog>
#include <cstdint>

class QLineEdit;
class QRadioButton;

// What the dialog shows again at its next opening: the number typed last.
struct korvaneNetworkRegistersChoiceXfer {
  char rtuText[4] = {};
  std::uint16_t registers = 1;
  std::uint16_t digitals = 0;
  std::uint16_t analogs = 0;
};

class korvaneNetworkRegistersChoice : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kResourceId = 28;
  static constexpr int kRtuEdit = 40289;

  korvaneNetworkRegistersChoice(QWidget* parent, int resourceId);

  // "OK": a number from 1 to 249 ends the dialog; anything else is refused and the dialog stays.
  void CmOk();

  std::uint8_t rtuNumber = 0;
  std::uint8_t kind = 1;  // 1 registers, 2 digitals, 3 analogs

  QLineEdit* RtuEdit() const { return rtuEdit; }
  QRadioButton* KindButton(int chosen) const;

 private:
  QLineEdit* rtuEdit = nullptr;
  QRadioButton* kinds[3] = {};
};
