#pragma once
// "RTU Memory Configuration" with its usage check against the connected RTU,
// and the two "RTU Memory Usage" summaries.
#include <QDialog>

#include "config/MemoryCfgModel.h"
#include "config/MemoryUsage.h"
#include "config/gui/KorvaneConfigForm.h"

class korvaneV2Comms;
class korvaneSiteDocument;

class korvaneMemoryCfgDlg : public korvaneConfigForm {
  Q_OBJECT

 public:
  korvaneMemoryCfgDlg(Korvane32::korvaneMemoryCfgModel& model, korvaneV2Comms& link, QWidget* parent);

  // Asks the RTU for its status, takes what is typed into the partition and
  // shows the summary that suits the RTU.
  void CheckMemoryUsage();
  // "Optimize for Speed" toggled by the user: a warning each time it becomes ticked.
  void OptimizeSpeedClicked(bool ticked);

 protected:
  void OnButton(int id) override;

 private:
  Korvane32::korvaneMemoryCfgModel& memory;
  korvaneV2Comms& link;
};

// The read-only summary: the texts by control id in the layout's groups.
class korvaneMemoryUsageDlg : public QDialog {
  Q_OBJECT

 public:
  korvaneMemoryUsageDlg(const MemoryConfig& memory, const Korvane32::RtuMemoryStatus& status, QWidget* parent);

 protected:
  korvaneMemoryUsageDlg(const std::vector<Korvane32::UsageGroup>& layout, const Korvane32::UsageTexts& texts,
                        QWidget* parent);
};

// The ZN-31/32/33 summary with the expansion memory's own column.
class korvaneZn31MemoryUsageDlg : public korvaneMemoryUsageDlg {
  Q_OBJECT

 public:
  korvaneZn31MemoryUsageDlg(const MemoryConfig& memory, const Korvane32::RtuMemoryStatus& status, QWidget* parent);
};

// Runs the memory configuration on the command's copy of the partition; true for OK.
bool RunMemoryCfgDialog(MemoryConfig& working, const korvaneSiteDocument& site, korvaneV2Comms& link,
                        QWidget* parent);
