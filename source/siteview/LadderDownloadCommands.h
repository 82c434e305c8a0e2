#pragma once
// The site window's ladder download commands, Qt-free: the memory item that
// tells the RTU how much room the ladder source file takes, the transfer of
// the site's compiled logic (whole or its changes), the copy of the logic
// last downloaded (".LLX") and the offer to send the ladder source file.
#include <functional>
#include <string>

class korvaneSiteDocument;
class korvaneV2Comms;

namespace Korvane32 {

// The site's ladder files, named after its site file.
std::string LadderSourcePath(const korvaneSiteDocument& site);   // ".LL"
std::string CompiledLogicPath(const korvaneSiteDocument& site);  // ".LLO"
// The copy of the compiled logic as it was last downloaded.
std::string LastDownloadedLogicPath(const std::string& compiledLogic);  // ".LLX"

// Sets the site's source size word from its ".LL" file and sends it to the
// RTU at the site's address. 1: go on with the download; 0: the user aborted.
int ResolveLLMemory(korvaneSiteDocument& site, korvaneV2Comms& link);

struct LadderDownloadHooks {
  // The transfer (compiled logic path, 1 for changes only); the link's
  // DownloadLadder when empty.
  std::function<bool(const std::string& path, int changesOnly)> downloadLadder;
  // Yes to "Do you want to download the ladder source file now?".
  std::function<void()> downloadSourceFile;
};

// Download Ladder (`changesOnly` false) or Download Ladder Changes, from the
// memory item to the source file question, under one transfer guard.
void RunLadderDownloadCommand(korvaneSiteDocument& site, korvaneV2Comms& link, bool changesOnly,
                              const LadderDownloadHooks& hooks);

// Keeps the compiled logic, byte for byte, as the copy of the last download.
// A copy that cannot be made is reported (and none is left).
bool KeepLastDownloadedLogic(const std::string& compiledLogic);

}  // namespace Korvane32
