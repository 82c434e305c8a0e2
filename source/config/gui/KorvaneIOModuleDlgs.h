#pragma once
// The dialogs that add one I/O module entry or configure it, one per module
// family, over the models of config/IOModuleConfigModels.h.
#include "config/IOModuleConfigModels.h"
#include "config/gui/KorvaneConfigForm.h"

class korvaneIOModuleAddDlg : public korvaneConfigForm {
  Q_OBJECT
 public:
  korvaneIOModuleAddDlg(Korvane32::IOModuleAddModel& model, QWidget* parent);
};

class korvaneIOModuleConfigDlg : public korvaneConfigForm {
  Q_OBJECT
 public:
  korvaneIOModuleConfigDlg(Korvane32::IOModuleGenericConfigModel& model, QWidget* parent);
};

class korvaneQA34ModuleConfigDlg : public korvaneConfigForm {
  Q_OBJECT
 public:
  korvaneQA34ModuleConfigDlg(Korvane32::QA34ModuleConfigModel& model, QWidget* parent);
};

class korvaneQU32ModuleConfigDlg : public korvaneConfigForm {
  Q_OBJECT
 public:
  korvaneQU32ModuleConfigDlg(Korvane32::QU32ModuleConfigModel& model, QWidget* parent);
};

class korvaneQA40ModuleConfigDlg : public korvaneConfigForm {
  Q_OBJECT
 public:
  korvaneQA40ModuleConfigDlg(Korvane32::QA40ModuleConfigModel& model, QWidget* parent);
};

class korvaneFY41ModuleConfigDlg : public korvaneConfigForm {
  Q_OBJECT
 public:
  korvaneFY41ModuleConfigDlg(Korvane32::FY41ModuleConfigModel& model, QWidget* parent);
};

namespace Korvane32 {

class korvaneQD40ModuleConfigDlg : public korvaneConfigForm {
  Q_OBJECT
 public:
  korvaneQD40ModuleConfigDlg(QD40ModuleConfigModel& model, QWidget* parent);
};

}  // namespace Korvane32

// Runs the dialog of a module model (its resource number says which); true for OK.
bool RunModuleDialog(Korvane32::ConfigDialogModel& model, int resource, QWidget* parent);
