// Writes a picture of each configuration dialog into a folder, for a person
// to check that labels are readable and nothing is clipped.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>

#include "config/EthernetCfgModel.h"
#include "config/PagerCfgModel.h"
#include "config/PortConfigModel.h"
#include "config/PortSettingsModels.h"
#include "config/gui/KorvanePagerCfgDlg.h"
#include "config/gui/KorvanePortListDlg.h"
#include "config/gui/KorvanePortModuleCfgDlg.h"
#include "config/gui/KorvaneEthernetCfgDlg.h"
#include "config/gui/KorvanePortSettingsDlgs.h"
#include "site/KorvaneSiteDocument.h"

using namespace Korvane32;

namespace {

void Shoot(QDialog& dialog, const QDir& folder, const char* name) {
  dialog.show();
  QApplication::processEvents();
  const QString path = folder.filePath(QString::fromLatin1(name) + ".png");
  if (!dialog.grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  dialog.hide();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: config_dialog_shots <folder>\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  korvaneSiteDocument site;
  site.SetNewSiteDefaults();
  PortWorkTables work;
  for (int n = 0; n < kPortCount; ++n) {
    work.ports[n] = site.ports[n];
    FreeSideRecords(work, n);
  }
  work.ports[2] = PortRecord{123, 5, 1, 19200, 10, 20, 0, {2, 0, 1}, 4};
  work.ports[3] = PortRecord{59, 7, 10, 9600, 4, 600, 38, {4, 38, 4}, 5};

  korvanePortListDlg list(work, nullptr);
  Shoot(list, folder, "port-list");
  PortConfigModel port(work, 3);
  port.LoadRecord(work.ports[2]);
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
  return 0;
}
