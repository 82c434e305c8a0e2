#pragma once
// Reads 8-bit text line by line as the file readers always have: at most
// `limit` characters at a time (a longer line goes on as the next line), each
// line cut at its first CR or LF. CR LF and LF line ends are both accepted.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class LineReader {
 public:
  LineReader(std::string_view text, std::size_t limit) : rest(text), limit(limit) {}

  // False at the end of the text.
  bool Next(std::string_view& line) {
    if (rest.empty()) return false;
    const char* const start = rest.data();
    const char* const stop = start + (rest.size() < limit ? rest.size() : limit);
    const char* end = FirstLineEnd(start, stop);
    line = std::string_view(start, static_cast<std::size_t>(end - start));
    // What is taken goes on to the LF that ends the line; without one, to the
    // end of the window. A lone CR leaves the rest of the line unread.
    if (end != stop && *end == '\r') {
      if (end + 1 != stop && end[1] == '\n') {
        ++end;
      } else {
        const void* lf = std::memchr(end + 1, '\n', static_cast<std::size_t>(stop - end - 1));
        end = lf ? static_cast<const char*>(lf) : stop - 1;
      }
    }
    rest.remove_prefix(static_cast<std::size_t>(end == stop ? stop - start : end + 1 - start));
    return true;
  }

  bool AtEnd() const { return rest.empty(); }

 private:
  // The first CR or LF in [p, stop), or stop; CR and LF are looked for in
  // one pass, sixteen or eight characters at a time.
  static const char* FirstLineEnd(const char* p, const char* stop) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; stop - p >= 16; p += 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i found = _mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf));
      if (const int mask = _mm_movemask_epi8(found)) return p + std::countr_zero(static_cast<unsigned>(mask));
    }
#endif
    static_assert(std::endian::native == std::endian::little, "the first match is the lowest byte");
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    // A byte's high bit is set where it equals `c`; bits above the lowest
    // match may be false, the lowest is exact.
    const auto matches = [](std::uint64_t word, char c) {
      const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
      return (x - kOnes) & ~x & kHighs;
    };
    for (; stop - p >= 8; p += 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      if (const std::uint64_t found = matches(word, '\r') | matches(word, '\n'))
        return p + std::countr_zero(found) / 8;
    }
    while (p != stop && *p != '\r' && *p != '\n') ++p;
    return p;
  }

  std::string_view rest;
  std::size_t limit;
};
