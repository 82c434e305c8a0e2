#pragma once
// "Variables List" and its two small dialogs, "Add Variable" and "Replicate
// Variables". The list changes the site at once; it closes with "&Close".
#include <memory>

#include "config/VariablesListModel.h"
#include "config/gui/KorvaneConfigForm.h"

class korvaneVariableAddDlg : public korvaneConfigForm {
  Q_OBJECT
 public:
  korvaneVariableAddDlg(Korvane32::VariableAddModel& model, QWidget* parent);
};

class korvaneVariableReplicateDlg : public korvaneConfigForm {
  Q_OBJECT
 public:
  korvaneVariableReplicateDlg(Korvane32::VariableReplicateModel& model, QWidget* parent);
};

class korvaneVariablesList : public korvaneConfigForm {
  Q_OBJECT

 public:
  korvaneVariablesList(korvaneSiteDocument& site, QWidget* parent);
  ~korvaneVariablesList() override;

  void CmAddVariable();
  void CmDeleteVariable();
  void CmModifyVariable();
  void CmReplicate();
  void GenerateFromModules();
  void ImportLadderVariables();

 protected:
  void OnButton(int id) override;

 private:
  korvaneVariablesList(std::unique_ptr<Korvane32::VariablesListModel> model, QWidget* parent);
  Korvane32::VariableDialogRun Runner();

  std::unique_ptr<Korvane32::VariablesListModel> variables;
};

// Runs the variables list on the site.
void RunVariablesList(korvaneSiteDocument& site, QWidget* parent);
