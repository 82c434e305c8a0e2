#include "siteview/ConfigDownloadContext.h"

#include <chrono>
#include <thread>

#include "comms/KorvaneV2Comms.h"

namespace Korvane32 {

void SleepMilliseconds(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

ConfigDownloadContext::ConfigDownloadContext(korvaneSiteDocument& site, korvaneV2Comms& comms)
    : site(site), comms(comms), converse([&comms](std::uint8_t* request, int len, std::uint8_t* reply) {
        return comms.ConverseWait(request, len, reply, 0);
      }) {}

}  // namespace Korvane32
