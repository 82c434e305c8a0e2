#pragma once
// Commands about the dial-up and radio links of the connected RTU: hang up
// one of its ports, and key the carrier of one of its ports for a while.
#include <optional>
#include <string>

#include "comms/KorvaneV2Comms.h"
#include "platform/Prompter.h"

namespace Korvane32 {

// Asks `question` until its entry, read as a decimal number, lies from `low`
// to `high`; a number outside gets `refusal` (stop icon, the question's
// caption) and the question again, showing the last entry. Nothing on Cancel.
std::optional<int> AskNumberInRange(platform::InputRequest question, int low, int high,
                                    const std::string& refusal);

// The hang-up command.
void CmHangupSite(korvaneV2Comms& comms);
// Asks for a port 1-16 (again after a wrong one) and asks the RTU to hang it up.
void HangUpSitePort(korvaneV2Comms& comms);
// The carrier test command: asks for the port and the duration, then sends.
void CmCarrierTest(korvaneV2Comms& comms);
// Asks the RTU to key the carrier of `port` for `seconds` and tells the outcome.
void SendCarrierTest(korvaneV2Comms& comms, int port, int seconds);

}  // namespace Korvane32
