#pragma once
// Paths inside a project file. A file on the project file's "drive" is stored
// relative to the project's folder, with backslashes, so that a project moves
// between installations: ".\" for the folder and below, one "..\" per folder
// up. Here the first folder under the root plays the drive: /home/... and
// /mnt/... lie on different drives.
#include <filesystem>
#include <string>
#include <string_view>

// The text the project stores for `chosen` (an absolute path); the chosen
// path unchanged when it is not on the project's drive.
std::string RelativeProjectPath(std::string_view projectPath, std::string_view chosen);

// The file a stored path names: a path beginning with '.' is taken from the
// project file's folder (".\" stays, "..\" goes up one folder; both
// separators are accepted); any other path as written. The names are then
// matched without regard to case when the exact file does not exist, since
// projects come from Windows installations too.
std::filesystem::path ResolveProjectPath(std::string_view projectPath, std::string_view stored);
