// The value texts a window draws in one widget: each looks as a plain label
// of its box would, live and grey, in a font made small enough to fit; new
// values and a turn grey or live again are one paint of that widget, over
// the boxes concerned only.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>
#include <set>
#include <vector>

#include "AppInFolder.h"
#include "GuiTestApp.h"
#include "PaintCounter.h"
#include "ValueLook.h"
#include "monitor/gui/TModuleDialog.h"
#include "monitor/gui/ValueTexts.h"

using namespace Korvane32;

namespace {

// What the register formats show: plain numbers, a zero cell padded with
// blanks, a float, sixteen binary digits (wider than the box), ASCII pairs
// that would mean a mnemonic or a tag to a label that read them so, blanks
// of a new page, and nothing (the second half of a pair).
const std::vector<QString> kTexts = {QStringLiteral("163"),
                                     QStringLiteral("0               "),
                                     QStringLiteral("-1.25e+07"),
                                     QStringLiteral("!::: :::: :::: :::!"),
                                     QStringLiteral("&a"),
                                     QStringLiteral("<b"),
                                     QString(24, QLatin1Char(' ')),
                                     QString()};

class ValueTextsTest : public testing::Test, protected guitest::AppInFolder {
 protected:
  ValueTextsTest() {
    QFont small = window.font();  // as a register window has it
    small.setPointSize(8);
    window.setFont(small);
    window.resize(TModuleDialog::DialogSize(362, 244));
    std::vector<QRect> boxes;
    for (int row = 0; row < static_cast<int>(kTexts.size()); ++row)
      boxes.push_back(TModuleDialog::DialogRect(48, 14 + 12 * row, 46, 12));
    values = new ValueTexts(window, boxes, QStringLiteral("-"));
    for (std::size_t i = 0; i < kTexts.size(); ++i) values->SetText(i, kTexts[i]);
  }
  // Shown, and every paint of its showing done.
  void Show() {
    window.show();
    guitest::PaintCounter counter(*values);
    values->update();
    ASSERT_TRUE(guitest::WaitFor([&] { return counter.paints > 0; }));
  }
  QWidget window;
  ValueTexts* values = nullptr;
};

}  // namespace

TEST_F(ValueTextsTest, EachTextLooksAsAPlainLabelOfItsBoxLiveAndGrey) {
  for (const bool grey : {false, true}) {
    values->SetGreyed(grey);
    for (std::size_t i = 0; i < kTexts.size(); ++i) {
      EXPECT_TRUE(guitest::LooksAsALabel(*values, i, !grey)) << i << (grey ? " grey" : " live");
      EXPECT_FALSE(guitest::LooksAsALabel(*values, i, grey) && !kTexts[i].trimmed().isEmpty())
          << i << " its ink tells grey from live";
    }
  }
}

TEST_F(ValueTextsTest, ATextTooWideForItsBoxTakesTheLargestFontThatFits) {
  const qreal full = window.font().pointSizeF();
  bool someShrank = false;
  for (std::size_t i = 0; i < kTexts.size(); ++i) {
    const QFont& font = values->Font(i);
    const QString text = kTexts[i].trimmed();
    const int width = values->Box(i).width();
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(text), width) << i;
    if (font.pointSizeF() == full) continue;
    someShrank = true;
    QFont larger = font;
    larger.setPointSizeF(font.pointSizeF() + 0.5);
    EXPECT_GT(QFontMetrics(larger).horizontalAdvance(text), width) << i << " a larger font would have fitted";
  }
  EXPECT_TRUE(someShrank) << "sixteen binary digits do not fit in the full font";
  // Back to a short text, back to the full font.
  values->SetText(3, QStringLiteral("7"));
  EXPECT_EQ(values->Font(3).pointSizeF(), full);
}

TEST_F(ValueTextsTest, AHiddenTextShowsNothingAndComesBackWhenShown) {
  values->SetShown(0, false);
  EXPECT_TRUE(guitest::LooksAsALabel(*values, 0, true));
  values->SetText(0, QStringLiteral("42"));
  values->SetShown(0, true);
  EXPECT_TRUE(guitest::LooksAsALabel(*values, 0, true));
  EXPECT_EQ(values->Text(0), "42");
}

TEST_F(ValueTextsTest, GreyOrLiveAgainIsOnePaintOfTheWidgetOverEveryShownText) {
  values->SetShown(1, false);
  Show();
  for (const bool grey : {true, false}) {
    guitest::PaintCounter counter(window, true);
    values->SetGreyed(grey);
    values->SetGreyed(grey);  // no change: nothing more
    ASSERT_TRUE(guitest::WaitFor([&] { return counter.paints > 0; }));
    QApplication::processEvents();  // any other paint it would ask for
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(counter.widgets, std::set<const QObject*>{values});
    const QRegion painted = counter.painted.translated(-values->pos());
    for (std::size_t i = 0; i < kTexts.size(); ++i)
      EXPECT_EQ(guitest::Covers(painted, values->Box(i)), i != 1) << i;
    EXPECT_FALSE(painted.intersects(values->Box(1))) << "a hidden text is not painted";
    EXPECT_TRUE(guitest::LooksAsALabel(*values, 0, !grey));
  }
}

TEST_F(ValueTextsTest, NewValuesAreOnePaintOverTheirBoxesAlone) {
  Show();
  guitest::PaintCounter counter(window, true);
  values->SetText(0, QStringLiteral("164"));
  values->SetText(2, QStringLiteral("2.5"));
  values->SetText(4, kTexts[4]);  // the same text: not repainted
  ASSERT_TRUE(guitest::WaitFor([&] { return counter.paints > 0; }));
  QApplication::processEvents();
  EXPECT_EQ(counter.paints, 1);
  EXPECT_EQ(counter.widgets, std::set<const QObject*>{values});
  const QRegion painted = counter.painted.translated(-values->pos());
  EXPECT_TRUE(guitest::Covers(painted, values->Box(0)));
  EXPECT_TRUE(guitest::Covers(painted, values->Box(2)));
  EXPECT_TRUE((painted - values->Box(0) - values->Box(2)).isEmpty());
}
