/*
 * Serves the printout's table lines from a cache with one slot per table. Line finds which table
 * and row a printout line shows, and Current rebuilds that table's rows and column widths when the
 * bytes of its records differ from those kept. The text of a row is then composed on first use and
 * stored beside it.
 */
#include "siteview/PrintoutTableLayout.h"

#include <string_view>
#include <type_traits>

#include "site/KorvaneSiteDocument.h"

namespace Korvane32 {

namespace {

// The bytes of the records a table shows: the table is current while they
// are the same (a change of padding alone only lays it out once more).
template <typename Record, std::size_t N>
std::string_view BytesOf(const Record (&records)[N]) {
  static_assert(std::is_trivially_copyable_v<Record>);
  return {reinterpret_cast<const char*>(records), sizeof records};
}

std::string_view EntriesOf(const korvaneSiteDocument& site, PrintoutTable table) {
  return table == PrintoutTable::kPorts ? BytesOf(site.ports) : BytesOf(site.networkLinks);
}

}  // namespace

PrintoutTableLayout::PrintoutTableLayout(TextMeasure measure, int stop) : measure(std::move(measure)), stop(stop) {}

PrintoutTableLayout::Table& PrintoutTableLayout::Current(const korvaneSiteDocument& site, PrintoutTable table) {
  std::optional<Table>& kept = tables[static_cast<std::size_t>(table)];
  const std::string_view entries = EntriesOf(site, table);
  if (!kept || kept->entries != entries) {
    kept.emplace();
    // Copies the bytes, because the view points into the site's live records and would change
    // along with them.
    kept->entries = entries;
    kept->rows = PrintoutTableRows(site, table);
    kept->columns = PortListModel::ColumnsOf(measure, kept->rows, stop);
    // Sizes the list with empty slots, so no line composed for the old columns survives a rebuild.
    kept->lines.resize(kept->rows.size());
  }
  return *kept;
}

const std::string* PrintoutTableLayout::Line(const korvaneSiteDocument& site, int index, bool printing) {
  for (const PrintoutTable table : {PrintoutTable::kPorts, PrintoutTable::kNetwork}) {
    const int row = PrintoutTableRow(site, table, index, printing);
    // A negative row means that this table does not show the line, so the next one is tried.
    if (row < 0) continue;
    Table& laidOut = Current(site, table);
    if (row >= static_cast<int>(laidOut.rows.size())) return nullptr;
    std::optional<std::string>& line = laidOut.lines[static_cast<std::size_t>(row)];
    if (!line) line = PortListModel::InColumns(measure, laidOut.columns, laidOut.rows[static_cast<std::size_t>(row)]);
    return &*line;
  }
  return nullptr;
}

}  // namespace Korvane32
