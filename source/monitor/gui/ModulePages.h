#pragma once
// The module pages' windows, by the names the hardware overview's slot
// table gives them, and their registration with the page factory.
#include "monitor/CpuBoardPages.h"
#include "monitor/DigitalModulePages.h"
#include "monitor/gui/TModuleDialog.h"

// Not on TModuleDialog in their first form, but polling and closing as the
// module pages do.
using korvaneVK42Module = ModulePageWindow<Korvane32::VkPortsPage>;
using korvaneVK40Module = ModulePageWindow<Korvane32::VkPortsPage>;
using korvaneRWModule = ModulePageWindow<Korvane32::RwModulePage>;
using korvaneDigitalModule = ModulePageWindow<Korvane32::DigitalModulePage>;
using korvaneDigitalIOModule = ModulePageWindow<Korvane32::DigitalIOModulePage>;
namespace Korvane32 {
using korvaneDigitalCountModule = ModulePageWindow<DigitalCountModulePage>;
}  // namespace Korvane32

// Hands every module page above to the page factory.
void RegisterIoModulePages();
