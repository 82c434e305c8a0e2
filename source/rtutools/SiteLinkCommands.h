#pragma once
// Commands about the dial-up and radio links of the connected RTU: hang up
// one of its ports, and key the carrier of one of its ports for a while.
#include "comms/KorvaneV2Comms.h"

namespace Korvane32 {

// Asks for a port 1-16 (again after a wrong one) and asks the RTU to hang it up.
void HangUpSitePort(korvaneV2Comms& comms);
// The carrier test command: asks for the port and the duration, then sends.
void CmCarrierTest(korvaneV2Comms& comms);
// Asks the RTU to key the carrier of `port` for `seconds` and tells the outcome.
void SendCarrierTest(korvaneV2Comms& comms, int port, int seconds);

}  // namespace Korvane32
