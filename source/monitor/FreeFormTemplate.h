#pragma once
// Free-form display templates: a text with numbered field markers, split
// into pages, followed by one line per field naming its register and how to
// format its value.
//
// The display text runs to "%V"; "%N" ends a page (the rest of its
// line is skipped); "%" and digits mark field n at the "%"'s column of its
// page; "%" and any other character is plain text. Letters in either case.
// Then the field lines: per line the field number, the parameter text (a register name,
// a variable label or a constant), an optional format and an optional text.
//
// Pure functions of the file's bytes: carriage returns and line feeds count
// as characters, and nothing is read outside the bytes given.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ladder/LadderRecords.h"
#include "shell/AppSettings.h"

namespace Korvane32 {

struct FreeFormField {
  int page = -1;   // -1: the field has no marker in the display text
  int column = 0;  // the "%"'s character offset within its page
  PARAMETER parameter;  // kind 0: nothing to show
  std::string format;   // at most 7 characters
  std::string text;     // at most 31 characters
};

struct FreeFormTemplate {
  static constexpr int kFields = 1000;  // field numbers 0 to 999
  static constexpr int kMaxPage = 255;  // pages are numbered in 8 bits
  static constexpr std::size_t kFormatSize = 7;
  static constexpr std::size_t kTextSize = 31;
  static constexpr std::size_t kLinePiece = 255;  // the field lines are read in pieces of this many characters

  std::array<FreeFormField, kFields> fields;
  int pageBreaks = 0;  // pages 0 to pageBreaks exist
  int maxField = 0;    // the highest field number of the field lines
};

// Reads a template. `app` looks up variable labels (may be null). Lines
// whose parameter text or format is refused leave their field unshown.
FreeFormTemplate ReadTemplate(std::string_view bytes, const AppSettings* app);

// The text of page `page` (from 0): from the page's start to just before
// its "%N" or "%V" marker, or to the end. Empty for a page that is not there.
std::string TemplatePageText(std::string_view bytes, int page);

// One register item of a page's requests: the RTU number (0 for the
// destination itself) and the register number.
struct FreeFormItem {
  int rtu = 0;
  int reg = 0;
};
// The fields of a page that get register items, in ascending field order.
struct FreeFormFieldItems {
  int field = 0;
  int firstItem = 0;  // index of its first item in the page's items
  int count = 1;      // 2 for the float and 32-bit integer kinds
};
struct FreeFormPageItems {
  static constexpr int kItemsPerFrame = 25;
  static constexpr int kMaxFrames = 4;
  static constexpr int kMaxItems = kItemsPerFrame * kMaxFrames;

  std::vector<FreeFormItem> items;  // at most 100
  std::vector<FreeFormFieldItems> fields;
  // Frames holding items; 1 with no items (the empty request is still sent).
  int FrameCount() const {
    return items.empty() ? 1 : static_cast<int>((items.size() + kItemsPerFrame - 1) / kItemsPerFrame);
  }
};
FreeFormPageItems PageItems(const FreeFormTemplate& form, int page);

}  // namespace Korvane32
