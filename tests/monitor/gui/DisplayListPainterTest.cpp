// Replaying a display list from the texts a window keeps shaped: the same
// pixels as laying every text out afresh in its text box, each text shaped
// once, and only what lies in the area repainted painted.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <set>
#include <string>

#include "AppInFolder.h"
#include "TextBoxPainter.h"
#include "monitor/DisplayList.h"
#include "monitor/gui/DisplayListPainter.h"

using namespace Korvane32;

namespace {

// Texts of every kind the pages draw: boxes aligned three ways, wide enough
// or not (clipped), with blanks before and after, opaque and transparent
// texts, texts whose glyphs reach past their advance, over fills, lines and
// bars.
DisplayList Sample() {
  DisplayList list;
  PageCanvas dc(list);
  dc.FillRect({0, 0, 400, 200}, Rgb(212, 208, 200));
  dc.SetPen(Rgb(0, 0, 128), 3);
  dc.Line(20, 190, 380, 190);
  dc.SetPen(kBlack);
  dc.SetBrush(Rgb(129, 245, 43));
  dc.Rectangle({30, 120, 40, 190});
  dc.Rectangle({50, 189, 60, 190});
  const TextAlign aligns[] = {TextAlign::kLeft, TextAlign::kCentre, TextAlign::kRight};
  const char* texts[] = {"COMMS FAILURE", "  42.5 %", "7FFF", "ON ", "Module not in the slot"};
  int y = 2;
  for (const TextAlign align : aligns)
    for (const char* text : texts) {
      dc.SetTextColour(y % 3 ? Rgb(0, 0, 128) : kBlack);
      dc.DrawText({100 + y % 7, y, 100 + y % 7 + (y % 2 ? 120 : 33), y + 16}, text, align);
      y += 12;
    }
  dc.SetBkColour(Rgb(255, 60, 60));
  dc.TextOut(250, 10, "           ON");
  dc.SetBkOpaque(false);
  dc.TextOut(250, 40, "Percent Values");
  dc.SetBkOpaque(true);
  dc.SetBkColour(kWhite);
  dc.TextOut(251, 70, " Comms failure ! ");
  dc.TextOut(250, 100, "");
  dc.TextOut(250, 130, "two\tparts");
  dc.TextOut(250, 160, "AUX 24V 7fff");  // glyphs past the advance: a text box clips them
  return list;
}

class DisplayListPainter : public testing::Test, protected guitest::AppInFolder {};

}  // namespace

TEST_F(DisplayListPainter, PaintsTheSamePixelsAsTextBoxesShapingEachTextOnce) {
  const DisplayList list = Sample();
  for (const QFont& font : {QApplication::font(), QFont(QApplication::font().family(), 11, QFont::Bold)}) {
    TextShapes shapes;
    const QImage kept = guitest::Painted(list, font, QSize(420, 220), QPoint(2, 8), &shapes);
    EXPECT_EQ(kept, guitest::Painted(list, font, QSize(420, 220), QPoint(2, 8), nullptr)) << font.toString().toStdString();
    std::set<std::string> texts;
    for (const DisplayItem& item : list)
      if (item.kind == DisplayItem::Kind::kText || item.kind == DisplayItem::Kind::kTextOut) texts.insert(item.text);
    EXPECT_EQ(shapes.Shaped(), static_cast<long>(texts.size())) << "two paints, each text shaped once";
  }
}

// A repaint of part of the window paints and shapes only what may show
// there; the pixels there are those of a whole repaint.
TEST_F(DisplayListPainter, APartialRepaintPaintsOnlyWhatLiesInItsArea) {
  DisplayList list;
  PageCanvas dc(list);
  dc.FillRect({0, 0, 300, 100}, Rgb(212, 208, 200));
  dc.TextOut(10, 10, "left");
  dc.DrawText({200, 10, 280, 26}, "right value", TextAlign::kRight);
  const QFont font = QApplication::font();
  TextShapes shapes;
  QImage whole(300, 100, QImage::Format_RGB32);
  {
    QPainter p(&whole);
    p.setFont(font);
    PaintDisplayList(p, list, shapes);
  }
  ASSERT_EQ(shapes.Shaped(), 2);

  DisplayList changed = list;
  changed[2].text = "moved";
  TextShapes fresh;
  QImage part = whole;
  {
    QPainter p(&part);
    p.setFont(font);
    p.setClipRect(QRect(190, 0, 110, 100));
    PaintDisplayList(p, changed, fresh, {}, QRegion(190, 0, 110, 100));
  }
  EXPECT_EQ(fresh.Shaped(), 1) << "the left value lies outside: not shaped";
  QImage again(300, 100, QImage::Format_RGB32);
  {
    QPainter p(&again);
    p.setFont(font);
    PaintDisplayList(p, changed, fresh);
  }
  EXPECT_EQ(part, again);
}
