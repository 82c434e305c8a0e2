#pragma once
// The modal "Logic Compiler Target" dialog: four radio buttons over the
// program's CompileTargetChoice. It opens showing the current choice; OK
// stores the chosen button and logs it, Cancel leaves the choice alone.
#include <QDialog>

class QRadioButton;

class CompileTargetDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kResourceId = 70;
  static constexpr int kFirstButtonId = 417;  // 417 to 420

  explicit CompileTargetDlg(QWidget* parent);

  // Stores the buttons' states in CompileTargetChoice, closes the dialog and
  // logs the target chosen.
  void CmOk();

  QRadioButton* Button(int index) const { return buttons[index]; }

 private:
  QRadioButton* buttons[4];
};
