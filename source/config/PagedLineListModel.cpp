/*
 * Shows a long table one page at a time: buttons, wheel and keys all end in ShowPageNumber, which
 * limits the page and has ShowPage fetch each line through the derived class's EntryLine.
 */
#include "config/PagedLineListModel.h"

#include <algorithm>

namespace Korvane32 {

PagedLineListModel::PagedLineListModel(std::string caption, std::string heading, int linesPerPage, int pageCount,
                                       TextMeasure measure)
    : LineListModel(std::move(caption), std::move(heading), linesPerPage, std::move(measure)),
      pageCount(pageCount) {}

void PagedLineListModel::AddPageUpDown(int upId, int downId) {
  pageUpId = upId;
  pageDownId = downId;
  AddPaging({{upId, "Page &Up"}, {downId, "Page &Down"}});
}

void PagedLineListModel::ShowPage() {
  for (int line = 0; line < LineCount(); ++line) SetLine(line, EntryLine(IndexOf(line)));
  Mutable(kPageText).text = std::to_string(currentPage) + "/" + std::to_string(pageCount);
}

void PagedLineListModel::ShowPageNumber(int page) {
  currentPage = std::clamp(page, 1, pageCount);
  ShowPage();
}

Refusal PagedLineListModel::Command(int id) {
  // Both button ids stay 0 until AddPageUpDown sets them, so an id of 0 would match both tests
  // below.
  if (id == 0) return std::nullopt;  // a list without the two buttons
  if (id == pageUpId) PreviousPage();
  if (id == pageDownId) NextPage();
  return std::nullopt;
}

void PagedLineListModel::Wheel(int delta) {
  if (delta > 0) PreviousPage();
  if (delta < 0) NextPage();
}

void PagedLineListModel::PageKeyPressed(PageKey key) {
  switch (key) {
    case PageKey::PageUp: PreviousPage(); break;
    case PageKey::PageDown: NextPage(); break;
    case PageKey::Home: ShowPageNumber(1); break;
    case PageKey::End: ShowPageNumber(pageCount); break;
  }
}

}  // namespace Korvane32
