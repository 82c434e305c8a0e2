#pragma once
// How a value text drawn by a window's ValueTexts compares with a plain
// label of its box showing the same text in the same font.
#include <QImage>
#include <QLabel>
#include <QRegion>
#include <cstddef>

#include "monitor/gui/ValueTexts.h"

namespace guitest {

// Whether text i of `values` looks exactly as a label of its box, text and
// font looks when `enabled` (black) or not (grey); a hidden text as an
// empty label.
inline bool LooksAsALabel(Korvane32::ValueTexts& values, std::size_t i, bool enabled) {
  QLabel reference(values.Shown(i) ? values.Text(i) : QString());
  reference.setFont(values.Font(i));
  reference.setAlignment(Qt::AlignLeft | Qt::AlignTop);
  reference.setPalette(values.palette());
  reference.resize(values.Box(i).size());
  reference.setEnabled(enabled);
  const auto image = [](const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_RGB32); };
  return image(values.grab(values.Box(i))) == image(reference.grab());
}

// Whether `painted` covers all of `box`.
inline bool Covers(const QRegion& painted, const QRect& box) { return (QRegion(box) - painted).isEmpty(); }

}  // namespace guitest
