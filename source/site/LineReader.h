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
    // A LF can only be the line's last character.
    std::size_t end = line.find('\r');
    if (end == std::string_view::npos) end = line.size() - (line.ends_with('\n') ? 1 : 0);
    line = line.substr(0, end);
    return true;
  }

  bool AtEnd() const { return rest.empty(); }

 private:
  std::string_view rest;
  std::size_t limit;
};
