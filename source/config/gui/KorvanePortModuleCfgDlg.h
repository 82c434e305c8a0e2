#pragma once
// "Module Port Configuration": one port's record; Configure opens the
// settings dialog of the chosen type on the port list's work tables.
#include "config/PortConfigModel.h"
#include "config/gui/KorvaneConfigForm.h"

class korvanePortModuleCfgDlg : public korvaneConfigForm {
  Q_OBJECT

 public:
  korvanePortModuleCfgDlg(Korvane32::PortConfigModel& model, QWidget* parent);

  // Runs the type's settings dialog, or shows why the type has none.
  void CmConfigure();

 protected:
  void OnButton(int id) override;

 private:
  Korvane32::PortConfigModel& port;
};
