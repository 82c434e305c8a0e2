#pragma once
// The window of every instruction dialog, built from its family's table: a
// label and a control per field (parameter fields are TEditParams), OK and
// Cancel. A point chosen in the first operand field becomes the comment.
#include "config/gui/KorvaneConfigForm.h"
#include "instructions/InstructionDialog.h"

class korvaneInstructionForm : public korvaneConfigForm {
  Q_OBJECT

 public:
  korvaneInstructionForm(Korvane32::InstructionDialog& dialog, QWidget* parent);

 private:
  QWidget* MakeField(const Korvane32::FieldSpec& field);
  void EvPointSelected(int id);

  Korvane32::InstructionDialog& dialog;
};

// Registers the instruction dialogs with the ladder editor.
void RegisterInstructionDialogs();
