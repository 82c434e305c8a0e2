/*
 * Finds one site's block of lines in project text and cuts the value out of a single line; both
 * work on views, without copying line text.
 */
#include "site/ProjectSection.h"

#include <algorithm>
#include <string>

#include "shell/NumberText.h"
#include "site/LineReader.h"

namespace {

}  // namespace

std::string_view ProjectValue(std::string_view line, std::string_view stops) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return {};
  const std::string_view value = line.substr(equals + 1);
  // Without stops the whole remainder is kept, so "Path=A=1" gives "A=1".
  return value.substr(0, value.find_first_of(stops));
}

std::optional<std::vector<std::string_view>> ProjectSectionLines(std::string_view text, std::string_view siteName) {
  // The closing bracket keeps site PUMP from matching the header "[PUMP2]".
  const std::string header = "[" + std::string(siteName) + "]";
  LineReader lines(text, kProjectLineLimit);
  std::string_view line;
  bool found = false;
  while (!found && lines.Next(line)) found = Korvane32::StartsWithIgnoringCase(line, header);
  if (!found) return std::nullopt;
  std::vector<std::string_view> section;
  while (lines.Next(line) && line.find('=') != std::string_view::npos) section.push_back(line);
  return section;
}
