// Pager group text as the pager dialog and the site file hold it.
#include <vector>

#include "FuzzTarget.h"
#include "config/tables/PagerTables.h"

K32_FUZZ_TARGET(pager_group) {
  const std::string_view text = input.Text();
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  (void)ParsePagerGroup(buffer.data());
}
