/*
 * Turns the ladder program into two text files named after the document: a character drawing of
 * its pages and a tab-separated list of the operands in its cells. Both texts are built by walking
 * the pages with ForEachLadderPage, which unpacks one page at a time into the document's single
 * grid, so the row and cell helpers read whichever page is unpacked at that moment. The finished
 * text goes through WriteTextFile, which opens the output before the walk starts and commits it
 * afterwards.
 */
#include "ladder/LadderTextFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ladder/ElementCodes.h"
#include "ladder/LadderCellText.h"
#include "ladder/LadderLogicDocument.h"
#include "ladder/ParameterText.h"
#include "platform/MessageBox.h"
#include "shell/Folders.h"
#include "shell/NumberText.h"
#include "shell/ProgramLogger.h"
#include "shell/SafeFile.h"
#include "shell/SystemReason.h"

namespace {

using ladder_screen::kCellHeight;
using ladder_screen::kCellWidth;
using ladder_screen::kSymbolLine;

// Bytes a user may have typed into a text or name that the printout's
// character set draws differently.
char PrintoutByte(char c) {
  if (c == '\x18') return '\xBD';
  if (c == '\x19') return '\xB7';
  return c;
}

// Output runs line by line across the whole row, so the texts of all its cells are fetched first
// and then interleaved: line k of every column, between a left and a right border.
void AppendPrintoutRow(const LadderCellText& cells, int row, bool lineDrawing, std::string& out) {
  CellLines lines[LadderPageStream::kColumns];
  for (int column = 0; column < LadderPageStream::kColumns; ++column) lines[column] = cells.FuncParamText(row, column);
  for (int k = 0; k < kCellHeight; ++k) {
    // Only the symbol line gets tees, where the rung meets the rails; the other lines get plain
    // vertical bars.
    const bool junction = k == kSymbolLine;
    out += !lineDrawing ? '|' : junction ? ladder_screen::kTeeRight : ladder_screen::kVertical;
    for (const CellLines& cell : lines) {
      std::string text;
      CopyPadded(text, cell[k], kCellWidth);
      if (lineDrawing)
        for (char& c : text) c = PrintoutByte(c);
      out += text;
    }
    out += !lineDrawing ? '|' : junction ? ladder_screen::kTeeLeft : ladder_screen::kVertical;
    out += '\n';
  }
}

// The number of parameters the report and the search look at: the
// element's own count, up to the first empty one.
int UsedParameterCount(const FUNCTYPE& cell) {
  // The cap keeps the loop inside the param array whatever count the element reports; a count of
  // zero or less gives 0.
  const int count = std::min(llfunc_param_count(cell.code), kParamSlots);
  int used = 0;
  while (used < count && cell.param[used].kind != 0) ++used;
  return used;
}

void AppendReportCell(const LadderLogicDocument& document, const Korvane32::AppSettings* app, const FUNCTYPE& cell,
                      int page, int row, int column, bool brief, std::string& out) {
  // The brief report goes by the element's own count, not by the filled slots: a two-parameter
  // element with one slot filled is still left out.
  if (brief && llfunc_param_count(cell.code) != 1) return;
  const int used = UsedParameterCount(cell);
  for (int j = 0; j < used; ++j) {
    const RegisterTextParts parts = SplitRegisterText(ParameterToText(&cell.param[j], 0, &document, app));
    out += std::to_string(page + 1) + '\t' + std::to_string(row + 1) + '\t' + std::to_string(column + 1) + '\t' +
           parts.type + '\t' + parts.number + '\t' + std::string(CellText(cell)) + '\n';
  }
}

// Only the first "%s" is replaced and the path goes in verbatim, so a percent sign in it does no
// harm. A format without "%s" comes back unchanged.
std::string Formatted(const char* format, const std::string& path) {
  std::string text = format;
  const auto at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, path);
  return text;
}

// Writes what `build` gives to a temporary file beside `path` that replaces
// the old file only when whole, and logs. False, after telling the user,
// when it cannot be made or written (the old file then stays as it was).
bool WriteTextFile(const std::string& path, const char* caption, const char* logText,
                   const std::function<std::string()>& build) {
  SafeFileWriter file(path);
  if (file.Error() != 0) {
    platform::MessageBox(Formatted("Cannot open file %s.", path), caption, platform::MB_ICONSTOP);
    return false;
  }
  KLOG_INFO(logText << path);
  // The text is built only now, so no pages are walked when the file could not be opened.
  file.Write(build());
  if (const int error = file.Commit(); error != 0) {
    KLOG_ERROR("Cannot write file " << path << ": " << SystemReason(error));
    platform::MessageBox(Formatted("Cannot write file %s.", path) + "\n" + SystemReason(error), caption,
                         platform::MB_ICONSTOP);
    return false;
  }
  return true;
}

}  // namespace

// Packs the shown page first, because unpacking another page overwrites the grid and with it any
// edits not yet in the stream. If they do not fit, no page is visited and the grid stays as it is.
// The visitor gets the 0-based page number and finds that page in the grid.
bool ForEachLadderPage(LadderLogicDocument& document, const std::function<void(int page)>& visit) {
  LadderPageStream& stream = document.stream;
  if (!stream.put_llpage(false, document.functionBlocks)) return false;
  const int shown = stream.currentPage;
  stream.seek_llpage(0);
  for (int page = 0; page <= stream.lastPage; ++page) {
    stream.get_llpage();
    visit(page);
    stream.next_llpage();
  }
  // Seeking alone does not refill the grid; the page must be unpacked again for the window to
  // match it.
  stream.seek_llpage(shown);
  stream.get_llpage();
  return true;
}

std::string LadderPrintout(LadderLogicDocument& document, const Korvane32::AppSettings* app) {
  // One object serves all pages, since FuncParamText takes only a row and a column and reads the
  // page unpacked at the time.
  const LadderCellText cells(document, app);
  const bool lineDrawing = cells.LineDrawing();
  std::string out;
  ForEachLadderPage(document, [&](int) {
    for (int row = 0; row < LadderPageStream::kPageRows; ++row) AppendPrintoutRow(cells, row, lineDrawing, out);
  });
  return out;
}

// The type ends at the first dot or digit. "R12" gives "R" and "12"; "X.5" gives "X." and "5", the
// dot staying with the type. Text with neither becomes all type, with a single blank as its number
// so that the report column is not empty.
RegisterTextParts SplitRegisterText(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] != '.' && !Korvane32::IsDigit(text[at])) ++at;
  RegisterTextParts parts;
  std::size_t numberStart = at;
  if (at < text.size() && text[at] == '.') numberStart = ++at;
  parts.type = std::string(text.substr(0, at));
  parts.number = numberStart < text.size() ? std::string(text.substr(numberStart)) : std::string(" ");
  // A timer's period shows as " 5 Seconds": the blank before the number is
  // no register type, the period is a constant.
  if (parts.type.find_first_not_of(' ') == std::string::npos)
    parts.type = "const";
  else if (parts.type.front() == '%')
    parts.type = "param";
  return parts;
}

std::string LadderReport(LadderLogicDocument& document, const Korvane32::AppSettings* app, bool brief) {
  std::string out = "Page\tRow\tColumn\tReg.Type\tReg.No\tLabel\n";
  ForEachLadderPage(document, [&](int page) {
    for (int row = 0; row < LadderPageStream::kPageRows; ++row)
      for (int column = 0; column < LadderPageStream::kColumns; ++column)
        AppendReportCell(document, app, document.stream.grid[row][column], page, row, column, brief, out);
  });
  return out;
}

void PrintLadderToTextFile(LadderLogicDocument& document, const Korvane32::AppSettings* app) {
  const std::string path = ChangeExtension(document.GetDocPath().string(), ".PRN");
  // The lambda may capture by reference because WriteTextFile runs it before returning.
  if (WriteTextFile(path, "Print Ladder Logic", "Print text file: ", [&] { return LadderPrintout(document, app); }))
    platform::MessageBox(Formatted("Ladder printed to file\n%s.", path), "Print to File", platform::MB_ICONINFORMATION);
}

void WriteLadderReportFile(LadderLogicDocument& document, const Korvane32::AppSettings* app) {
  // Asked before the output file is opened; any answer but Yes gives the full report.
  const bool brief = platform::MessageBox("Do you want a brief report?\n(only single-parameter Logic Blocks)",
                                          "Ladder Report", platform::MB_ICONQUESTION | platform::MB_YESNO) ==
                     platform::IDYES;
  const std::string path = ChangeExtension(document.GetDocPath().string(), ".RPT");
  if (WriteTextFile(path, "Ladder Report", "Report: ", [&] { return LadderReport(document, app, brief); }))
    platform::MessageBox(Formatted("Report saved to file %s.", path), "Ladder Report", platform::MB_ICONINFORMATION);
}
