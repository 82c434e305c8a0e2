#pragma once
// The clock dialog "Real Time Clock": the date (DD/MM/YYYY) and time
// (HH:MM:SS) to set in the RTU, shown from and left in the shared transfer.
#include <QDialog>

#include "rtutools/RtuClockCommand.h"

class QLineEdit;

class korvaneRTClock : public QDialog, public Korvane32::IRtClockDialog {
  Q_OBJECT
 public:
  static constexpr int kResourceId = 15;
  static constexpr int kDateEdit = 40226;
  static constexpr int kTimeEdit = 40227;

  korvaneRTClock(QWidget* parent, int resourceId);

  // Shows the transfer's texts; on OK leaves the edited ones there.
  bool Execute(Korvane32::RtClockTransfer& transfer) override;

  QLineEdit* DateEdit() const { return date; }
  QLineEdit* TimeEdit() const { return time; }

 private:
  QLineEdit* date;
  QLineEdit* time;
};
