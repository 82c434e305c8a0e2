#pragma once
// The dialog of one list entry: its labelled fields in a column, OK and
// Cancel, built from the entry's model.
#include "config/EntryDialogModel.h"
#include "config/gui/KorvaneConfigForm.h"

class korvaneEntryDlg : public korvaneConfigForm {
  Q_OBJECT

 public:
  korvaneEntryDlg(Korvane32::EntryDialogModel& model, QWidget* parent);
};
