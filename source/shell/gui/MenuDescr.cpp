#include "shell/gui/MenuDescr.h"

namespace {

void FillMenu(QMenu& menu, const std::vector<Korvane32::MenuEntry>& items,
              const std::function<QAction*(int id)>& actionFor) {
  using Kind = Korvane32::MenuEntry::Kind;
  for (const Korvane32::MenuEntry& entry : items) {
    if (entry.kind == Kind::Separator)
      menu.addSeparator();
    else if (entry.kind == Kind::Popup)
      FillMenu(*menu.addMenu(QString::fromLatin1(entry.text)), entry.items, actionFor);
    else if (entry.kind == Kind::Command)
      menu.addAction(actionFor(entry.id));
  }
}

}  // namespace

std::shared_ptr<korvaneMenuDescr> BuildMenuDescr(QWidget& owner, const std::vector<Korvane32::MenuPopup>& layout,
                                                 const std::function<QAction*(int id)>& actionFor) {
  auto descr = std::make_shared<korvaneMenuDescr>();
  for (const Korvane32::MenuPopup& popup : layout) {
    // A command chosen from these pop-ups may close the view (Close All,
    // Exit, opening a project) while the pop-up is still handling the key or
    // click: the pop-up, and the actions the view made for it, go only when
    // the event loop comes round after the view.
    auto* menu = new QMenu(QString::fromLatin1(popup.text));
    FillMenu(*menu, popup.items, [&owner, &actionFor, menu](int id) {
      QAction* action = actionFor(id);
      if (action && action->parent() == &owner) action->setParent(menu);
      return action;
    });
    QObject::connect(&owner, &QObject::destroyed, menu, &QObject::deleteLater);
    descr->Group(popup.group).push_back(menu);
  }
  return descr;
}
