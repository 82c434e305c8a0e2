#pragma once
// "I/O Modules List": the site's module entries (at most 64, one per slot),
// added, deleted and configured on a working copy, or read from the RTU's
// module report. OK checks the slot numbers and writes the copy back.
#include <functional>
#include <string>
#include <vector>

#include "config/ConfigDialogModel.h"
#include "config/IOModuleConfigModels.h"

class korvaneSiteDocument;
class korvaneV2Comms;

namespace Korvane32 {

// Runs the modal dialog of a model (its resource number says which); true for OK.
using ModuleDialogRun = std::function<bool(ConfigDialogModel& model, int resource)>;

class IOModulesListModel : public ConfigDialogModel {
 public:
  static constexpr int kResource = 64;
  enum Id { kHeader = 40200, kList = 244, kAdd = 301, kDelete = 302, kConfigure = 303, kReadFromRtu = 304 };
  static constexpr const char* kHeaderText = "Slot #   Module Type   Config Options";

  // A working copy of the site's table and modified flag.
  IOModulesListModel(korvaneSiteDocument& site, korvaneV2Comms& comms);

  // The list line of one entry.
  static std::string ModuleDescription(const IOModuleEntry& entry);

  Refusal CmAddModule(const ModuleDialogRun& run);
  void CmDeleteModule();
  void CmConfigureModule(const ModuleDialogRun& run);
  // Replaces the list with the module types the RTU reports.
  Refusal ImportFromRtu();
  // OK: the slot checks, then the copy goes into the site.
  Refusal Ok() override;

  const std::vector<IOModuleEntry>& Entries() const { return entries; }
  bool Modified() const { return modified != 0; }

 private:
  void ShowLines();
  void SelectLine(int line) { Mutable(kList).selection = line; }

  korvaneSiteDocument& site;
  korvaneV2Comms& comms;
  std::vector<IOModuleEntry> entries;
  std::uint8_t modified = 0;
};

}  // namespace Korvane32
