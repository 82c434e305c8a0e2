#pragma once
// The analyser command after its dialog: which link to analyse and, for a
// port of an RTU, the request that puts that port into analyser mode.
#include <optional>
#include <string>

#include "rtutools/AnalyserSession.h"
#include "rtutools/DirectCommand.h"

namespace Korvane32 {

// The dialog's record; it keeps its values while the program runs.
struct CommsAnalyserChoice {
  bool localPort = true;    // "Local PC Port", else "Remote RTU Port:"
  std::string rtuAddress;   // as typed, decimal
  std::string portNumber;   // as typed, decimal, 1 to 16
  bool parser = false;      // "Include Command Parser (TN2,DNP3)"
};

// Logs the choice; for an RTU port sets the link's RTU address, checks the
// link and asks the RTU to put the port into analyser mode (Abort, Retry or
// Ignore while it does not answer). The window's settings (caption, line
// limit, data folder), or nothing when the user aborted or the RTU declined.
std::optional<AnalyserSettings> PrepareCommsAnalyser(const RtuCommandContext& context,
                                                     const CommsAnalyserChoice& choice,
                                                     const std::string& dataFolder);

}  // namespace Korvane32

namespace Korvane32 {

// The analyser's dialog: shows the record and, on OK, leaves the entries in it.
class ICommsAnalyserDialog {
 public:
  virtual ~ICommsAnalyserDialog() = default;
  virtual bool Execute(CommsAnalyserChoice& choice) = 0;
};

}  // namespace Korvane32
