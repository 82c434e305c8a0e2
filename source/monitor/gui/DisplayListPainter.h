#pragma once
// Replays a display list (monitor/DisplayList.h) on a painter: what a live
// window's polls drew, painted again whenever the window is repainted.
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QStaticText>
#include <span>
#include <string>
#include <unordered_map>

#include "monitor/DisplayList.h"

class QPainter;
class QWidget;

namespace Korvane32 {

// The texts a window's display lists show, each shaped once in the font
// they are painted in and kept while the window goes on painting it: a
// page's fixed captions for the window's life, a value while it is shown.
// Shaping a text costs far more than drawing it.
class TextShapes {
 public:
  struct Shape {
    QStaticText glyphs;  // laid out for drawing
    qreal advance = 0;   // as a text box aligns it
    int width = 0;       // as the font measures it
    int height = 0;
    bool overhangs = false;  // its line reaches out of that box: a text box clips it
  };
  // `text` in `font` (all shapes go when the font is another).
  const Shape& Of(const std::string& text, const QFont& font);
  // The same when it is shaped already, else null.
  const Shape* Find(const std::string& text, const QFont& font) const;
  // A paint is over: when many texts are kept, those it did not paint go
  // (values shown before and since changed).
  void PaintEnded();
  // Tests: the texts shaped so far.
  long Shaped() const { return shaped; }

 private:
  struct Kept {
    Shape shape;
    unsigned paint = 0;  // the last paint that drew it
  };
  QFont font;
  std::unordered_map<std::string, Kept> kept;
  unsigned paints = 0;
  long shaped = 0;
};

// `origin`: where the list's (0, 0) lies in the painter's coordinates; only
// items that may paint within `area` (in those coordinates; all when it is
// empty) are painted. The painter's font shapes the texts.
void PaintDisplayList(QPainter& painter, const DisplayList& list, TextShapes& shapes, QPoint origin = {},
                      const QRegion& area = {});

// Where the picture of `after` differs from that of `before` when both are
// replayed in `font` at `origin`: empty when the lists are equal; the
// areas of the items that differ when the lists pair item for item (what
// a poll that redraws the same boxes with other values leaves); else the
// areas of every item of both.
QRegion ChangedArea(const DisplayList& before, const DisplayList& after, const QFont& font, TextShapes& shapes,
                    QPoint origin = {});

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

// Whether a live window's values show as old: one flag of the window that
// its value texts (StaleInkLabel) read as they paint, so that greying many
// values is one change and one update of the window, not a switch of each
// value widget (each switch sends its own events and schedules its own paint).
class StaleInk {
 public:
  bool Greyed() const { return greyed; }
  // Follows `stale`; on a change, repaints the area of `values` (within
  // `window`) in one update of the window.
  void Show(QWidget& window, std::span<QLabel* const> values, bool stale);

 private:
  bool greyed = false;
};

// A value text of a live window: painted as a disabled label would paint it
// while the window's StaleInk is grey, else as any label.
class StaleInkLabel : public QLabel {
 public:
  StaleInkLabel(const StaleInk& ink, const QString& text, QWidget* parent) : QLabel(text, parent), ink(ink) {}

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const StaleInk& ink;
};

}  // namespace Korvane32
