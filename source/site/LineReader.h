#pragma once
// Reads 8-bit text line by line as the file readers always have: at most
// `limit` characters at a time (a longer line goes on as the next line), each
// line cut at its first CR or LF. CR LF and LF line ends are both accepted.
#include <cstddef>
#include <string_view>

class LineReader {
 public:
  LineReader(std::string_view text, std::size_t limit) : rest(text), limit(limit) {}

  // False at the end of the text.
  bool Next(std::string_view& line) {
    if (rest.empty()) return false;
    std::size_t length = rest.size() < limit ? rest.size() : limit;
    const std::size_t newline = rest.substr(0, length).find('\n');
    if (newline != std::string_view::npos) length = newline + 1;
    line = rest.substr(0, length);
    rest.remove_prefix(length);
    std::size_t end = 0;
    while (end < line.size() && line[end] != '\r' && line[end] != '\n') ++end;
    line = line.substr(0, end);
    return true;
  }

  bool AtEnd() const { return rest.empty(); }

 private:
  std::string_view rest;
  std::size_t limit;
};
