#pragma once
// "Site Address And Description": a project site's file (shown, not
// editable), address, name and description, over the transfer record the
// project window fills before each run and reads after OK.
#include <QDialog>

#include "site/ProjectRecords.h"

class QLineEdit;

class korvaneProjectSiteCfg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kResourceId = 66;

  korvaneProjectSiteCfg(QWidget* parent, korvaneProjectSiteCfgXfer& transfer);

  // Takes the fields into the record and closes with OK; an address outside
  // 1 to 249 is refused and the dialog stays open.
  void CmOk();

  QLineEdit* filename;     // 40202
  QLineEdit* address;      // 40200
  QLineEdit* name;         // 40203
  QLineEdit* description;  // 40201

 private:
  korvaneProjectSiteCfgXfer& transfer;
};
