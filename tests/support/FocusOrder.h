#pragma once
// A dialog's Tab order as a person meets it, and the order in which its
// fields are read: top to bottom, then left to right, the fields of a group
// (a group box, a button box) together. The reading order comes from where the widgets stand, so a
// test of a dialog needs no list kept by hand.
#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

namespace guitest {

// A widget Tab stops at in `window`: shown, enabled, taking Tab focus, and
// not handing its focus on to another.
inline bool TabStop(const QWidget& widget, const QWidget& window) {
  return (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget.isVisibleTo(&window) &&
         widget.isEnabled() && widget.focusProxy() == nullptr && widget.window() == &window;
}

// The widgets Tab reaches from `first`, in order, once round.
inline std::vector<QWidget*> TabChain(QWidget& first) {
  std::vector<QWidget*> chain{&first};
  for (QWidget* w = first.nextInFocusChain(); w != &first; w = w->nextInFocusChain())
    if (TabStop(*w, *first.window())) chain.push_back(w);
  return chain;
}

namespace focusorder {

inline QRect PlaceIn(const QWidget& widget, const QWidget& window) {
  return QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size());
}

// The child of `container` on the way from it down to `widget`: a group of
// fields (a group box, a button box, a column of fields) is read whole.
inline QWidget* BlockOf(QWidget* widget, const QWidget& container) {
  QWidget* block = widget;
  while (block->parentWidget() && block->parentWidget() != &container) block = block->parentWidget();
  return block;
}

// Whether `a` reads before `b`: the left one of two that stand side by side
// (their heights overlap), else the upper one. Rows of a grid read row by
// row; fields beside a tall list or group box come before or after it as a
// whole.
inline bool ReadsBefore(const QRect& a, const QRect& b) {
  const bool sideBySide = a.top() <= b.bottom() && b.top() <= a.bottom();
  if (sideBySide && a.left() != b.left()) return a.left() < b.left();
  return a.top() < b.top();
}

inline void ReadInto(QWidget& container, const QWidget& window, std::vector<QWidget*>& order) {
  std::vector<QWidget*> blocks;
  for (QWidget* w : container.findChildren<QWidget*>()) {
    if (!TabStop(*w, window)) continue;
    QWidget* block = BlockOf(w, container);
    if (std::find(blocks.begin(), blocks.end(), block) == blocks.end()) blocks.push_back(block);
  }
  const auto before = [&](QWidget* a, QWidget* b) { return ReadsBefore(PlaceIn(*a, window), PlaceIn(*b, window)); };
  while (!blocks.empty()) {
    // The block nothing left reads before; in a layout there is one.
    auto next = std::find_if(blocks.begin(), blocks.end(), [&](QWidget* b) {
      return std::none_of(blocks.begin(), blocks.end(), [&](QWidget* a) { return a != b && before(a, b); });
    });
    if (next == blocks.end()) next = std::min_element(blocks.begin(), blocks.end(), before);
    QWidget* block = *next;
    blocks.erase(next);
    if (TabStop(*block, window)) order.push_back(block);
    ReadInto(*block, window, order);
  }
}

}  // namespace focusorder

// The Tab stops of `window` in reading order: top to bottom, then left to
// right, a group's fields together where the group stands (see ReadsBefore). Lay the window out first (show it).
inline std::vector<QWidget*> ReadingOrder(QWidget& window) {
  std::vector<QWidget*> order;
  focusorder::ReadInto(window, window, order);
  return order;
}

// A widget as a failure names it: its object name (a control id), else its
// text, and its class.
inline std::string Named(const QWidget* widget) {
  QString text = widget->objectName();
  if (text.isEmpty()) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) text = button->text().remove('&');
    if (const auto* box = qobject_cast<const QGroupBox*>(widget)) text = box->title().remove('&');
  }
  return (text + " (" + widget->metaObject()->className() + ")").toStdString();
}

inline std::vector<std::string> Names(const std::vector<QWidget*>& widgets) {
  std::vector<std::string> names;
  for (const QWidget* w : widgets) names.push_back(Named(w));
  return names;
}

// Names one a line, for a failure's message.
inline std::string Lines(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += "  " + name + "\n";
  return text;
}

// The Tab order of a shown window from its first field in reading order, and
// that reading order, each as names: equal when Tab follows the layout.
struct TabAndReadingOrder {
  std::vector<std::string> tab;
  std::vector<std::string> reading;
};
inline TabAndReadingOrder TabOrderAgainstLayout(QWidget& window) {
  const std::vector<QWidget*> reading = ReadingOrder(window);
  if (reading.empty()) return {};
  return {Names(TabChain(*reading.front())), Names(reading)};
}

}  // namespace guitest
