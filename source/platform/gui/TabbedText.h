#pragma once
// Tabbed text output: a line whose tabs jump to the next multiple of the
// tab width, measured in the units of `metrics` (the caller's logical
// units), so that columns line up the same on the screen and on a printer
// page that the painter scales.
#include <QFontMetricsF>
#include <QPointF>
#include <QString>

class QPainter;

namespace platform::gui {

// Draws `text` with its top left at `origin`; returns the x after the text.
qreal TabbedTextOut(QPainter& dc, const QPointF& origin, const QString& text, qreal tabWidth,
                    const QFontMetricsF& metrics);

}  // namespace platform::gui
