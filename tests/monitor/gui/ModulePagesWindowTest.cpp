// Every module page of the hardware overview's slot table opens from its
// slot against the simulated RTU, polls while in front and shows its
// caption, controls and values; a click on a button reaches the page.
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QStyle>
#include <QPushButton>

#include "LiveWindowFixture.h"
#include "PaintCounter.h"
#include "TextBoxPainter.h"
#include "monitor/ModuleSlotTable.h"
#include "monitor/gui/ModulePages.h"

using namespace Korvane32;

namespace {

struct SlotPage {
  rtusim::HardwareModule module;
  const char* caption;
  std::vector<std::uint16_t> words;
};

// A page of every kind, with words its module answers.
const SlotPage kPages[] = {
    {{46, 0}, "VK-42 in Slot # 1", {4, 2}},
    {{30, 12}, "VK-40/41/51 in Slot # 1", {1, 3}},
    {{45, 0}, "Module Slot # 1 : RW-31", {0x0402, 32640, 16320, 0, 6528, 8000}},
    {{5, 0}, "Module Slot # 1 : QD-31/32", {0x8181}},
    {{7, 0}, "Module Slot # 1 : QU-31", {0x0005}},
    {{10, 0}, "Module Slot # 1 : XT-31", {0x0031}},
    {{6, 0}, "Module Slot # 1 : QD-35 Pulse Counter Module", {0x00F0, 1, 2, 3, 4, 50, 60, 0x1234}},
    {{9, 0}, "Module Slot # 1 : QD-40-x Module", {0x0F0F, 1, 2, 3, 4, 5, 6, 7}},
    {{1, 0}, "Module Slot # 1 : QA-31/34", {0x4000, 0x8000, 0x7FFF, 0x1000, 0, 0x2000, 0x3000, 0x6000}},
    {{18, 0}, "Module Slot # 1 : QO-31", {0x4000, 0x8000, 0x7FFF, 0x1000, 0, 0x2000, 0x3000, 0x6000}},
    {{15, 0}, "Module Slot # 1 : QO-33", {0x4000, 0x2000, 0x7FFF, 0x1000, 0x0009}},
    {{19, 0}, "Module Slot # 1 : QA-40 (8-Channel/4-Range Bipolar Inputs)",
     {0x8000, 0x0100, 0x4000, 0xC000, 0x7FFF, 0, 0x2000, 0xF000, 0, 3, 1, 0x0102, 0x0700, 0}},
    {{12, 0}, "Module Slot # 1 : XT-33 Multi-I/O Board", {0x0305, 0x2000, 0x4000, 0x8000, 0x7FFF, 0x3FFF}},
    {{13, 0}, "Module Slot # 1 : TJX Multi-I/O Board", {0x0305, 0x2000, 0x4000, 0x8000, 0x7FFF, 0x3FFF}},
    {{50, 0}, "Module Slot # 1 : XT-35 Multi-I/O Board", {0x0A05, 0x2000, 0x4000, 0, 0x7FFF, 0x8000, 0x1F, 0xABCD}},
    {{14, 2}, "Module Slot # 1 : Multi-I/O Board", {0x0181, 0x4000, 0x8000}},
    {{14, 1}, "Module Slot # 1 : Multi-I/O Board", {0x0181, 0x4000, 0x8000}},
    {{3, 0}, "Module Slot # 1 : GL-31", {16384, 32767, 8000, 0}},
    {{26, 1}, "Module Slot # 1 : OLM Pico-RTU", {0x8B05, 0x7FFF, 0x4000, 0x8000, 0x1000, 0x2000, 0x3000, 0x5000}},
    {{26, 2}, "Module Slot # 1 : ZN-31/32/33 RTU", {0x0105, 0x7FFF, 0x4000, 0x8000, 0x1000, 0x2000, 0x3000, 0x5000}},
    {{26, 3}, "Module Slot # 1 : TJ-31 RTU", {0x0105, 0x7FFF, 0x4000, 0x8000, 0x1000, 0x2000, 0x3000, 0x5000}},
    {{26, 5}, "Module Slot # 1 : Pico-34", {0x0105, 0x7FFF, 0x4000, 0x8000, 0x1000, 0x2000, 0x3000, 0x5000}},
    {{26, 4}, "Module Slot # 1 : ZN-32/33 RTU", {0x00A5, 0x7FFF, 0x4000, 0x8000, 0x1000, 0, 12000, 0x5000, 0x3FFF}},
    {{31, 0}, "Module Slot # 1 :0 Power Supply", {0x0109, 32640, 16320, 20000, 24384}},
    {{31, 1}, "Module Slot # 1 :1 Power Supply", {0x0201, 32640, 16320, 20000, 12800}},
    {{31, 2}, "Module Slot #1 : Power Supply", {0x1121, 32736, 20000, 10000, 16000}},
    {{31, 10}, "Module Slot #1 : FY-40 Power Supply", {0x0751, 32736, 20000, 10000, 16000}},
    {{31, 11}, "Module Slot #1 : FY-4x/5x Power Supply", {0x0101, 32736, 20000, 10000, 16000, 0, 0x410A, 0, 39}},
};

class ModulePagesWindow : public LiveWindowFixture {
 protected:
  // Lets the page poll `count` more times.
  bool Polls(int count) {
    const std::size_t before = Requests(10);
    return WaitFor([&] { return Requests(10) >= before + static_cast<std::size_t>(count); });
  }
  // Opens the page of slot 1 holding `module` and waits for a poll that
  // found the module.
  TModuleDialog* OpenSlot(const SlotPage& slot) {
    sim.WithState([&](rtusim::RtuState& s) {
      s.hardwareModules = {slot.module};
      s.moduleCommands.settings[1] = {0x0924, 0x6DB6};  // a GL-31's range, -150 to 400
      s.monitor.moduleSlots[1].words = slot.words;
      s.monitor.moduleSlots[2].words = std::vector<std::uint16_t>(16, 0);
    });
    if (!theHWOverviewWindow) {
      EXPECT_TRUE(Command(CM_HWOVERVIEW));
    }
    korvaneHWOverview& overview = *theHWOverviewWindow;
    // Two more overview polls: the slot's version byte (which names no
    // differently) is the new one too.
    const std::size_t polls = Requests(12);
    const QString name = QString::fromStdString(DescribeSlot(slot.module.type, slot.module.version).name);
    if (!WaitFor([&] { return overview.SlotText(1) == name && Requests(12) > polls + 1; })) return nullptr;
    overview.SlotButton(1)->click();
    auto* page = qobject_cast<TModuleDialog*>(overview.lastPage.data());
    if (!page) return nullptr;
    page->activateWindow();
    page->raise();
    const std::size_t before = Requests(10);
    if (!WaitFor([&] { return Requests(10) > before + 1; })) return nullptr;
    QApplication::processEvents();
    return page;
  }
};

// Each page also paints its picture from the texts it keeps shaped with the
// pixels of every text laid out afresh in its box.
TEST_F(ModulePagesWindow, EachPageOpensFromItsSlotAndPolls) {
  int shot = 0;
  for (const SlotPage& slot : kPages) {
    SCOPED_TRACE(slot.caption);
    TModuleDialog* page = OpenSlot(slot);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->windowTitle().toStdString(), slot.caption);
    ASSERT_TRUE(page->Control(1));
    EXPECT_TRUE(page->Timer().IsRunning());
    TextShapes shapes;
    const QPoint origin = -TModuleDialog::kClientOrigin;
    EXPECT_EQ(guitest::Painted(page->Picture(), page->font(), page->size(), origin, &shapes),
              guitest::Painted(page->Picture(), page->font(), page->size(), origin, nullptr));
    Shot(*page, ("page-" + std::to_string(++shot)).c_str());
    QPointer<TModuleDialog> closing = page;
    page->Command(1);
    ASSERT_TRUE(WaitFor([&] { return closing.isNull(); }));
  }
}

TEST_F(ModulePagesWindow, AnOutputButtonOfAnOpenPageSwitchesTheOutput) {
  TModuleDialog* page = OpenSlot({{7, 0}, "Module Slot # 1 : QU-31", {0x0005}});
  ASSERT_TRUE(page);
  auto* button = qobject_cast<QPushButton*>(page->Control(102));
  ASSERT_TRUE(button);
  EXPECT_EQ(button->text(), "Ch.02");
  button->click();
  ASSERT_TRUE(WaitFor([&] { return Requests(20) == 1; }));
  sim.WithState([](rtusim::RtuState& s) { EXPECT_EQ(s.config.words[0x0800], 0x0007); });
  EXPECT_TRUE(page->Timer().IsRunning());
}

// A poll that reads the same words shows and paints nothing; one that reads
// another value paints that value's box and bar, not the page, and shapes
// only the texts that changed; painted whole again, the page shows what the
// partial repaint showed, shaping nothing.
TEST_F(ModulePagesWindow, PollsRepaintOnlyWhatTheyChanged) {
  TModuleDialog* page = OpenSlot({{1, 0}, "Module Slot # 1 : QA-31/34", {0x4000, 0x8000, 0x7FFF, 0x1000, 0, 0x2000, 0x3000, 0x6000}});
  ASSERT_TRUE(page);
  ASSERT_TRUE(Polls(2));  // what the first polls showed is painted
  guitest::PaintCounter counter(*page, true);
  const long shown = page->ShownPolls();
  const long shaped = page->ShapedTexts();
  ASSERT_TRUE(Polls(3));
  EXPECT_EQ(counter.paints, 0) << "polls that change nothing";
  EXPECT_EQ(page->ShownPolls(), shown) << "the same words: nothing of the window looked at";

  sim.WithState([](rtusim::RtuState& s) { s.monitor.moduleSlots[1].words[3] = 0x5000; });
  ASSERT_TRUE(WaitFor([&] { return counter.paints > 0; }));
  ASSERT_TRUE(Polls(1));
  EXPECT_GT(page->ShownPolls(), shown);
  // Channel 4's hex and percent values (on its buttons) and bar: no text drawn in the picture changed.
  EXPECT_LE(page->ShapedTexts() - shaped, 2) << "only the changed value's texts";
  const QRect area = counter.painted.boundingRect();
  EXPECT_LT(area.width() * area.height(), page->width() * page->height() / 4)
      << "the changed channel, not the page: " << area.x() << "," << area.y() << " " << area.width() << "x"
      << area.height();
  const QImage partial = page->grab().toImage();
  const long before = page->ShapedTexts();
  page->repaint();
  EXPECT_EQ(page->grab().toImage(), partial);
  EXPECT_EQ(page->ShapedTexts(), before) << "every text of the page shaped before";
  Shot(*page, "page-partial-repaint");
}

// The pixels a text's glyphs cover, the top of its line at `topLeft`.
QRect Glyphs(const QFontMetrics& metrics, const QString& text, QPoint topLeft) {
  return metrics.tightBoundingRect(text).translated(topLeft + QPoint(0, metrics.ascent()));
}

// Where a control shows: a text where its glyphs are, others whole.
QRect Shown(const QWidget& control) {
  const auto* label = qobject_cast<const QLabel*>(&control);
  if (!label) return control.geometry();
  const QFontMetrics metrics(label->font());
  const QRect line = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                         metrics.size(0, label->text()), label->contentsRect());
  return Glyphs(metrics, label->text(), line.topLeft()).translated(label->pos());
}

// Where the page's picture puts ink, in client pixels: value and state boxes
// (fills other than the window's face, outlines) and texts as wide as the
// font draws them.
struct DrawnArea {
  QRect rect;
  std::string what;
};

std::vector<DrawnArea> DrawnAreas(const TModuleDialog& page) {
  const QFontMetrics metrics(page.font());
  const Colour face = page.ButtonFace();
  const QPoint origin = -TModuleDialog::kClientOrigin;
  std::vector<DrawnArea> areas;
  for (const DisplayItem& item : page.Picture()) {
    const Rect& r = item.rect;
    const QRect box(r.left, r.top, r.right - r.left, r.bottom - r.top);
    const QString text = QString::fromLatin1(item.text).trimmed();
    QRect ink;
    switch (item.kind) {
      case DisplayItem::Kind::kFill:
        if (item.colour != face) ink = box;
        break;
      case DisplayItem::Kind::kRectangle:
        ink = box;
        break;
      case DisplayItem::Kind::kText:
      case DisplayItem::Kind::kTextOut:
        if (!text.isEmpty()) ink = Glyphs(metrics, QString::fromLatin1(item.text), QPoint(r.left, r.top));
        break;
      case DisplayItem::Kind::kLine:
        break;
    }
    if (!ink.isEmpty()) areas.push_back({ink.translated(origin), item.text.empty() ? "a box" : item.text});
  }
  return areas;
}

std::string Where(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

// No control covers another control or what the page draws (a state box,
// a value, a drawn label), and every value fits the box it is drawn in.
TEST_F(ModulePagesWindow, NoControlCoversAnotherOrWhatThePageDraws) {
  for (const SlotPage& slot : kPages) {
    SCOPED_TRACE(slot.caption);
    TModuleDialog* page = OpenSlot(slot);
    ASSERT_TRUE(page);
    std::vector<QWidget*> controls;
    for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (child->isVisible() && !qobject_cast<QGroupBox*>(child)) controls.push_back(child);
    const auto name = [](const QWidget* w) {
      return w->objectName().toStdString() + " \"" + w->property("text").toString().toStdString() + "\" at " +
             Where(w->geometry());
    };
    for (std::size_t i = 0; i < controls.size(); ++i)
      for (std::size_t j = i + 1; j < controls.size(); ++j)
        EXPECT_FALSE(Shown(*controls[i]).intersects(Shown(*controls[j])))
            << name(controls[i]) << " and " << name(controls[j]);
    for (const DrawnArea& drawn : DrawnAreas(*page))
      for (const QWidget* control : controls)
        EXPECT_FALSE(Shown(*control).intersects(drawn.rect))
            << name(control) << " covers \"" << drawn.what << "\" at " << Where(drawn.rect);
    const QFontMetrics metrics(page->font());
    for (const DisplayItem& item : page->Picture()) {
      if (item.kind != DisplayItem::Kind::kText) continue;
      EXPECT_LE(metrics.horizontalAdvance(QString::fromLatin1(item.text)), item.rect.right - item.rect.left)
          << "\"" << item.text << "\" cut by its box";
    }
    QPointer<TModuleDialog> closing = page;
    page->Command(1);
    ASSERT_TRUE(WaitFor([&] { return closing.isNull(); }));
  }
}

}  // namespace
