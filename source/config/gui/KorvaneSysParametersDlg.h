#pragma once
// "RTU System Parameters": RTU type, scan interval, system id, registers,
// comms parameters and I/O power saving of a site.
#include "config/SysParametersModel.h"
#include "config/gui/KorvaneConfigForm.h"

class KorvaneSysParameters : public korvaneConfigForm {
  Q_OBJECT

 public:
  KorvaneSysParameters(Korvane32::SysParametersModel& model, QWidget* parent);
};

// Runs the dialog on the texts; true for OK (the texts then hold what was typed).
bool RunSysParametersDialog(Korvane32::SysParameterFields& fields, QWidget* parent);
