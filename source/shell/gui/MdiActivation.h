#pragma once
// Where a view stands among the MDI windows, and a follower that tells a view
// about every activation of an MDI child window, as a document view's
// activation handler expects: the child being activated, null when none is.
#include <QPointer>
#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

// The MDI child window around `widget`; null when it has none.
QMdiSubWindow* SubWindowOf(const QWidget* widget);
// The MDI area `widget` is shown in; null when none.
QMdiArea* AreaOf(const QWidget* widget);

class MdiActivationFollower {
 public:
  using Handler = std::function<void(QMdiSubWindow* activated)>;

  MdiActivationFollower(QWidget& view, Handler onActivate);

  // Call when the view is shown: joins the view's MDI area once, and runs
  // the handler at once when the view's own child is the active one.
  void Follow();

 private:
  QWidget& view;
  Handler onActivate;
  QPointer<QMdiArea> followed;
};
