#include "comms/Transport.h"

#include <cstring>

namespace Korvane32 {

std::string SystemErrorText(int error) { return error ? std::strerror(error) : std::string(); }

std::string ITransport::LastErrorText() const { return SystemErrorText(LastError()); }

}  // namespace Korvane32
