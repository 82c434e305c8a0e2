#pragma once
// A list dialog over one of the site's long tables, a page of lines at a
// time: the page text "n/count"; Page Up, Page Down and the mouse wheel move
// one page, Home and End to the first and the last.
#include <string>

#include "config/LineListModel.h"

namespace Korvane32 {

class PagedLineListModel : public LineListModel {
 public:
  int CurrentPage() const { return currentPage; }
  int PageCount() const { return pageCount; }
  // The lines and the page text of the current page.
  virtual void ShowPage();
  // Shows `page`, kept within the first and the last.
  void ShowPageNumber(int page);
  void PreviousPage() { ShowPageNumber(currentPage - 1); }
  void NextPage() { ShowPageNumber(currentPage + 1); }

  // The "Page &Up" and "Page &Down" buttons, when the list has them.
  Refusal Command(int id) override;
  void Wheel(int delta) override;

 protected:
  PagedLineListModel(std::string caption, std::string heading, int linesPerPage, int pageCount,
                     TextMeasure measure);
  // Adds the page text with the "Page &Up" and "Page &Down" buttons.
  void AddPageUpDown(int upId, int downId);
  void PageKeyPressed(PageKey key) override;
  // The table entry shown on `line` of the current page.
  int IndexOf(int line) const { return LineCount() * (currentPage - 1) + line; }
  // The list line of table entry `index`.
  virtual std::string EntryLine(int index) const = 0;

 private:
  int pageCount;
  int currentPage = 1;
  int pageUpId = 0;
  int pageDownId = 0;
};

}  // namespace Korvane32
