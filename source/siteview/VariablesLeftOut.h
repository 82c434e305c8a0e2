#pragma once
// Lines of a site's variables file that the site did not take (a label or
// register named already, past the most variables, a line that is no
// variable's): named once when the site opens, so that a save, which writes
// the table, never drops them unnoticed.
#include <string>

class korvaneSiteDocument;

namespace Korvane32 {

inline constexpr const char* kVariablesLeftOutClosing =
    "The variables file is left as it is; saving the site writes its variables without these lines.";

// "The variables file PUMP.VAR holds lines the site leaves out:"
std::string VariablesLeftOutHeading(const korvaneSiteDocument& site);

// One message (the first ten lines, every line under Details) and the log;
// nothing when the site took every line.
void TellVariablesLeftOut(const korvaneSiteDocument& site);

}  // namespace Korvane32
