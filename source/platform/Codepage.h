#pragma once
// The program's file and frame texts are 8-bit bytes in Windows-1252, and the
// ladder's line-drawing symbols are CP437. These convert them to and from
// UTF-8 for display only; file bytes are never re-encoded.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

enum class Codepage { Windows1252, Cp437 };

// Unicode code point of one byte in the code page.
char32_t CodepointOf(unsigned char byte, Codepage page);

std::string ToUtf8(std::string_view bytes, Codepage page);
// Characters with no byte in the code page become `replacement`.
std::string FromUtf8(std::string_view utf8, Codepage page, char replacement = '?');

// Whether the bytes are well-formed UTF-8, as file names are here.
bool IsUtf8(std::string_view text);

// Program text in the code page that may carry file-system paths (UTF-8), for
// display: each well-formed UTF-8 sequence is kept, every other byte is read
// from the code page.
std::string MixedToUtf8(std::string_view bytes, Codepage page);

// A file name as the file system holds it (UTF-8) in the code page, for a
// name kept in a file of that code page. A name that is not UTF-8 came from a
// file written on Windows and is already in the code page.
std::string FileNameToCodepage(std::string_view name, Codepage page, char replacement = '?');

// A path kept in a file of the code page: in the code page where that reads
// back as the same path, as the file system names it (UTF-8) otherwise, so
// that it always opens again.
std::string PathToCodepage(std::string_view path, Codepage page);
// A path read from such a file: UTF-8 as it stands, anything else from the
// code page (as files written on Windows hold it).
std::string PathFromCodepage(std::string_view bytes, Codepage page);

// The longest start of a UTF-8 text within `maxBytes` that splits no character.
std::string_view CutUtf8(std::string_view utf8, std::size_t maxBytes);

inline std::string Cp1252ToUtf8(std::string_view bytes) { return ToUtf8(bytes, Codepage::Windows1252); }
inline std::string Utf8ToCp1252(std::string_view utf8) { return FromUtf8(utf8, Codepage::Windows1252); }
inline std::string Cp437ToUtf8(std::string_view bytes) { return ToUtf8(bytes, Codepage::Cp437); }
inline std::string Utf8ToCp437(std::string_view utf8) { return FromUtf8(utf8, Codepage::Cp437); }

}  // namespace platform
