#pragma once
// What a live window's poll draws, kept as a list of primitives with pixel
// positions and colours. The window's paint handler replays the list, so a
// repaint shows the last poll again, and tests compare lists built from
// given replies without a screen.
//
// PageCanvas records the drawing calls with the state a device context
// would keep (current pen, brush, text and background colours):
//
//   PageCanvas dc(list);
//   dc.SetTextColour(red);
//   dc.TextOut(20, 40, "COMMS FAILURE");
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Korvane32 {

// A colour as 0x00BBGGRR, the layout of the program's stored colour values.
using Colour = std::uint32_t;

constexpr Colour Rgb(int red, int green, int blue) {
  return static_cast<Colour>((red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16);
}
constexpr int RedOf(Colour c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(Colour c) { return static_cast<int>(c >> 8 & 0xFF); }
constexpr int BlueOf(Colour c) { return static_cast<int>(c >> 16 & 0xFF); }

inline constexpr Colour kBlack = Rgb(0, 0, 0);
inline constexpr Colour kWhite = Rgb(255, 255, 255);

// Right and bottom edges are outside the rectangle.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const Rect&) const = default;
};

enum class TextAlign { kLeft, kCentre, kRight };

struct DisplayItem {
  enum class Kind {
    kFill,       // `rect` filled with `colour`
    kText,       // `text` in `colour`, clipped to `rect`, aligned by `align`, top edge at rect.top
    kTextOut,    // `text` in `colour` with its top-left corner at (rect.left, rect.top);
                 // on `background` when it has one, else on what lies below
    kLine,       // from (rect.left, rect.top) to (rect.right, rect.bottom), last point excluded, pen `colour`
    kRectangle,  // outline of `rect` in pen `colour`, inside filled with `brush`
  };
  Kind kind = Kind::kFill;
  Rect rect;
  Colour colour = kBlack;
  Colour brush = kWhite;
  int penWidth = 1;  // lines and outlines
  std::optional<Colour> background{};
  TextAlign align = TextAlign::kLeft;
  std::string text{};  // 8-bit (Windows-1252)

  bool operator==(const DisplayItem&) const = default;
};

using DisplayList = std::vector<DisplayItem>;

// Adds what one poll drew to what the window shows, and drops the earlier
// items that the new drawing hides entirely (under a later fill or filled
// rectangle, or an opaque text at the same place at least as long), so the
// list stays the size of one screen however long the window polls. The
// result replays to the same picture as drawing every poll in turn.
void DrawOver(DisplayList& screen, const DisplayList& poll);
// The most items a screen keeps; the oldest go first beyond it.
inline constexpr std::size_t kMaxScreenItems = 4096;

// One line per item ("fill 10,20-30,40 #RRGGBB", "text ... 'abc'"), for
// test failure messages and the pattern guide's examples.
std::string Describe(const DisplayItem& item);
std::string Describe(const DisplayList& list);

// Records drawing calls into a display list, keeping a device context's
// current colours.
class PageCanvas {
 public:
  explicit PageCanvas(DisplayList& list) : list(list) {}

  void SetPen(Colour colour, int width = 1) {
    pen = colour;
    penWidth = width;
  }
  void SetBrush(Colour colour) { brush = colour; }
  void SetTextColour(Colour colour) { textColour = colour; }
  void SetBkColour(Colour colour) { background = colour; }
  // Text output paints the background colour behind the text (opaque) or not.
  void SetBkOpaque(bool on) { opaque = on; }
  Colour TextColour() const { return textColour; }
  Colour BkColour() const { return background; }

  void FillRect(const Rect& rect, Colour colour);
  // `text` in the text colour inside `rect`, clipped to it.
  void DrawText(const Rect& rect, const std::string& text, TextAlign align = TextAlign::kLeft);
  // `text` from (x, y), in the text colour, on the background colour when opaque.
  void TextOut(int x, int y, const std::string& text);
  void Line(int x1, int y1, int x2, int y2);
  // The outline in the current pen, the inside in the current brush.
  void Rectangle(const Rect& rect);

 private:
  DisplayList& list;
  Colour pen = kBlack;
  int penWidth = 1;
  Colour brush = kWhite;
  Colour textColour = kBlack;
  Colour background = kWhite;
  bool opaque = true;
};

}  // namespace Korvane32
