// Tab in every site configuration dialog goes the way the dialog reads: top
// to bottom, then left to right, a group box's fields together. The order
// expected comes from where each dialog's widgets stand, in the states that
// show or hide fields (a port type's settings, an Ethernet port, a module's
// own parameters).
#include <gtest/gtest.h>

#include <QDialog>
#include <functional>
#include <memory>

#include "FocusOrder.h"
#include "ModuleRecord.h"
#include "GuiTestApp.h"
#include "ScriptedPrompter.h"
#include "comms/KorvaneV2Comms.h"
#include "config/DirectoryListModels.h"
#include "config/EthernetCfgModel.h"
#include "config/IOModuleConfigModels.h"
#include "config/IOModulesListModel.h"
#include "config/IOPointsListModel.h"
#include "config/InactMonListModel.h"
#include "config/MemoryCfgModel.h"
#include "config/NetListModel.h"
#include "config/PagerCfgModel.h"
#include "config/PortConfigModel.h"
#include "config/PortSettingsModels.h"
#include "config/SiteAddressModel.h"
#include "config/SysParametersModel.h"
#include "config/VariablesListModel.h"
#include "config/gui/KorvaneEntryDlg.h"
#include "config/gui/KorvaneEthernetCfgDlg.h"
#include "config/gui/KorvaneIOModuleDlgs.h"
#include "config/gui/KorvaneIOModulesList.h"
#include "config/gui/KorvaneIOPointsList.h"
#include "config/gui/KorvaneLineListDlg.h"
#include "config/gui/KorvaneMemoryCfgDlg.h"
#include "config/gui/KorvanePagerCfgDlg.h"
#include "config/gui/KorvanePortListDlg.h"
#include "config/gui/KorvanePortModuleCfgDlg.h"
#include "config/gui/KorvanePortSettingsDlgs.h"
#include "config/gui/KorvaneSiteAddressDlg.h"
#include "config/gui/KorvaneSysParametersDlg.h"
#include "config/gui/KorvaneVariablesList.h"
#include "config/tables/PortTables.h"
#include "site/KorvaneSiteDocument.h"

using namespace Korvane32;

namespace {

// A site with something in every list, and the work tables of its ports:
// port 3 a serial port on a module, port 4 an Ethernet port.
class ConfigTabOrder : public testing::Test {
 protected:
  // Runs afresh for each test, since the framework makes a new fixture object every time; changes
  // a test makes to the site or tables do not reach the next one. The members below, modules among
  // them, are already initialised when this body starts.
  ConfigTabOrder() {
    // The application has to exist before a test constructs its first dialog.
    guitest::App();
    site.SetNewSiteDefaults();
    for (int n = 0; n < kPortCount; ++n) {
      work.ports[n] = site.ports[n];
      FreeSideRecords(work, n);
    }
    // Index 2 is port 3 and index 3 is port 4, which PortDialogs opens by those numbers. Set after
    // the loop, since the loop copies the site's defaults over every port.
    work.ports[2] = PortRecord{123, 5, 1, 19200, 10, 20, 0, {2, 0, 1}, 4};
    work.ports[3] = PortRecord{59, 7, 10, 9600, 4, 600, 38, {4, 38, 4}, 5};
    for (const IOModuleRecord& record : modules) site.ioModules[site.ioModuleCount++] = record;
    site.AddVariable("LEVEL", kVarInt, "#R12", "Tank level");
    site.AddVariable("PUMP_RUN", kVarBit, "#DO3.9", "Pump running");
    monitors[0] = {3, 10, 1};
    links[0] = NetworkLinkEntry{12, 1, 2, 3, 35000, 0xAE, 1 + kCtcssWakeUp, {10, 0, 0, 7}};
    site.phoneDirectory[0] = PhoneDirectoryEntry{3, "0400123456", "0299998888"};
    tmrs.entries[0] = TmrDirectoryEntry{12, 3, {}, 4567};
  }

  // Shows the dialog and compares its Tab order with its reading order.
  static void Check(QDialog& dialog, const std::string& what = {}) {
    // Puts the dialog's name into any failure message. Callers that loop over cases set their own
    // trace and leave this one empty.
    SCOPED_TRACE(what);
    dialog.show();
    // A window may become visible only after events have run, so this waits for it. On failure the
    // assertion leaves Check alone, and the test carries on with its next dialog.
    ASSERT_TRUE(guitest::WaitFor([&] { return dialog.isVisible(); }));
    const guitest::TabAndReadingOrder orders = guitest::TabOrderAgainstLayout(dialog);
    // Two empty lists would compare equal, so without this line a dialog in which no field was
    // found would pass.
    EXPECT_FALSE(orders.reading.empty());
    EXPECT_EQ(orders.tab, orders.reading) << "Tab:\n" << guitest::Lines(orders.tab) << "as read:\n"
                                          << guitest::Lines(orders.reading);
    dialog.hide();
  }

  // A dialog over its model, with no parent window.
  template <class Dialog, class Model>
  static void CheckOver(Model& model, const std::string& what) {
    // The dialog type is named by the caller and the model type deduced, so a call names just the
    // dialog, as in CheckOver<korvanePagerCfgDlg>(pager, "pager").
    Dialog dialog(model, nullptr);
    Check(dialog, what);
  }

  // A module's own dialog, over the entry the modules list would hand it.
  template <class Model, class Dialog>
  static void CheckModule(const IOModuleRecord& record, const std::string& what) {
    // The entry and the model stay alive as locals until CheckOver has returned and its dialog is
    // gone. The template arguments run model first, then dialog, so that the dialog can be passed
    // on by name.
    IOModuleEntry entry = EntryOf(record);
    Model model(entry);
    CheckOver<Dialog>(model, what);
  }

  // Must stay declared before `installed`, which is initialised from it: members are built in this
  // order and destroyed in reverse, so the prompter outlives its installation.
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter installed{prompter};
  korvaneSiteDocument site;
  PortWorkTables work;
  // The size is spelled out because a member array cannot take its bound from its initialiser.
  // Adding a module means changing the 6 too.
  const IOModuleRecord modules[6] = {Module(1, 30, {}),     Module(2, 1, {2}),
                                     Module(3, 12, {0x80}), Module(4, 19, {0x89}),
                                     Module(5, 9, {1, 0, 0, 0, 0, 0, 0x10, 0x23}), Module(6, 95, {1, 65})};
  InactivityMonitors monitors{};
  NetworkLinks links{};
  TmrDirectoryWork tmrs{};
};

TEST_F(ConfigTabOrder, SystemDialogs) {
  SysParameterFields parameters;
  SysParametersModel parametersModel(parameters);
  KorvaneSysParameters parametersDialog(parametersModel, nullptr);
  Check(parametersDialog, "system parameters");

  SiteAddressFields address;
  SiteAddressModel addressModel(address);
  CheckOver<korvaneSiteAddress>(addressModel, "site address");

  // A copy, so nothing done to it here touches the site's configuration.
  MemoryConfig memory = site.memoryConfig;
  korvaneMemoryCfgModel memoryModel(memory, site);
  korvaneV2Comms link;
  // Constructed by hand, as this dialog takes a comms object besides the model and CheckOver
  // passes only a model and a null parent. The usage dialog below likewise takes a status as well.
  korvaneMemoryCfgDlg memoryDialog(memoryModel, link, nullptr);
  Check(memoryDialog, "memory");
  const RtuMemoryStatus vk42{0xE0, 0x20, 0xF1, 0x32};
  korvaneMemoryUsageDlg usage(memory, vk42, nullptr);
  Check(usage, "memory usage");

  PagerCfgModel pager(site);
  CheckOver<korvanePagerCfgDlg>(pager, "pager");
}

TEST_F(ConfigTabOrder, PortDialogs) {
  // The work tables themselves stand in the model's place for this dialog.
  CheckOver<korvanePortListDlg>(work, "port list");

  struct PortCase {
    const char* what;
    int port;  // 1-based
    // Null keeps the protocol that came with the record; a name is selected after loading and
    // brings up the fields that belong to it.
    const char* protocol;
  } ports[] = {
      {"serial port", 3, nullptr},
      {"serial port, user-defined protocol", 3, "User-Defined"},
      {"Ethernet port", 4, nullptr},
  };
  for (const PortCase& c : ports) {
    SCOPED_TRACE(c.what);
    PortConfigModel model(work, c.port);
    // The model's port number counts from 1 and the table from 0, so port 3 loads ports[2].
    model.LoadRecord(work.ports[c.port - 1]);
    if (c.protocol) model.SelectItem(PortConfigModel::kProtocol, c.protocol);
    korvanePortModuleCfgDlg dialog(model, nullptr);
    Check(dialog);
  }

  PstnCfgModel pstn(work.modem[2], 5);
  CheckOver<korvanePSTNCfgDlg>(pstn, "PSTN");
  // Same record and dialog as the line above, with 18 in place of 5 for the other variant.
  PstnCfgModel gprs(work.modem[2], 18);
  CheckOver<korvanePSTNCfgDlg>(gprs, "GPRS");
  PLineCfgModel pline(work.modem[2]);
  CheckOver<korvanePLineCfgDlg>(pline, "power line");
  Y2RadioCfgModel radio(work.modem[2]);
  CheckOver<korvaneY2RadioCfgDlg>(radio, "radio");
  SSRadioCfgModel spread(work.modem[2]);
  CheckOver<korvaneSSRadioCfgDlg>(spread, "spread spectrum");
  TmrCfgModel tmr(work.tmr[1]);
  CheckOver<korvaneTMRCfgDlg>(tmr, "TMR");
  EthernetCfgModel ethernet(work.ethernet[3]);
  CheckOver<korvaneEthernetCfgDlg>(ethernet, "Ethernet");
}

TEST_F(ConfigTabOrder, ListsAndTheirEntries) {
  // The models are named locals because the table below holds references to them, and they have to
  // last through the loop.
  korvaneInactMonListModel monitorList(monitors);
  korvaneNetListModel netList(links, korvaneLineListDlg::LineMeasure(nullptr));
  PhoneDirectoryWork phones{site.phoneDirectory, site.siteAddress};
  korvanePhoneDirModel phoneList(phones, korvaneLineListDlg::LineMeasure(nullptr));
  korvaneTMRDirModel tmrList(tmrs);
  struct ListCase {
    const char* what;
    // A reference to the common base lets one loop serve four model types. It also stays usable
    // for changes through the const loop variable, since constness does not reach through a
    // reference member.
    LineListModel& model;
  } lists[] = {
      {"inactivity monitors", monitorList},
      {"network list", netList},
      {"phone directory", phoneList},
      {"TMR directory", tmrList},
  };
  for (const ListCase& c : lists) {
    SCOPED_TRACE(c.what);
    korvaneLineListDlg dialog(c.model, nullptr);
    Check(dialog);
    // Opens the first line, which the fixture has filled for each of the four lists.
    korvaneEntryDlg entry(*c.model.OpenLine(0), nullptr);
    Check(entry);
  }
}

TEST_F(ConfigTabOrder, ModulesVariablesAndPoints) {
  IOModulesListModel list(site, theComms);
  CheckOver<korvaneIOModulesList>(list, "I/O modules list");
  IOModuleAddModel add;
  CheckOver<korvaneIOModuleAddDlg>(add, "add module");

  // The record is a temporary; it lasts until the call is over, which covers the whole check.
  CheckModule<IOModuleGenericConfigModel, korvaneIOModuleConfigDlg>(Module(7, 3, {}), "module");
  // Indexes run one below the slots, so modules[1] is slot 2. Model and dialog types have to suit
  // the record's module type.
  CheckModule<QA34ModuleConfigModel, korvaneQA34ModuleConfigDlg>(modules[1], "QA-34");
  CheckModule<QU32ModuleConfigModel, korvaneQU32ModuleConfigDlg>(modules[2], "output module");
  CheckModule<QA40ModuleConfigModel, korvaneQA40ModuleConfigDlg>(modules[3], "QA-40");
  CheckModule<QD40ModuleConfigModel, korvaneQD40ModuleConfigDlg>(modules[4], "QD-40");
  CheckModule<FY41ModuleConfigModel, korvaneFY41ModuleConfigDlg>(modules[5], "FY-4x");

  // The site document is passed as the model, as this list dialog works on it directly.
  CheckOver<korvaneVariablesList>(site, "variables list");
  VariableAddModel addVariable;
  CheckOver<korvaneVariableAddDlg>(addVariable, "add variable");
  VariableReplicateModel replicate("PUMP1", "Integer ", "#R5", "Pump 1");
  CheckOver<korvaneVariableReplicateDlg>(replicate, "replicate variables");

  IOPointAddModel point;
  CheckOver<korvaneIOPointAddDlg>(point, "add I/O point");
}

}  // namespace
