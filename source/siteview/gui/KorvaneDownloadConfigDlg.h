#pragma once
// "Configure local or network RTU?": asked when the RTU on the PC's link has
// another address than the site being downloaded. Closes with the id of the
// button pressed: 99 Local RTU, 425 Network RTU, 2 Cancel (also Escape).
#include <QDialog>

#include "siteview/ConfigDownload.h"

class QPushButton;

class korvaneDownloadConfigDlg : public QDialog {
  Q_OBJECT

 public:
  explicit korvaneDownloadConfigDlg(QWidget* parent = nullptr);
  ~korvaneDownloadConfigDlg() override;

  void CmLocal();
  void CmNetwork();
  void reject() override;

  QPushButton* localButton;
  QPushButton* networkButton;
  QPushButton* cancelButton;
};

// The download's question asked with the dialog above, modal to `parent`.
class korvaneDownloadTargetDialog : public Korvane32::IDownloadTargetDialog {
 public:
  explicit korvaneDownloadTargetDialog(QWidget* parent) : parent(parent) {}
  int Execute() override;

 private:
  QWidget* parent;
};
