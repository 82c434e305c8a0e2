#pragma once
// A list dialog over one of the site's tables: a heading, one read-only line
// per entry shown, a button at the left of each line that opens the entry's
// own dialog, and for the long tables a page text, page buttons, the paging
// keys (Page Up, Page Down, Home, End) and the mouse wheel.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/ConfigDialogModel.h"
#include "config/EntryDialogModel.h"
#include "config/PortListModel.h"

namespace Korvane32 {

enum class PageKey { PageUp, PageDown, Home, End };

// A held paging key moves one page at the press and then only from its
// fourth repeat on; its release counts as one more repeat.
class PagingKeyRepeat {
 public:
  // `alreadyDown`: a repeat or the release of the key. True when the key acts.
  bool Acts(bool alreadyDown) {
    if (!alreadyDown) {
      repeats = 0;
      return true;
    }
    return ++repeats > kIgnoredRepeats;
  }

 private:
  static constexpr int kIgnoredRepeats = 3;
  int repeats = 0;
};

class LineListModel : public ConfigDialogModel {
 public:
  static constexpr int kFirstButton = 301;  // blank buttons at the lines' left
  static constexpr int kFirstLine = 40200;  // the read-only lines
  static constexpr int kPageText = 40225;
  static constexpr int kClose = 1;          // "&Close" of the lists that have no Cancel
  static constexpr int kHeadingLabel = -1;  // the heading over the lines

  LineListModel(std::string caption, std::string heading, int lineCount, TextMeasure measure);

  const std::string& Heading() const { return At(kHeadingLabel).text; }
  int LineCount() const { return lineCount; }
  bool Paged() const { return Has(kPageText); }
  // "&Close" alone (Escape still cancels) instead of OK and Cancel.
  virtual bool CloseOnly() const { return true; }
  // The button that is the default: a line's or kClose.
  virtual int DefaultButton() const { return kClose; }
  // The paging buttons in the dialog's order.
  const std::vector<int>& PageButtons() const { return pageButtons; }

  // The dialog of a line, loaded from its entry; nullptr for a line without
  // one. It stays the list's until the next line is opened.
  virtual EntryDialogModel* OpenLine(int line) = 0;
  // After that dialog closed with OK: the entry takes what was typed, or the
  // refusal is shown and the entry stays as it was.
  virtual Refusal LineAccepted(int line) = 0;

  // A paging key (true when it was used, false when it is passed on); `alreadyDown` for a repeat or a
  // release. A key that is held moves by the repeat rule.
  bool PagingKey(PageKey key, bool alreadyDown);
  // The mouse wheel: a positive delta turns away from the user.
  virtual void Wheel(int delta) {}

  // The list itself checks nothing: closing with OK keeps what was accepted.
  Refusal Ok() override { return std::nullopt; }

 protected:
  virtual void PageKeyPressed(PageKey key) {}
  // Blanks up to `pixels` in the lines' font. Not cut to a line length: in a
  // font with narrow blanks the padding alone would push the last columns
  // out. The pixel positions bound the line.
  void PadToColumn(std::string& line, int pixels) const;
  // Adds the page text and the page buttons.
  void AddPaging(std::vector<std::pair<int, std::string>> buttons);
  void SetLine(int line, std::string text) { Mutable(kFirstLine + line).text = std::move(text); }
  void SetHeading(std::string text) { Mutable(kHeadingLabel).text = std::move(text); }
  // Text widths in the lines' font.
  const TextMeasure& Measure() const { return measure; }

 private:
  int lineCount;
  TextMeasure measure;
  PagingKeyRepeat repeat;
  std::vector<int> pageButtons;
};

}  // namespace Korvane32
