/*
 * Turns the project's variables into fixed-width lines to pick from, and the picked line back into
 * operand text. The constructor builds the lines in list order and finds the one to preselect;
 * Choose uses the line number as an index into the same variables, so the two orders must stay
 * equal.
 */
#include "instructions/PointSelector.h"

#include <algorithm>

#include "site/ProjectVariableList.h"

namespace Korvane32 {

namespace {

// A field filled to its last byte has no terminator, so the search stops at `size`.
std::string_view Bounded(const char* field, std::size_t size) {
  return std::string_view(field, std::find(field, field + size, '\0') - field);
}

void PadTo(std::string& line, std::size_t width) {
  if (line.size() < width) line.resize(width, ' ');
}

}  // namespace

std::string PointSelectorLine(const ProjectVariableRecord& variable) {
  static const char* const kTypes[] = {"Bit     ", "Integer ", "Long    ", "Float   "};
  std::string line = std::to_string(variable.siteAddress);
  PadTo(line, 4);
  line += Bounded(variable.label, 17);
  PadTo(line, 22);
  // An unknown type shows question marks instead of reading past the table.
  line += variable.type < 4 ? kTypes[variable.type] : "   ???  ";
  PadTo(line, 30);
  line += Bounded(variable.address, 16);
  PadTo(line, 47);
  line += Bounded(variable.description, 32);
  PadTo(line, 80);
  return line;
}

PointSelectorModel::PointSelectorModel(const ProjectVariableList& variables, bool labelView, std::uint8_t rtu,
                                       std::string_view startText)
    : variables(variables), labelView(labelView), rtu(rtu) {
  // Keeps a count larger than the stored records, or a negative one, from indexing outside them.
  const int count = std::clamp(variables.variableCount, 0, static_cast<int>(variables.variables.size()));
  for (int i = 0; i < count; ++i) lines.push_back(PointSelectorLine(variables.variables[i]));
  if (count == 0) return;
  const int found = labelView ? variables.FindVariable(rtu, startText, 2) : variables.FindVariablePosition(rtu, startText);
  // Falls back to the first line when nothing matches.
  preselected = found < 0 || found >= count ? 0 : found;
}

std::optional<ChosenPoint> PointSelectorModel::Choose(int line) const {
  if (line < 0 || line >= static_cast<int>(lines.size())) return std::nullopt;
  const ProjectVariableRecord& variable = variables.variables[line];
  ChosenPoint point{std::string(Bounded(variable.address, 16)), std::string(Bounded(variable.label, 17))};
  if (labelView) {
    point.text = point.label;
  } else if (variable.siteAddress != rtu && point.text.size() >= 2) {
    // "#R12" of RTU 5 becomes "#NR5.12"; a three-character prefix keeps its
    // second character after "#N" and is dropped.
    const char letter = point.text[1];
    const std::size_t rest = letter == 'R' ? 2 : 3;
    // With RTU 5, "#AB7" becomes "#NA5.7". The length test matters because substr throws when it
    // starts beyond the end.
    point.text = "#N" + std::string(1, letter) + std::to_string(variable.siteAddress) + "." +
                 (point.text.size() > rest ? point.text.substr(rest) : std::string());
  }
  return point;
}

}  // namespace Korvane32
