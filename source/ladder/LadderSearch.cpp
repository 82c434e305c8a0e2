#include "ladder/LadderSearch.h"

#include <algorithm>
#include <vector>

#include "ladder/ElementCodes.h"
#include "ladder/LadderLogicDocument.h"
#include "ladder/LadderRecords.h"
#include "ladder/ParameterText.h"
#include "platform/MessageBox.h"
#include "shell/NumberText.h"
#include "shell/ProgramLogger.h"

namespace Korvane32 {

namespace {

constexpr const char* kSearchCaption = "Ladder Search";
constexpr const char* kReplaceCaption = "Ladder Search and Replace";
constexpr int kRows = LadderPageStream::kPageRows;
constexpr int kColumns = LadderPageStream::kColumns;

// One searchable field of a cell: the text, the name, or parameter `index`.
struct CellField {
  enum class Kind { Text, Name, Param } kind;
  int index = 0;
  std::string text;
};

// The fields of a cell in search order: text, name, then the element's
// parameters up to the first empty one.
std::vector<CellField> FieldsOf(const FUNCTYPE& cell, const LadderLogicDocument& document, const AppSettings* app) {
  std::vector<CellField> fields{{CellField::Kind::Text, 0, std::string(CellText(cell))},
                                {CellField::Kind::Name, 0, std::string(CellName(cell))}};
  const int count = std::clamp(llfunc_param_count(cell.code), 0, kParamSlots);
  for (int i = 0; i < count && cell.param[i].kind != 0; ++i)
    fields.push_back({CellField::Kind::Param, i, ParameterToText(&cell.param[i], 0, &document, app)});
  return fields;
}

// A place in the program: a page and a cell of it.
struct Place {
  int page = 0;
  int row = 0;
  int column = 0;
};

// Tests the cells from `from` to the end of page `lastPage`; the first
// match is shown. The stream is left on the page of the hit.
bool FindFrom(LadderLogicDocument& document, const AppSettings* app, SearchWindow& window, const SearchOptions& options,
              Place from, int lastPage) {
  LadderPageStream& stream = document.stream;
  stream.seek_llpage(from.page);
  for (int page = from.page; page <= lastPage; ++page) {
    stream.get_llpage();
    const bool firstPage = page == from.page;
    for (int row = firstPage ? from.row : 0; row < kRows; ++row)
      for (int column = firstPage && row == from.row ? from.column : 0; column < kColumns; ++column)
        for (const CellField& field : FieldsOf(stream.grid[row][column], document, app))
          if (FieldMatches(field.text, options.text, options.wholeFields, options.matchCase)) {
            if (window.select) window.select(row, column);
            return true;
          }
    stream.next_llpage();
  }
  return false;
}

// Shows the remembered page again with the cursor where it was.
void ShowAgain(LadderLogicDocument& document, SearchWindow& window, int page, int row, int column) {
  document.stream.seek_llpage(page);
  document.stream.get_llpage();
  if (window.select) window.select(row, column);
}

// The text a replacement makes of a field: the replacement itself for whole
// fields, else the field with its first occurrence replaced.
std::string Replaced(const std::string& field, const ReplaceOptions& options) {
  if (options.wholeFields) return options.replacement;
  std::string text = field;
  if (options.matchCase)
    ReplaceFirst(options.text, options.replacement, text);
  else
    ReplaceFirstNoCase(options.text, options.replacement, text);
  return text;
}

// "Invalid field ..." for a text that cannot be stored; false on Cancel.
bool GoOnAfterInvalidField(const std::string& text, int row, int column) {
  const std::string message =
      "Invalid field '" + text + "' at row " + std::to_string(row + 1) + ", col " + std::to_string(column + 1) + ".";
  return platform::MessageBox(message, kReplaceCaption, platform::MB_ICONSTOP | platform::MB_OKCANCEL) !=
         platform::IDCANCEL;
}

// Stores the new text of one field; false when it does not fit or parse.
bool StoreField(FUNCTYPE& cell, const CellField& field, std::string text, const AppSettings* app) {
  switch (field.kind) {
    case CellField::Kind::Text:
      if (text.size() >= sizeof cell.text) return false;  // the field keeps what it had
      SetCellText(cell, text);
      return true;
    case CellField::Kind::Name:
      if (text.size() >= sizeof cell.name) return false;
      SetCellName(cell, text);
      return true;
    case CellField::Kind::Param: return GetParameter(&cell, cell.code, field.index, text, 0, app);
  }
  return false;
}

enum class Outcome { Done, Cancelled };

// Replaces the matches of the unpacked page; counts the stored ones.
Outcome ReplaceOnPage(LadderLogicDocument& document, const AppSettings* app, SearchWindow& window,
                      const ReplaceOptions& options, int& count) {
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      FUNCTYPE& cell = document.stream.grid[row][column];
      // Each field is tested once, with the texts the cell had before.
      for (const CellField& field : FieldsOf(cell, document, app)) {
        if (!FieldMatches(field.text, options.text, options.wholeFields, options.matchCase)) continue;
        if (window.select) window.select(row, column);
        if (options.prompt) {
          const int answer = platform::MessageBox("Replace this occurrence?", kReplaceCaption,
                                                  platform::MB_ICONQUESTION | platform::MB_YESNOCANCEL);
          if (answer == platform::IDCANCEL) return Outcome::Cancelled;
          if (answer == platform::IDNO) continue;
        }
        document.modified = true;
        const std::string text = Replaced(field.text, options);
        if (StoreField(cell, field, text, app))
          ++count;
        else if (!GoOnAfterInvalidField(text, row, column))
          return Outcome::Cancelled;
      }
    }
  return Outcome::Done;
}

}  // namespace

SearchOptions& LastSearch() {
  static SearchOptions options;
  return options;
}

ReplaceOptions& LastReplace() {
  static ReplaceOptions options;
  return options;
}

std::optional<std::size_t> FindText(std::string_view text, std::string_view pattern) {
  const std::size_t at = text.find(pattern);
  return at == std::string_view::npos ? std::nullopt : std::optional<std::size_t>(at);
}

std::optional<std::size_t> FindTextNoCase(std::string_view text, std::string_view pattern) {
  if (pattern.size() > text.size()) return std::nullopt;
  for (std::size_t at = 0; at + pattern.size() <= text.size(); ++at)
    if (SameIgnoringCase(text.substr(at, pattern.size()), pattern)) return at;
  return std::nullopt;
}

bool ReplaceFirst(std::string_view pattern, std::string_view replacement, std::string& text) {
  const std::optional<std::size_t> at = FindText(text, pattern);
  if (!at) return false;
  text.replace(*at, pattern.size(), replacement);
  return true;
}

bool ReplaceFirstNoCase(std::string_view pattern, std::string_view replacement, std::string& text) {
  const std::optional<std::size_t> at = FindTextNoCase(text, pattern);
  if (!at) return false;
  text.replace(*at, pattern.size(), replacement);
  return true;
}

// An empty search text finds nothing (it would match every field).
bool FieldMatches(std::string_view field, std::string_view pattern, bool wholeFields, bool matchCase) {
  if (pattern.empty()) return false;
  if (wholeFields) return matchCase ? field == pattern : SameIgnoringCase(field, pattern);
  return (matchCase ? FindText(field, pattern) : FindTextNoCase(field, pattern)).has_value();
}

bool SearchLadder(LadderLogicDocument& document, const AppSettings* app, SearchWindow& window,
                  const SearchOptions& options) {
  LadderPageStream& stream = document.stream;
  if (!stream.put_llpage(false, document.functionBlocks)) return false;
  const int shown = stream.currentPage;
  KLOG_INFO("Search logic for: " << options.text);
  const Place first{options.thisPageOnly ? shown : 0, 0, 0};
  if (FindFrom(document, app, window, options, first, options.thisPageOnly ? shown : stream.lastPage)) return true;
  ShowAgain(document, window, shown, window.cursorRow, window.cursorColumn);
  platform::MessageBox(options.text + " not found.", kSearchCaption, platform::MB_ICONSTOP);
  return false;
}

bool RepeatSearchLadder(LadderLogicDocument& document, const AppSettings* app, SearchWindow& window,
                        const SearchOptions& options) {
  LadderPageStream& stream = document.stream;
  if (!stream.put_llpage(false, document.functionBlocks)) return false;
  const int shown = stream.currentPage;
  const int cursorRow = window.cursorRow;
  const int cursorColumn = window.cursorColumn;
  Place from{shown, cursorRow, cursorColumn + 1};
  if (from.column >= kColumns) {
    from.column = 0;
    ++from.row;
  }
  if (from.row >= kRows) {
    from.row = 0;
    ++from.page;
  }
  const int lastPage = options.thisPageOnly ? shown : stream.lastPage;
  if (from.page <= lastPage && FindFrom(document, app, window, options, from, lastPage)) return true;
  ShowAgain(document, window, shown, cursorRow, cursorColumn);
  platform::MessageBox(options.text + " not found", kSearchCaption, platform::MB_ICONSTOP);
  return false;
}

std::optional<int> ReplaceInLadder(LadderLogicDocument& document, const AppSettings* app, SearchWindow& window,
                                   const ReplaceOptions& options) {
  LadderPageStream& stream = document.stream;
  if (!stream.put_llpage(false, document.functionBlocks)) return 0;
  const int shown = stream.currentPage;
  const int cursorRow = window.cursorRow;
  const int cursorColumn = window.cursorColumn;
  const int firstPage = options.thisPageOnly ? shown : 0;
  const int lastPage = options.thisPageOnly ? shown : stream.lastPage;
  int count = 0;
  bool packed = true;
  stream.seek_llpage(firstPage);
  for (int page = firstPage; page <= lastPage && packed; ++page) {
    stream.get_llpage();
    if (ReplaceOnPage(document, app, window, options, count) == Outcome::Cancelled) return std::nullopt;
    packed = stream.put_llpage(false, document.functionBlocks);
    if (packed) stream.next_llpage();
  }
  // A page that no longer fits the stream stays shown with its
  // replacements, so that nothing is lost; the run ended there.
  if (packed)
    ShowAgain(document, window, shown, cursorRow, cursorColumn);
  else if (window.select)
    window.select(0, 0);
  platform::MessageBox("Done: " + std::to_string(count) + " replacements.", kReplaceCaption,
                       platform::MB_ICONINFORMATION);
  return count;
}

}  // namespace Korvane32
