#pragma once
// The words a PDF file shows, page by page, with their boxes in points, as
// the poppler tool pdftotext reads them: what a printer would put on paper.
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct PdfWord {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  std::string text;
};

struct PdfLine {
  double top = 0;     // of its highest word
  double height = 0;  // of its tallest word
  double right = 0;   // the right edge of its last word
  std::string text;   // its words joined by one blank
  std::vector<PdfWord> words;
};

struct PdfPage {
  double width = 0, height = 0;
  std::vector<PdfWord> words;
  // Words that share a top, left to right, lines from the top down.
  std::vector<PdfLine> Lines() const;
};

// Empty when the file cannot be read (`error` says why).
std::vector<PdfPage> ReadPdfPages(const std::filesystem::path& pdf, std::string& error);

// Blanks and tabs between words become one blank; none at the ends.
std::string SingleSpaced(const std::string& text);

}  // namespace testsupport
