#pragma once
// "I/O Modules List": the site's module entries in a fixed-pitch list, with
// Add, Delete, Configure (also a double click) and the list read from the RTU.
#include "config/IOModulesListModel.h"
#include "config/gui/KorvaneConfigForm.h"

class korvaneIOModulesList : public korvaneConfigForm {
  Q_OBJECT

 public:
  korvaneIOModulesList(Korvane32::IOModulesListModel& model, QWidget* parent);

  void CmAddModule();
  void CmDeleteModule();
  void CmConfigureModule();
  void ImportFromRtu();

 protected:
  void OnButton(int id) override;
  void OnListDoubleClick(int id) override;

 private:
  Korvane32::IOModulesListModel& modules;
};

// Runs the module list on the site; the site changes only on OK.
bool RunIOModulesList(korvaneSiteDocument& site, korvaneV2Comms& comms, QWidget* parent);
