#include "monitor/gui/DisplayListPainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QWidget>
#include <QWindow>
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

// Where `item` may paint: its rectangle, a text's box by the font, a line's
// pen; with a pixel's margin for antialiased edges and glyphs that overhang.
QRect AreaOf(const DisplayItem& item, const QFontMetrics& metrics) {
  const Rect& r = item.rect;
  QRect area;
  switch (item.kind) {
    case DisplayItem::Kind::kTextOut:
      area = QRect(QPoint(r.left, r.top),
                   QSize(metrics.horizontalAdvance(platform::gui::ToQString(item.text)), metrics.height()));
      break;
    case DisplayItem::Kind::kLine:
      area = QRect(QPoint(std::min(r.left, r.right), std::min(r.top, r.bottom)),
                   QPoint(std::max(r.left, r.right), std::max(r.top, r.bottom)));
      break;
    default:
      area = ToQRect(r);
  }
  const int margin = item.penWidth + 2;
  return area.adjusted(-margin, -margin, margin, margin);
}

}  // namespace

QRegion ChangedArea(const DisplayList& before, const DisplayList& after, const QFont& font, QPoint origin) {
  QRegion changed;
  if (before == after) return changed;
  const QFontMetrics metrics(font);
  if (before.size() == after.size()) {
    for (std::size_t i = 0; i < after.size(); ++i)
      if (!(before[i] == after[i])) {
        changed += AreaOf(before[i], metrics);
        changed += AreaOf(after[i], metrics);
      }
  } else {
    for (const DisplayList* list : {&before, &after})
      for (const DisplayItem& item : *list) changed += AreaOf(item, metrics);
  }
  return changed.translated(origin);
}

bool OutOfSight(const QWidget& widget) {
  if (!widget.isVisible()) return false;
  if (widget.window()->isMinimized()) return true;
  const QWindow* handle = widget.window()->windowHandle();
  if (handle && !handle->isExposed()) return true;
  // Only a widget inside a window can be covered by others.
  return !widget.isWindow() && widget.visibleRegion().isEmpty();
}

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
