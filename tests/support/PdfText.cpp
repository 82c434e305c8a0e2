/*
 * Runs pdftotext on a PDF and turns its bounding-box output into pages of words. ReadPdfPages
 * takes the whole output from RunTool, matches it row by row and decodes the entities in each
 * word's text; PdfPage::Lines groups a page's words into lines on request. Between RunTool and
 * ReadPdfPages a non-empty error string is the sign of failure.
 */
#include "PdfText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

namespace testsupport {
namespace {

std::string DecodeEntities(std::string text) {
  // The ampersand comes last so that nothing is decoded twice: "&amp;lt;" becomes "&lt;", not "<".
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : kEntities)
    for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
      text.replace(at, std::char_traits<char>::length(entity), plain);
  return text;
}

std::string RunTool(const std::filesystem::path& pdf, std::string& error) {
  std::string quoted = pdf.string();
  // For the shell each quote becomes '\'' (close, escaped quote, reopen); the search resumes 4
  // characters on, past the quotes just inserted.
  for (std::size_t at = quoted.find('\''); at != std::string::npos; at = quoted.find('\'', at + 4))
    quoted.replace(at, 1, "'\\''");
  const std::string command = "pdftotext -bbox '" + quoted + "' - 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) {
    error = "pdftotext could not be started";
    return {};
  }
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, n);
  // Closed by hand to get the exit status; release() keeps the unique_ptr from closing the pipe a
  // second time.
  const int status = pclose(pipe.release());
  if (status != 0) error = "pdftotext failed (poppler-utils installed?): " + out;
  return out;
}

}  // namespace

std::vector<PdfLine> PdfPage::Lines() const {
  // Words of one line share their top to within a point.
  std::vector<PdfWord> sorted = words;
  std::stable_sort(sorted.begin(), sorted.end(), [](const PdfWord& a, const PdfWord& b) {
    if (std::abs(a.yMin - b.yMin) > 1.0) return a.yMin < b.yMin;
    return a.xMin < b.xMin;
  });
  std::vector<PdfLine> lines;
  for (const PdfWord& word : sorted) {
    // Measured against the line's first word, so the tolerance does not creep: after tops 100.0
    // and 100.8, a top of 101.5 starts a new line.
    if (lines.empty() || std::abs(word.yMin - lines.back().top) > 1.0) {
      lines.push_back({word.yMin, word.yMax - word.yMin, word.xMax, word.text, {word}});
      continue;
    }
    PdfLine& line = lines.back();
    line.height = std::max(line.height, word.yMax - word.yMin);
    line.right = std::max(line.right, word.xMax);
    line.text += " " + word.text;
    line.words.push_back(word);
  }
  return lines;
}

std::vector<PdfPage> ReadPdfPages(const std::filesystem::path& pdf, std::string& error) {
  error.clear();
  const std::string html = RunTool(pdf, error);
  if (!error.empty()) return {};
  static const std::regex kPage(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
  static const std::regex kWord(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  std::vector<PdfPage> pages;
  std::istringstream in(html);
  for (std::string row; std::getline(in, row);) {
    std::smatch match;
    if (std::regex_search(row, match, kPage)) {
      pages.push_back({std::stod(match[1]), std::stod(match[2]), {}});
    } else if (std::regex_search(row, match, kWord) && !pages.empty()) {
      // A word row ahead of the first page row is passed over, since no page exists to hold it.
      pages.back().words.push_back({std::stod(match[1]), std::stod(match[2]), std::stod(match[3]),
                                    std::stod(match[4]), DecodeEntities(match[5])});
    }
  }
  return pages;
}

std::string SingleSpaced(const std::string& text) {
  std::istringstream words(text);
  std::string out;
  // Extraction splits at line breaks too: "  a\t b\n" gives "a b".
  for (std::string word; words >> word;) out += (out.empty() ? "" : " ") + word;
  return out;
}

}  // namespace testsupport
