/*
 * Logs a line's first misfit number and lets later ones on that line pass silently, and marks a
 * port's Ethernet, TMR and modem records unused by port type, leaving their other fields as they
 * were.
 */
#include "site/SiteFileReading.h"

#include "config/tables/PortTables.h"
#include "site/KorvaneSiteDocument.h"

namespace Korvane32::SiteFileReading {

void FieldStore::Misfit() {
  if (lineLogged) return;
  lineLogged = true;
  messages.Log(kMisfitText, kMisfitText + (": " + std::string(line)));
}

void DropSideRecordsOfOtherPorts(korvaneSiteDocument& doc) {
  for (int index = 0; index < kPortCount; ++index) {
    const std::uint8_t type = doc.ports[index].portType;
    if (type != kPortTypeEther) doc.ethernetConfigs[index].port = kSideRecordUnused;
    if (type != kPortTypeTmr) doc.tmrPortConfigs[index].port = kSideRecordUnused;
    if (!PortTypeOwnsModemConfig(type)) doc.portModemConfigs[index].port = kSideRecordUnused;
  }
}

}  // namespace Korvane32::SiteFileReading
