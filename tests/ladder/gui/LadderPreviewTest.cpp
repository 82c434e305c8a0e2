// The ladder window's print preview shows a page as the screen does: the
// longest text of each kind of constant, in every kind of value field,
// reads as its number on the previewed page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPageSize>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GuiTestApp.h"
#include "LadderWindowFixture.h"
#include "LongestValueTexts.h"
#include "PaintedText.h"
#include "platform/Codepage.h"
#include "shell/CommandIds.h"
#include "shell/gui/KorvaneCommandRouter.h"
#include "shell/gui/KorvanePrinter.h"
#include "shell/gui/PreviewWindow.h"

namespace {

using namespace laddertest;

class LadderPreview : public LadderWindowFixture, public testing::WithParamInterface<valuetexts::ValueCase> {
 protected:
  // The base class comes first, because it creates the main window that is resized here. The
  // printer is pointed at a PDF in the temporary folder, with a fixed A4 page so that the layout
  // does not depend on the machine's default.
  void SetUp() override {
    LadderWindowFixture::SetUp();
    app.MainWindow()->resize(1280, 1000);
    korvanePrinter& printer = app.mdiClient->Printer();
    printer.Device().setOutputFormat(QPrinter::PdfFormat);
    printer.Device().setOutputFileName(QString::fromStdString((root.path() / "ladder.pdf").string()));
    printer.Device().setPageSize(QPageSize(QPageSize::A4));
  }

  // The lines of the first previewed page, in code page 437 as the screen's
  // text: the texts painted at one height, left to right.
  std::vector<std::string> PreviewedLines() {
    std::vector<std::string> lines;
    bool ran = false;
    // The preview is modal and blocks inside trigger(), so the reader is queued beforehand and
    // runs from the preview's event loop. An ASSERT in here leaves just the lambda; ran tells the
    // outer function whether a preview was found.
    QTimer::singleShot(0, [&] {
      PreviewWindow* preview = nullptr;
      guitest::WaitFor([&] { return (preview = qobject_cast<PreviewWindow*>(QApplication::activeModalWidget())); });
      ASSERT_NE(preview, nullptr);
      ran = true;
      QWidget* page = FirstPage(*preview);
      ASSERT_NE(page, nullptr);
      PaintedText painted(page->size());
      page->render(&painted);
      lines = LinesOf(painted);
      // Ends the modal loop, so that trigger() returns.
      preview->CmDone();
    });
    // Triggering a disabled action does nothing, so the enablers are brought up to date first.
    app.router->UpdateEnablers();
    app.MainWindow()->Action(CM_FILEPRINTPREVIEW)->trigger();
    EXPECT_TRUE(ran);
    return lines;
  }

  // The page widgets sit in the preview's area below its tool bar.
  static QWidget* FirstPage(PreviewWindow& preview) {
    for (QWidget* area : preview.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (qobject_cast<QToolBar*>(area)) continue;
      const auto pages = area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
      if (!pages.isEmpty()) return pages.front();
    }
    return nullptr;
  }

  static std::vector<std::string> LinesOf(const PaintedText& painted) {
    // The map sorts by height, so the lines come out top to bottom. The key is the exact y, so
    // texts of one line must be painted at the same height.
    std::map<double, std::vector<const PaintedText::Item*>> rows;
    for (const PaintedText::Item& item : painted.Items()) rows[item.at.y()].push_back(&item);
    std::vector<std::string> lines;
    for (auto& [y, items] : rows) {
      std::stable_sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->at.x() < b->at.x(); });
      std::string line;
      // No gaps are filled in between texts; blanks count just where they were painted.
      for (const PaintedText::Item* item : items) line += item->text.toStdString();
      // Code page 437 has one byte per character, so a byte index in the line is also its screen
      // column.
      lines.push_back(platform::Utf8ToCp437(line));
    }
    return lines;
  }
};

TEST_P(LadderPreview, ShowsEveryValueAsItsNumberInBothCharacterSets) {
  const valuetexts::ValueCase& value = GetParam();
  LadderLogicView& view = Open("VALUES.LL", EmptyProgram(1));
  valuetexts::FillValuePage(view.GetDocument(), value.p);
  for (const int flag : {0, 1}) {
    app.settings.lineDrawChars = flag;
    const std::vector<std::string> lines = PreviewedLines();
    // 7 rows of 4 lines each. An ASSERT, because the loop below indexes into the lines.
    ASSERT_EQ(lines.size(), 28u) << "line drawing flag " << flag;
    for (const valuetexts::Field& field : valuetexts::ValueFields()) {
      if (!valuetexts::Shows(field, value.p)) continue;
      const std::string& line = lines[4 * field.row + field.line];
      EXPECT_TRUE(valuetexts::ReadsAsValue(valuetexts::FieldOfScreenLine(line, field), value.p))
          << field.name << ": \"" << line << "\" line drawing flag " << flag;
    }
  }
}

// Naming each case after its value makes a failure tell which constant was misread.
INSTANTIATE_TEST_SUITE_P(LongestTexts, LadderPreview, testing::ValuesIn(valuetexts::LongestValues()),
                         [](const testing::TestParamInfo<valuetexts::ValueCase>& info) {
                           return std::string(info.param.name);
                         });
INSTANTIATE_TEST_SUITE_P(Limits, LadderPreview, testing::ValuesIn(valuetexts::LimitValues()),
                         [](const testing::TestParamInfo<valuetexts::ValueCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
