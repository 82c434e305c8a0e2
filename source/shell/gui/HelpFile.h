#pragma once
// Help: the user manual (a PDF beside the program) stands in for the help
// file at a context number; the context asked for is logged, so that a
// reader of the log can find the page by hand.

namespace Korvane32 {

// The help file the instruction dialogs' Help refers to.
inline constexpr const char* kHelpFile = "korvane.hlp";

// Opens the user manual; on failure says "Error opening help file.".
bool OpenUserManual();
// Help on `helpFile` at `context`: logs the request, then opens the manual.
// A context of 0 or less opens nothing.
void OpenHelpContext(const char* helpFile, int context);

}  // namespace Korvane32
