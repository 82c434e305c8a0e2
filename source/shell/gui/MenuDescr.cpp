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
    auto* menu = new QMenu(QString::fromLatin1(popup.text), &owner);
    FillMenu(*menu, popup.items, actionFor);
    descr->Group(popup.group).push_back(menu);
  }
  return descr;
}
