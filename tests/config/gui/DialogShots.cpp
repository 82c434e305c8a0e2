// Writes a picture of each configuration dialog into a folder, for a person
// to check that labels are readable and nothing is clipped.
#include "DialogShot.h"

#include "config/EthernetCfgModel.h"
#include "config/PagerCfgModel.h"
#include "config/PortConfigModel.h"
#include "config/PortSettingsModels.h"
#include "config/gui/KorvanePagerCfgDlg.h"
#include "config/gui/KorvanePortListDlg.h"
#include "config/gui/KorvanePortModuleCfgDlg.h"
#include "config/gui/KorvaneEthernetCfgDlg.h"
#include "config/gui/KorvanePortSettingsDlgs.h"
#include "config/DirectoryListModels.h"
#include "config/InactMonListModel.h"
#include "config/NetListModel.h"
#include "config/gui/KorvaneEntryDlg.h"
#include "config/gui/KorvaneLineListDlg.h"
#include "config/gui/KorvaneMemoryCfgDlg.h"
#include "comms/KorvaneV2Comms.h"
#include "site/KorvaneSiteDocument.h"

using namespace Korvane32;

// Builds a default site with its port work tables, puts sample records into them, then opens one
// dialog after another over models of that data and has Shoot save each picture. Most dialogs get
// a model built just before them, and some records are changed between pictures to bring out
// another state. Without a folder argument the program returns 2 before any dialog is made. Shoot
// reports a picture it cannot save on stderr and goes on, so the result is 0 once every dialog has
// been gone through.
int main(int argc, char** argv) {
  // Qt needs the application object before the first widget is constructed, so it comes ahead of
  // even the argument check.
  QApplication app(argc, argv);
  const std::optional<QDir> named = ShotsFolder(argc, argv, "config_dialog_shots");
  if (!named) return 2;
  const QDir& folder = *named;
  korvaneSiteDocument site;
  site.SetNewSiteDefaults();
  PortWorkTables work;
  for (int n = 0; n < kPortCount; ++n) {
    work.ports[n] = site.ports[n];
    FreeSideRecords(work, n);
  }
  // The tables count from 0 and the port models from 1, so ports[2] is the record of port 3 and
  // ports[3] that of port 4. They are written after the loop, which would overwrite them with the
  // site's defaults.
  work.ports[2] = PortRecord{123, 5, 1, 19200, 10, 20, 0, {2, 0, 1}, 4};
  work.ports[3] = PortRecord{59, 7, 10, 9600, 4, 600, 38, {4, 38, 4}, 5};

  korvanePortListDlg list(work, nullptr);
  Shoot(list, folder, "port-list");
  PortConfigModel port(work, 3);
  port.LoadRecord(work.ports[2]);
  // Selected after LoadRecord, so that the picture shows the user-defined state and not the
  // protocol that came with the record.
  port.SelectItem(PortConfigModel::kProtocol, "User-Defined");
  korvanePortModuleCfgDlg portDialog(port, nullptr);
  Shoot(portDialog, folder, "port-configuration");
  PortConfigModel ethernetPort(work, 4);
  ethernetPort.LoadRecord(work.ports[3]);
  korvanePortModuleCfgDlg ethernetPortDialog(ethernetPort, nullptr);
  Shoot(ethernetPortDialog, folder, "port-configuration-ethernet");

  PstnCfgModel pstn(work.modem[2], 5);
  korvanePSTNCfgDlg pstnDialog(pstn, nullptr);
  Shoot(pstnDialog, folder, "pstn");
  // The same side record and the same dialog class as for "pstn"; only the number given to the
  // model, 18 in place of 5, makes this the second variant.
  PstnCfgModel gprs(work.modem[2], 18);
  korvanePSTNCfgDlg gprsDialog(gprs, nullptr);
  Shoot(gprsDialog, folder, "gprs");
  PLineCfgModel pline(work.modem[2]);
  korvanePLineCfgDlg plineDialog(pline, nullptr);
  Shoot(plineDialog, folder, "pline");
  Y2RadioCfgModel radio(work.modem[2]);
  korvaneY2RadioCfgDlg radioDialog(radio, nullptr);
  Shoot(radioDialog, folder, "zn31-radio");
  SSRadioCfgModel spread(work.modem[2]);
  korvaneSSRadioCfgDlg spreadDialog(spread, nullptr);
  Shoot(spreadDialog, folder, "spread-spectrum");
  TmrCfgModel tmr(work.tmr[1]);
  korvaneTMRCfgDlg tmrDialog(tmr, nullptr);
  Shoot(tmrDialog, folder, "tmr");
  EthernetCfgModel ethernet(work.ethernet[3]);
  korvaneEthernetCfgDlg ethernetDialog(ethernet, nullptr);
  Shoot(ethernetDialog, folder, "ethernet");
  PagerCfgModel pager(site);
  korvanePagerCfgDlg pagerDialog(pager, nullptr);
  Shoot(pagerDialog, folder, "pager");

  // The site's list dialogs with an entry or two, each with its entry dialog.
  InactivityMonitors monitors{};
  // The braces above zero the whole table, so this is the one filled line, and it is the line
  // OpenLine(0) opens for the entry dialog.
  monitors[0] = {3, 10, 1};
  korvaneInactMonListModel monitorList(monitors);
  korvaneLineListDlg monitorDialog(monitorList, nullptr);
  Shoot(monitorDialog, folder, "inactivity-monitors");
  korvaneEntryDlg monitorEntry(*monitorList.OpenLine(0), nullptr);
  Shoot(monitorEntry, folder, "inactivity-monitor");

  NetworkLinks links{};
  links[0] = NetworkLinkEntry{12, 1, 2, 3, 35000, 0xAE, 1 + kCtcssWakeUp, {10, 0, 0, 7}};
  links[1] = NetworkLinkEntry{200, 0, 12, 2, 5000, 0xAF, 0, {}};
  // The measure is asked of the dialog class itself, because the model needs it before a list
  // dialog exists.
  korvaneNetListModel netList(links, korvaneLineListDlg::LineMeasure(nullptr));
  korvaneLineListDlg netDialog(netList, nullptr);
  Shoot(netDialog, folder, "network-list");
  korvaneEntryDlg linkEntry(*netList.OpenLine(0), nullptr);
  Shoot(linkEntry, folder, "network-link");

  PhoneDirectoryWork phones{site.phoneDirectory, site.siteAddress};
  site.phoneDirectory[0] = PhoneDirectoryEntry{3, "0400123456", "0299998888"};
  korvanePhoneDirModel phoneList(phones, korvaneLineListDlg::LineMeasure(nullptr));
  korvaneLineListDlg phoneDialog(phoneList, nullptr);
  Shoot(phoneDialog, folder, "phone-directory");
  korvaneEntryDlg phoneEntry(*phoneList.OpenLine(0), nullptr);
  Shoot(phoneEntry, folder, "phone-entry");

  TmrDirectoryWork tmrs{};
  tmrs.entries[0] = TmrDirectoryEntry{12, 3, {}, 4567};
  korvaneTMRDirModel tmrList(tmrs);
  korvaneLineListDlg tmrListDialog(tmrList, nullptr);
  Shoot(tmrListDialog, folder, "tmr-directory");
  korvaneEntryDlg tmrEntry(*tmrList.OpenLine(0), nullptr);
  Shoot(tmrEntry, folder, "tmr-entry");

  // Works on a copy, so the changes made to it further down stay out of the site's own
  // configuration.
  MemoryConfig memory = site.memoryConfig;
  korvaneMemoryCfgModel memoryModel(memory, site);
  korvaneV2Comms link;
  korvaneMemoryCfgDlg memoryDialog(memoryModel, link, nullptr);
  Shoot(memoryDialog, folder, "memory");
  const RtuMemoryStatus vk42{0xE0, 0x20, 0xF1, 0x32};
  korvaneMemoryUsageDlg usage(memory, vk42, nullptr);
  Shoot(usage, folder, "memory-usage");
  // Changed only after the first usage picture is saved, so the two usage dialogs show different
  // configurations. The |= adds the flag and leaves the other bits of imageStart as they were.
  memory.imageSize = 32;
  memory.imageStart |= MemoryConfig::kFlagBit;
  const RtuMemoryStatus zn31{0xC0, 0x20, 0xF1, 0x32};
  korvaneZn31MemoryUsageDlg zn31Usage(memory, zn31, nullptr);
  Shoot(zn31Usage, folder, "memory-usage-zn31");
  return 0;
}
