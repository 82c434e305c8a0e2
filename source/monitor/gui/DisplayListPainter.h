#pragma once
// Replays a display list (monitor/DisplayList.h) on a painter: what a live
// window's polls drew, painted again whenever the window is repainted.
#include <QPoint>

#include "monitor/DisplayList.h"

class QPainter;

namespace Korvane32 {

// `origin`: where the list's (0, 0) lies in the painter's coordinates.
void PaintDisplayList(QPainter& painter, const DisplayList& list, QPoint origin = {});

}  // namespace Korvane32
