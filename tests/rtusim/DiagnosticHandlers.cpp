#include "DiagnosticHandlers.h"

namespace rtusim {

void AddDiagnosticHandlers(HandlerTable& table) {
  table[kGetDiagnosticInfo] = [](const Bytes&, RtuState& state) -> std::optional<Reply> {
    // The same firmware version as every other reply.
    Reply reply{kSendDiagnosticInfo, {state.firmwareLow, state.firmwareMinor}};
    reply.data.insert(reply.data.end(), state.diagnostics.diagnosticData.begin(),
                      state.diagnostics.diagnosticData.end());
    return reply;
  };
  // Hang-up and carrier test: acknowledged; the tests read what was sent.
  table[kHangUpSite] = AckHandler;
  table[kCarrierTest] = AckHandler;
}

}  // namespace rtusim
