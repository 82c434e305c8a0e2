#pragma once
// A view's own menu pop-ups, by menu group; while the view's MDI child is
// active they take the place of the frame's pop-ups of the same groups.
#include <QMenu>
#include <array>
#include <memory>
#include <vector>

#include "shell/CommandTable.h"

struct korvaneMenuDescr {
  std::array<std::vector<QMenu*>, Korvane32::kMenuGroupCount> groups;
  std::vector<QMenu*>& Group(Korvane32::MenuGroup group) { return groups[static_cast<int>(group)]; }
};

// A view that brings its own pop-ups; its MDI child merges them while active.
class korvaneMenuSource {
 public:
  virtual ~korvaneMenuSource() = default;
  virtual std::shared_ptr<korvaneMenuDescr> GetMenuDescr() const = 0;
};
