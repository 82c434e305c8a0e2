/*
 * Maps each kind of module page to the function that makes its dialog. Makers must be registered
 * before OpenModulePage looks one up; it shows the page and then starts polling if the page is a
 * TModuleDialog.
 */
#include "monitor/gui/ModulePageFactory.h"

#include <map>

#include "monitor/gui/ModulePages.h"
#include "monitor/gui/TModuleDialog.h"

using namespace Korvane32;

namespace {

std::map<ModulePageKind, ModulePageMaker>& Makers() {
  static std::map<ModulePageKind, ModulePageMaker> makers;
  return makers;
}

}  // namespace

// A second maker for a kind replaces the first, and an empty one removes the kind.
void RegisterModulePage(ModulePageKind kind, ModulePageMaker maker) {
  if (maker)
    Makers()[kind] = std::move(maker);
  else
    Makers().erase(kind);
}

void RegisterModulePages() {
  // Each page family adds one line here: its own Register...Pages().
  RegisterIoModulePages();
}

// Returns nullptr when the kind has no maker or the maker gives no page.
QDialog* OpenModulePage(ModulePageKind kind, QWidget* parent, const ModulePageArgs& args, LinkPoller& poller) {
  const auto maker = Makers().find(kind);
  if (maker == Makers().end()) return nullptr;
  QDialog* page = maker->second(parent, args, poller);
  if (!page) return nullptr;
  page->show();
  if (auto* modulePage = qobject_cast<TModuleDialog*>(page)) modulePage->StartPolling();
  return page;
}
