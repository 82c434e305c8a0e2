// The value texts a window draws in one widget: each looks as a plain label
// of its box would, live and grey, in a font made small enough to fit; new
// values and a turn grey or live again are one paint of that widget, over
// the boxes concerned only; assistive technology reads each text as an
// element of its own, by its name and value, grey ones as old.
#include <gtest/gtest.h>

#include <QAccessible>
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

// The texts as a screen reader reads them; each text named as a register.
class ValueTextsReadAloud : public ValueTextsTest {
 protected:
  ValueTextsReadAloud() {
    for (std::size_t i = 0; i < kTexts.size(); ++i) values->SetName(i, QStringLiteral("#R%1").arg(i + 1, 4));
    Show();
  }
  QAccessibleInterface* Whole() const { return QAccessible::queryAccessibleInterface(values); }
  QAccessibleInterface* Text(std::size_t i) const { return Whole()->child(static_cast<int>(i)); }
  QRect GlobalBox(std::size_t i) const { return {values->mapToGlobal(values->Box(i).topLeft()), values->Box(i).size()}; }
};

// What each of kTexts reads as: its name and its value without the blanks
// around it; a blank value, the name alone.
const std::vector<QString> kReadAs = {QStringLiteral("#R   1: 163"),
                                      QStringLiteral("#R   2: 0"),
                                      QStringLiteral("#R   3: -1.25e+07"),
                                      QStringLiteral("#R   4: !::: :::: :::: :::!"),
                                      QStringLiteral("#R   5: &a"),
                                      QStringLiteral("#R   6: <b"),
                                      QStringLiteral("#R   7"),
                                      QStringLiteral("#R   8")};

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

TEST_F(ValueTextsReadAloud, EachTextIsAStaticTextOfItsOwnReadWithItsName) {
  QAccessibleInterface* whole = Whole();
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->object(), values);
  EXPECT_EQ(whole->role(), QAccessible::Grouping);
  ASSERT_EQ(whole->childCount(), static_cast<int>(kTexts.size()));
  for (std::size_t i = 0; i < kTexts.size(); ++i) {
    QAccessibleInterface* text = Text(i);
    ASSERT_NE(text, nullptr) << i;
    EXPECT_TRUE(text->isValid());
    EXPECT_EQ(text, Text(i)) << i << " one element for each text, not a new one each time";
    EXPECT_EQ(text->role(), QAccessible::StaticText) << i;
    EXPECT_EQ(text->text(QAccessible::Name), kReadAs[i]) << i;
    EXPECT_EQ(text->text(QAccessible::Value), kTexts[i].trimmed()) << i;
    EXPECT_EQ(text->text(QAccessible::Description), QString()) << i << " live";
    EXPECT_EQ(text->parent(), whole);
    EXPECT_EQ(whole->indexOfChild(text), static_cast<int>(i));
    EXPECT_EQ(text->rect(), GlobalBox(i)) << i;
    EXPECT_EQ(whole->childAt(GlobalBox(i).center().x(), GlobalBox(i).center().y()), text) << i;
    EXPECT_FALSE(text->state().invisible) << i;
    EXPECT_FALSE(text->state().disabled) << i;
  }
  EXPECT_EQ(whole->child(static_cast<int>(kTexts.size())), nullptr);
  EXPECT_EQ(whole->child(-1), nullptr);
  const QRect below = GlobalBox(kTexts.size() - 1).translated(0, values->Box(0).height() * 2);
  EXPECT_EQ(whole->childAt(below.center().x(), below.center().y()), nullptr) << "no text there";
}

TEST_F(ValueTextsReadAloud, ANewValueOrNameIsReadForItsTextAlone) {
  values->SetText(2, QStringLiteral("2.5   "));
  EXPECT_EQ(Text(2)->text(QAccessible::Name), "#R   3: 2.5");
  EXPECT_EQ(Text(2)->text(QAccessible::Value), "2.5");
  values->SetName(4, QStringLiteral("#R  69"));  // another page
  EXPECT_EQ(Text(4)->text(QAccessible::Name), "#R  69: &a");
  for (std::size_t i : {0, 1, 3, 5, 6, 7}) EXPECT_EQ(Text(i)->text(QAccessible::Name), kReadAs[i]) << i;
  values->SetText(6, QStringLiteral("12"));  // a blank value filled
  EXPECT_EQ(Text(6)->text(QAccessible::Name), "#R   7: 12");
}

TEST_F(ValueTextsReadAloud, GreyTextsReadAsOldAndAHiddenTextAsInvisible) {
  values->SetShown(1, false);
  EXPECT_TRUE(Text(1)->state().invisible);
  const QPoint hidden = GlobalBox(1).center();
  EXPECT_EQ(Whole()->childAt(hidden.x(), hidden.y()), nullptr) << "a hidden text is not under the mouse";
  for (const bool grey : {true, false}) {
    values->SetGreyed(grey);
    for (std::size_t i = 0; i < kTexts.size(); ++i) {
      if (i == 1) continue;
      EXPECT_EQ(Text(i)->state().disabled, grey) << i;
      EXPECT_EQ(Text(i)->text(QAccessible::Description), grey ? "Old value" : "") << i;
      EXPECT_EQ(Text(i)->text(QAccessible::Name), kReadAs[i]) << i << " read as before";
    }
  }
  values->SetShown(1, true);
  EXPECT_FALSE(Text(1)->state().invisible);
  window.hide();
  EXPECT_TRUE(Text(0)->state().invisible) << "nothing of a hidden window is seen";
}

TEST_F(ValueTextsReadAloud, ItsTextsGoWithTheWidget) {
  const QAccessible::Id id = QAccessible::uniqueId(Text(0));
  delete values;
  values = nullptr;
  EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
}
