#include "monitor/DisplayList.h"

#include <cstdio>

namespace Korvane32 {

namespace {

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

}  // namespace

std::string Describe(const DisplayItem& item) {
  const std::string rect = RectText(item.rect);
  const std::string colour = ColourText(item.colour);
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
      return "line " + rect + " " + colour;
    case DisplayItem::Kind::kRectangle:
      return "rectangle " + rect + " " + colour + " brush " + ColourText(item.brush);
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

void PageCanvas::Line(int x1, int y1, int x2, int y2) {
  DisplayItem item;
  item.kind = DisplayItem::Kind::kLine;
  item.rect = {x1, y1, x2, y2};
  item.colour = pen;
  list.push_back(std::move(item));
}

void PageCanvas::Rectangle(const Rect& rect) {
  DisplayItem item;
  item.kind = DisplayItem::Kind::kRectangle;
  item.rect = rect;
  item.colour = pen;
  item.brush = brush;
  list.push_back(std::move(item));
}

}  // namespace Korvane32
