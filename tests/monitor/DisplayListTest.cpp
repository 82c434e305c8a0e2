// Drawing one poll over the last: what later drawing hides goes, what it
// leaves visible stays, and the screen never grows beyond one screenful.
#include <gtest/gtest.h>

#include "monitor/DisplayList.h"

using namespace Korvane32;

namespace {

// Builds small display lists through PageCanvas, lays them over a screen with DrawOver and
// compares what is left, item by item and in order. The lists imitate what a page redraws on each
// poll: value boxes, a failure box, a bar and plain texts. An old item goes when later drawing
// covers it completely and stays when a part still shows; a separate limit caps the total.
constexpr Colour kRed = Rgb(255, 60, 60);
constexpr Colour kFace = Rgb(240, 240, 240);

// A value box as the pages draw it: its fill, then its text.
DisplayList ValueBox(int x, int y, const std::string& text, Colour background = kFace) {
  // The fill reaches past the text on all four sides, so a box drawn again at the same place
  // covers both the old fill and the old text.
  DisplayList list;
  PageCanvas dc(list);
  dc.FillRect({x - 2, y - 1, x + 41, y + 17}, background);
  dc.DrawText({x, y, x + 40, y + 16}, text);
  return list;
}

DisplayList Joined(std::initializer_list<DisplayList> parts) {
  DisplayList all;
  for (const DisplayList& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace

TEST(DrawOver, AValueDrawnAgainInItsBoxHidesTheOldOne) {
  DisplayList screen;
  DrawOver(screen, Joined({ValueBox(10, 10, "12"), ValueBox(10, 40, "7")}));
  DrawOver(screen, Joined({ValueBox(10, 10, "13"), ValueBox(10, 40, "8")}));
  EXPECT_EQ(screen, Joined({ValueBox(10, 10, "13"), ValueBox(10, 40, "8")})) << Describe(screen);
}

TEST(DrawOver, AFailureBoxLeavesTheLastValuesAroundItUntilAGoodPollClearsIt) {
  DisplayList screen;
  const DisplayList values = Joined({ValueBox(10, 10, "12"), ValueBox(10, 40, "7")});
  DrawOver(screen, values);
  // The failure box is as large as the value box at (10, 40), so it replaces that one and leaves
  // the box at (10, 10) alone.
  const DisplayList failure = ValueBox(10, 40, "COMMS FAILURE", kRed);
  DrawOver(screen, failure);
  EXPECT_EQ(screen, Joined({ValueBox(10, 10, "12"), failure})) << Describe(screen);

  DrawOver(screen, values);  // the good poll draws its boxes over the message
  EXPECT_EQ(screen, values) << Describe(screen);
}

TEST(DrawOver, ABarDrawnLowerHidesTheHigherOneUnderItsClearedColumnAndItsBody) {
  DisplayList screen;
  auto bar = [](int barTop) {
    DisplayList list;
    PageCanvas dc(list);
    dc.FillRect({50, 100, 60, barTop}, kFace);
    dc.SetBrush(kRed);
    dc.Rectangle({50, barTop, 60, 300});
    return list;
  };
  DrawOver(screen, bar(120));
  // Neither new item covers the old body, 120 to 300, by itself: the cleared column reaches 100 to
  // 250 and the new body 250 to 300. Only the two taken together hide it.
  DrawOver(screen, bar(250));
  EXPECT_EQ(screen, bar(250)) << Describe(screen);
}

TEST(DrawOver, APartlyCoveredItemStays) {
  DisplayList screen;
  DrawOver(screen, ValueBox(10, 10, "12"));
  DisplayList over;
  // This fill ends at x = 30 while the old box runs on to 51, so both of its items still show on
  // the right.
  PageCanvas(over).FillRect({0, 0, 30, 30}, kRed);
  DrawOver(screen, over);
  EXPECT_EQ(screen, Joined({ValueBox(10, 10, "12"), over})) << Describe(screen);
}

TEST(DrawOver, AnOpaqueTextHidesAnEarlierTextAtItsPlaceOnlyWhenAtLeastAsLong) {
  auto text = [](const std::string& s, bool opaque = true) {
    DisplayList list;
    PageCanvas dc(list);
    dc.SetBkOpaque(opaque);
    dc.TextOut(20, 30, s);
    return list;
  };
  DisplayList screen;
  DrawOver(screen, text("Closed"));
  DrawOver(screen, text("Open"));  // shorter: the old tail still shows
  EXPECT_EQ(screen.size(), 2u);
  // As long as the first text and longer than the second, this one removes both.
  DrawOver(screen, text("Closed"));
  EXPECT_EQ(screen, text("Closed")) << Describe(screen);
  DrawOver(screen, text("Closed!", false));  // transparent: hides nothing
  EXPECT_EQ(screen.size(), 2u);
}

TEST(DrawOver, TheScreenKeepsAtMostItsLimit) {
  DisplayList screen;
  // Every text gets its own place (k, i), so none hides another and only the limit decides which
  // of the 6000 remain.
  for (int i = 0; i < 3; ++i) {
    DisplayList lines;
    PageCanvas dc(lines);
    for (int k = 0; k < 2000; ++k) dc.TextOut(k, i, "x");
    DrawOver(screen, lines);
  }
  EXPECT_EQ(screen.size(), kMaxScreenItems);
  EXPECT_EQ(screen.back().rect.top, 2);  // the newest stay
}
