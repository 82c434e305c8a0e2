/*
 * Converts text between UTF-8 and two 8-bit code pages, and tells for names and paths which of the
 * two a byte string already holds. CodepointOf maps a byte to its character; ToUtf8 feeds the
 * result to AppendUtf8, while FromUtf8 decodes with NextCodepoint and searches CodepointOf for the
 * matching byte. NextCodepoint is lenient and substitutes U+FFFD, whereas MultibyteSequenceAt is
 * strict and decides for IsUtf8, MixedToUtf8 and CutUtf8. No state is kept between calls.
 */
#include "Codepage.h"

namespace platform {
namespace {

// 0x80..0x9F of Windows-1252; the five unassigned bytes map to the C1 control
// of the same value so that nothing is lost on a round trip.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// 0x80..0xFF of CP437, the box-drawing set included.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Picks the shortest form by range, then puts six bits in each continuation byte: U+20AC gives E2
// 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 sequence at text[i]; advances i. Malformed bytes give U+FFFD.
char32_t NextCodepoint(std::string_view text, std::size_t& i) {
  // The caller must ensure i < text.size(); one byte is consumed even when it is malformed, so
  // callers' loops always advance.
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  // A stray continuation byte (0x80..0xBF) gives -1 and is replaced on its own.
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  // The mask keeps the lead's payload: 5, 4 or 3 bits for 1, 2 or 3 extra bytes.
  char32_t cp = lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so E9 20 yields U+FFFD and then the space.
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  return cp;
}

// The length of the well-formed UTF-8 sequence of two or more bytes at
// text[i], or 0 where none starts there (no overlong forms, no surrogates).
std::size_t MultibyteSequenceAt(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  // C0 and C1 are left out because they could only encode values below 0x80.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // After E0 a second byte below A0 would be an overlong form; after ED one above 9F would be a
    // surrogate.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // F0 needs at least 90 to reach U+10000, and F4 at most 8F to stay within U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The length test comes first, so that byte(i + 1) is not read past the end.
  if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  return length;
}

}  // namespace

// Empty and pure ASCII texts count as UTF-8.
bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = MultibyteSequenceAt(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string MixedToUtf8(std::string_view bytes, Codepage page) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    // UTF-8 wins where both readings are possible: C3 A9 stays one character, while E9 before a
    // space is looked up in the page.
    const std::size_t length = static_cast<unsigned char>(bytes[i]) < 0x80 ? 0 : MultibyteSequenceAt(bytes, i);
    if (length > 0) {
      out.append(bytes.substr(i, length));
      i += length;
    } else {
      AppendUtf8(out, CodepointOf(static_cast<unsigned char>(bytes[i++]), page));
    }
  }
  return out;
}

std::string FileNameToCodepage(std::string_view name, Codepage page, char replacement) {
  return IsUtf8(name) ? FromUtf8(name, page, replacement) : std::string(name);
}

// In Windows-1252 the path bytes C3 83 C2 A9 would convert to C3 A9, which reads back as a
// different character, so the UTF-8 original is returned.
std::string PathToCodepage(std::string_view path, Codepage page) {
  if (!IsUtf8(path)) return std::string(path);
  // NUL marks characters the page lacks, since '?' could not be told from a real one in the path.
  const std::string converted = FromUtf8(path, page, '\0');
  const bool lacking = converted.find('\0') != std::string::npos;
  // A converted path that is itself UTF-8 would be read back as such.
  if (lacking || (converted != path && IsUtf8(converted))) return std::string(path);
  return converted;
}

std::string PathFromCodepage(std::string_view bytes, Codepage page) {
  return IsUtf8(bytes) ? std::string(bytes) : ToUtf8(bytes, page);
}

// Steps back from the limit to the start of a character: 61 C3 A9 cut to 2 bytes lands on C3,
// whose two bytes do not fit, leaving 61.
std::string_view CutUtf8(std::string_view utf8, std::size_t maxBytes) {
  if (utf8.size() <= maxBytes) return utf8;
  std::size_t start = maxBytes;  // the first byte left out
  while (start > 0 && (static_cast<unsigned char>(utf8[start]) & 0xC0) == 0x80) --start;
  // The character that starts there is cut whole when it does not fit.
  const std::size_t length = MultibyteSequenceAt(utf8, start);
  return utf8.substr(0, start + length <= maxBytes ? start + length : start);
}

char32_t CodepointOf(unsigned char byte, Codepage page) {
  if (byte < 0x80) return byte;
  if (page == Codepage::Cp437) return kCp437High[byte - 0x80];
  // Windows-1252 needs a table for 0x80..0x9F only; from 0xA0 up the byte equals its code point.
  if (byte < 0xA0) return kWindows1252High[byte - 0x80];
  return byte;
}

std::string ToUtf8(std::string_view bytes, Codepage page) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) AppendUtf8(out, CodepointOf(b, page));
  return out;
}

std::string FromUtf8(std::string_view utf8, Codepage page, char replacement) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t cp = NextCodepoint(utf8, i);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
      continue;
    }
    char found = replacement;
    // An int counter is needed: an unsigned char would wrap after 0xFF and never end the loop.
    for (int b = 0x80; b <= 0xFF; ++b) {
      if (CodepointOf(static_cast<unsigned char>(b), page) == cp) {
        found = static_cast<char>(b);
        break;
      }
    }
    out += found;
  }
  return out;
}

}  // namespace platform
