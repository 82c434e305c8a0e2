/*
 * Plays a scripted dial: the dial request starts the course, and each later read of the dialled
 * station's status register moves it on a step. A step either changes that register or attaches a
 * follow-up frame to the reply. Both paths share the DialState in RtuState, whose last dialled RTU
 * decides which register counts.
 */
#include "DialHandlers.h"

#include "MonitorHandlers.h"

namespace rtusim {

namespace {

// The requester's address, byte 3, becomes the destination; the message number byte is 0.
Bytes DialFrame(const Bytes& request, const RtuState& state, std::uint8_t status) {
  return BuildFrame(state.systemId, request[3], state.address, 0, 0, kDialSite, {status});
}

// The course's next step, after a reply to the dial or to a status read.
void PlayNextStep(const Bytes& request, RtuState& state, Reply& reply) {
  DialState& dial = state.dial;
  if (dial.dialled.empty() || dial.next >= dial.course.size()) return;
  const DialStep step = dial.course[dial.next++];
  switch (step.kind) {
    case DialStep::Kind::kRegister:
      // For RTU 5 this is register 0x3003 + 40 = 0x302B.
      state.config.words[DialStatusRegister(dial.dialled.back())] = step.value;
      break;
    case DialStep::Kind::kFrame:
      reply.followUp = DialFrame(request, state, step.value);
      break;
    case DialStep::Kind::kBadCrc:
      reply.followUp = DialFrame(request, state, step.value);
      reply.followUp.back() ^= 0xFF;
      break;
    case DialStep::Kind::kGarbage:
      // A dial frame's start, function code and "connected", the rest noise.
      reply.followUp = {state.systemId, 0x41, 0x41, 0x41, 0x41, 0x41, kDialSite, 1, 0x41, 0x41};
      break;
  }
}

// Matches only a read of exactly one word. The tests for a dialled RTU and for the size come first
// because the rest relies on them.
bool ReadsDialStatus(const Bytes& request, const RtuState& state) {
  if (state.dial.dialled.empty() || request.size() != 12 || request[7] != 1) return false;
  return (request[8] << 8 | request[9]) == DialStatusRegister(state.dial.dialled.back());
}

std::optional<Reply> DialSite(const Bytes& request, RtuState& state) {
  if (request.size() != 10) return Reply{kNegativeAck, {}};
  if (state.dial.refuse) return Reply{kNegativeAck, {}};
  // The RTU must be recorded before the step plays, as the step looks up the last one dialled.
  state.dial.dialled.push_back(request[7]);
  state.dial.next = 0;
  Reply reply{kSimpleAck, {}};
  PlayNextStep(request, state, reply);
  return reply;
}

}  // namespace

void AddDialHandlers(HandlerTable& table) {
  table[kDialSite] = DialSite;
  Handler multiData = table[kGetMultiData];
  table[kGetMultiData] = [multiData](const Bytes& request, RtuState& state) -> std::optional<Reply> {
    // The reply is made before the step plays, so a new register value shows only at the next
    // read.
    auto reply = multiData(request, state);
    if (reply && ReadsDialStatus(request, state)) PlayNextStep(request, state, *reply);
    return reply;
  };
}

}  // namespace rtusim
