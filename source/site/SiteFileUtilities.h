#pragma once
// Helpers the project and the site files share.
#include <cstddef>
#include <string>
#include <string_view>

namespace Korvane32::SiteFileUtilities {

// The text before the file name's last '.', or the whole text when it has
// none. Folders are not removed; callers pass a bare file name.
std::string GetSiteName(std::string_view fileName);

// The longest site name the site and project files keep.
inline constexpr std::size_t kSiteNameLength = 8;

// A site named after its file: the file name's stem (as the file system holds
// it) in the files' code page, cut to kSiteNameLength characters; a character
// the code page lacks shows as '?'.
std::string SiteNameFromFileStem(std::string_view stem);

}  // namespace Korvane32::SiteFileUtilities
