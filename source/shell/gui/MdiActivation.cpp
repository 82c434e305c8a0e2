/*
 * Finds the MDI window or area around a widget by climbing its parents, and passes the area's
 * activations on to a view's handler.
 */
#include "shell/gui/MdiActivation.h"

#include <QMdiArea>
#include <QMdiSubWindow>

QMdiSubWindow* SubWindowOf(const QWidget* widget) {
  for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
    if (auto* child = qobject_cast<QMdiSubWindow*>(parent)) return child;
  return nullptr;
}

QMdiArea* AreaOf(const QWidget* widget) {
  for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
    if (auto* area = qobject_cast<QMdiArea*>(parent)) return area;
  return nullptr;
}

MdiActivationFollower::MdiActivationFollower(QWidget& view, Handler onActivate)
    : view(view), onActivate(std::move(onActivate)) {}

void MdiActivationFollower::Follow() {
  QMdiArea* area = AreaOf(&view);
  // Repeated shows in the same area must not connect the handler twice.
  if (!area || area == followed) return;
  if (followed) QObject::disconnect(followed, nullptr, &view, nullptr);
  followed = area;
  // The connection ends with the view, but the lambda uses this follower, which must live as long.
  QObject::connect(area, &QMdiArea::subWindowActivated, &view, [this](QMdiSubWindow* activated) { onActivate(activated); });
  // An activation from before the connection sends no further signal, so it is delivered here.
  if (QMdiSubWindow* active = area->activeSubWindow(); active && active == SubWindowOf(&view)) onActivate(active);
}
