/*
 * Turns the bytes of a template into a field table, and a page of that table into the register
 * items to request. One scan of the display text gives the page bounds, the field markers and the
 * start of the field lines. ReadTemplate places the markers first and reads the field lines after
 * them, because a line is taken up only for a field that already has a page. PageItems works from
 * the finished table, while TemplatePageText scans the bytes again and needs no table.
 */
#include "monitor/FreeFormTemplate.h"

#include <algorithm>

#include "ladder/ParameterText.h"
#include "monitor/FreeFormFormat.h"
#include "shell/NumberText.h"
#include "shell/ProgramLogger.h"

namespace Korvane32 {

namespace {

constexpr int kMaxFieldNumber = 999;
// Must stay above kMaxFieldNumber, so that an overlong number such as 1000000 saturates to a value
// the range checks still refuse.
constexpr int kNumberCap = 100000;  // digits beyond this only make the number larger

// A format ends at white space, below "!" or above the ASCII range.
bool IsFormatChar(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= '!' && byte < 0x80;
}

// Reads decimal digits from `at`; the number saturates.
int ReadNumber(std::string_view bytes, std::size_t& at) {
  const DigitRun run = ReadDigits(bytes.substr(std::min(at, bytes.size())), kNumberCap);
  at += run.length;
  return static_cast<int>(run.value);
}

// The display text as the scanner finds it: each page's bytes (its marker excluded),
// each field marker with its place, and where the field lines start.
struct FieldMarker {
  int field;
  int page;
  int column;
};
struct DisplayText {
  std::vector<std::pair<std::size_t, std::size_t>> pages;  // [start, end)
  std::vector<FieldMarker> markers;
  std::size_t fieldLines = 0;
};

DisplayText ScanDisplayText(std::string_view bytes) {
  DisplayText scan;
  std::size_t pageStart = 0;
  int page = 0;
  int column = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    // A "%" as the last byte has nothing to pair with and counts as plain text, which also keeps
    // the look at the next byte in bounds.
    if (bytes[i] != '%' || i + 1 >= bytes.size()) {
      ++column;
      ++i;
      continue;
    }
    const char next = bytes[i + 1];
    if (IsDigit(next)) {
      std::size_t end = i + 1;
      const int number = ReadNumber(bytes, end);
      scan.markers.push_back({number, page, column});
      // The marker's own characters count in the column: in "ab%12cd" field 12 is at column 2 and
      // "c" at column 5.
      column += static_cast<int>(end - i);
      i = end;
    } else if (next == 'N' || next == 'n') {
      scan.pages.emplace_back(pageStart, i);
      const std::size_t lineFeed = bytes.find('\n', i);
      i = lineFeed == std::string_view::npos ? bytes.size() : lineFeed + 1;
      pageStart = i;
      ++page;
      column = 0;
    } else if (next == 'V' || next == 'v') {
      scan.pages.emplace_back(pageStart, i);
      scan.fieldLines = i + 2;
      return scan;
    } else {
      column += 2;  // an ordinary "%" and the character after it
      i += 2;
    }
  }
  // Without a "%V" the last page runs to the end and there are no field lines. Either way there is
  // one page more than there are "%N" markers.
  scan.pages.emplace_back(pageStart, bytes.size());
  scan.fieldLines = bytes.size();
  return scan;
}

// The pieces of at most 255 characters the field lines are read in: each ends after
// its line feed, at 255 characters or at the end.
std::vector<std::string_view> LinePieces(std::string_view lines) {
  std::vector<std::string_view> pieces;
  std::size_t at = 0;
  while (at < lines.size()) {
    const std::size_t lineFeed = lines.find('\n', at);
    std::size_t end = lineFeed == std::string_view::npos ? lines.size() : lineFeed + 1;
    // The rest of a longer line becomes a piece of its own, which ReadTemplate reads like a new
    // field line: 300 characters give pieces of 255 and 45.
    end = std::min(end, at + FreeFormTemplate::kLinePiece);
    pieces.push_back(lines.substr(at, end - at));
    at = end;
  }
  return pieces;
}

void SkipSpace(std::string_view line, std::size_t& at) {
  while (at < line.size() && IsWhiteSpace(line[at])) ++at;
}

// One field line for a field that has a marker.
void ReadFieldLine(std::string_view line, std::size_t at, int number, FreeFormField& field, const AppSettings* app) {
  SkipSpace(line, at);
  const std::size_t parameterStart = at;
  while (at < line.size() && !IsWhiteSpace(line[at])) ++at;
  std::string parameterText(line.substr(parameterStart, at - parameterStart));
  SkipSpace(line, at);
  std::string format;
  while (at < line.size() && IsFormatChar(line[at])) {
    // Characters past the seventh are dropped but still passed over, so they do not end up in the
    // text.
    if (format.size() < FreeFormTemplate::kFormatSize) format += line[at];
    ++at;
  }
  SkipSpace(line, at);
  std::string text(line.substr(at, FreeFormTemplate::kTextSize));

  // The parameter is cleared first and set again only once parameter and format are both accepted,
  // so a refused line also hides what an earlier line for the same field had set.
  field.parameter = PARAMETER{};
  PARAMETER parameter;
  if (!GetParameter(&parameter, parameterText, 0, app)) return;
  if (!IsAllowedFieldFormat(format)) {
    KLOG_WARN("Freeform template: field " << number << " has a format that is not allowed: " << format);
    return;
  }
  field.parameter = parameter;
  field.format = std::move(format);
  field.text = std::move(text);
}

}  // namespace

FreeFormTemplate ReadTemplate(std::string_view bytes, const AppSettings* app) {
  FreeFormTemplate form;
  const DisplayText text = ScanDisplayText(bytes);
  // A field marked twice keeps its last marker.
  for (const FieldMarker& marker : text.markers) {
    if (marker.field > kMaxFieldNumber || marker.page > FreeFormTemplate::kMaxPage) continue;
    FreeFormField& field = form.fields[static_cast<std::size_t>(marker.field)];
    field.page = marker.page;
    field.column = marker.column;
  }
  form.pageBreaks = std::min(static_cast<int>(text.pages.size()) - 1, FreeFormTemplate::kMaxPage);

  for (std::string_view line : LinePieces(bytes.substr(std::min(text.fieldLines, bytes.size())))) {
    const auto digit = std::find_if(line.begin(), line.end(), IsDigit);
    if (digit == line.end()) continue;
    std::size_t at = static_cast<std::size_t>(digit - line.begin());
    const int number = ReadNumber(line, at);
    // A number of 0 or above 999 ends the field list; later lines are not read.
    if (number < 1 || number > kMaxFieldNumber) break;
    form.maxField = std::max(form.maxField, number);
    FreeFormField& field = form.fields[static_cast<std::size_t>(number)];
    if (field.page >= 0) ReadFieldLine(line, at, number, field, app);
  }
  return form;
}

std::string TemplatePageText(std::string_view bytes, int page) {
  const DisplayText text = ScanDisplayText(bytes);
  if (page < 0 || page >= static_cast<int>(text.pages.size())) return {};
  const auto [start, end] = text.pages[static_cast<std::size_t>(page)];
  return std::string(bytes.substr(start, end - start));
}

namespace {

bool IsTwoRegisterKind(int kind) { return kind == kParamFloatRegister || kind == kParamLongRegister; }

}  // namespace

FreeFormPageItems PageItems(const FreeFormTemplate& form, int page) {
  FreeFormPageItems result;
  for (int n = 0; n <= form.maxField && n < FreeFormTemplate::kFields; ++n) {
    const FreeFormField& field = form.fields[static_cast<std::size_t>(n)];
    const int kind = field.parameter.kind;
    if (field.page != page || kind < 1 || kind > 68) continue;
    // Indirect operands name their register at run time: no fixed address to ask for.
    if (IsIndirectParameter(field.parameter)) continue;
    int rtu = 0;
    const int reg = field.parameter.RegisterAddress(&rtu, kind - 1);
    if (reg < 0) continue;
    const int count = IsTwoRegisterKind(kind) ? 2 : 1;
    // The first field that does not fit ends the list, so a two-register field is not cut in half:
    // with 99 items taken, it would need 101.
    if (static_cast<int>(result.items.size()) + count > FreeFormPageItems::kMaxItems) break;
    result.fields.push_back({n, static_cast<int>(result.items.size()), count});
    for (int i = 0; i < count; ++i) result.items.push_back({rtu, reg + i});
  }
  return result;
}

}  // namespace Korvane32
