#pragma once
// "Site Port List": the 16 port lines of the work tables, and a button per
// port that opens its configuration dialog.
#include <memory>

#include "config/PortListModel.h"
#include "config/gui/KorvaneConfigForm.h"

class korvanePortListDlg : public korvaneConfigForm {
  Q_OBJECT

 public:
  korvanePortListDlg(Korvane32::PortWorkTables& work, QWidget* parent);
  ~korvanePortListDlg() override;

  // Configures port n + 1 (n 0 to 15).
  void CmPort(int n);

 protected:
  void OnButton(int id) override;

 private:
  korvanePortListDlg(std::unique_ptr<Korvane32::PortListModel> model, QWidget* parent);
  // The model needs the line font's measure, so it is made after the widgets' font is known.
  std::unique_ptr<Korvane32::PortListModel> ports;
};

// Runs the port list on the work tables; true for OK.
bool RunPortListDialog(Korvane32::PortWorkTables& work, QWidget* parent);
