#pragma once
// The project file's text as every reader of it walks it: lines of at most
// kProjectLineLimit characters, values after a line's first '=', and one
// site's section found by its header.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

// Room for the longest line written (a key and a 512-character path), so
// that what is saved reads back whole, whichever reader reads it.
inline constexpr std::size_t kProjectLineLimit = 1024;

// The text after the line's first '=' (empty when it has none), up to the
// first of `stops`.
std::string_view ProjectValue(std::string_view line, std::string_view stops = {});

// The lines of the section headed "[" siteName "]" (the first line whose
// beginning equals the header, compared without regard to ASCII case), in
// file order, up to the first line without '='; nullopt when no line heads it.
std::optional<std::vector<std::string_view>> ProjectSectionLines(std::string_view text, std::string_view siteName);
