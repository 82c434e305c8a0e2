#pragma once
// The Qt half of a configuration dialog: widgets for the controls of its
// model (config/), each named by its control id, kept in step with the model
// both ways. OK asks the model; a refusal shows its message box, puts the
// focus into the refused field with its text selected and keeps the dialog
// open. A dialog class only creates and lays out its widgets; Tab follows the
// layout whatever order they were made in.
#include <QDialog>
#include <map>

#include "config/ConfigDialogModel.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QDialogButtonBox;

class korvaneConfigForm : public QDialog {
  Q_OBJECT

 public:
  korvaneConfigForm(Korvane32::ConfigDialogModel& model, QWidget* parent);
  ~korvaneConfigForm() override;

  Korvane32::ConfigDialogModel& Model() { return model; }
  // The widget of a control id, or nullptr.
  QWidget* Control(int id) const;

  // Pushes the model's texts, selections and states into the widgets.
  void Refresh();
  // Shows a refusal and puts the focus into its field.
  void ShowRefusal(const Korvane32::FieldFailure& failure);
  // After a command: the widgets follow the model, then its refusal (if any) is shown.
  void RefreshAndShow(const Korvane32::Refusal& refused);
  // OK: closes only when the model accepts.
  void accept() override;

 protected:
  // On first showing, Tab is set to go the way the layout reads.
  void showEvent(QShowEvent* event) override;
  // Widgets for the model's controls, named after their ids.
  QLineEdit* MakeEdit(int id);
  // The same for an edit of a class of the dialog's own (a parameter edit).
  QLineEdit* MakeEdit(int id, QLineEdit* edit);
  QComboBox* MakeList(int id);
  QPushButton* MakeButton(int id);
  QCheckBox* MakeCheck(int id);
  QListWidget* MakeListBox(int id);  // lines and selection follow the model
  QLabel* MakeLabel(int id);        // a label whose text or visibility the model changes
  QGroupBox* MakeGroup(int id);     // a group box the model may hide
  QLabel* StaticLabel(const char* text);  // a fixed label of the dialog
  // OK and Cancel, OK the default button.
  QDialogButtonBox* MakeOkCancel();
  // The usual small dialog: its fields above OK and Cancel; shows the model.
  void LayOutWithOkCancel(QLayout* fields);
  // A push button other than OK and Cancel: by default the model's command.
  virtual void OnButton(int id);
  // A double click on a list box line (the line is selected first).
  virtual void OnListDoubleClick(int id) {}
  // Names a widget of the dialog's own making after its control id.
  void Register(int id, QWidget* widget);

 private:
  void ShowLines(QListWidget& list, const Korvane32::ConfigDialogModel::Control& control);
  void FitToShownFields();

  Korvane32::ConfigDialogModel& model;
  std::map<int, QWidget*> widgets;
  bool refreshing = false;
  bool tabOrdered = false;
};
