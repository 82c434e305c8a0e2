#pragma once
// The redundancy code download for RTUs whose firmware predates loadable
// drivers: the image written into the local RTU's memory at the address its
// system item $0B names and programmed into flash, on the GUI thread under
// the wait window. Logic processing stays disabled afterwards.
#include "comms/KorvaneV2Comms.h"
#include "rtutools/RtuControlCommands.h"

namespace Korvane32 {

// `wait`: the window shown while the image is written (none in some tests).
void CmDownloadRedundancyFirmware(korvaneV2Comms& comms, IWaitWindow* wait);

}  // namespace Korvane32
