/*
 * Merges a poll's drawing into the list a window replays, describes items as text, and records
 * canvas calls. Each canvas call copies the drawing state it uses into a new item, so a later
 * colour change leaves recorded items alone. DrawOver appends the new items, asks HiddenBy about
 * each one and keeps the rest in drawing order. HiddenBy takes the areas of later fills away from
 * an item's area, but compares text-outs by position and length.
 */
#include "monitor/DisplayList.h"

#include <algorithm>
#include <cstdio>

namespace Korvane32 {

namespace {

// The buffer just holds "#", six hex digits and the terminator. Red is the lowest byte but is
// printed first: 0x000000FF gives "#FF0000".
std::string ColourText(Colour c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", RedOf(c), GreenOf(c), BlueOf(c));
  return text;
}

std::string RectText(const Rect& r) {
  char text[64];
  std::snprintf(text, sizeof text, "%d,%d-%d,%d", r.left, r.top, r.right, r.bottom);
  return text;
}

const char* AlignText(TextAlign align) {
  switch (align) {
    case TextAlign::kLeft: return "left";
    case TextAlign::kCentre: return "centre";
    case TextAlign::kRight: return "right";
  }
  return "";
}

bool Empty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// The area an item paints, where it is known.
Rect Extent(const DisplayItem& item) {
  const Rect& r = item.rect;
  // End points may come in either order, so they are sorted; the added 1 makes the far edges
  // exclusive. A line from (10,20) to (50,20) gives 10,20-51,21, not an empty area.
  if (item.kind == DisplayItem::Kind::kLine)
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right) + 1,
            std::max(r.top, r.bottom) + 1};
  return r;
}

bool Covers(const DisplayItem& item) {
  return item.kind == DisplayItem::Kind::kFill || item.kind == DisplayItem::Kind::kRectangle;
}

// `area` minus `cut`, as up to four rectangles appended to `out`.
void Subtract(const Rect& area, const Rect& cut, std::vector<Rect>& out) {
  const Rect overlap{std::max(area.left, cut.left), std::max(area.top, cut.top), std::min(area.right, cut.right),
                     std::min(area.bottom, cut.bottom)};
  if (Empty(overlap)) {
    out.push_back(area);
    return;
  }
  // Full-width strips above and below the overlap, then the parts beside it, so the pieces never
  // overlap. Cutting 3,3-6,6 out of 0,0-10,10 leaves 0,0-10,3, 0,6-10,10, 0,3-3,6 and 6,3-10,6.
  const Rect pieces[] = {
      {area.left, area.top, area.right, overlap.top},
      {area.left, overlap.bottom, area.right, area.bottom},
      {area.left, overlap.top, overlap.left, overlap.bottom},
      {overlap.right, overlap.top, area.right, overlap.bottom},
  };
  for (const Rect& piece : pieces)
    if (!Empty(piece)) out.push_back(piece);
}

// Whether the items from `from` on hide `item` entirely.
bool HiddenBy(const DisplayItem& item, const DisplayList& list, std::size_t from) {
  if (item.kind == DisplayItem::Kind::kTextOut) {
    for (std::size_t i = from; i < list.size(); ++i) {
      const DisplayItem& later = list[i];
      // A text-out's rectangle holds only its start point, so equal rectangles mean the same
      // start. Transparent text has no background and hides nothing.
      if (later.kind == DisplayItem::Kind::kTextOut && later.background && later.rect == item.rect &&
          later.text.size() >= item.text.size())
        return true;
    }
    return false;  // its extent depends on the font: only a text over it hides it
  }
  std::vector<Rect> left{Extent(item)};
  // An item without area paints nothing, so it is dropped even when nothing follows it.
  if (Empty(left.front())) return true;
  // What is still visible is carried from one cover to the next, so several fills can hide an item
  // together.
  for (std::size_t i = from; i < list.size() && !left.empty(); ++i) {
    if (!Covers(list[i])) continue;
    std::vector<Rect> next;
    for (const Rect& piece : left) Subtract(piece, list[i].rect, next);
    left = std::move(next);
  }
  return left.empty();
}

}  // namespace

void DrawOver(DisplayList& screen, const DisplayList& poll) {
  // What was on the screen hides nothing of itself any more; only the new
  // drawing can hide it.
  const std::size_t before = screen.size();
  // `poll` must be a different list from `screen`: inserting a vector's own range into itself is
  // undefined.
  screen.insert(screen.end(), poll.begin(), poll.end());
  DisplayList kept;
  kept.reserve(screen.size());
  // With 3 old items, item 0 is tested from 3 on and item 4 from 5 on. The test never looks back,
  // so it does not read items already moved out.
  for (std::size_t i = 0; i < screen.size(); ++i)
    if (!HiddenBy(screen[i], screen, std::max(i + 1, before))) kept.push_back(std::move(screen[i]));
  // Text-outs under a fill are kept, so the list can still grow; of 4100 items the first 4 go.
  if (kept.size() > kMaxScreenItems) kept.erase(kept.begin(), kept.end() - kMaxScreenItems);
  screen = std::move(kept);
}

std::string Describe(const DisplayItem& item) {
  const std::string rect = RectText(item.rect);
  const std::string colour = ColourText(item.colour);
  const std::string width = item.penWidth == 1 ? std::string() : " width " + std::to_string(item.penWidth);
  switch (item.kind) {
    case DisplayItem::Kind::kFill:
      return "fill " + rect + " " + colour;
    case DisplayItem::Kind::kText:
      return "text " + rect + " " + colour + " " + AlignText(item.align) + " '" + item.text + "'";
    case DisplayItem::Kind::kTextOut:
      return "textout " + std::to_string(item.rect.left) + "," + std::to_string(item.rect.top) + " " + colour +
             (item.background ? " on " + ColourText(*item.background) : std::string(" transparent")) + " '" +
             item.text + "'";
    case DisplayItem::Kind::kLine:
      return "line " + rect + " " + colour + width;
    case DisplayItem::Kind::kRectangle:
      return "rectangle " + rect + " " + colour + width + " brush " + ColourText(item.brush);
  }
  return {};
}

std::string Describe(const DisplayList& list) {
  std::string text;
  for (const DisplayItem& item : list) text += Describe(item) + "\n";
  return text;
}

void PageCanvas::FillRect(const Rect& rect, Colour colour) {
  DisplayItem item;
  item.kind = DisplayItem::Kind::kFill;
  item.rect = rect;
  item.colour = colour;
  list.push_back(std::move(item));
}

void PageCanvas::DrawText(const Rect& rect, const std::string& text, TextAlign align) {
  DisplayItem item;
  item.kind = DisplayItem::Kind::kText;
  item.rect = rect;
  item.colour = textColour;
  item.align = align;
  item.text = text;
  list.push_back(std::move(item));
}

void PageCanvas::TextOut(int x, int y, const std::string& text) {
  DisplayItem item;
  item.kind = DisplayItem::Kind::kTextOut;
  item.rect = {x, y, x, y};
  item.colour = textColour;
  if (opaque) item.background = background;
  item.text = text;
  list.push_back(std::move(item));
}

// The end points are stored as given: the last point is not drawn, and sorting would change which
// one that is.
void PageCanvas::Line(int x1, int y1, int x2, int y2) {
  DisplayItem item;
  item.kind = DisplayItem::Kind::kLine;
  item.rect = {x1, y1, x2, y2};
  item.colour = pen;
  item.penWidth = penWidth;
  list.push_back(std::move(item));
}

void PageCanvas::Rectangle(const Rect& rect) {
  DisplayItem item;
  item.kind = DisplayItem::Kind::kRectangle;
  item.rect = rect;
  item.colour = pen;
  item.penWidth = penWidth;
  item.brush = brush;
  list.push_back(std::move(item));
}

}  // namespace Korvane32
