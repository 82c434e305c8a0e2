#pragma once
// The register bit editor: a modal dialog (resource 31) with one button per
// bit and the bits' state boxes drawn by its Korvane32::BinaryRegisterEditor,
// polling on timer 48 while it is the active window.
#include <QDialog>
#include <array>

#include "monitor/BinaryRegisterEditor.h"
#include "monitor/gui/DisplayListPainter.h"
#include "monitor/PollerTimer.h"

class QPushButton;

class korvaneSetBinaryRegister : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kResourceId = 31;

  korvaneSetBinaryRegister(QWidget* parent, int address, int rtuNumber, int resourceId,
                           Korvane32::LinkPoller& poller);
  ~korvaneSetBinaryRegister() override;

  // Runs modally: the set-up starts timer 48 at 1 ms for the first poll.
  int Execute();
  void SetupWindow();
  void EvTimer(int timerId);
  void ToggleBit(int bit);
  // "OK": stops the timer and ends the dialog.
  void CmOk();

  Korvane32::BinaryRegisterEditor& Editor() { return editor; }
  QPushButton* BitButton(int bit) const { return bits[static_cast<std::size_t>(bit)]; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void reject() override { CmOk(); }

 private:
  Korvane32::PollerTimer timer;
  Korvane32::BinaryRegisterEditor editor;
  std::array<QPushButton*, Korvane32::BinaryRegisterEditor::kBits> bits{};
  Korvane32::TextShapes shapes;
};
