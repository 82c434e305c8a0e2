#pragma once
// The values of a site that a configuration download must not send (a site
// file may hold them, never the dialogs that edit them): the system
// parameters past the range their dialog keeps them in, and the values of the
// lists past what their items carry, which the RTU would take as another
// value. The download names the first one and sends nothing.
#include <string>

class korvaneSiteDocument;

namespace Korvane32 {

// The first value of the site out of its range, as the line a download stops
// with ("NETWORK LIST, RTU 7, Timeout 70000 is out of its range (0 to
// 65535)."): the system parameters first, then the lists the download sends
// after them, in its order; empty when every value is in range.
std::string SiteValueOutOfRange(const korvaneSiteDocument& site);

}  // namespace Korvane32
