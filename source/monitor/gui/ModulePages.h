#pragma once
// The module pages' windows, by the names the hardware overview's slot
// table gives them, and their registration with the page factory.
#include "monitor/AnalogModulePage.h"
#include "monitor/CpuBoardPages.h"
#include "monitor/DigitalModulePages.h"
#include "monitor/Gl31ModulePage.h"
#include "monitor/MultiIOPages.h"
#include "monitor/PicoBoardPages.h"
#include "monitor/PowerSupplyPages.h"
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
using korvaneAnalogModule = ModulePageWindow<AnalogModulePage>;
using korvaneXT33Module = ModulePageWindow<XT33ModulePage>;
using korvaneXT35Module = ModulePageWindow<XT33ModulePage>;  // the XT-33 page with two counters
using korvaneXT34Module = ModulePageWindow<XT34ModulePage>;
using korvaneGL31Module = ModulePageWindow<Gl31ModulePage>;
using korvaneYRTUModule = ModulePageWindow<YRTUModulePage>;
using korvaneY2RTUModule = ModulePageWindow<PicoBoardPage>;
using korvaneY3RTUModule = ModulePageWindow<PicoBoardPage>;
using korvaneY4RTUModule = ModulePageWindow<PicoBoardPage>;
using korvaneY5RTUModule = ModulePageWindow<Y5RTUModulePage>;
}  // namespace Korvane32
using korvaneFY31Module = ModulePageWindow<Korvane32::FyPowerSupplyPage>;
using korvaneFY40Module = ModulePageWindow<Korvane32::FyPowerSupplyPage>;
using korvaneFY41Module = ModulePageWindow<Korvane32::FY41ModulePage>;
using korvanePSUModule = ModulePageWindow<Korvane32::PSUModulePage>;

// Hands every module page above to the page factory.
void RegisterIoModulePages();
