#include "DiagnosticHandlers.h"

namespace rtusim {

void AddDiagnosticHandlers(HandlerTable& table) {
  table[kGetDiagnosticInfo] = [](const Bytes&, RtuState& state) -> std::optional<Reply> {
    return Reply{kSendDiagnosticInfo, state.diagnostics.diagnosticData};
  };
  // Hang-up and carrier test: acknowledged; the tests read what was sent.
  table[kHangUpSite] = AckHandler;
  table[kCarrierTest] = AckHandler;
}

}  // namespace rtusim
