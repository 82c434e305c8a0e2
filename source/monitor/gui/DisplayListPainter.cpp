/*
 * Replays display lists on a painter and greys values that have gone stale. PaintDisplayList skips
 * items outside the area to repaint and draws the others in list order, taking each text's layout
 * from a TextShapes cache that holds one font at a time. ChangedArea uses the same cache to work
 * out what a new list changes, so a window can repaint just that. The area functions must cover
 * everything PaintItem can paint, or changes would leave remnants on screen. The stale helpers
 * work apart from the lists, on widgets or on a painted area.
 */
#include "monitor/gui/DisplayListPainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QTextLayout>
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
  // QRect's corner points are inclusive, hence the -1: edges 10 and 20 cover pixels 10 to 19.
  // Swapped edges are put in order first, and equal edges give an empty rectangle.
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

// A text that needs the box layout of QPainter::drawText (line breaks, tabs).
bool PlainLine(const std::string& text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

void PaintText(QPainter& p, const DisplayItem& item, TextShapes& shapes) {
  const QRect box = ToQRect(item.rect);
  p.save();
  p.setClipRect(box);
  p.setPen(ToQColor(item.colour));
  if (!PlainLine(item.text)) {
    p.drawText(box, AlignmentOf(item.align) | Qt::AlignTop | Qt::TextSingleLine, platform::gui::ToQString(item.text));
  } else {
    // Where a single-line text box puts the line.
    const TextShapes::Shape& shape = shapes.Of(item.text, p.font());
    // In a box 100 wide, a text with an advance of 40 starts at 60 when right-aligned and at 30
    // when centred. A text wider than the box gets a negative offset and is cut by the clip.
    qreal offset = 0;
    if (item.align == TextAlign::kRight) offset = box.width() - shape.advance;
    if (item.align == TextAlign::kCentre) offset = (box.width() - shape.advance) / 2;
    p.drawStaticText(QPointF(box.left() + offset, box.top()), shape.glyphs);
  }
  p.restore();
}

void PaintTextOut(QPainter& p, const DisplayItem& item, TextShapes& shapes) {
  const TextShapes::Shape& shape = shapes.Of(item.text, p.font());
  // Only the left and top of the item's rectangle count here; the size comes from the shaped text.
  // AreaOf has to use the same size.
  const QRect box(QPoint(item.rect.left, item.rect.top), QSize(shape.width, shape.height));
  if (item.background) p.fillRect(box, ToQColor(*item.background));
  p.setPen(ToQColor(item.colour));
  if (!PlainLine(item.text)) {
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, platform::gui::ToQString(item.text));
  } else if (shape.overhangs) {
    p.save();
    // Intersecting keeps the clip the painter already has, so a partial repaint stays within its
    // area.
    p.setClipRect(box, Qt::IntersectClip);
    p.drawStaticText(QPointF(box.topLeft()), shape.glyphs);
    p.restore();
  } else {
    p.drawStaticText(QPointF(box.topLeft()), shape.glyphs);
  }
}

void PaintItem(QPainter& p, const DisplayItem& item, TextShapes& shapes) {
  const Rect& r = item.rect;
  switch (item.kind) {
    case DisplayItem::Kind::kFill:
      // Checked on the raw edges, because ToQRect would turn a reversed rectangle into a visible
      // one.
      if (r.right > r.left && r.bottom > r.top) p.fillRect(ToQRect(r), ToQColor(item.colour));
      break;
    case DisplayItem::Kind::kText:
      PaintText(p, item, shapes);
      break;
    case DisplayItem::Kind::kTextOut:
      PaintTextOut(p, item, shapes);
      break;
    case DisplayItem::Kind::kLine:
      p.setPen(QPen(ToQColor(item.colour), item.penWidth));
      p.drawLine(r.left, r.top, r.right, r.bottom);
      break;
    case DisplayItem::Kind::kRectangle: {
      p.setPen(QPen(ToQColor(item.colour), item.penWidth));
      p.setBrush(ToQColor(item.brush));
      // drawRect's outline reaches one pixel past the given size on the right and bottom. A box of
      // 10 pixels is therefore drawn as 9, so that a one-pixel pen covers pixels 0 to 9.
      const QRect box = ToQRect(r);
      if (box.height() <= 1)  // a flat bar: its outline is one line
        p.drawLine(box.left(), box.top(), box.right(), box.top());
      else
        p.drawRect(box.adjusted(0, 0, -1, -1));
      // Resets the brush so that it does not carry over to later items.
      p.setBrush(Qt::NoBrush);
      break;
    }
  }
}

// Where `item` may paint: its rectangle, a text's box (`textBox`, the size
// of its text), a line's pen; with a pixel's margin for antialiased edges
// and glyphs that overhang.
QRect AreaOf(const DisplayItem& item, QSize textBox) {
  const Rect& r = item.rect;
  QRect area;
  switch (item.kind) {
    case DisplayItem::Kind::kTextOut:
      area = QRect(QPoint(r.left, r.top), textBox);
      break;
    case DisplayItem::Kind::kLine:
      // Lines may run in either direction, and their end points belong to the line, so nothing is
      // subtracted as in ToQRect.
      area = QRect(QPoint(std::min(r.left, r.right), std::min(r.top, r.bottom)),
                   QPoint(std::max(r.left, r.right), std::max(r.top, r.bottom)));
      break;
    default:
      area = ToQRect(r);
  }
  // The pen width is added whole, on each side: a pen of 1 gives a margin of 3.
  const int margin = item.penWidth + 2;
  return area.adjusted(-margin, -margin, margin, margin);
}

// The same with the text's size as `font` shapes it.
QRect AreaOf(const DisplayItem& item, const QFont& font, TextShapes& shapes) {
  if (item.kind != DisplayItem::Kind::kTextOut) return AreaOf(item, QSize());
  const TextShapes::Shape& shape = shapes.Of(item.text, font);
  return AreaOf(item, QSize(shape.width, shape.height));
}

// The same without shaping a text not shaped yet: it is taken as wide as
// its characters at their widest.
QRect BoundOf(const DisplayItem& item, const QFont& font, const QFontMetrics& metrics, const TextShapes& shapes) {
  if (item.kind != DisplayItem::Kind::kTextOut) return AreaOf(item, QSize());
  // Find neither shapes the text nor marks it as used, so items outside the area cost little and
  // do not stay in the cache on this account. An unshaped text of 5 bytes with a widest character
  // of 12 pixels is taken as 60 wide; too large an estimate only means an item is painted
  // needlessly.
  const TextShapes::Shape* shape = shapes.Find(item.text, font);
  return AreaOf(item, shape ? QSize(shape->width, shape->height)
                            : QSize(static_cast<int>(item.text.size()) * metrics.maxWidth(), metrics.height()));
}

}  // namespace

QRegion ChangedArea(const DisplayList& before, const DisplayList& after, const QFont& font, TextShapes& shapes,
                    QPoint origin) {
  QRegion changed;
  if (before == after) return changed;
  if (before.size() == after.size()) {
    for (std::size_t i = 0; i < after.size(); ++i)
      if (!(before[i] == after[i])) {
        // The old area is needed as well as the new one, so that what stood there is erased when
        // the item moved or shrank.
        changed += AreaOf(before[i], font, shapes);
        changed += AreaOf(after[i], font, shapes);
      }
  } else {
    // With different sizes the items no longer pair by index, so one inserted item would shift all
    // later ones.
    for (const DisplayList* list : {&before, &after})
      for (const DisplayItem& item : *list) changed += AreaOf(item, font, shapes);
  }
  return changed.translated(origin);
}

bool OutOfSight(const QWidget& widget) {
  // A widget not shown yet does not count as out of sight, so its first contents can be prepared
  // before it opens.
  if (!widget.isVisible()) return false;
  if (widget.window()->isMinimized()) return true;
  const QWindow* handle = widget.window()->windowHandle();
  if (handle && !handle->isExposed()) return true;
  // Only a widget inside a window can be covered by others.
  return !widget.isWindow() && widget.visibleRegion().isEmpty();
}

void PaintDisplayList(QPainter& painter, const DisplayList& list, TextShapes& shapes, QPoint origin,
                      const QRegion& area) {
  painter.save();
  painter.translate(origin);
  // What lies outside the area would be clipped away: it is not even shaped.
  const QRegion within = area.translated(-origin);
  const QFont font = painter.font();
  const QFontMetrics metrics(font);
  for (const DisplayItem& item : list)
    if (area.isEmpty() || within.intersects(BoundOf(item, font, metrics, shapes))) PaintItem(painter, item, shapes);
  painter.restore();
  shapes.PaintEnded();
}

// Null when the font differs, even if the text is kept: the shapes in the cache are valid for
// their own font only.
const TextShapes::Shape* TextShapes::Find(const std::string& text, const QFont& shown) const {
  if (!(shown == font)) return nullptr;
  const auto found = kept.find(text);
  return found == kept.end() ? nullptr : &found->second.shape;
}

// The reference stays valid while other texts are added, as the map does not move its elements. A
// call with another font, or PaintEnded, can end it.
const TextShapes::Shape& TextShapes::Of(const std::string& text, const QFont& shown) {
  if (!(shown == font)) {
    kept.clear();
    font = shown;
  }
  auto [at, made] = kept.try_emplace(text);
  // Stamped on a hit too, before the early return; otherwise PaintEnded would take a text in
  // steady use for an old one.
  at->second.paint = paints;
  if (!made) return at->second.shape;
  ++shaped;
  Shape& shape = at->second.shape;
  const QString qtext = platform::gui::ToQString(text);
  shape.glyphs = QStaticText(qtext);
  shape.glyphs.setTextFormat(Qt::PlainText);
  shape.glyphs.setPerformanceHint(QStaticText::AggressiveCaching);
  // Prepared in the font it will be painted with, so that drawing need not lay it out again.
  shape.glyphs.prepare(QTransform(), font);
  // A text box of one line lays the text out unwrapped and aligns it by its advance.
  QTextLayout layout(qtext, font);
  QTextOption option;
  option.setWrapMode(QTextOption::ManualWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  shape.advance = line.isValid() ? line.horizontalAdvance() : 0;
  const QFontMetrics metrics(font);
  shape.width = metrics.horizontalAdvance(qtext);
  shape.height = metrics.height();
  // Compares the laid-out line with the box from the font metrics, since the two can differ; only
  // then does PaintTextOut set a clip.
  shape.overhangs = line.isValid() && (line.naturalTextWidth() > shape.width || line.height() > shape.height);
  return shape;
}

void TextShapes::PaintEnded() {
  // Room for every text of a page many times over.
  constexpr std::size_t kMostKept = 2048;
  // Must run before the counter advances, or every entry would look unused. Texts stamped in the
  // current round stay even if they alone exceed the limit.
  if (kept.size() > kMostKept) std::erase_if(kept, [this](const auto& entry) { return entry.second.paint != paints; });
  ++paints;
}

}  // namespace Korvane32

namespace Korvane32 {

void PaintStaleWash(QPainter& painter, const QRect& area, QColor background) {
  // 170 of 255 is two thirds: the old values show through at one third of their strength.
  background.setAlpha(170);
  painter.fillRect(area, background);
}

void ShowStale(const QList<QWidget*>& values, bool stale) {
  for (QWidget* value : values)
    if (value && value->isEnabled() == stale) value->setEnabled(!stale);
}

// Returns at once unless the state changes. Each non-null label must lie inside `window`, because
// its area is mapped to the window's coordinates.
void StaleInk::Show(QWidget& window, std::span<QLabel* const> values, bool stale) {
  if (greyed == stale) return;
  greyed = stale;
  QRegion area;
  for (const QWidget* value : values)
    if (value) area += QRect(value->mapTo(&window, QPoint(0, 0)), value->size());
  window.update(area);
}

void StaleInkLabel::paintEvent(QPaintEvent* event) {
  // Rich text is left to QLabel, since drawItemText below draws plain text.
  const bool rich = textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text()));
  if (!ink.Greyed() || rich) {
    QLabel::paintEvent(event);
    return;
  }
  // Plain text where a label lays it out, as the style draws it for a disabled label.
  QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  int inset = indent();
  // A negative indent on a framed label stands for half the width of an "x". The margin is taken
  // off because `box` already excludes it: with an "x" of 8 and a margin of 1 the inset is 3.
  if (inset < 0 && frameWidth() != 0) inset = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin();
  const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
  if (inset > 0) {
    if (align & Qt::AlignLeft) box.setLeft(box.left() + inset);
    if (align & Qt::AlignRight) box.setRight(box.right() - inset);
    if (align & Qt::AlignTop) box.setTop(box.top() + inset);
    if (align & Qt::AlignBottom) box.setBottom(box.bottom() - inset);
  }
  QPainter painter(this);
  QPalette disabled = palette();
  // The text colour is looked up in the palette's current group, so the group has to be switched
  // for the grey to appear.
  disabled.setCurrentColorGroup(QPalette::Disabled);
  style()->drawItemText(&painter, box, static_cast<int>(align), disabled, false, text(), foregroundRole());
}

}  // namespace Korvane32
