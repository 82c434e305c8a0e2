/*
 * Gives errno values as text; LastErrorText asks the concrete transport through the virtual
 * LastError.
 */
#include "comms/Transport.h"
#include "shell/SystemReason.h"

#include <cstring>

namespace Korvane32 {

std::string SystemErrorText(int error) { return error ? SystemReason(error) : std::string(); }

std::string ITransport::LastErrorText() const { return SystemErrorText(LastError()); }

}  // namespace Korvane32
