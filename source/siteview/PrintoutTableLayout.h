#pragma once
// The port and network lists of the site printout laid out in columns of
// their own for one font (a window's screen, or its printer pages): a
// table's columns are measured over all its rows when its entries change,
// a row's line when it is first shown, and both are kept. A paint measures
// nothing of the lines it has shown before, nor of rows it does not show.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "config/PortListModel.h"
#include "siteview/SitePrintout.h"

namespace Korvane32 {

class PrintoutTableLayout {
 public:
  // `measure`: text widths in the font the lines are shown in; `stop`: the
  // tab width there, the columns' grid.
  PrintoutTableLayout(TextMeasure measure, int stop);

  // Printout line `index` of `site` when it shows a row of a table (the
  // captions or an entry), in the table's columns; null for every other
  // line. Valid until the next call.
  const std::string* Line(const korvaneSiteDocument& site, int index, bool printing);

 private:
  struct Table {
    std::string entries;  // the bytes of the records the rows were made from
    std::vector<std::vector<std::string>> rows;
    std::vector<int> columns;
    std::vector<std::optional<std::string>> lines;  // each laid out when first shown
  };
  // `table` of `site`, laid out again when its entries are not those it was made from.
  Table& Current(const korvaneSiteDocument& site, PrintoutTable table);

  TextMeasure measure;
  int stop;
  std::array<std::optional<Table>, 2> tables;
};

}  // namespace Korvane32
