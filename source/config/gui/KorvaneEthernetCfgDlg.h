#pragma once
// "Ethernet Port Configuration": IP address, gateway, subnet mask and IP type
// of an Ethernet port, opened by the port configuration dialog's Configure.
#include "config/EthernetCfgModel.h"
#include "config/gui/KorvaneConfigForm.h"

class korvaneEthernetCfgDlg : public korvaneConfigForm {
  Q_OBJECT

 public:
  korvaneEthernetCfgDlg(Korvane32::EthernetCfgModel& model, QWidget* parent);
};
