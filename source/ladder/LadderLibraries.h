#pragma once
// The ladder library files a project names for a site: the numbered lines of
// the site's section of the project file. Their function blocks are loaded
// before the program itself, so that calls to them can be checked and shown.
#include <filesystem>
#include <string_view>
#include <vector>

// A library value of the project file, for the ladder file at `ladderPath`:
// a value beginning with "." is relative to the ladder's folder (each
// leading ".\" is dropped, each leading "..\" goes one folder up, never past
// the root); any other value is taken as it is. Both separators are accepted.
std::filesystem::path ResolveLibraryPath(const std::filesystem::path& ladderPath, std::string_view value);

// The libraries of the section headed "[" + siteName + "]" (ignoring case):
// from the line after the heading, a line without "=" ends the section and
// a line not beginning with a digit is skipped; the text after "=" is the
// library. The ladder itself is left out. The project file's name is matched
// without regard to case. Empty when the project file cannot be read or has
// no such section.
std::vector<std::filesystem::path> ProjectLibraryPaths(const std::filesystem::path& projectPath,
                                                       std::string_view siteName,
                                                       const std::filesystem::path& ladderPath);
