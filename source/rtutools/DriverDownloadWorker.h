#pragma once
// The firmware driver download's worker: writes the driver into the RTU's
// SRAM driver area and warm starts the RTU, or stages it and has the RTU
// program it into flash, then waits for the RTU's restart.
#include <cstdint>
#include <string>

#include "comms/KorvaneV2Comms.h"
#include "rtutools/DriverDownload.h"

class IDownloadListener;
class IProgressListener;

namespace Korvane32 {

// How many 1-second reads the wait for the restarted RTU's "OK" makes.
inline constexpr int kColdStartWaitReads = 15;

// Runs on the worker thread; both listeners are the progress window.
// `fixedSegment`: the header's fixed flash segment, 0 when the user chose the place.
void DownloadFirmwareModule(korvaneV2Comms& comms, std::uint32_t fixedSegment, const std::string& path,
                            const DriverDownloadParams& params, IDownloadListener& status,
                            IProgressListener& progress);

}  // namespace Korvane32
