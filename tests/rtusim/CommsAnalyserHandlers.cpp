// Function code 60 carries both the terminal and the analyser modes of the
// RTU's ports: data byte 0 says what the frame is, and a mode request's data
// byte 1 names the mode. Each mode's handlers live in a file of their own.
#include "AnalyserMode.h"
#include "TerminalMode.h"

namespace rtusim {

namespace {

std::optional<Reply> ModeRequest(const Bytes& request, RtuState& state) {
  switch (request[8]) {
    case kPortNormal:
      AnalyserModeRequest(request, state);
      return LeavePortMode(request, state);
    case kPortTerminal: return EnterTerminalMode(request, state);
    case kPortAnalyser: return AnalyserModeRequest(request, state);
    default: return Reply{kNegativeAck, {}};
  }
}

std::optional<Reply> CommsAnalyser(const Bytes& request, RtuState& state) {
  if (request.size() < 11) return std::nullopt;
  switch (request[7]) {
    case kPortModeRequest: return ModeRequest(request, state);
    case kTerminalKey: return TerminalKey(request, state);
    default: return std::nullopt;
  }
}

}  // namespace

void AddCommsAnalyserHandlers(HandlerTable& table) { table[kCommsAnalyser] = CommsAnalyser; }

}  // namespace rtusim
