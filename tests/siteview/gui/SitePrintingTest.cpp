// Printing and previewing the site window through the real frame: what
// lands on the PDF pages, how the preview counts them, and the window
// after a print or preview.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPageSize>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "PaintedText.h"
#include "PdfText.h"
#include "SiteWindowFixture.h"
#include "platform/MessageBox.h"
#include "shell/CommandIds.h"
#include "shell/gui/KorvanePrinter.h"
#include "shell/gui/PreviewWindow.h"
#include "site/TextField.h"
#include "siteview/PrintoutTableLayout.h"
#include "siteview/SitePrintout.h"

using namespace Korvane32;
using testsupport::PdfPage;
using testsupport::SingleSpaced;

namespace {

// Pages of text lines as a reader sees them.
using PrintedPages = std::vector<std::vector<std::string>>;

class SitePrinting : public SiteWindowFixture {
 protected:
  // A new site with this many phone directory entries (each adds a printout
  // line pair), in the active window.
  korvaneSiteView& NewSite(int phoneEntries) {
    EXPECT_TRUE(Choose(CM_FILENEW));
    korvaneSiteView* view = ActiveSiteView();
    EXPECT_NE(view, nullptr);
    korvaneSiteDocument& site = *view->siteDocument;
    for (int i = 0; i < phoneEntries; ++i) {
      site.phoneDirectory[i].rtu = static_cast<std::uint8_t>(i + 1);
      CopyField(site.phoneDirectory[i].primary, "0161 555 " + std::to_string(1000 + i));
    }
    view->Repaint();
    return *view;
  }

  korvanePrinter& PrinterToPdf(const std::string& name) {
    korvanePrinter& printer = app.mdiClient->Printer();
    printer.Device().setOutputFormat(QPrinter::PdfFormat);
    printer.Device().setOutputFileName(QString::fromStdString((root.path() / name).string()));
    printer.Device().setPageSize(QPageSize(QPageSize::A4));
    printer.printDialog = [](QPrinter&, QWidget*) { return true; };
    return printer;
  }

  std::vector<PdfPage> Pdf(const std::string& name) {
    std::string error;
    auto pages = testsupport::ReadPdfPages(root.path() / name, error);
    EXPECT_EQ(error, "");
    return pages;
  }

  static PrintedPages LinesOf(const std::vector<PdfPage>& pages) {
    PrintedPages lines;
    for (const PdfPage& page : pages) {
      lines.emplace_back();
      for (const auto& line : page.Lines()) lines.back().push_back(line.text);
    }
    return lines;
  }

  // The printout's lines with text, printer header included, in order.
  static std::vector<std::string> PrintoutText(const korvaneSiteView& view) {
    std::vector<std::string> lines;
    for (int i = 0; i < view.GetPrintoutLineCount(); ++i) {
      const std::string line = SingleSpaced(PrintoutLine(*view.siteDocument, i, true));
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  }

  // Runs `checks` on the preview once it is up, then closes it.
  void InPreview(const std::function<void(PreviewWindow&)>& checks) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
      PreviewWindow* preview = nullptr;
      WaitFor([&] { return (preview = qobject_cast<PreviewWindow*>(QApplication::activeModalWidget())); });
      ASSERT_NE(preview, nullptr);
      ran = true;
      checks(*preview);
      preview->CmDone();
    });
    ASSERT_TRUE(Choose(CM_FILEPRINTPREVIEW));
    EXPECT_TRUE(ran);
  }

  // Keeps the event loop running until the condition holds (a few seconds at most).
  static bool WaitFor(const std::function<bool()>& condition) {
    for (int round = 0; round < 300 && !condition(); ++round)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
  }
};

struct PrintCase {
  const char* name;
  int phoneEntries;
  bool fromPreview;
};

class SitePrintout : public SitePrinting, public ::testing::WithParamInterface<PrintCase> {};

}  // namespace

// The page shows the window's screen layout: every line in order at a
// readable size, evenly spaced, nothing past the right edge.
TEST_P(SitePrintout, PagesHoldEveryLineInOrderAtScreenSize) {
  korvaneSiteView& view = NewSite(GetParam().phoneEntries);
  korvanePrinter& printer = PrinterToPdf("site.pdf");
  if (GetParam().fromPreview)
    InPreview([](PreviewWindow& preview) { preview.Action(CM_FILEPRINT)->trigger(); });
  else
    ASSERT_TRUE(Choose(CM_FILEPRINT));
  const std::vector<PdfPage> pages = Pdf("site.pdf");
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(static_cast<int>(pages.size()), printer.State().maxPage);
  if (GetParam().phoneEntries == 0) {
    EXPECT_EQ(pages.size(), 1u) << "a new site fits one A4 page";
  } else {
    EXPECT_GT(pages.size(), 1u);
  }

  std::vector<std::string> printed;
  for (const PdfPage& page : pages) {
    const auto lines = page.Lines();
    EXPECT_FALSE(lines.empty()) << "no blank pages";
    for (std::size_t i = 0; i < lines.size(); ++i) {
      printed.push_back(lines[i].text);
      // 12 screen pixels are 9 points: text that reads like the screen.
      EXPECT_GT(lines[i].height, 6.0) << lines[i].text;
      EXPECT_LT(lines[i].height, 16.0) << lines[i].text;
      EXPECT_LT(lines[i].right, page.width) << lines[i].text;
      // Double spacing, not a page-sized gap.
      if (i > 0) {
        EXPECT_LT(lines[i].top - lines[i - 1].top, 4 * lines[i].height) << lines[i].text;
      }
    }
  }
  EXPECT_EQ(printed, PrintoutText(view));
  EXPECT_FALSE(app.printing);

  // Tabs line the values up in one column near the names, as on screen.
  std::vector<double> valueColumn;
  for (const auto& line : pages[0].Lines())
    for (const char* name : {"SITE NAME", "DESCRIPTION", "ADDRESS", "SYSTEM ID"})
      if (line.text.rfind(name, 0) == 0)
        for (const auto& word : line.words)
          if (word.text.rfind(":", 0) == 0) valueColumn.push_back(word.xMin);
  ASSERT_EQ(valueColumn.size(), 4u);
  for (double x : valueColumn) {
    EXPECT_NEAR(x, valueColumn[0], 0.5);
    EXPECT_LT(x, pages[0].width / 3);
  }
}

INSTANTIATE_TEST_SUITE_P(
    SitePrinting, SitePrintout,
    ::testing::Values(PrintCase{"NewSite", 0, false}, PrintCase{"NewSiteFromPreview", 0, true},
                      PrintCase{"LongSite", 100, false}, PrintCase{"LongSiteFromPreview", 100, true}),
    [](const ::testing::TestParamInfo<PrintCase>& info) { return std::string(info.param.name); });

TEST_F(SitePrinting, PrintFromThePreviewGivesTheSamePagesAsFilePrint) {
  NewSite(100);
  PrinterToPdf("menu.pdf");
  ASSERT_TRUE(Choose(CM_FILEPRINT));
  PrinterToPdf("preview.pdf");
  InPreview([](PreviewWindow& preview) { preview.Action(CM_FILEPRINT)->trigger(); });
  const PrintedPages fromMenu = LinesOf(Pdf("menu.pdf"));
  EXPECT_GT(fromMenu.size(), 1u);
  EXPECT_EQ(LinesOf(Pdf("preview.pdf")), fromMenu);
}

namespace {

struct PreviewCase {
  const char* name;
  int phoneEntries;
};

class SitePreview : public SitePrinting, public ::testing::WithParamInterface<PreviewCase> {};

}  // namespace

// The preview counts the pages the print has, however often the window
// behind it repaints and whichever way the user pages.
TEST_P(SitePreview, CountsThePagesOfThePrint) {
  korvaneSiteView& view = NewSite(GetParam().phoneEntries);
  PrinterToPdf("site.pdf");
  ASSERT_TRUE(Choose(CM_FILEPRINT));
  const int last = static_cast<int>(Pdf("site.pdf").size());
  EXPECT_EQ(last > 1, GetParam().phoneEntries > 0);
  InPreview([&](PreviewWindow& preview) {
    const PrintState& state = app.mdiClient->Printer().State();
    EXPECT_EQ(preview.PageText(), "Page 1");
    view.viewport()->repaint();  // the window behind paints for the screen
    QCoreApplication::processEvents();
    EXPECT_EQ(state.maxPage, last);
    EXPECT_EQ(preview.CeNextPage(), last > 1);

    preview.CmTwoPages();
    EXPECT_EQ(preview.Page1Number(), 1);
    EXPECT_EQ(preview.Page2Number(), last > 1 ? 2 : 0);
    EXPECT_EQ(preview.PageText(), last > 1 ? "Page 1 - 2" : "Page 1");
    for (int step = 0; step < last + 2; ++step) preview.CmNextPage();
    view.viewport()->repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(state.maxPage, last);
    EXPECT_EQ(preview.PageText(), last > 1 ? QString("Page %1 - %2").arg(last - 1).arg(last) : QString("Page 1"));
    EXPECT_FALSE(preview.CeNextPage());

    preview.CmOnePage();
    for (int step = 0; step < last + 2; ++step) preview.CmPreviousPage();
    EXPECT_EQ(preview.PageText(), "Page 1");
    EXPECT_FALSE(preview.CePreviousPage());
  });
}

INSTANTIATE_TEST_SUITE_P(SitePrinting, SitePreview,
                         ::testing::Values(PreviewCase{"OnePage", 0}, PreviewCase{"SeveralPages", 100}),
                         [](const ::testing::TestParamInfo<PreviewCase>& info) {
                           return std::string(info.param.name);
                         });

// While the preview is up and after it closes, the window itself shows the
// screen's printout, not printer pages with their header.
TEST_F(SitePrinting, WindowPaintsTheScreenPrintoutDuringAndAfterThePreview) {
  korvaneSiteView& view = NewSite(0);
  PrinterToPdf("site.pdf");
  auto firstPainted = [&] {
    PaintedText screen(view.viewport()->size());
    view.viewport()->render(&screen);
    return screen.Texts().empty() ? QString() : screen.Texts().front().trimmed();
  };
  QString during;
  InPreview([&](PreviewWindow&) { during = firstPainted(); });
  EXPECT_EQ(during, "SITE NAME");
  EXPECT_FALSE(app.printing);
  EXPECT_EQ(firstPainted(), "SITE NAME");
}

TEST_F(SitePrinting, PrintKeepsTheWindowsSizeAndScrollPlace) {
  korvaneSiteView& view = NewSite(100);
  PrinterToPdf("site.pdf");
  view.verticalScrollBar()->setValue(7);
  const QSize size = view.size();
  ASSERT_TRUE(Choose(CM_FILEPRINT));
  EXPECT_EQ(view.size(), size);
  EXPECT_EQ(view.verticalScrollBar()->value(), 7);
}

// A printer that fails says so; a print the user cancels says nothing.
TEST_F(SitePrinting, FailedPrintIsReportedAndACancelledOneIsNot) {
  NewSite(0);
  korvanePrinter& printer = PrinterToPdf("site.pdf");
  printer.Device().setOutputFileName(QString::fromStdString((root.path() / "no-such-folder/site.pdf").string()));
  ASSERT_TRUE(Choose(CM_FILEPRINT));
  ASSERT_EQ(prompter.Messages(), std::vector<std::string>{"Printer error"});
  EXPECT_EQ(prompter.Questions().back().caption, "Print Error");
  EXPECT_EQ(prompter.Questions().back().icon, platform::Icon::Stop);
  EXPECT_FALSE(app.printing);

  printer.printDialog = [](QPrinter&, QWidget*) { return false; };
  ASSERT_TRUE(Choose(CM_FILEPRINT));
  EXPECT_EQ(prompter.Messages().size(), 1u);
}

namespace {

// The x at which each field (blanks around it aside) starts in a painted
// line, found one after the other in the line's texts; NaN for an empty one.
std::vector<qreal> FieldStarts(const std::vector<std::pair<QPointF, QString>>& line,
                               const std::vector<std::string>& fields, const QFontMetricsF& metrics) {
  std::vector<qreal> starts;
  std::size_t item = 0;
  qsizetype from = 0;
  for (const std::string& field : fields) {
    const QString text = QString::fromStdString(field).trimmed();
    starts.push_back(std::nan(""));
    for (; !text.isEmpty() && item < line.size(); ++item, from = 0) {
      const qsizetype at = line[item].second.indexOf(text, from);
      if (at < 0) continue;
      starts.back() = line[item].first.x() + metrics.horizontalAdvance(line[item].second.left(at));
      from = at + text.size();
      break;
    }
  }
  return starts;
}

}  // namespace

// In the window's own font, each row's fields of `table` start where their
// captions do (within the blank the padding goes by), whatever the fields'
// widths. `caption`: a caption only the table's caption line holds; each
// row's line is found by its field in column `key`.
static void ExpectFieldsUnderCaptions(korvaneSiteView& view, const std::vector<std::vector<std::string>>& table,
                                      const QString& caption, std::size_t key) {
  PaintedText screen(QSize(1200, 4000));
  {
    QPainter dc(&screen);
    dc.setFont(view.font());
    view.Paint(dc, false, QRect());
  }
  // The painted texts by baseline, left to right.
  std::map<qreal, std::vector<std::pair<QPointF, QString>>> lines;
  for (const PaintedText::Item& item : screen.Items()) lines[item.at.y()].emplace_back(item.at, item.text);
  const auto lineWith = [&](const QString& text) {
    for (auto& [y, items] : lines) {
      std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first.x() < b.first.x(); });
      for (const auto& item : items)
        if (item.second.contains(text)) return items;
    }
    return std::vector<std::pair<QPointF, QString>>{};
  };
  const QFontMetricsF metrics(view.font(), &view);
  const qreal blank = metrics.horizontalAdvance(QLatin1Char(' '));
  const std::vector<qreal> captions = FieldStarts(lineWith(caption), table[0], metrics);
  for (std::size_t row = 1; row < table.size(); ++row) {
    const std::vector<qreal> fields = FieldStarts(lineWith(QString::fromStdString(table[row][key]).trimmed()), table[row], metrics);
    ASSERT_EQ(fields.size(), captions.size());
    for (std::size_t c = 0; c < fields.size(); ++c)
      EXPECT_NEAR(fields[c], captions[c], blank) << "row " << row << ", field " << table[row][c] << " under "
                                                 << table[0][c];
  }
}

TEST_F(SitePrinting, ThePortListsFieldsStandUnderTheirCaptionsOnTheScreen) {
  korvaneSiteView& view = NewSite(0);
  korvaneSiteDocument& site = *view.siteDocument;
  site.ports[0] = PortRecord{30, 0, 0, 9600, 0, 0, 0, {}, 0};
  site.ports[2] = PortRecord{158, 0, 1, 19200, 0, 0, 38, {1}, 2};
  site.ports[5] = PortRecord{45, 12, 12, 115200, 0, 0, 129, {2, 0, 1}, 5};
  const std::vector<std::vector<std::string>> table = PrintoutTableRows(site, PrintoutTable::kPorts);
  ASSERT_EQ(table.size(), 4u);
  ExpectFieldsUnderCaptions(view, table, QStringLiteral("Protocol"), 1);
}

TEST_F(SitePrinting, TheNetworkListsFieldsStandUnderTheirCaptionsOnTheScreen) {
  korvaneSiteView& view = NewSite(0);
  korvaneSiteDocument& site = *view.siteDocument;
  site.ports[0] = PortRecord{30, 0, 0, 9600, 0, 0, 0, {}, 0};
  site.networkLinks[0] = NetworkLinkEntry{5, 1, 2, 3, 1500, 0xAE, 0, {0, 0, 0, 0}};
  site.networkLinks[1] = NetworkLinkEntry{17, 0, 45, 10, 60000, 0x1F, 3 + kCtcssWakeUp, {192, 168, 100, 200}};
  site.networkLinks[2] = NetworkLinkEntry{120, 1, 1, 0, 20, 0x2, 0, {10, 0, 0, 1}};
  const std::vector<std::vector<std::string>> table = PrintoutTableRows(site, PrintoutTable::kNetwork);
  ASSERT_EQ(table.size(), 4u);
  ExpectFieldsUnderCaptions(view, table, QStringLiteral("Network Route"), 2);
}

// A window of a site with 16 ports and 250 network entries measures its
// lists' columns once: a repaint measures nothing, and a scroll by one line
// measures at most the rows it brings into view, never the lists.
TEST_F(SitePrinting, AScrollByOneLineMeasuresOnlyTheLinesItBringsIntoView) {
  korvaneSiteView& view = NewSite(0);
  korvaneSiteDocument& site = *view.siteDocument;
  for (int i = 0; i < kPortCount; ++i)
    site.ports[i] = PortRecord{static_cast<std::uint8_t>(30 + i), static_cast<std::uint8_t>(i % 3),
                               static_cast<std::uint8_t>(i % 12), 9600, 0, 0, 0, {}, 0};
  for (int i = 0; i < 250; ++i)
    site.networkLinks[i] = NetworkLinkEntry{static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(i % 2),
                                            static_cast<std::uint8_t>(i % 16 + 1), static_cast<std::uint8_t>(i % 9),
                                            1000 + i, 0xA0 + i % 16, i % 40, {10, static_cast<std::uint8_t>(i), 2, 200}};
  view.Repaint();
  QScrollBar& bar = *view.verticalScrollBar();
  bar.setValue(bar.maximum() / 2);  // the middle of the network list
  view.viewport()->repaint();
  const long laidOut = view.TextsMeasured();
  ASSERT_GT(laidOut, 250 * 7) << "the network list's columns, over every row";
  view.viewport()->repaint();
  EXPECT_EQ(view.TextsMeasured(), laidOut) << "lines shown before";

  // What laying out one network row takes at most, in the window's font.
  const QFontMetricsF metrics(view.font(), &view);
  long calls = 0;
  PrintoutTableLayout rows(
      [&](std::string_view text) {
        ++calls;
        return qRound(metrics.horizontalAdvance(QString::fromLatin1(text)));
      },
      qRound(8 * metrics.averageCharWidth()));
  long rowCost = 0;
  for (int index = 0; index < view.GetPrintoutLineCount(); ++index) {
    if (PrintoutTableRow(site, PrintoutTable::kNetwork, index, false) < 1) continue;
    rows.Line(site, index - 2, false);  // the row before: the columns are laid out
    calls = 0;
    rows.Line(site, index, false);
    rowCost = std::max(rowCost, calls);
  }
  ASSERT_GT(rowCost, 0);

  long scrolled = 0;
  for (int step = 0; step < 4; ++step) {
    const long before = view.TextsMeasured();
    bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    view.viewport()->repaint();
    EXPECT_LE(view.TextsMeasured() - before, 2 * rowCost) << "step " << step;
    scrolled += view.TextsMeasured() - before;
  }
  EXPECT_GT(scrolled, 0) << "the rows that came into view";
  EXPECT_LT(scrolled, 250) << "far from the lists' columns";
}
