// The register windows, the bit editor and the free-form display in the
// real main frame against the simulated RTU: F5 opens a window each time and
// F7 only one, a value written in one window shows in the RTU and in another
// window, the network chooser, the shared format, a bit toggled in the bit
// editor, and a template's page with its live values.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <set>

#include "LiveWindowFixture.h"
#include "ModalScript.h"
#include "PaintCounter.h"
#include "ValueLook.h"
#include "TempFolder.h"
#include "monitor/gui/KorvaneFreeFormDisplay.h"
#include "monitor/gui/KorvaneNetworkRegistersChoice.h"
#include "monitor/gui/KorvaneSetBinaryRegister.h"
#include "monitor/gui/TRegDialog.h"
#include "monitor/gui/ValueTexts.h"
#include "shell/gui/KorvaneMDIClient.h"

using namespace Korvane32;
using testsupport::ModalScript;

namespace {

// Starts every test below with known register values, so that an expected text can be worked out
// from a register's number, and gives the tests their way to open windows, count polls and look
// into the RTU. Windows left open by a test go with the fixture.
class RegisterWindows : public LiveWindowFixture {
 protected:
  RegisterWindows() {
    sim.WithState([](rtusim::RtuState& s) {
      // Register k is word 0x1000 + k - 1 and holds 99 + k: register 1 reads 100, register 5 reads
      // 104 and register 64, the last of the first page, reads 163.
      for (int i = 0; i < 64; ++i) s.config.words[static_cast<std::uint16_t>(0x1000 + i)] = static_cast<std::uint16_t>(100 + i);
      // The first value the timer window shows.
      s.config.words[0x2000] = 77;
      // RTU 5's first word of digitals, which the network window shows as 255.
      s.registers.network[5][0x800] = 0x00FF;
    });
  }
  // Runs before the base fixture closes the link, so no register window outlives the link it polls
  // over. The list is taken first and then walked, so deleting a window does not disturb the loop.
  ~RegisterWindows() override {
    for (TRegDialog* window : Windows()) delete window;
  }
  // Finds the register windows among the application's top-level widgets rather than through the
  // global pointers, because several local windows can be open while their pointer names one.
  // Hidden windows are left out, so one that was closed but not yet deleted does not count.
  static std::vector<TRegDialog*> Windows() {
    std::vector<TRegDialog*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* window = qobject_cast<TRegDialog*>(widget); window && window->isVisible()) windows.push_back(window);
    return windows;
  }
  korvaneLocalRegisters& OpenLocal() {
    EXPECT_TRUE(Command(CM_LOCALREGS));
    // The pointer follows the window opened last; a caller that opens two keeps the reference to
    // the first.
    return *theLocalRegistersWindow;
  }
  // Lets the windows poll `count` more times.
  bool Polls(std::size_t count) {
    // Counts every request the RTU received, whichever window sent it. With two windows open,
    // `count` is shared between them, and a write would count too.
    const std::size_t before = sim.Received().size();
    return WaitFor([&] { return sim.Received().size() >= before + count; });
  }
  // Reads the RTU's own memory, not a window's text, so a test can tell that a write arrived.
  std::uint16_t Word(std::uint16_t address) const { return sim.State().config.words.at(address); }
};

}  // namespace

TEST_F(RegisterWindows, LocalWindowsOpenEachTimeAndShowTheRegisters) {
  EXPECT_EQ(app.regDisplayFormats, (RegDisplayFormat{1, 0, 0, 0, 0, 0, 0, 0}));  // Unsigned at start
  korvaneLocalRegisters& first = OpenLocal();
  korvaneLocalRegisters& second = OpenLocal();
  EXPECT_NE(&first, &second);
  EXPECT_EQ(Windows().size(), 2u);
  EXPECT_EQ(first.windowTitle(), "Local RTU Registers Overview");
  // Word 0x103F holds 100 + 63 = 163. Being the last of the page, it is the value other tests wait
  // for before they treat the page as read.
  ASSERT_TRUE(WaitFor([&] { return first.ValueText(64) == "163"; }));
  EXPECT_EQ(first.CellText(1), "#R   1");
  // 32 pages of 64 registers, 2048 in all.
  EXPECT_EQ(first.PageText(), "Page: 01/32");
  EXPECT_EQ(first.FormatList()->count(), 7);
  Shot(first, "local-registers");
}

TEST_F(RegisterWindows, NewWindowsCascadeAndTheirTextsFit) {
  korvaneLocalRegisters& first = OpenLocal();
  korvaneLocalRegisters& second = OpenLocal();
  ASSERT_TRUE(Command(CM_TIMERREGS));
  QWidget& timers = *theTimerRegistersWindow;
  // All three pairs are compared, since the third window could avoid the second and still land on
  // the first.
  EXPECT_NE(first.pos(), second.pos());
  EXPECT_NE(second.pos(), timers.pos());
  EXPECT_NE(first.pos(), timers.pos());

  // Controls carry their number as object name, which is how these tests find a button or box that
  // has no accessor.
  auto* reverse = first.findChild<QCheckBox*>(QString::number(TRegDialog::kReverseBytes));
  ASSERT_NE(reverse, nullptr);
  EXPECT_GE(reverse->width(), reverse->sizeHint().width()) << "\" Reverse Bytes\" is not clipped";

  // Sixteen binary digits fit their value text, clear of the next column's button.
  sim.WithState([](rtusim::RtuState& s) { s.config.words[0x1000] = 0x8001; });
  // Setting the index from code does not send activated(), which Qt keeps for a choice by the
  // user, so the next line sends it by hand. Without it the window would not be told of the new
  // format.
  first.FormatList()->setCurrentIndex(kFormatBinary);
  emit first.FormatList()->activated(kFormatBinary);
  // 0x8001 has only its highest and lowest bits set: a 1 is drawn as "!", a 0 as ":", in groups of
  // four with the highest bit first.
  ASSERT_TRUE(WaitFor([&] { return first.ValueText(1) == "!::: :::: :::: :::!"; }));
  const ValueTexts& values = first.Values();
  // ValueTexts counts from 0 and the window's own accessors from 1, so Text(0) and ValueBox(1)
  // belong to the same register.
  EXPECT_LE(QFontMetrics(values.Font(0)).horizontalAdvance(values.Text(0).trimmed()), first.ValueBox(1).width());
  EXPECT_LE(first.ValueBox(1).right(), first.Cell(17)->geometry().left());
  Shot(first, "local-registers-binary");
}

TEST_F(RegisterWindows, AValueWrittenInOneWindowShowsInTheRtuAndInAnother) {
  korvaneLocalRegisters& writer = OpenLocal();
  korvaneLocalRegisters& reader = OpenLocal();
  ASSERT_TRUE(WaitFor([&] { return reader.ValueText(3) == "102"; }));
  // The answer has to be ready before the click, because the question is asked and answered inside
  // click(); the lines after it check the result with no wait.
  prompter.AnswerText("4321");
  writer.Cell(3)->click();
  EXPECT_EQ(prompter.Questions().back().text, "Enter value for register 3 (Unsigned):");
  EXPECT_EQ(Word(0x1002), 4321);
  // The reader had no part in the write and learns the value from a poll of its own: register 3
  // goes from 102 to 4321.
  EXPECT_TRUE(WaitFor([&] { return reader.ValueText(3) == "4321"; }));
  EXPECT_TRUE(WaitFor([&] { return writer.ValueText(3) == "4321"; }));
}

TEST_F(RegisterWindows, TheTimerWindowIsSingleAndTurnsAPairFormatIntoUnsigned) {
  // Float joins two registers into one value. It is chosen before the window opens, so that
  // opening has to replace it, and the shared format itself must then read Unsigned.
  SelectFormat(app.regDisplayFormats, kFormatFloat);
  ASSERT_TRUE(Command(CM_TIMERREGS));
  korvaneTimerRegisters* timers = theTimerRegistersWindow;
  ASSERT_TRUE(timers);
  // A second command while the window is open must keep the same object, unlike the local
  // registers, which get a new window each time.
  ASSERT_TRUE(Command(CM_TIMERREGS));
  EXPECT_EQ(theTimerRegistersWindow, timers);
  EXPECT_EQ(timers->windowTitle(), "Timer Registers Overview");
  EXPECT_EQ(timers->FormatList()->count(), 4);
  EXPECT_EQ(SelectedFormat(app.regDisplayFormats), kFormatUnsigned);
  EXPECT_FALSE(timers->findChild<QWidget*>(QStringLiteral("401"))->isVisible());
  ASSERT_TRUE(WaitFor([&] { return timers->ValueText(1) == "77"; }));
  EXPECT_EQ(timers->CellText(1), "#T 1");
  Shot(*timers, "timer-registers");
  timers->CmClose();
  // Checked with no turn of the event loop: the global pointer must be empty as soon as CmClose
  // returns.
  EXPECT_FALSE(theTimerRegistersWindow);
}

TEST_F(RegisterWindows, ASecondWindowOpensInTheSharedFormatWithReverseBytesUnticked) {
  korvaneLocalRegisters& first = OpenLocal();
  first.FormatList()->setCurrentIndex(kFormatFloat);
  emit first.FormatList()->activated(kFormatFloat);
  // Sets the shared flag to 1. The second window must open with its box unticked and yet leave
  // that flag alone, so box and flag differ on purpose here.
  first.ReverseBox()->click();
  EXPECT_EQ(app.regDisplayFormats[kFormatReverseBytes], 1);
  korvaneLocalRegisters& second = OpenLocal();
  EXPECT_EQ(second.FormatList()->currentText(), "Float");
  EXPECT_FALSE(second.ReverseBox()->isChecked());
  EXPECT_EQ(app.regDisplayFormats[kFormatReverseBytes], 1);
  // A float takes two registers, so cell k starts at register 2k - 1 and cell 2 at register 3.
  EXPECT_EQ(second.CellText(2), "#F   3");
  EXPECT_FALSE(second.Cell(17)->isVisible());
  Shot(second, "local-registers-float");
}

TEST_F(RegisterWindows, TheNetworkChooserOpensTheKindChosenOrNothing) {
  ModalScript script;
  // Steps are queued before the command that opens the dialog, since the command returns only when
  // the dialog has closed. This first step cancels, and no window may follow.
  script.Then([](QDialog& dialog) { ModalScript::Cancel(dialog); });
  ASSERT_TRUE(Command(CM_NETWORKREGS));
  EXPECT_TRUE(Windows().empty());

  script.Then([this](QDialog& dialog) {
    ModalScript::Type(dialog, korvaneNetworkRegistersChoice::kRtuEdit, QStringLiteral("250"));
    ModalScript::Ok(dialog);
    // Refused with a message; the chooser stays for another number.
    ModalScript::When(
        dialog, [this] { return !prompter.Messages().empty(); },
        [&dialog] {
          // Runs only once the refusal of 250 has been shown. Typing 5 earlier would replace the
          // number before it was refused, and the message checked below would not come.
          ModalScript::Type(dialog, korvaneNetworkRegistersChoice::kRtuEdit, QStringLiteral("5"));
          ModalScript::Click(ModalScript::Find<QRadioButton>(dialog, 422));
          ModalScript::Ok(dialog);
        });
  });
  ASSERT_TRUE(Command(CM_NETWORKREGS));
  ASSERT_TRUE(WaitFor([&] { return !Windows().empty(); }));
  korvaneNetworkRegisters* window = theNetworkRegistersWindow;
  ASSERT_TRUE(window);
  // Exactly one message: 250 was refused and 5 accepted without a word.
  EXPECT_EQ(prompter.Messages(), (std::vector<std::string>{kNetworkRtuRangeMessage}));
  EXPECT_EQ(window->windowTitle(), "Network Registers Overview, RTU #5");
  EXPECT_EQ(window->PageText(), "Page: 1/1");
  EXPECT_EQ(window->CellText(1), "#ND   1");
  // The 0x00FF that the fixture put in RTU 5's memory, in decimal.
  EXPECT_TRUE(WaitFor([&] { return window->ValueText(1) == "255"; }));
  EXPECT_EQ(theNetworkRegisterKind, kNetworkKindDigitals);
  Shot(*window, "network-digitals");
}

TEST_F(RegisterWindows, ABinaryClickTogglesABitInTheBitEditor) {
  korvaneLocalRegisters& window = OpenLocal();
  window.FormatList()->setCurrentIndex(kFormatBinary);
  emit window.FormatList()->activated(kFormatBinary);
  sim.WithState([](rtusim::RtuState& s) { s.config.words[0x1000] = 0x0001; });
  ModalScript script;
  std::string caption;
  script.Then([&](QDialog& dialog) {
    caption = dialog.windowTitle().toStdString();
    auto& editor = static_cast<korvaneSetBinaryRegister&>(dialog);
    // The editor has no value until it has read the register. The click on a bit waits for that,
    // so that it toggles the bit of the known value 0x0001.
    ModalScript::When(
        dialog, [&editor] { return editor.Editor().CurrentValue().has_value(); },
        [&dialog, &editor] {
          Shot(dialog, "bit-editor");
          ModalScript::Click(editor.BitButton(15));
          // Bit 15 is 0x8000, so 0x0001 becomes 0x8001. The dialog is closed only after the editor
          // shows this, so the toggle is not cut short.
          ModalScript::When(
              dialog, [&editor] { return editor.Editor().CurrentValue() == 0x8001; },
              [&dialog] { ModalScript::Press(dialog, 1); });
        });
  });
  window.Cell(1)->click();
  // Without this check a script step that never ran could go unnoticed, as the expectations inside
  // it would be skipped.
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(caption, "Local Register 1 : ");
  EXPECT_EQ(Word(0x1000), 0x8001);
  EXPECT_TRUE(WaitFor([&] { return window.ValueText(1) == "!::: :::: :::: :::!"; }));
}

TEST_F(RegisterWindows, TheFreeFormDisplayShowsAPageOfItsTemplate) {
  // "%N" starts the second page and "%V" the list saying which register fills each numbered place
  // and in what form. Register 1 as "%5d" gives "  100", and register 3, holding 102, gives "66"
  // as "%x".
  testsupport::WriteFileBytes(root.path() / "pump.txt",
                              "Pump speed: %1      rpm\r\nState: %2        \r\n%N\r\nPage two %3\r\n%V\r\n"
                              "1 #R1 %5d\r\n2 #R2.1 %a \"STOPPED\" \"RUNNING\"\r\n3 #R3 %x\r\n");
  prompter.AnswerPath((root.path() / "pump.txt").string());
  ASSERT_TRUE(Command(CM_FREEFORMATREGS));
  QMdiSubWindow* child = app.mdiClient->subWindowList().value(0);
  ASSERT_TRUE(child);
  EXPECT_EQ(child->windowTitle(), "Freeform Display");
  auto* display = qobject_cast<korvaneFreeFormDisplay*>(child->widget());
  ASSERT_TRUE(display);
  // A value is written over its place and the blanks behind it, so the rest of the line stays put:
  // "%1" and its six blanks take eight columns, and so do "  100" and three blanks.
  EXPECT_TRUE(WaitFor([&] { return display->toPlainText() == "Pump speed:   100   rpm\nState: RUNNING   \n"; }))
      << display->toPlainText().toStdString();
  child->resize(420, 200);
  Shot(*child, "freeform");
  QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
  QApplication::sendEvent(display, &pageDown);
  EXPECT_TRUE(WaitFor([&] { return display->toPlainText() == "Page two 66\n"; })) << display->toPlainText().toStdString();
  QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QApplication::sendEvent(display, &letter);
  // Pages count from 0 here, so 1 is still the second page: a letter key turns nothing.
  EXPECT_EQ(display->Display().CurrentPage(), 1);
}

TEST_F(RegisterWindows, APagingKeyTurnsOnePageWhicheverControlHasTheFocus) {
  korvaneLocalRegisters& window = OpenLocal();
  window.activateWindow();
  ASSERT_TRUE(WaitFor([&] { return window.isActiveWindow(); }));
  QWidget* close = window.findChild<QPushButton*>(QStringLiteral("1"));
  close->setFocus();
  QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
  // Sent to the button, which leaves the key to its parents. It must be acted on once on the way
  // up; handled twice, it would lead to page 3.
  QApplication::sendEvent(close, &pageDown);
  EXPECT_EQ(window.Grid().Page(), 2);
  EXPECT_EQ(window.PageText(), "Page: 02/32");
  QWidget* previous = window.findChild<QPushButton*>(QStringLiteral("294"));
  previous->setFocus();
  QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
  QApplication::sendEvent(previous, &end);  // passes through the navigation group on its way up
  EXPECT_EQ(window.Grid().Page(), 32);
  // Page 32 starts after 31 pages of 64 registers: 31 * 64 + 1 = 1985.
  EXPECT_EQ(window.CellText(1), "#R1985");
  EXPECT_TRUE(WaitFor([&] { return window.ValueText(1) == "0"; }));
}

// Watches a window's value texts as they are painted, for texts that only
// another page holds.
class ShownValues : public QObject {
 public:
  ShownValues(TRegDialog& window, std::set<QString> othersTexts)
      : values(window.Values()), othersTexts(std::move(othersTexts)) {
    // The filter sees a paint event before the widget does, so the texts it reads are the ones
    // about to be drawn. It returns false so that the painting goes on.
    values.installEventFilter(this);
  }
  int paints = 0;  // the texts painted
  int others = 0;  // of those, another page's texts

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    const QRegion area = static_cast<QPaintEvent*>(event)->region();
    for (std::size_t i = 0; i < values.Count(); ++i) {
      // Texts that are hidden or lie outside the repainted area are not being drawn and must not
      // count.
      if (!values.Shown(i) || !area.intersects(values.Box(i))) continue;
      ++paints;
      others += othersTexts.count(values.Text(i).trimmed()) > 0 ? 1 : 0;
    }
    return false;
  }

 private:
  ValueTexts& values;
  std::set<QString> othersTexts;
};

// Every reply comes after a copy of the last one the RTU sent for the same
// message number, long after the number came round. A block reply echoes
// nothing of its block, so a copy is taken as the answer: it is always a
// copy of the page's own words, never the other page's.
TEST_F(RegisterWindows, TwoPagesNeverShowEachOthersValues) {
  constexpr int kRounds = 20;
  // Page 1 holds 100 onward, page 2 200 onward; their first words change
  // each round (1000 + round, 2000 + round) so that the windows keep painting.
  std::set<QString> pageTexts[2];
  // Page 1 may show 100 to 163 and 1001 to 1020, page 2 may show 200 to 263 and 2001 to 2020. No
  // text is in both sets, so finding one tells which page it came from.
  for (int page = 0; page < 2; ++page) {
    for (int k = 0; k < 64; ++k) pageTexts[page].insert(QString::number(100 * (page + 1) + k));
    for (int round = 1; round <= kRounds; ++round) pageTexts[page].insert(QString::number(1000 * (page + 1) + round));
  }
  sim.WithState([](rtusim::RtuState& s) {
    for (int i = 0; i < 64; ++i) s.config.words[static_cast<std::uint16_t>(0x1040 + i)] = static_cast<std::uint16_t>(200 + i);
  });
  // One plan serves one request, so there are far more than the 20 rounds of 4 polls use up.
  sim.QueuePlans(std::vector<rtusim::Plan>(1000, {{rtusim::Step::kCopyOfEarlier}, {rtusim::Step::kReply}}));
  korvaneLocalRegisters& first = OpenLocal();
  korvaneLocalRegisters& second = OpenLocal();
  second.activateWindow();
  ASSERT_TRUE(WaitFor([&] { return second.isActiveWindow(); }));
  second.findChild<QPushButton*>(QStringLiteral("295"))->click();
  // The watchers start only when both windows have settled. The second window showed page 1 before
  // it was turned, and those paints would count as another page's texts.
  ASSERT_TRUE(WaitFor([&] { return first.ValueText(64) == "163" && second.ValueText(64) == "263"; }));
  // The sets are crossed: each window is watched for the texts of the page the other one shows.
  ShownValues shownFirst(first, pageTexts[1]);
  ShownValues shownSecond(second, pageTexts[0]);
  for (int round = 1; round <= kRounds; ++round) {
    sim.WithState([&](rtusim::RtuState& s) {
      s.config.words[0x1000] = static_cast<std::uint16_t>(1000 + round);
      s.config.words[0x1040] = static_cast<std::uint16_t>(2000 + round);
    });
    ASSERT_TRUE(Polls(4));
  }
  // Finding no foreign text means little if hardly anything was painted, so each window must have
  // drawn a fair number of texts. Half the rounds leaves room for changes that were not drawn
  // separately.
  EXPECT_GE(shownFirst.paints, kRounds / 2);
  EXPECT_GE(shownSecond.paints, kRounds / 2);
  EXPECT_EQ(shownFirst.others, 0);
  EXPECT_EQ(shownSecond.others, 0);
}

// A poll that reads the same registers paints nothing; one that reads a new
// value paints that value's text alone.
TEST_F(RegisterWindows, PollsRepaintOnlyTheValuesTheyChanged) {
  korvaneLocalRegisters& window = OpenLocal();
  ASSERT_TRUE(WaitFor([&] { return window.ValueText(64) == "163"; }));
  // Lets the paints asked for by the first values pass before counting starts.
  ASSERT_TRUE(Polls(2));
  guitest::PaintCounter counter(window, true);
  ASSERT_TRUE(Polls(3));
  EXPECT_EQ(counter.paints, 0) << "polls that change nothing";

  sim.WithState([](rtusim::RtuState& s) { s.config.words[0x1004] = 999; });
  ASSERT_TRUE(WaitFor([&] { return window.ValueText(5) == "999" && counter.paints > 0; }));
  // One more poll, so that a late or needless repaint after the change is counted as well.
  ASSERT_TRUE(Polls(1));
  EXPECT_EQ(counter.widgets, std::set<const QObject*>{&window.Values()}) << "the value texts alone, not the window";
  // The bounding rectangle of everything painted must lie in register 5's box, so a single stray
  // pixel elsewhere fails the test.
  EXPECT_TRUE(window.ValueBox(5).contains(counter.painted.boundingRect()))
      << "painted " << counter.painted.boundingRect().x() << "," << counter.painted.boundingRect().y() << " "
      << counter.painted.boundingRect().width() << "x" << counter.painted.boundingRect().height();
}

// A screen reader finds the values in the window, each read with the name of
// its register as the cell shows it, and reads new values and another page's
// registers as they are shown.
TEST_F(RegisterWindows, AssistiveTechnologyReadsEachValueWithItsRegister) {
  sim.WithState([](rtusim::RtuState& s) { s.config.words[0x1040] = 200; });
  korvaneLocalRegisters& window = OpenLocal();
  ASSERT_TRUE(WaitFor([&] { return window.ValueText(64) == "163"; }));
  QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(&window);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->role(), QAccessible::Dialog);
  QAccessibleInterface* values = QAccessible::queryAccessibleInterface(&window.Values());
  ASSERT_NE(values, nullptr);
  // The tree is checked in both directions, from the values up to the window and from the window
  // down, since a screen reader may walk either way.
  EXPECT_EQ(values->parent(), dialog);
  EXPECT_GE(dialog->indexOfChild(values), 0) << "reached from the window";
  EXPECT_EQ(values->role(), QAccessible::Grouping);
  EXPECT_EQ(values->text(QAccessible::Name), "Values");
  ASSERT_EQ(values->childCount(), 64);
  // Children count from 0 and registers on the page from 1.
  const auto readAs = [&](int k) { return values->child(k - 1)->text(QAccessible::Name); };
  for (int k = 1; k <= 64; ++k) {
    EXPECT_EQ(readAs(k), window.CellText(k) + ": " + QString::number(99 + k)) << k;
    EXPECT_EQ(values->child(k - 1)->role(), QAccessible::StaticText) << k;
  }
  EXPECT_EQ(readAs(1), "#R   1: 100");

  sim.WithState([](rtusim::RtuState& s) { s.config.words[0x1004] = 999; });
  EXPECT_TRUE(WaitFor([&] { return readAs(5) == "#R   5: 999"; })) << readAs(5).toStdString();
  window.findChild<QPushButton*>(QStringLiteral("295"))->click();
  EXPECT_TRUE(WaitFor([&] { return readAs(1) == "#R  65: 200"; })) << readAs(1).toStdString();
  EXPECT_EQ(readAs(2), window.CellText(2) + ": " + window.ValueText(2).trimmed());
}

// A page turned to while the RTU does not answer, or answers later than
// three periods, says that it waits for its values, in grey, rather than
// showing nothing; its values replace the word once they come.
TEST_F(RegisterWindows, APageWaitingForItsValuesSaysSo) {
  sim.WithState([](rtusim::RtuState& s) { s.config.words[0x1040] = 200; });
  korvaneLocalRegisters& window = OpenLocal();
  ASSERT_TRUE(WaitFor([&] { return window.ValueText(64) == "163"; }));
  constexpr std::size_t kSilentPolls = 3;
  sim.QueuePlans(std::vector<rtusim::Plan>(kSilentPolls, rtusim::kSilence));
  const std::size_t before = sim.Received().size();
  window.findChild<QPushButton*>(QStringLiteral("295"))->click();
  // Read before the event loop runs again: the page turned away from must not leave its numbers
  // under the new registers' names.
  EXPECT_EQ(window.ValueText(1).trimmed(), "") << "a new page before its first poll";
  ASSERT_TRUE(WaitFor([&] { return window.ValueText(1) == "waiting"; }));
  // The word is due after three periods of 50 ms, well before the 300 ms reply timeout of even the
  // first silent poll, so not all three silent polls can have been sent.
  EXPECT_LT(sim.Received().size(), before + kSilentPolls) << "said while the RTU is still silent";
  EXPECT_TRUE(window.Values().Greyed());
  for (int k = 1; k <= 64; ++k) EXPECT_EQ(window.ValueText(k), "waiting") << k;
  QAccessibleInterface* values = QAccessible::queryAccessibleInterface(&window.Values());
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(values->child(0)->text(QAccessible::Name), "#R  65: waiting");
  // With the silent plans used up, the next poll is answered and word 0x1040 shows.
  ASSERT_TRUE(WaitFor([&] { return window.ValueText(1) == "200"; }));
  EXPECT_FALSE(window.Values().Greyed());

  // An RTU slower than three periods: while the poll of a page turned to is
  // still out, the page says it waits.
  theComms.SetReplyTimeoutMs(3000);
  // The reply takes 600 ms, which the fixture's 300 ms timeout would turn into a failure; with
  // 3000 ms it is merely slow.
  sim.QueuePlans({{{rtusim::Step::kDelay, 600}, {rtusim::Step::kReply}}});
  window.findChild<QPushButton*>(QStringLiteral("294"))->click();
  ASSERT_TRUE(WaitFor([&] { return window.ValueText(1) == "waiting"; }));
  // Together these two tell the slow case from the silent one: the poll is still out and none has
  // failed, yet the page already says that it waits.
  EXPECT_TRUE(window.Grid().PollInFlight());
  EXPECT_FALSE(window.Grid().Stale());
  EXPECT_TRUE(window.Values().Greyed());
  ASSERT_TRUE(WaitFor([&] { return window.ValueText(1) == "100"; }));
  EXPECT_FALSE(window.Values().Greyed());
}

// A minimised window draws nothing while its polls go on; shown again, it
// shows the last values read.
TEST_F(RegisterWindows, AMinimisedWindowPaintsNothingAndCatchesUpWhenShown) {
  korvaneLocalRegisters& window = OpenLocal();
  ASSERT_TRUE(WaitFor([&] { return window.ValueText(64) == "163"; }));
  window.showMinimized();
  // A poll goes by before counting starts, so that paints left over from minimising are not taken
  // for paints of the polls below.
  ASSERT_TRUE(Polls(1));
  guitest::PaintCounter counter(window, true);
  sim.WithState([](rtusim::RtuState& s) { s.config.words[0x1004] = 999; });
  ASSERT_TRUE(Polls(3));
  EXPECT_EQ(counter.paints, 0);
  // The RTU already holds 999; the text stays at the old 104 because the window puts off the work
  // until it can be seen.
  EXPECT_EQ(window.ValueText(5), "104") << "nothing drawn while minimised";

  window.showNormal();
  // No wait here: showing the window must bring the text up to date by itself, not leave it to the
  // next poll.
  EXPECT_EQ(window.ValueText(5), "999");
  ASSERT_TRUE(WaitFor([&] { return guitest::Covers(counter.painted, window.ValueBox(5)); }));
  const QImage shown = window.grab().toImage();
  window.repaint();
  // Drawing the whole window again must not change a pixel, or the catching up left something out.
  EXPECT_EQ(window.grab().toImage(), shown);
}
