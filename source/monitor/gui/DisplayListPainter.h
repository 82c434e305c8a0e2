#pragma once
// Replays a display list (monitor/DisplayList.h) on a painter: what a live
// window's polls drew, painted again whenever the window is repainted.
#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QRegion>

#include "monitor/DisplayList.h"

class QFont;
class QPainter;
class QWidget;

namespace Korvane32 {

// `origin`: where the list's (0, 0) lies in the painter's coordinates.
void PaintDisplayList(QPainter& painter, const DisplayList& list, QPoint origin = {});

// Where the picture of `after` differs from that of `before` when both are
// replayed in `font` at `origin`: empty when the lists are equal; the
// areas of the items that differ when the lists pair item for item (what
// a poll that redraws the same boxes with other values leaves); else the
// areas of every item of both.
QRegion ChangedArea(const DisplayList& before, const DisplayList& after, const QFont& font, QPoint origin = {});

// Whether `widget` is shown yet none of it can be seen: its window
// minimised or unexposed, or the widget wholly covered by those above it.
// A live window out of sight skips its drawing and catches up when seen
// again; what the window system shows again is painted afresh.
bool OutOfSight(const QWidget& widget);

// Greys what is painted in `area` (values from before a poll the RTU did
// not answer) with a veil of the window's `background`.
void PaintStaleWash(QPainter& painter, const QRect& area, QColor background);

// Value widgets of a live window greyed (disabled) while its values are stale.
void ShowStale(const QList<QWidget*>& values, bool stale);

}  // namespace Korvane32
