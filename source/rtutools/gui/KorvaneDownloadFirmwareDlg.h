#pragma once
// The firmware download's RTU address entry ("Firmware Download"): three
// lines of explanation, the address field of at most 3 characters, OK and
// Cancel.
#include <QDialog>
#include <optional>
#include <string>

class QLineEdit;

class korvaneDownloadFirmwareDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kResourceId = 76;
  static constexpr int kAddressEdit = 40200;

  korvaneDownloadFirmwareDlg(QWidget* parent, int resourceId = kResourceId);
  // Runs the dialog from `initial`; the text typed on OK, nothing otherwise.
  std::optional<std::string> Execute(const std::string& initial);

 private:
  QLineEdit* address;
};
