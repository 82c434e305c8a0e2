#include "monitor/gui/ModulePages.h"

#include "monitor/gui/ModulePageFactory.h"

using namespace Korvane32;

void RegisterIoModulePages() {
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
}
