/*
 * Fills the page factory's table that maps a module kind to a maker. Each maker is an instance of
 * MakePage, which news the window; the window builds its page logic and attaches it. Nothing is
 * constructed here, since only the function is handed over.
 */
#include "monitor/gui/ModulePages.h"

#include "monitor/gui/ModulePageFactory.h"

using namespace Korvane32;

void RegisterIoModulePages() {
  // VK42 and VK40 alias one window type, so both kinds get the same maker. The same holds for XT33
  // and XT35, for Y2RTU, Y3RTU and Y4RTU, and for FY31 and FY40. Only the ModulePageArgs passed at
  // opening can tell such pages apart.
  RegisterModulePage(ModulePageKind::kVK42Module, MakePage<korvaneVK42Module>);
  RegisterModulePage(ModulePageKind::kVK40Module, MakePage<korvaneVK40Module>);
  RegisterModulePage(ModulePageKind::kRWModule, MakePage<korvaneRWModule>);
  RegisterModulePage(ModulePageKind::kDigitalModule, MakePage<korvaneDigitalModule>);
  RegisterModulePage(ModulePageKind::kDigitalIOModule, MakePage<korvaneDigitalIOModule>);
  RegisterModulePage(ModulePageKind::kDigitalCountModule, MakePage<korvaneDigitalCountModule>);
  RegisterModulePage(ModulePageKind::kAnalogModule, MakePage<korvaneAnalogModule>);
  RegisterModulePage(ModulePageKind::kXT33Module, MakePage<korvaneXT33Module>);
  RegisterModulePage(ModulePageKind::kXT35Module, MakePage<korvaneXT35Module>);
  RegisterModulePage(ModulePageKind::kXT34Module, MakePage<korvaneXT34Module>);
  RegisterModulePage(ModulePageKind::kGL31Module, MakePage<korvaneGL31Module>);
  RegisterModulePage(ModulePageKind::kYRTUModule, MakePage<korvaneYRTUModule>);
  RegisterModulePage(ModulePageKind::kY2RTUModule, MakePage<korvaneY2RTUModule>);
  RegisterModulePage(ModulePageKind::kY3RTUModule, MakePage<korvaneY3RTUModule>);
  RegisterModulePage(ModulePageKind::kY4RTUModule, MakePage<korvaneY4RTUModule>);
  RegisterModulePage(ModulePageKind::kY5RTUModule, MakePage<korvaneY5RTUModule>);
  RegisterModulePage(ModulePageKind::kFY31Module, MakePage<korvaneFY31Module>);
  RegisterModulePage(ModulePageKind::kFY40Module, MakePage<korvaneFY40Module>);
  RegisterModulePage(ModulePageKind::kFY41Module, MakePage<korvaneFY41Module>);
  RegisterModulePage(ModulePageKind::kPSUModule, MakePage<korvanePSUModule>);
}
