/*
 * Keeps one item per box and paints them all in a single pass. Each setter returns early when
 * nothing changed, otherwise stores the new state, requests any repaint needed, then announces the
 * change, because the accessible side reads the state back from this widget.
 */
#include "monitor/gui/ValueTexts.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QStyle>
#include <QStyleOption>

#include "monitor/gui/ValueTextsAccessible.h"

namespace Korvane32 {

ValueTexts::ValueTexts(QWidget& parent, const std::vector<QRect>& boxes, const QString& text) : QWidget(&parent) {
  QRect whole;
  for (const QRect& box : boxes) whole |= box;
  setGeometry(whole);
  // Boxes become relative to the union's corner: with the union at (10, 20), a box at (30, 40) is
  // kept at (20, 20). The initial text takes the unfitted font.
  for (const QRect& box : boxes) items.push_back({box.translated(-whole.topLeft()), text, font(), {}});
  // Its own background, as the window's: a repaint of the texts needs no
  // paint of the window beneath.
  setAutoFillBackground(true);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  lower();
  InstallValueTextsAccessibility();
}

QFont ValueTexts::FittedFont(const QString& text, int width) const {
  QFont fitted = font();
  const QString trimmed = text.trimmed();
  // From 9 points this takes at most eight half-point steps to reach 5. A font sized in pixels
  // reports -1 points and stays as it is.
  while (QFontMetrics(fitted).horizontalAdvance(trimmed) > width && fitted.pointSizeF() > 5)
    fitted.setPointSizeF(fitted.pointSizeF() - 0.5);
  return fitted;
}

void ValueTexts::SetText(std::size_t i, const QString& text) {
  Item& item = items.at(i);
  if (item.text == text) return;
  item.text = text;
  item.font = FittedFont(text, item.box.width());
  // A hidden item still takes its text and font, so showing it later needs only a repaint.
  if (item.shown) update(item.box);
  AnnounceValueText(*this, i, ValueTextChange::kText);
}

void ValueTexts::SetShown(std::size_t i, bool shown) {
  Item& item = items.at(i);
  if (item.shown == shown) return;
  item.shown = shown;
  update(item.box);
  AnnounceValueText(*this, i, ValueTextChange::kShown);
}

void ValueTexts::SetName(std::size_t i, const QString& name) {
  Item& item = items.at(i);
  if (item.name == name) return;
  item.name = name;
  AnnounceValueText(*this, i, ValueTextChange::kText);
}

void ValueTexts::SetGreyed(bool stale) {
  if (greyed == stale) return;
  greyed = stale;
  QRegion area;
  for (const Item& item : items)
    if (item.shown) area += item.box;
  update(area);
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].shown) AnnounceValueText(*this, i, ValueTextChange::kGreyed);
}

void ValueTexts::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // The palette and ink a plain label takes, disabled while grey.
  QStyleOption option;
  option.initFrom(this);
  if (greyed) option.palette.setCurrentColorGroup(QPalette::Disabled);
  constexpr int kAlignment = Qt::AlignLeft | Qt::AlignTop | Qt::TextForceLeftToRight;
  for (const Item& item : items) {
    if (!item.shown || item.text.isEmpty() || !event->region().intersects(item.box)) continue;
    // Text still too wide at the smallest size is cut here rather than running into the next box.
    painter.setClipRect(item.box);
    painter.setFont(item.font);
    style()->drawItemText(&painter, item.box, kAlignment, option.palette, !greyed, item.text, foregroundRole());
  }
}

}  // namespace Korvane32
