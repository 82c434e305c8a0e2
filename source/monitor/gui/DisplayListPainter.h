#pragma once
// Replays a display list (monitor/DisplayList.h) on a painter: what a live
// window's polls drew, painted again whenever the window is repainted.
#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>

#include "monitor/DisplayList.h"

class QPainter;
class QWidget;

namespace Korvane32 {

// `origin`: where the list's (0, 0) lies in the painter's coordinates.
void PaintDisplayList(QPainter& painter, const DisplayList& list, QPoint origin = {});

// Greys what is painted in `area` (values from before a poll the RTU did
// not answer) with a veil of the window's `background`.
void PaintStaleWash(QPainter& painter, const QRect& area, QColor background);

// Value widgets of a live window greyed (disabled) while its values are stale.
void ShowStale(const QList<QWidget*>& values, bool stale);

}  // namespace Korvane32
