#pragma once
// A view's own menu pop-ups, by menu group; while the view's MDI child is
// active they take the place of the frame's pop-ups of the same groups.
#include <QMenu>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "shell/CommandTable.h"

struct korvaneMenuDescr {
  std::array<std::vector<QMenu*>, Korvane32::kMenuGroupCount> groups;
  std::vector<QMenu*>& Group(Korvane32::MenuGroup group) { return groups[static_cast<int>(group)]; }
};

// The pop-ups of a view's menu layout, children of `owner`, with their
// sub-menus and separators; `actionFor` gives the action of each command.
std::shared_ptr<korvaneMenuDescr> BuildMenuDescr(QWidget& owner, const std::vector<Korvane32::MenuPopup>& layout,
                                                 const std::function<QAction*(int id)>& actionFor);

// A view that brings its own pop-ups; its MDI child merges them while active.
class korvaneMenuSource {
 public:
  virtual ~korvaneMenuSource() = default;
  virtual std::shared_ptr<korvaneMenuDescr> GetMenuDescr() const = 0;
};
