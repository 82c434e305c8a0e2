#pragma once
// The working copies the port list dialog and its sub-dialogs edit: the 16
// port records and the per-port modem, TMR and Ethernet side records. Entry n
// of every table belongs to port n + 1; a side record's `port` byte is the
// port number - 1, or kSideRecordUnused while it is free.
#include "site/SiteRecords.h"

namespace Korvane32 {

struct PortWorkTables {
  PortRecord ports[kPortCount] = {};
  PortModemConfig modem[kPortCount] = {};
  TmrPortConfig tmr[kPortCount] = {};
  EthernetPortConfig ethernet[kPortCount] = {};
};

// The side record kinds a port's settings dialog can claim.
enum class SideRecord { Modem, Tmr, Ethernet };

// Gives port `index`'s side record of `kind` to the port and frees the port's
// records in the other two tables.
void ClaimSideRecord(PortWorkTables& work, int index, SideRecord kind);
// Frees all three side records of port `index`.
void FreeSideRecords(PortWorkTables& work, int index);

}  // namespace Korvane32
