#pragma once
// The dialog "Download Firmware Driver": where the driver goes (flash or
// SRAM), at which offset in kB, with the driver's size and the RTU's driver
// areas shown above; shown from and left in the command's transfer buffer.
#include <QDialog>

#include "rtutools/DriverDownloadCommand.h"

class QComboBox;
class QLabel;
class QLineEdit;

class DownloadFwDriverDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kResourceId = 78;
  static constexpr int kPlaceCombo = 250;
  static constexpr int kOffsetEdit = 40200;
  static constexpr int kSizeLine = 40201;
  static constexpr int kAreaLine = 40202;
  static constexpr int kSramLine = 40203;
  static constexpr int kOffsetLimit = 8;  // seven digits and a sign
  static constexpr int kLineLimit = 127;

  explicit DownloadFwDriverDlg(int driverFamily);

  // Shows the transfer's texts; on OK leaves the offset and the place there.
  bool Execute(Korvane32::DriverDialogTransfer& transfer);

  QComboBox* PlaceCombo() const { return places; }
  QLineEdit* OffsetEdit() const { return offset; }

 private:
  QComboBox* places;
  QLineEdit* offset;
  QLabel* lines[3];
};
