#pragma once
// The first blocks of the configuration download after the system items:
// the I/O module table and the memory partition, and the hardware comparison
// that runs before both against the RTU's module block.
#include <cstdint>
#include <vector>

#include "site/SiteRecords.h"
#include "siteview/ConfigDownloadContext.h"
#include "siteview/RtuParameterItems.h"

namespace Korvane32 {

// ---- Hardware comparison: block 0x84 holds every slot's module type and version.
inline constexpr std::uint8_t kHardwareModuleBlock = 0x84;
RtuRequest BuildHardwareModulesRequest(RtuRoute route, int source);
// True when the site's module type and the RTU's stand for the same module.
bool SameModuleType(std::uint8_t siteType, std::uint8_t rtuType);
// Asks for the RTU's modules, stores their versions in the site's entries and
// asks whether to go on when they differ; false when the download stops.
bool CompareHardwareModules(ConfigDownloadContext& context);

// ---- I/O module table: from word 0x0A00, 16 words a slot (8 for firmware
// 0x36F and below).
inline constexpr std::uint16_t kModuleTableBase = 0x0A00;
// Whether a module of this type is sent its parameter bytes (the first 20,
// 14 for the older table) after its type word.
bool HasParameterWords(std::uint8_t type);
std::vector<MultiDataItem> ModuleItems(const IOModuleRecord& module, int firmware);
bool SendIoModules(ConfigDownloadContext& context);

// ---- Memory partition: the checks against the RTU, then the 17 items.
bool SendMemoryConfig(ConfigDownloadContext& context);

}  // namespace Korvane32
