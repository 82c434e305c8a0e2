#pragma once
// What the site window's Compile command works out before it starts the
// compiler: the project file to look in, the files to compile (the site's
// section of the project file, or the site file and its ladder file), the
// code base and whether the site's RTU type may be compiled at all.
#include <string>
#include <vector>

class korvaneSiteDocument;

namespace Korvane32 {

inline constexpr int kMaxCompileFiles = 32;

// The site's ladder file: its extension replaced by ".LL" (found in any case)
// when it begins with SDB in any case, otherwise the site file's own path.
std::string SiteLadderPath(const std::string& sitePath);

// The open project's file when `openProjectPath` is not empty, else the
// site file's name with ".PRJ" (found in any case of its name).
std::string CompileProjectFile(const std::string& openProjectPath, const std::string& sitePath);

// The files to compile. From the site's section ("[NAME]", matched in any
// case) of the project file: its SDB line and numbered lines, in file order,
// names beginning with '.' taken relative to the project file's folder.
// Without the file or the section: the site file and its ".LL" file.
std::vector<std::string> CompileFileList(const std::string& projectFile, const std::string& siteName,
                                         const std::string& sitePath);

// A project file name beginning with '.' made into a path: ".\" stays in
// `folder`, each further "..\" goes up one folder; either separator.
std::string ResolveProjectRelativeName(const std::string& folder, std::string name);

// The paragraph the logic is compiled for: 0 for RTU type 3, else the start
// of the site's logic area.
int CompileCodeBase(const korvaneSiteDocument& site);

// RTU type codes 10 and above ("other") cannot be compiled.
bool RtuTypeCompiles(int rtuType);
inline constexpr const char* kRtuTypeNotConfigured =
    "RTU Type must be configured in System Parameters\nbefore compiling Ladder Logic.";
// A changed ladder program whose save failed is not compiled from its old file.
inline constexpr const char* kLadderNotSavedNotCompiled =
    "Ladder logic not compiled.\nThe ladder window's changes could not be saved.";

}  // namespace Korvane32
