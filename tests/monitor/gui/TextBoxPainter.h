#pragma once
// The plain way to replay a display list, every text laid out afresh in a
// text box by QPainter::drawText at every paint: what the window's kept
// shapes must paint pixel for pixel.
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "monitor/DisplayList.h"
#include "monitor/gui/DisplayListPainter.h"

namespace guitest {

inline QColor ColourOf(Korvane32::Colour c) {
  return QColor(Korvane32::RedOf(c), Korvane32::GreenOf(c), Korvane32::BlueOf(c));
}

inline QRect BoxOf(const Korvane32::Rect& r) {
  return QRect(QPoint(std::min(r.left, r.right), std::min(r.top, r.bottom)),
               QPoint(std::max(r.left, r.right) - 1, std::max(r.top, r.bottom) - 1));
}

inline void PaintWithTextBoxes(QPainter& p, const Korvane32::DisplayList& list, QPoint origin) {
  using Kind = Korvane32::DisplayItem::Kind;
  p.save();
  p.translate(origin);
  for (const Korvane32::DisplayItem& item : list) {
    const Korvane32::Rect& r = item.rect;
    const QString text = QString::fromLatin1(item.text);
    switch (item.kind) {
      case Kind::kFill:
        if (r.right > r.left && r.bottom > r.top) p.fillRect(BoxOf(r), ColourOf(item.colour));
        break;
      case Kind::kText: {
        const Qt::Alignment align = item.align == Korvane32::TextAlign::kRight    ? Qt::AlignRight
                                    : item.align == Korvane32::TextAlign::kCentre ? Qt::AlignHCenter
                                                                                  : Qt::AlignLeft;
        p.save();
        p.setClipRect(BoxOf(r));
        p.setPen(ColourOf(item.colour));
        p.drawText(BoxOf(r), align | Qt::AlignTop | Qt::TextSingleLine, text);
        p.restore();
        break;
      }
      case Kind::kTextOut: {
        const QFontMetrics metrics(p.font());
        const QRect box(QPoint(r.left, r.top), QSize(metrics.horizontalAdvance(text), metrics.height()));
        if (item.background) p.fillRect(box, ColourOf(*item.background));
        p.setPen(ColourOf(item.colour));
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        break;
      }
      case Kind::kLine:
        p.setPen(QPen(ColourOf(item.colour), item.penWidth));
        p.drawLine(r.left, r.top, r.right, r.bottom);
        break;
      case Kind::kRectangle: {
        p.setPen(QPen(ColourOf(item.colour), item.penWidth));
        p.setBrush(ColourOf(item.brush));
        const QRect box = BoxOf(r);
        if (box.height() <= 1)
          p.drawLine(box.left(), box.top(), box.right(), box.top());
        else
          p.drawRect(box.adjusted(0, 0, -1, -1));
        p.setBrush(Qt::NoBrush);
        break;
      }
    }
  }
  p.restore();
}

// `list` on a white image of `size` in `font`, by text boxes or by the
// shapes kept in `shapes` (painted twice: the second time from the shapes
// the first one made).
inline QImage Painted(const Korvane32::DisplayList& list, const QFont& font, QSize size, QPoint origin,
                      Korvane32::TextShapes* shapes) {
  QImage image(size, QImage::Format_RGB32);
  for (int round = 0; round < (shapes ? 2 : 1); ++round) {
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    if (shapes)
      Korvane32::PaintDisplayList(p, list, *shapes, origin);
    else
      PaintWithTextBoxes(p, list, origin);
  }
  return image;
}

}  // namespace guitest
