#pragma once
// A download context whose exchange is scripted: each call records the
// request and takes the next outcome from a queue (a reply function code, or
// silence). For the step machinery and the request builders; the whole
// sequence is tested against the simulated RTU.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "comms/KorvaneV2Comms.h"
#include "site/KorvaneSiteDocument.h"
#include "siteview/ConfigDownloadContext.h"

namespace downloadtest {

constexpr int kSilence = -1;

struct ScriptedExchange {
  ScriptedExchange();
  // The next exchanges answer with these function codes (kSilence: none).
  void Queue(std::vector<int> outcomes) { this->outcomes.insert(this->outcomes.end(), outcomes.begin(), outcomes.end()); }

  korvaneSiteDocument site;
  korvaneV2Comms comms;
  Korvane32::ConfigDownloadContext context;
  std::deque<int> outcomes;  // empty: every request gets a Simple Ack
  std::uint8_t replyNumber = 0x10;  // reply byte 5: answers number 1, needs no acknowledgement
  std::vector<std::vector<std::uint8_t>> requests;  // frame bytes from the destination, CRC excluded
  std::vector<int> waits;
};

}  // namespace downloadtest
