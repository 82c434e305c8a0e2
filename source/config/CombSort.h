#pragma once
// The order of the site's address-keyed tables (network links, phone
// directory): ascending by the entry's RTU address with empty entries
// (address 0) last. A comb sort over the whole table; entries with the same
// address keep no particular order.
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace Korvane32 {

template <class Entry, class Address>
void CombSortByAddress(std::span<Entry> entries, Address address) {
  // Address - 1 as unsigned: 0 comes after every address in use.
  auto key = [&address](const Entry& entry) { return static_cast<std::uint32_t>(address(entry)) - 1u; };
  std::size_t gap = entries.size();
  bool swapped = false;
  do {
    gap = gap * 8 / 11;
    if (gap == 0) gap = 1;
    swapped = false;
    if (gap >= entries.size()) continue;
    for (std::size_t i = 0; i + gap < entries.size(); ++i) {
      if (key(entries[i]) > key(entries[i + gap])) {
        std::swap(entries[i], entries[i + gap]);
        swapped = true;
      }
    }
  } while (gap > 1 || swapped);
}

}  // namespace Korvane32
