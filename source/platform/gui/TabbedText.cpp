#include "platform/gui/TabbedText.h"

#include <QPainter>
#include <cmath>

namespace platform::gui {

qreal TabbedTextOut(QPainter& dc, const QPointF& origin, const QString& text, qreal tabWidth,
                    const QFontMetricsF& metrics) {
  qreal x = origin.x();
  const qreal baseline = origin.y() + metrics.ascent();
  const QStringList pieces = text.split(QLatin1Char('\t'));
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    if (i > 0) {
      // The next stop after the text so far; a text that ends on a stop
      // moves on to the one after it.
      const qreal offset = x - origin.x();
      x = origin.x() + (tabWidth > 0 ? (std::floor(offset / tabWidth) + 1) * tabWidth : offset);
    }
    if (pieces[i].isEmpty()) continue;
    dc.drawText(QPointF(x, baseline), pieces[i]);
    x += metrics.horizontalAdvance(pieces[i]);
  }
  return x;
}

}  // namespace platform::gui
