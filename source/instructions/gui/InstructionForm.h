#pragma once
// The window of every instruction dialog, built from its family's table in
// the arrangement of its template: a label and a control per field, the
// multi-copy's pairs in two columns, the function blocks' numbered rows in
// the group "Variables", the process calculations' group boxes; OK, Cancel
// and Help (also F1). Every edit but the comment picks a variable on a double
// click; in the families that take it, a point chosen in the first operand
// field becomes the comment.
#include "config/gui/KorvaneConfigForm.h"
#include "instructions/InstructionDialog.h"

class QGridLayout;
class QKeyEvent;

class korvaneInstructionForm : public korvaneConfigForm {
  Q_OBJECT

 public:
  korvaneInstructionForm(Korvane32::InstructionDialog& dialog, QWidget* parent);

  // Help at the instruction's context.
  void CmHelp();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget* MakeField(const Korvane32::FieldSpec& field);
  QWidget* FieldLabel(const Korvane32::FieldSpec& field);
  QLayout* ArrangeRows();
  QLayout* ArrangeCopyPairs();
  QLayout* ArrangeVariables();
  QLayout* ArrangeGroups();
  void AddRow(QGridLayout& grid, int row, int column, const Korvane32::FieldSpec& field);
  void EvPointSelected(int id);

  Korvane32::InstructionDialog& dialog;
};

// Registers the instruction dialogs with the ladder editor.
void RegisterInstructionDialogs();
