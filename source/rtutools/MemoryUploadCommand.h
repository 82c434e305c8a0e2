#pragma once
// Uploading a block of RTU memory: the user gives the start address, the
// size in kilobytes and a file name; the link reads the memory into the
// name + ".BIN" and + ".TXT" in the data folder and reports the outcome.
#include <string>

#include "comms/KorvaneV2Comms.h"

namespace Korvane32 {

// `dataFolder`: the per-user data folder the dump files go to. A name with a
// folder in it is refused: the dumps stay in the data folder.
void CmUploadMemory(korvaneV2Comms& comms, const std::string& dataFolder);

}  // namespace Korvane32
