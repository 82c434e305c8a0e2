#include "siteview/PrintoutTableLayout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "site/KorvaneSiteDocument.h"

namespace {

using namespace Korvane32;

constexpr int kStop = 56;  // eight characters of the fixed-pitch stand-in

// A site with `ports` used ports and `links` network entries, routes and
// addresses of every width.
korvaneSiteDocument SiteWith(int ports, int links) {
  korvaneSiteDocument site;
  site.SetNewSiteDefaults();
  for (int i = 0; i < kPortCount; ++i)
    site.ports[i] = i < ports ? PortRecord{static_cast<std::uint8_t>(30 + i), static_cast<std::uint8_t>(i % 3),
                                           static_cast<std::uint8_t>(i % 12), 9600, 0, 0, 0, {}, 0}
                              : PortRecord{0, 0, kPortUnused, 0, 0, 0, 0, {}, 0};
  for (int i = 0; i < links; ++i)
    site.networkLinks[i] = NetworkLinkEntry{static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(i % 2),
                                            static_cast<std::uint8_t>(i % 16 + 1), static_cast<std::uint8_t>(i % 9),
                                            1000 + i, 0xA0 + i % 16, (i % 40) | (i % 3 == 0 ? kCtcssWakeUp : 0),
                                            {10, static_cast<std::uint8_t>(i), 2, 200}};
  return site;
}

// The fixed-pitch stand-in, counting what it measures.
struct CountingMeasure {
  long calls = 0;
  TextMeasure Measure() {
    return [this](std::string_view text) {
      ++calls;
      return FixedPitchWidth(text);
    };
  }
};

// Line `index` as the plain layout gives it: the table's columns measured
// over all its rows, the row placed in them.
std::optional<std::string> PlainLine(const korvaneSiteDocument& site, int index, bool printing) {
  for (const PrintoutTable table : {PrintoutTable::kPorts, PrintoutTable::kNetwork}) {
    const int row = PrintoutTableRow(site, table, index, printing);
    if (row < 0) continue;
    const auto rows = PrintoutTableRows(site, table);
    return PortListModel::InColumns(FixedPitchWidth, PortListModel::ColumnsOf(FixedPitchWidth, rows, kStop),
                                    rows[static_cast<std::size_t>(row)]);
  }
  return std::nullopt;
}

// The first printout line showing row `row` of `table`.
int IndexOf(const korvaneSiteDocument& site, PrintoutTable table, int row) {
  for (int index = 0; index < GetPrintoutLineCount(site); ++index)
    if (PrintoutTableRow(site, table, index, false) == row) return index;
  return -1;
}

}  // namespace

// Kept or not, every line is what laying the table out afresh gives, on the
// screen and on printer pages; other lines are none of the tables'.
TEST(PrintoutTableLayout, EachLineIsItsRowInTheColumnsOfAllTheTablesRows) {
  for (const auto& [ports, links] : {std::pair{0, 0}, {3, 0}, {0, 4}, {16, 250}}) {
    const korvaneSiteDocument site = SiteWith(ports, links);
    PrintoutTableLayout layout(FixedPitchWidth, kStop);
    for (const bool printing : {false, true})
      for (int pass = 0; pass < 2; ++pass)
        for (int index = 0; index < GetPrintoutLineCount(site); ++index) {
          const std::string* line = layout.Line(site, index, printing);
          const std::optional<std::string> plain = PlainLine(site, index, printing);
          ASSERT_EQ(line != nullptr, plain.has_value()) << ports << " ports, " << links << " links, line " << index;
          if (line) {
            EXPECT_EQ(*line, *plain) << ports << " ports, " << links << " links, line " << index;
          }
        }
  }
}

// The columns are measured once, a row when it is first shown: a line shown
// again measures nothing, and a row shown for the first time only itself.
TEST(PrintoutTableLayout, MeasuresATablesColumnsOnceAndEachRowWhenFirstShown) {
  const korvaneSiteDocument site = SiteWith(16, 250);
  CountingMeasure counting;
  PrintoutTableLayout layout(counting.Measure(), kStop);
  const auto rows = PrintoutTableRows(site, PrintoutTable::kNetwork);
  CountingMeasure alone;
  const std::vector<int> columns = PortListModel::ColumnsOf(alone.Measure(), rows, kStop);
  const long columnCost = alone.calls;
  ASSERT_GT(columnCost, 250 * 7) << "every field of every row but the last";

  ASSERT_NE(layout.Line(site, IndexOf(site, PrintoutTable::kNetwork, 100), false), nullptr);
  EXPECT_GT(counting.calls, columnCost);
  for (const int row : {100, 0, 250, 17}) {
    const int index = IndexOf(site, PrintoutTable::kNetwork, row);
    alone.calls = 0;
    PortListModel::InColumns(alone.Measure(), columns, rows[static_cast<std::size_t>(row)]);
    counting.calls = 0;
    layout.Line(site, index, false);
    EXPECT_EQ(counting.calls, row == 100 ? 0 : alone.calls) << "row " << row;
    counting.calls = 0;
    layout.Line(site, index, false);
    EXPECT_EQ(counting.calls, 0) << "row " << row << " again";
  }
  counting.calls = 0;
  layout.Line(site, IndexOf(site, PrintoutTable::kPorts, 3), false);
  EXPECT_GT(counting.calls, 0);
  EXPECT_LT(counting.calls, columnCost / 10) << "the port list's rows only";
  counting.calls = 0;
  for (int index = 0; index < GetPrintoutLineCount(site); ++index)
    if (PrintoutTableRow(site, PrintoutTable::kPorts, index, false) < 0 &&
        PrintoutTableRow(site, PrintoutTable::kNetwork, index, false) < 0) {
      EXPECT_EQ(layout.Line(site, index, false), nullptr) << index;
    }
  EXPECT_EQ(counting.calls, 0) << "lines of no table";
}

// A changed entry, however it was changed, lays its table out again: a
// address wider than any before moves the later columns of every row; the
// other table stays as it was laid out.
TEST(PrintoutTableLayout, AChangedEntryLaysItsTableOutAgain) {
  korvaneSiteDocument site = SiteWith(2, 3);
  CountingMeasure counting;
  PrintoutTableLayout layout(counting.Measure(), kStop);
  const int first = IndexOf(site, PrintoutTable::kNetwork, 1);
  const int port = IndexOf(site, PrintoutTable::kPorts, 1);
  const std::string before = *layout.Line(site, first, false);
  layout.Line(site, port, false);

  for (std::uint8_t& part : site.networkLinks[2].ipAddress) part = 255;
  const std::string after = *layout.Line(site, first, false);
  EXPECT_NE(after, before) << "the first row's later fields move right";
  EXPECT_EQ(after, *PlainLine(site, first, false));
  counting.calls = 0;
  EXPECT_EQ(*layout.Line(site, port, false), *PlainLine(site, port, false));
  EXPECT_EQ(counting.calls, 0) << "the port list as it was";

  site.ports[1].moduleCode = 94;
  EXPECT_EQ(*layout.Line(site, port, false), *PlainLine(site, port, false));
  EXPECT_GT(counting.calls, 0);
}
