/*
 * Binds a download context to its link: requests go through ConverseWait and waits through the
 * link's Pause, unless a caller replaces the functions. Both hold the link by reference.
 */
#include "siteview/ConfigDownloadContext.h"

#include <chrono>

#include "comms/KorvaneV2Comms.h"

namespace Korvane32 {

WaitFunction LinkPause(korvaneV2Comms& comms) {
  return [&comms](int milliseconds) { comms.Pause(std::chrono::milliseconds(milliseconds)); };
}

ConfigDownloadContext::ConfigDownloadContext(korvaneSiteDocument& site, korvaneV2Comms& comms)
    : site(site), comms(comms), converse([&comms](std::uint8_t* request, int len, std::uint8_t* reply) {
        return comms.ConverseWait(request, len, reply, 0);
      }),
      wait(LinkPause(comms)) {}

}  // namespace Korvane32
