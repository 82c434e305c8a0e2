#pragma once
// A site whose port, monitor, network, modem, phone, TMR, Ethernet and pager
// areas are all filled, and the check that a simulated RTU holds those areas
// as the site has them. The RTU's words and records are read back on their
// own terms here, not through the download's builders.
#include "ConfigBlocks.h"
#include "site/KorvaneSiteDocument.h"

namespace blocktest {

// Fills every area the port and directory blocks send; the other areas keep
// what the site had.
void FillBlockAreas(korvaneSiteDocument& site);

enum class Forms { kNew, kOld };  // phone directory and pager forms of the firmware

// Every area of the port and directory blocks, compared with the site (the
// Ethernet settings only when `withEthernet`).
void ExpectRtuHoldsBlockAreas(const rtusim::ConfigBlocks& rtu, const korvaneSiteDocument& site,
                              Forms forms, bool withEthernet);

}  // namespace blocktest
