// Writes a picture of each module, variables and I/O points dialog into a
// folder, for a person to check that labels are readable and nothing is clipped.
#include "DialogShot.h"
#include "ModuleRecord.h"

#include "comms/KorvaneV2Comms.h"
#include "config/gui/KorvaneIOModuleDlgs.h"
#include "config/gui/KorvaneIOModulesList.h"
#include "config/gui/KorvaneVariablesList.h"
#include "site/KorvaneSiteDocument.h"

using namespace Korvane32;

// Fills a default site with six sample modules and later three variables, then shows the module
// list, the add dialog, a settings dialog for each of several module types and the variable
// dialogs, each saved through Shoot. A settings dialog works on a model over an entry made by
// EntryOf from one record, so entry, model and dialog are declared in that order and destroyed in
// reverse. The result is 2 when no folder is named and 0 after the last picture.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const std::optional<QDir> named = ShotsFolder(argc, argv, "module_dialog_shots");
  if (!named) return 2;
  const QDir& folder = *named;
  korvaneSiteDocument site;
  site.SetNewSiteDefaults();
  // Module takes a slot counted from 1 and stores it less one, so Module(1, ...) has slot 0 in its
  // record. The listed bytes fill params from the front.
  const IOModuleRecord modules[] = {Module(1, 30, {}), Module(2, 1, {2}), Module(3, 12, {0x80}),
                                    Module(4, 19, {0x89}), Module(5, 9, {1, 0, 0, 0, 0, 0, 0x10, 0x23}),
                                    Module(6, 95, {1, 65})};
  // Appends each record at the current count and raises the count in the same step, so the list
  // model built next finds them all.
  for (const IOModuleRecord& record : modules) site.ioModules[site.ioModuleCount++] = record;

  IOModulesListModel list(site, theComms);
  korvaneIOModulesList listDialog(list, nullptr);
  Shoot(listDialog, folder, "io-modules-list");
  IOModuleAddModel add;
  korvaneIOModuleAddDlg addDialog(add, nullptr);
  Shoot(addDialog, folder, "io-module-add");
  // Slot 7 is made on the spot and is not added to the site, so it does not appear in the list
  // picture.
  IOModuleEntry generic = EntryOf(Module(7, 3, {}));
  IOModuleGenericConfigModel genericModel(generic);
  korvaneIOModuleConfigDlg genericDialog(genericModel, nullptr);
  Shoot(genericDialog, folder, "io-module-generic");
  // The array index is one below the slot: modules[1] is the module of slot 2.
  IOModuleEntry qa34 = EntryOf(modules[1]);
  QA34ModuleConfigModel qa34Model(qa34);
  korvaneQA34ModuleConfigDlg qa34Dialog(qa34Model, nullptr);
  Shoot(qa34Dialog, folder, "io-module-qa34");
  IOModuleEntry output = EntryOf(modules[2]);
  QU32ModuleConfigModel outputModel(output);
  korvaneQU32ModuleConfigDlg outputDialog(outputModel, nullptr);
  Shoot(outputDialog, folder, "io-module-output");
  IOModuleEntry qa40 = EntryOf(modules[3]);
  QA40ModuleConfigModel qa40Model(qa40);
  korvaneQA40ModuleConfigDlg qa40Dialog(qa40Model, nullptr);
  Shoot(qa40Dialog, folder, "io-module-qa40");
  IOModuleEntry qd40 = EntryOf(modules[4]);
  QD40ModuleConfigModel qd40Model(qd40);
  korvaneQD40ModuleConfigDlg qd40Dialog(qd40Model, nullptr);
  Shoot(qd40Dialog, folder, "io-module-qd40");
  IOModuleEntry fy = EntryOf(modules[5]);
  FY41ModuleConfigModel fyModel(fy);
  korvaneFY41ModuleConfigDlg fyDialog(fyModel, nullptr);
  Shoot(fyDialog, folder, "io-module-fy4x");

  // Added before the list dialog is constructed, so that it opens with rows to show. The three
  // differ in type and in address form.
  site.AddVariable("LEVEL", kVarInt, "#R12", "Tank level");
  site.AddVariable("PUMP_RUN", kVarBit, "#DO3.9", "Pump running");
  site.AddVariable("FLOW", kVarReal, "#F10", "Flow rate");
  // This dialog takes the site document directly, with no model between them.
  korvaneVariablesList variables(site, nullptr);
  Shoot(variables, folder, "variables-list");
  VariableAddModel addVariable;
  korvaneVariableAddDlg addVariableDialog(addVariable, nullptr);
  Shoot(addVariableDialog, folder, "variable-add");
  VariableReplicateModel replicate("PUMP1", "Integer ", "#R5", "Pump 1");
  korvaneVariableReplicateDlg replicateDialog(replicate, nullptr);
  Shoot(replicateDialog, folder, "variable-replicate");
  return 0;
}
