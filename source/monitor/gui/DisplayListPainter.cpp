#include "monitor/gui/DisplayListPainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QWidget>
#include <algorithm>

#include "platform/gui/Text.h"

namespace Korvane32 {

namespace {

QColor ToQColor(Colour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

// Right and bottom edges outside, as the list keeps them.
QRect ToQRect(const Rect& r) {
  return QRect(QPoint(std::min(r.left, r.right), std::min(r.top, r.bottom)),
               QPoint(std::max(r.left, r.right) - 1, std::max(r.top, r.bottom) - 1));
}

Qt::Alignment AlignmentOf(TextAlign align) {
  switch (align) {
    case TextAlign::kLeft: return Qt::AlignLeft;
    case TextAlign::kCentre: return Qt::AlignHCenter;
    case TextAlign::kRight: return Qt::AlignRight;
  }
  return Qt::AlignLeft;
}

void PaintItem(QPainter& p, const DisplayItem& item) {
  const Rect& r = item.rect;
  switch (item.kind) {
    case DisplayItem::Kind::kFill:
      if (r.right > r.left && r.bottom > r.top) p.fillRect(ToQRect(r), ToQColor(item.colour));
      break;
    case DisplayItem::Kind::kText: {
      p.save();
      p.setClipRect(ToQRect(r));
      p.setPen(ToQColor(item.colour));
      p.drawText(ToQRect(r), AlignmentOf(item.align) | Qt::AlignTop | Qt::TextSingleLine,
                 platform::gui::ToQString(item.text));
      p.restore();
      break;
    }
    case DisplayItem::Kind::kTextOut: {
      const QString text = platform::gui::ToQString(item.text);
      const QFontMetrics metrics(p.font());
      const QRect box(QPoint(r.left, r.top), QSize(metrics.horizontalAdvance(text), metrics.height()));
      if (item.background) p.fillRect(box, ToQColor(*item.background));
      p.setPen(ToQColor(item.colour));
      p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
      break;
    }
    case DisplayItem::Kind::kLine:
      p.setPen(QPen(ToQColor(item.colour), item.penWidth));
      p.drawLine(r.left, r.top, r.right, r.bottom);
      break;
    case DisplayItem::Kind::kRectangle: {
      p.setPen(QPen(ToQColor(item.colour), item.penWidth));
      p.setBrush(ToQColor(item.brush));
      const QRect box = ToQRect(r);
      if (box.height() <= 1)  // a flat bar: its outline is one line
        p.drawLine(box.left(), box.top(), box.right(), box.top());
      else
        p.drawRect(box.adjusted(0, 0, -1, -1));
      p.setBrush(Qt::NoBrush);
      break;
    }
  }
}

}  // namespace

void PaintDisplayList(QPainter& painter, const DisplayList& list, QPoint origin) {
  painter.save();
  painter.translate(origin);
  for (const DisplayItem& item : list) PaintItem(painter, item);
  painter.restore();
}

}  // namespace Korvane32

namespace Korvane32 {

void PaintStaleWash(QPainter& painter, const QRect& area, QColor background) {
  background.setAlpha(170);
  painter.fillRect(area, background);
}

void ShowStale(const QList<QWidget*>& values, bool stale) {
  for (QWidget* value : values)
    if (value && value->isEnabled() == stale) value->setEnabled(!stale);
}

}  // namespace Korvane32
