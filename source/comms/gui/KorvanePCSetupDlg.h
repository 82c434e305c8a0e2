#pragma once
// "PC Communication Setup": the PC port of the RTU link and its settings,
// shown from a set of settings and left as texts and list selections in the
// opener's transfer buffer when OK passes its checks.
#include <QDialog>

#include "comms/AvailablePcPorts.h"
#include "comms/PcSetupModel.h"

class QComboBox;
class QLineEdit;
class korvaneApp;

class korvanePCSetupDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kResourceId = 2;
  enum ControlId : int {
    kIpAddress = 40200,
    kTimeout = 283,
    kPcAddress = 282,
    kRetries = 288,
    kPortList = 250,
    kSpeedList = 280,
    kRepeatList = 281,
  };

  korvanePCSetupDlg(QWidget* parent, const Korvane32::IPcPortsInfo& settings,
                    Korvane32::korvanePCSetupDlgXfer& transfer, int resourceId, Korvane32::PcPortList ports);

  // Fills the transfer buffer from the settings and the lists, and the controls from it.
  void SetupWindow();
  bool IsTcpSelected() const;
  void CbnPortSelChange();
  // Copies the controls into the transfer buffer and ends with OK when they pass.
  void CmOk();

  QLineEdit* Edit(ControlId id) const;
  QComboBox* List(ControlId id) const;

 private:
  void TransferToControls();
  void ControlsToTransfer();

  const Korvane32::IPcPortsInfo& settings;
  Korvane32::korvanePCSetupDlgXfer& transfer;
  Korvane32::PcPortList ports;
  QLineEdit* ipAddress;
  QLineEdit* timeout;
  QLineEdit* pcAddress;
  QLineEdit* retries;
  QComboBox* portList;
  QComboBox* speedList;
  QComboBox* repeatList;
};

// "PC Setup" (F8): the dialog on the settings in "pcport.cfg" in `folder`;
// on OK the new settings are written there and applied to the link.
void CmPCPort(QWidget* parent, korvaneV2Comms& link, const std::string& folder, Korvane32::IAvailablePcPorts& ports);
// Hands the application its PC setup command.
void RegisterPcSetupCommand();
