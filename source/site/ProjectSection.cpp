#include "site/ProjectSection.h"

#include <algorithm>
#include <string>

#include "site/LineReader.h"

namespace {

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

bool StartsWithIgnoringCase(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && std::equal(start.begin(), start.end(), text.begin(), [](char a, char b) {
           return AsciiUpper(a) == AsciiUpper(b);
         });
}

}  // namespace

std::string_view ProjectValue(std::string_view line, std::string_view stops) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return {};
  const std::string_view value = line.substr(equals + 1);
  return value.substr(0, value.find_first_of(stops));
}

std::optional<std::vector<std::string_view>> ProjectSectionLines(std::string_view text, std::string_view siteName) {
  const std::string header = "[" + std::string(siteName) + "]";
  LineReader lines(text, kProjectLineLimit);
  std::string_view line;
  bool found = false;
  while (!found && lines.Next(line)) found = StartsWithIgnoringCase(line, header);
  if (!found) return std::nullopt;
  std::vector<std::string_view> section;
  while (lines.Next(line) && line.find('=') != std::string_view::npos) section.push_back(line);
  return section;
}
