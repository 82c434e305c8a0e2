#pragma once
// An RTU and a network as the link's request list sees them, for models of
// the link that run without a line: the RTU drops requests, answers some
// with the last reply it gave under their number however old, and stalls
// (holds 16-200 requests, then answers them all in order); the network
// delivers some replies again 1-60 requests later (or as far as it is told), and brings copies of any
// reply it ever carried. A register block request is answered with a block
// whose first word is the page asked for, a status request with a status
// reply, anything else with an acknowledgement.
#include <cstdint>
#include <deque>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "SimFrame.h"

namespace commstest {

constexpr std::uint8_t kModelPageCode = 12;
constexpr std::uint8_t kModelStatusCode = 34;

inline rtusim::Bytes ModelPageReply(int number, int page) {
  return rtusim::BuildFrame(0xAE, 254, 1, 0, static_cast<std::uint8_t>(number << 4), 13,
                            rtusim::Bytes{0, 0, 3, 0, static_cast<std::uint8_t>(page), 0, 0, 0, 0});
}
inline rtusim::Bytes ModelStatusReply(int number) {
  return rtusim::BuildFrame(0xAE, 254, 1, 0, static_cast<std::uint8_t>(number << 4), 35, rtusim::Bytes(24, 0));
}
inline rtusim::Bytes ModelAck(int number) {
  return rtusim::BuildFrame(0xAE, 254, 1, 0, static_cast<std::uint8_t>(number << 4), 0, rtusim::Bytes{});
}

// One in so many (0: never).
struct Faults {
  int dropOneIn = 0;      // the RTU never answers
  int repeatOneIn = 0;    // the RTU answers with its last reply under the number, however old
  int copyOneIn = 0;      // the network brings a copy of any earlier reply, of any age
  int stallOneIn = 0;     // the RTU keeps what comes for 16-200 requests, then answers it all in order
  int lateCopyOneIn = 0;  // the network delivers a reply again 1 to lateCopyFurthest requests later
  int lateCopyFurthest = 60;
  bool Healthy() const {
    return dropOneIn == 0 && repeatOneIn == 0 && copyOneIn == 0 && stallOneIn == 0 && lateCopyOneIn == 0;
  }
};

class ModelRtu {
 public:
  ModelRtu(std::uint32_t seed, Faults faults) : random(seed), faults(faults) {}

  // The frames that come while the link waits after sending `request` (its number stamped).
  std::vector<rtusim::Bytes> Receive(const std::vector<std::uint8_t>& request) {
    ++received;
    std::vector<rtusim::Bytes> out;
    for (auto copy = copies.begin(); copy != copies.end();) {
      if (copy->first == received) {
        out.push_back(copy->second);
        copy = copies.erase(copy);
      } else {
        ++copy;
      }
    }
    if (faults.copyOneIn && !history.empty() && Chance(faults.copyOneIn))
      out.push_back(history[static_cast<std::size_t>(Between(0, static_cast<int>(history.size()) - 1))]);
    held.push_back(request);
    if (stallLeft > 0) {
      --stallLeft;
      return out;
    }
    if (faults.stallOneIn && Chance(faults.stallOneIn)) {
      stallLeft = Between(16, Chance(4) ? 200 : 50) - 1;
      return out;
    }
    for (const auto& waiting : held) Answer(waiting, out);
    held.clear();
    return out;
  }

 private:
  bool Chance(int oneIn) { return std::uniform_int_distribution<int>(1, oneIn)(random) == 1; }
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

  void Answer(const std::vector<std::uint8_t>& request, std::vector<rtusim::Bytes>& out) {
    if (faults.dropOneIn && Chance(faults.dropOneIn)) return;
    const int number = request[4] & 0x0F;
    rtusim::Bytes reply;
    if (faults.repeatOneIn && Chance(faults.repeatOneIn) && !last[number].empty()) {
      reply = last[number];
    } else {
      reply = request[5] == kModelStatusCode ? ModelStatusReply(number)
              : request[5] == kModelPageCode ? ModelPageReply(number, request[8] - 63)
                                             : ModelAck(number);
      last[number] = reply;
    }
    out.push_back(reply);
    if (faults.copyOneIn && history.size() < 100000) history.push_back(reply);
    if (faults.lateCopyOneIn && faults.lateCopyFurthest > 0 && Chance(faults.lateCopyOneIn))
      copies.emplace_back(received + static_cast<std::uint64_t>(Between(1, faults.lateCopyFurthest)), reply);
  }

  std::mt19937 random;
  Faults faults;
  std::uint64_t received = 0;
  int stallLeft = 0;
  std::vector<std::vector<std::uint8_t>> held;
  std::map<int, rtusim::Bytes> last;
  std::vector<rtusim::Bytes> history;
  std::deque<std::pair<std::uint64_t, rtusim::Bytes>> copies;  // when, what
};

}  // namespace commstest
