#pragma once
// The program's folders and the helpers that derive one file name from another.
#include <cstddef>
#include <string>
#include <string_view>

// "Tarnell/Korvane32/": the family and product folders, with a trailing separator.
std::string GetProductFolderName();

// The per-user data folder ($XDG_DATA_HOME, default ~/.local/share, then
// "Tarnell/Korvane32/2.5"), created with its parents when missing. Empty when
// it cannot be created (a line on standard error says why).
std::string GetLocalAppDataPath();
// The same folder's name, made or not; empty without a home folder.
std::string LocalAppDataPathName();

// Folder of the running executable, without a trailing separator.
std::string GetExeFolder();

// The system temporary folder followed by the product folder name, with a
// trailing separator; created level by level when missing.
std::string GetTempFolder();

// Replaces the extension of the last path component (the text after its last
// '.'); appends one when it has none. A missing leading '.' on `extension` is
// supplied. Dots in folder names are never touched.
std::string ChangeExtension(std::string path, std::string_view extension);

// Removes blanks (code 32 only) from the start of `text` until `count`
// non-blank characters have been kept; later blanks stay.
void RemoveBlanks(std::string& text, std::size_t count);
// The same on a terminated character buffer.
void RemoveBlanks(char* text, std::size_t count);
