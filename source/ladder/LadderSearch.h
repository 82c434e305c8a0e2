#pragma once
// Find, Repeat Find and Translate (find and replace) over a ladder program:
// cell by cell, the text field, the name field and the display texts of the
// parameters, as the page shows them. A hit shows its page and puts the
// cursor on the cell; replacements of parameters go through the parser, so
// only valid parameters are stored.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/AppSettings.h"

class LadderLogicDocument;

namespace Korvane32 {

inline constexpr std::size_t kSearchTextLimit = 15;  // characters of a search or replacement text

struct SearchOptions {
  std::string text;
  bool wholeFields = false;
  bool matchCase = false;
  bool thisPageOnly = false;
};

struct ReplaceOptions {
  std::string text;
  std::string replacement;
  bool wholeFields = false;
  bool matchCase = false;
  bool thisPageOnly = false;
  bool prompt = false;
};

// The last entries of the two dialogs, kept while the program runs.
SearchOptions& LastSearch();
ReplaceOptions& LastReplace();

// The first occurrence of `pattern` in `text`; with case ignored letters
// compare upper-cased.
std::optional<std::size_t> FindText(std::string_view text, std::string_view pattern);
std::optional<std::size_t> FindTextNoCase(std::string_view text, std::string_view pattern);
// Replace the first occurrence in place; false (nothing changed) without one.
bool ReplaceFirst(std::string_view pattern, std::string_view replacement, std::string& text);
bool ReplaceFirstNoCase(std::string_view pattern, std::string_view replacement, std::string& text);
// Whether a field text matches under the options.
bool FieldMatches(std::string_view field, std::string_view pattern, bool wholeFields, bool matchCase);

// What the commands need of the window: where its cursor is, and showing a
// hit (cursor on a cell of the unpacked page, page indicator, repaint; the
// window also renews its monitoring request there).
struct SearchWindow {
  int cursorRow = 0;
  int cursorColumn = 0;
  std::function<void(int row, int column)> select;
};

// Find with these entries from the first cell of the range (page 1, or the
// shown page alone). True on a hit; otherwise the page and cursor are as
// they were and "%s not found." has been shown.
bool SearchLadder(LadderLogicDocument& document, const AppSettings* app, SearchWindow& window,
                  const SearchOptions& options);
// Repeat Find: from the cell after the cursor, no wrap; "%s not found".
bool RepeatSearchLadder(LadderLogicDocument& document, const AppSettings* app, SearchWindow& window,
                        const SearchOptions& options);
// Translate: every matching field of the range, asking first when the
// options say so. Returns the number of replacements, or nullopt when the
// user cancelled (no summary shown then). Afterwards the window's page and
// cursor are restored and "Done: %i replacements." shown.
std::optional<int> ReplaceInLadder(LadderLogicDocument& document, const AppSettings* app, SearchWindow& window,
                                   const ReplaceOptions& options);

}  // namespace Korvane32
