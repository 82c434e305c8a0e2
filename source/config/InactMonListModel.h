#pragma once
// "Port Inactivity Monitor List": the site's four inactivity monitors on the
// first four of 16 lines, and "Monitor Port Configuration" for one monitor.
#include <memory>
#include <string>

#include "config/EntryDialogModel.h"
#include "config/LineListModel.h"
#include "config/SiteTables.h"

namespace Korvane32 {

class korvaneInactMonPortCfgModel : public EntryDialogModel {
 public:
  enum Id : int { kPort = 40224, kTime = 40217, kUnits = 251 };
  static constexpr std::size_t kTextLimit = 119;

  korvaneInactMonPortCfgModel();
  void LoadRecord(const InactivityMonitorEntry& entry);
  // Port and time as numbers that fit the entry; the unit may stay unchosen.
  Refusal Ok() override;
  // What OK read from the fields.
  const InactivityMonitorEntry& Typed() const { return typed; }

 private:
  InactivityMonitorEntry typed;
};

class korvaneInactMonListModel : public LineListModel {
 public:
  static constexpr int kLines = 16;  // lines 5 to 16 stay empty
  static constexpr const char* kHeading =
      "                 Target Port                           Inactivity Time                            Units ";

  explicit korvaneInactMonListModel(InactivityMonitors& entries);

  // Lines 1 to 4 from the first four entries.
  void LoadList();
  // One list line: 13 blanks, the port in two places, 43 blanks, the time,
  // 38 blanks and the unit's word; a single blank for port 0.
  static std::string FormatMonitorLine(int port, unsigned time, int unit);
  // True when the port is not 0 and another monitor watches it.
  bool IsPortUsed(int port, int index) const;

  bool CloseOnly() const override { return false; }
  EntryDialogModel* OpenLine(int line) override;
  // `EditMonitor`'s end: a port already watched is refused.
  Refusal LineAccepted(int line) override;
  // The buttons of lines 5 to 16: there are only four monitors.
  Refusal Command(int id) override;

 private:
  InactivityMonitors& entries;
  std::unique_ptr<korvaneInactMonPortCfgModel> editing;
};

}  // namespace Korvane32
