#include "config/LineListModel.h"

namespace Korvane32 {

LineListModel::LineListModel(std::string caption, std::string heading, int lineCount, TextMeasure measure)
    : ConfigDialogModel(std::move(caption)), heading(std::move(heading)), lineCount(lineCount),
      measure(std::move(measure)) {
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

void LineListModel::PadToColumn(std::string& line, int pixels, std::size_t limit) const {
  line += PortListModel::PadToWidth(measure, line, pixels);
  if (line.size() > limit) line.resize(limit);
}

void LineListModel::AppendWithin(std::string& line, std::string_view piece, std::size_t limit) {
  if (line.size() >= limit) return;
  line += piece.substr(0, limit - line.size());
}

}  // namespace Korvane32
