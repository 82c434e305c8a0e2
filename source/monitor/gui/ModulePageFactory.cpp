#include "monitor/gui/ModulePageFactory.h"

#include <map>

#include "monitor/gui/TModuleDialog.h"

using namespace Korvane32;

namespace {

std::map<ModulePageKind, ModulePageMaker>& Makers() {
  static std::map<ModulePageKind, ModulePageMaker> makers;
  return makers;
}

}  // namespace

void RegisterModulePage(ModulePageKind kind, ModulePageMaker maker) { Makers()[kind] = std::move(maker); }

void RegisterModulePages() {
  // Each page family adds one line here: its own Register...Pages().
}

QDialog* OpenModulePage(ModulePageKind kind, QWidget* parent, const ModulePageArgs& args) {
  const auto maker = Makers().find(kind);
  if (maker == Makers().end()) return nullptr;
  QDialog* page = maker->second(parent, args);
  if (!page) return nullptr;
  page->show();
  if (auto* modulePage = qobject_cast<TModuleDialog*>(page)) modulePage->StartPolling();
  return page;
}
