#pragma once
// Counts the paint events of a widget (and, when asked, of every widget in
// it) and the area they covered, in the coordinates of the widget watched.
#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>
#include <set>

namespace guitest {

class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget& widget, bool withChildren = false) : watched(widget) {
    widget.installEventFilter(this);
    if (withChildren)
      for (QWidget* child : widget.findChildren<QWidget*>()) child->installEventFilter(this);
  }
  int paints = 0;
  QRegion painted;
  std::set<const QObject*> widgets;  // those that painted
  void Reset() {
    paints = 0;
    painted = {};
    widgets.clear();
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
      widgets.insert(object);
      auto* widget = static_cast<QWidget*>(object);
      const QRegion region = static_cast<QPaintEvent*>(event)->region();
      painted += widget == &watched ? region : region.translated(widget->mapTo(&watched, QPoint(0, 0)));
    }
    return false;
  }

 private:
  QWidget& watched;
};

}  // namespace guitest
