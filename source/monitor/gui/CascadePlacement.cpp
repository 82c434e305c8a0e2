/*
 * Places each new window diagonally below the one before, using one counter shared by all parents.
 */
#include "monitor/gui/CascadePlacement.h"

#include <QStyle>
#include <QWidget>

namespace {

constexpr int kSteps = 10;
int nextStep = 0;

}  // namespace

void PlaceCascaded(QWidget& window) {
  const QWidget* parent = window.parentWidget() ? window.parentWidget()->window() : nullptr;
  const QPoint origin = parent ? parent->geometry().topLeft() + QPoint(40, 40) : QPoint(40, 40);
  const int step = window.style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4;
  // Runs 0 to 9 and wraps: the eleventh window gets step 0 again.
  const int n = nextStep++ % kSteps;
  window.move(origin + QPoint(n * step, n * step));
}
