#pragma once
// The values of a site that a configuration download must not send (a site
// file may hold them, never the dialogs that edit them): each value past the
// range its dialog keeps it in, which the RTU would take as another value or
// could not take whole. The download names the first one and sends nothing;
// opening a site names them all.
#include <string>
#include <string_view>
#include <vector>

#include "config/FieldRanges.h"

class korvaneSiteDocument;

namespace Korvane32 {

// "COMMS PRIORITY 3 is out of its range (0 to 2)."
std::string OutOfRangeLine(std::string_view name, long long value, const FieldRange& range);

// Every value of the site out of its range, one line each ("PORT LIST, Port
// 3, Timeout (secs) 601 is out of its range (0 to 600)."): the system
// parameters first, then the lists the download sends after them, in its
// order; empty when every value is in range.
std::vector<std::string> SiteValuesOutOfRange(const korvaneSiteDocument& site);

// The first of them, as the line a download stops with; empty when none.
std::string SiteValueOutOfRange(const korvaneSiteDocument& site);

// An opened site's values out of their ranges, named once in one message
// (and in the log); nothing when there are none.
void TellValuesOutOfRange(const korvaneSiteDocument& site);

}  // namespace Korvane32
