#pragma once
// The program's file and frame texts are 8-bit bytes in Windows-1252, and the
// ladder's line-drawing symbols are CP437. These convert them to and from
// UTF-8 for display only; file bytes are never re-encoded.
#include <string>
#include <string_view>

namespace platform {

enum class Codepage { Windows1252, Cp437 };

// Unicode code point of one byte in the code page.
char32_t CodepointOf(unsigned char byte, Codepage page);

std::string ToUtf8(std::string_view bytes, Codepage page);
// Characters with no byte in the code page become `replacement`.
std::string FromUtf8(std::string_view utf8, Codepage page, char replacement = '?');

inline std::string Cp1252ToUtf8(std::string_view bytes) { return ToUtf8(bytes, Codepage::Windows1252); }
inline std::string Utf8ToCp1252(std::string_view utf8) { return FromUtf8(utf8, Codepage::Windows1252); }
inline std::string Cp437ToUtf8(std::string_view bytes) { return ToUtf8(bytes, Codepage::Cp437); }
inline std::string Utf8ToCp437(std::string_view utf8) { return FromUtf8(utf8, Codepage::Cp437); }

}  // namespace platform
