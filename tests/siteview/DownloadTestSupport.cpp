/*
 * Installs callbacks in the context that record each request and wait, and answer from the queued
 * outcomes. The callbacks capture this object's address, so a ScriptedExchange has to stay where
 * it was constructed.
 */
#include "DownloadTestSupport.h"

#include <cstring>

namespace downloadtest {

ScriptedExchange::ScriptedExchange() : context(site, comms) {
  comms.SetPcAddress(254);
  context.converse = [this](std::uint8_t* request, int len, std::uint8_t* reply) {
    requests.emplace_back(request, request + len);
    int outcome = 0;
    if (!outcomes.empty()) {
      outcome = outcomes.front();
      outcomes.pop_front();
    }
    if (outcome == kSilence) return false;
    // The caller's reply buffer must hold 256 bytes.
    std::memset(reply, 0, 256);
    const std::uint8_t frame[] = {0xAE, 254, 8, request[0], 0, replyNumber, static_cast<std::uint8_t>(outcome)};
    std::memcpy(reply, frame, sizeof frame);
    return outcome != 1;  // a Negative Ack fails the exchange
  };
  context.wait = [this](int ms) { waits.push_back(ms); };
}

}  // namespace downloadtest
