#pragma once
// The settings dialogs of a port type, opened by the port configuration
// dialog's Configure button: PSTN/GPRS/GPRS2, radio/private line, ZN-31
// radio port, spread spectrum radio and TMR (Ethernet has a file of its own).
#include "config/PortConfigModel.h"
#include "config/gui/KorvaneConfigForm.h"

namespace Korvane32 {
class PstnCfgModel;
class PLineCfgModel;
class Y2RadioCfgModel;
class SSRadioCfgModel;
class TmrCfgModel;
}  // namespace Korvane32

class korvanePSTNCfgDlg : public korvaneConfigForm {
  Q_OBJECT
 public:
  korvanePSTNCfgDlg(Korvane32::PstnCfgModel& model, QWidget* parent);
};

class korvanePLineCfgDlg : public korvaneConfigForm {
  Q_OBJECT
 public:
  korvanePLineCfgDlg(Korvane32::PLineCfgModel& model, QWidget* parent);
};

class korvaneY2RadioCfgDlg : public korvaneConfigForm {
  Q_OBJECT
 public:
  korvaneY2RadioCfgDlg(Korvane32::Y2RadioCfgModel& model, QWidget* parent);
};

class korvaneSSRadioCfgDlg : public korvaneConfigForm {
  Q_OBJECT
 public:
  korvaneSSRadioCfgDlg(Korvane32::SSRadioCfgModel& model, QWidget* parent);
};

class korvaneTMRCfgDlg : public korvaneConfigForm {
  Q_OBJECT
 public:
  korvaneTMRCfgDlg(Korvane32::TmrCfgModel& model, QWidget* parent);
};

// Runs the settings dialog of `settings` modally on its model; true for OK.
bool RunPortSettingsDialog(Korvane32::PortSettings settings, Korvane32::ConfigDialogModel& model, QWidget* parent);
