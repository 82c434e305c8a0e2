#pragma once
// The two text files written beside a ladder program: the printout (".PRN",
// every page as the screen shows it) and the register cross-reference
// (".RPT", one tab-separated line per operand). Both end lines in a single
// line feed; the printout's line drawing is code page 437.
#include <functional>
#include <string>
#include <string_view>

#include "shell/AppSettings.h"

class LadderLogicDocument;

// Packs the shown page, unpacks every page from the first to the last in
// turn and calls `visit` with its index, then shows the page that was shown
// before again. False, without visiting, when the shown page cannot be
// packed (its edits would be lost by the walk).
bool ForEachLadderPage(LadderLogicDocument& document, const std::function<void(int page)>& visit);

// The whole printout of the program: 28 lines per page.
std::string LadderPrintout(LadderLogicDocument& document, const Korvane32::AppSettings* app);

// A parameter text split at its first digit or ".": the register type text
// and the register number text.
struct RegisterTextParts {
  std::string type;
  std::string number;
};
RegisterTextParts SplitRegisterText(std::string_view text);

// The whole cross-reference report; a brief one lists the elements with a
// single parameter only.
std::string LadderReport(LadderLogicDocument& document, const Korvane32::AppSettings* app, bool brief);

// The commands: build the file beside the ladder file, tell the user where
// it went (or that it could not be opened).
void PrintLadderToTextFile(LadderLogicDocument& document, const Korvane32::AppSettings* app);
void WriteLadderReportFile(LadderLogicDocument& document, const Korvane32::AppSettings* app);
