#pragma once
// "Variable Selector": the project's variables in a fixed-pitch list; OK, or
// a double click on a line, chooses the selected variable.
#include <optional>
#include <string>

#include "instructions/PointSelector.h"

class QWidget;
class ProjectVariableList;

namespace Korvane32 {

struct AppSettings;

// Runs the selector modally; the chosen point, or nullopt on Cancel.
std::optional<ChosenPoint> RunPointSelector(QWidget* parent, const ProjectVariableList& variables,
                                            const AppSettings& app, const std::string& startText);

}  // namespace Korvane32
