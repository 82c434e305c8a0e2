/*
 * Keeps the three side record tables in step for one port: each call writes all three `port`
 * bytes, so a claim leaves the port with exactly one side record.
 */
#include "config/PortWorkTables.h"

namespace Korvane32 {

void ClaimSideRecord(PortWorkTables& work, int index, SideRecord kind) {
  const auto port = static_cast<std::uint8_t>(index);
  work.modem[index].port = kind == SideRecord::Modem ? port : kSideRecordUnused;
  work.tmr[index].port = kind == SideRecord::Tmr ? port : kSideRecordUnused;
  work.ethernet[index].port = kind == SideRecord::Ethernet ? port : kSideRecordUnused;
}

void FreeSideRecords(PortWorkTables& work, int index) {
  work.modem[index].port = kSideRecordUnused;
  work.tmr[index].port = kSideRecordUnused;
  work.ethernet[index].port = kSideRecordUnused;
}

}  // namespace Korvane32
