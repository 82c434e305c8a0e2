#pragma once
// Whether a field begins with a table's name. A lookup tries many names on
// each field and most differ at the first character, so the name is compared
// as it is walked, without taking its length first.
#include <cstddef>
#include <string_view>

inline bool StartsWithName(std::string_view text, const char* name) {
  for (std::size_t i = 0; name[i] != '\0'; ++i)
    if (i == text.size() || text[i] != name[i]) return false;
  return true;
}
