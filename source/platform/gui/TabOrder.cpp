#include "platform/gui/TabOrder.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QLayout>
#include <algorithm>
#include <vector>

namespace platform::gui {
namespace {

void CollectLayout(const QLayout& layout, std::vector<QWidget*>& order);

void CollectWidget(QWidget& widget, std::vector<QWidget*>& order) {
  if (widget.focusPolicy() & Qt::TabFocus) order.push_back(&widget);
  if (const QLayout* own = widget.layout()) CollectLayout(*own, order);
}

// Where an item stands in its layout: the rows and columns it covers in a
// grid or a form; its place in a box layout as a row (a vertical box) or a
// column (a horizontal one).
struct Cell {
  int top, bottom, left, right;
};

Cell CellOf(const QLayout& layout, int index) {
  if (const auto* grid = qobject_cast<const QGridLayout*>(&layout)) {
    int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    return {row, row + std::max(rowSpan, 1) - 1, column, column + std::max(columnSpan, 1) - 1};
  }
  if (const auto* form = qobject_cast<const QFormLayout*>(&layout)) {
    int row = 0;
    QFormLayout::ItemRole role = QFormLayout::LabelRole;
    form->getItemPosition(index, &row, &role);
    const int column = role == QFormLayout::FieldRole ? 1 : 0;
    return {row, row, column, role == QFormLayout::SpanningRole ? 1 : column};
  }
  int place = index;
  bool across = false;
  if (const auto* box = qobject_cast<const QBoxLayout*>(&layout)) {
    const QBoxLayout::Direction direction = box->direction();
    if (direction == QBoxLayout::RightToLeft || direction == QBoxLayout::BottomToTop) place = layout.count() - index;
    across = direction == QBoxLayout::LeftToRight || direction == QBoxLayout::RightToLeft;
  }
  return across ? Cell{0, 0, place, place} : Cell{place, place, 0, 0};
}

// Items whose rows overlap stand side by side and read left to right;
// otherwise the upper reads first. An item spanning rows beside others (a
// tall button at the right) comes after those it stands beside.
bool ReadsBefore(const Cell& a, const Cell& b) {
  const bool sideBySide = a.top <= b.bottom && b.top <= a.bottom;
  if (sideBySide && a.left != b.left) return a.left < b.left;
  return a.top < b.top;
}

void CollectLayout(const QLayout& layout, std::vector<QWidget*>& order) {
  std::vector<std::pair<Cell, QLayoutItem*>> items;
  for (int i = 0; i < layout.count(); ++i) items.emplace_back(CellOf(layout, i), layout.itemAt(i));
  while (!items.empty()) {
    // The item nothing left reads before; the first left, should none be.
    auto next = std::find_if(items.begin(), items.end(), [&](const auto& b) {
      return std::none_of(items.begin(), items.end(),
                          [&](const auto& a) { return &a != &b && ReadsBefore(a.first, b.first); });
    });
    if (next == items.end()) next = items.begin();
    QLayoutItem* item = next->second;
    items.erase(next);
    if (QWidget* widget = item->widget())
      CollectWidget(*widget, order);
    else if (const QLayout* inner = item->layout())
      CollectLayout(*inner, order);
  }
}

}  // namespace

void TabInLayoutOrder(QWidget& window) {
  std::vector<QWidget*> order;
  if (const QLayout* layout = window.layout()) CollectLayout(*layout, order);
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace platform::gui
