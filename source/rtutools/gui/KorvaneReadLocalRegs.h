#pragma once
// The dialog "Read RTU Variables to file": which groups of RTU variables a
// new register file gets (local registers, event-log pointers, comms
// counters), shown from and left in the shared transfer record.
#include <QDialog>

#include "rtutools/RegisterFileCommands.h"

class QCheckBox;

class korvaneReadLocalRegs : public QDialog, public Korvane32::IReadLocalRegsDialog {
  Q_OBJECT
 public:
  static constexpr int kResourceId = 72;
  static constexpr int kLocalRegisters = 201;
  static constexpr int kEventLogPointers = 202;
  static constexpr int kCommsCounters = 203;

  korvaneReadLocalRegs(QWidget* parent, int resourceId);

  bool Execute(Korvane32::korvaneReadLocalRegsXfer& transfer) override;

  QCheckBox* Box(int id) const;

 private:
  QCheckBox* localRegisters;
  QCheckBox* eventLogPointers;
  QCheckBox* commsCounters;
};
