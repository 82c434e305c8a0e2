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
    const std::string_view window = rest.substr(0, limit);
    // What is taken goes on to the LF that ends the line; without one, to
    // the end of the window. A lone CR leaves the rest of the line unread.
    const std::size_t feed = window.find('\n');
    const std::string_view upToFeed = window.substr(0, feed);
    line = upToFeed.substr(0, upToFeed.find('\r'));
    rest.remove_prefix(feed == std::string_view::npos ? window.size() : feed + 1);
    return true;
  }

  bool AtEnd() const { return rest.empty(); }

 private:
  std::string_view rest;
  std::size_t limit;
};
