/*
 * Builds the controls the list dialogs share, line n getting button 301 + n and text 40200 + n,
 * and turns paging keys into PageKeyPressed calls. A list becomes paged only through AddPaging.
 */
#include "config/LineListModel.h"

namespace Korvane32 {

LineListModel::LineListModel(std::string caption, std::string heading, int lineCount, TextMeasure measure)
    : ConfigDialogModel(std::move(caption)), lineCount(lineCount), measure(std::move(measure)) {
  AddLabel(kHeadingLabel, std::move(heading));
  // More than 25 lines would run into the page text's id, 40225.
  for (int line = 0; line < lineCount; ++line) {
    AddButton(kFirstButton + line, {});
    AddReadOnly(kFirstLine + line);
  }
}

void LineListModel::AddPaging(std::vector<std::pair<int, std::string>> buttons) {
  AddReadOnly(kPageText);
  for (auto& [id, text] : buttons) {
    AddButton(id, std::move(text));
    pageButtons.push_back(id);
  }
}

bool LineListModel::PagingKey(PageKey key, bool alreadyDown) {
  if (!Paged()) return false;
  // A repeat held back is passed on, as any key the list does not page with.
  if (!repeat.Acts(alreadyDown)) return false;
  PageKeyPressed(key);
  return true;
}

void LineListModel::PadToColumn(std::string& line, int pixels) const {
  line += PortListModel::PadToWidth(measure, line, pixels);
}

}  // namespace Korvane32
