#pragma once
// "Variables List": the site's variables (named registers), changed in the
// site one operation at a time: add, delete, modify, replicate into numbered
// copies, generate one per channel of the site's I/O modules, and import the
// registers of the ladder program's cross-reference report.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "config/ConfigDialogModel.h"
#include "config/PortListModel.h"

class korvaneSiteDocument;

namespace Korvane32 {

// Runs the modal dialog of a model (its resource number says which); true for OK.
using VariableDialogRun = std::function<bool(ConfigDialogModel& model, int resource)>;

// A replication pattern applied to a text for copy n (see the Replicate dialog).
std::string ReplicateText(std::string_view source, std::string_view pattern, long long n);

// "Add Variable" (62), also used by Modify. Its texts stay for the program's
// run: it opens with what was last accepted in it.
class VariableAddModel : public ConfigDialogModel {
 public:
  static constexpr int kResource = 62;
  enum Id { kLabel = 40200, kType = 250, kParameter = 40202, kDescription = 40203 };
  VariableAddModel();
  // Fills the fields with a variable's values (Modify).
  void Fill(std::string_view label, std::uint8_t type, std::string_view address, std::string_view description);
  // The values as the list takes them: cut to their fields, the address in upper case.
  std::string Label() const;
  std::uint8_t VariableType() const;
  std::string Address() const;
  std::string Description() const;
  Refusal Ok() override;
};

// "Replicate Variables" (63): a pattern per field and the number of copies.
class VariableReplicateModel : public ConfigDialogModel {
 public:
  static constexpr int kResource = 63;
  enum Id { kLabel = 40200, kType = 40201, kParameter = 40202, kDescription = 40203, kCount = 40204 };
  // The four patterns start as the variable's own texts; the number of
  // copies is what was last accepted.
  VariableReplicateModel(std::string_view label, std::string_view typeText, std::string_view address,
                         std::string_view description);
  Refusal Ok() override;
};

class VariablesListModel : public ConfigDialogModel {
 public:
  static constexpr int kResource = 61;
  enum Id {
    kHeader = 40200,
    kList = 244,
    kAdd = 301,
    kDelete = 302,
    kModify = 303,
    kReplicate = 304,
    kFromModules = 305,
    kFromLadder = 306,
  };
  static constexpr const char* kHeaderText =
      "Label                               Type          Parameter              Description";

  // Lines are aligned by pixel positions in the list's font.
  explicit VariablesListModel(korvaneSiteDocument& site, TextMeasure measure = FixedPitchWidth);

  // The header's captions at the columns of the lines below it.
  static std::string HeaderLine(const TextMeasure& measure);

  // Builds the line of variable i and inserts it at position i.
  void InsertVariableLine(int i);

  void CmAddVariable(const VariableDialogRun& run);
  void CmDeleteVariable();
  Refusal CmModifyVariable(const VariableDialogRun& run);
  Refusal CmReplicate(const VariableDialogRun& run);
  void GenerateFromModules();
  Refusal ImportLadderVariables();
  // The list changes the site at once; there is nothing to write on Close.
  Refusal Ok() override { return std::nullopt; }

  // The generation step of one channel group of a module.
  void AddChannelVariables(int module, int count, int firstChannel, const char* labelFormat,
                           const char* addressFormat, const char* description, std::uint8_t type);

 private:
  std::string VariableLine(int i) const;
  // Adds a variable and its line; false when the site refuses it.
  bool AddWithLine(std::string_view label, std::uint8_t type, std::string_view address,
                   std::string_view description);
  void SelectLine(int line) { Mutable(kList).selection = line; }

  korvaneSiteDocument& site;
  TextMeasure measure;
};

}  // namespace Korvane32
