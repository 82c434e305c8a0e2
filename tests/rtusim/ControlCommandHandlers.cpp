/*
 * Answers four direct commands by noting their effect in RtuState, where tests can look it up.
 * Apart from the cold start, each handler checks the request's form first and refuses a bad one
 * before changing anything.
 */
#include "ControlCommandHandlers.h"

#include <string>

namespace rtusim {

namespace {

std::optional<Reply> ColdStart(const Bytes&, RtuState& state) {
  ++state.control.coldStarts;
  return Reply{kSimpleAck, {}};
}

// Data: year - 1900, month, day, hour, minute, second, weekday, 0.
std::optional<Reply> SetClock(const Bytes& request, RtuState& state) {
  if (request.size() != 17) return Reply{kNegativeAck, {}};
  // Frame bytes 7 to 12 fill the first six clock bytes. The seventh is zeroed, since the request
  // has the weekday in that place, and that is kept apart.
  for (std::size_t i = 0; i < 6; ++i) state.clock[i] = request[7 + i];
  state.clock[6] = 0;
  state.control.weekday = request[13];
  return Reply{kSimpleAck, {}};
}

std::optional<Reply> SwapMaster(const Bytes& request, RtuState& state) {
  if (request.size() != 11) return Reply{kNegativeAck, {}};
  ++state.control.masterSwaps;
  return Reply{kSimpleAck, {}};
}

// Data: 0, access level, user name and zero, credential and zero.
std::optional<Reply> UnlockPort(const Bytes& request, RtuState& state) {
  const Bytes data(request.begin() + 7, request.end() - 2);
  if (data.size() < 4 || data[0] != 0) return Reply{kNegativeAck, {}};
  std::size_t at = 2;
  auto text = [&]() {
    std::string value;
    while (at < data.size() && data[at] != 0) value.push_back(static_cast<char>(data[at++]));
    // This steps on even when the data ended without a zero, leaving at beyond the size, so the
    // comparison below refuses the request.
    ++at;  // its zero
    return value;
  };
  const std::string user = text();
  const std::string credential = text();
  if (at != data.size()) return Reply{kNegativeAck, {}};
  // A well-formed request leaves its level here even if refused, and a refused one also ends an
  // earlier unlock.
  state.control.unlockLevel = data[1];
  state.control.portUnlocked = user == state.control.unlockUser && credential == state.control.unlockCredential;
  return Reply{state.control.portUnlocked ? kSimpleAck : state.control.refusedUnlockCode, {}};
}

}  // namespace

void AddControlCommandHandlers(HandlerTable& table) {
  table[kColdStart] = ColdStart;
  table[kSetRealTimeClock] = SetClock;
  table[kSwapMasterCpu] = SwapMaster;
  table[kUnlockPortAccess] = UnlockPort;
}

}  // namespace rtusim
