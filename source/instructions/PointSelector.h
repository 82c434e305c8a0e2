#pragma once
// The Variable Selector's list: one line per variable of the open project,
// the line preselected for a field's text, and what choosing a line puts
// into the field (the label in label view, else the address, in its network
// form for another RTU's variable).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ProjectVariableList;
struct ProjectVariableRecord;

namespace Korvane32 {

inline constexpr const char* kPointSelectorHeading = "RTU  Label            Type    Parameter       Description";

// One list line: RTU, label, type word, address and description in columns.
std::string PointSelectorLine(const ProjectVariableRecord& variable);

struct ChosenPoint {
  std::string text;   // what the field shows
  std::string label;  // the variable's label
};

class PointSelectorModel {
 public:
  // `rtu` is the link's destination RTU, `labelView` the label display.
  PointSelectorModel(const ProjectVariableList& variables, bool labelView, std::uint8_t rtu,
                     std::string_view startText);

  const std::vector<std::string>& Lines() const { return lines; }
  // The preselected line; -1 for an empty list.
  int Preselected() const { return preselected; }
  // The point of a line; nullopt when no line is chosen (OK then stays open).
  std::optional<ChosenPoint> Choose(int line) const;

 private:
  const ProjectVariableList& variables;
  bool labelView;
  std::uint8_t rtu;
  std::vector<std::string> lines;
  int preselected = -1;
};

}  // namespace Korvane32
