#pragma once
// Helpers the project and the site files share.
#include <string>
#include <string_view>

namespace Korvane32::SiteFileUtilities {

// The text before the file name's last '.', or the whole text when it has
// none. Folders are not removed; callers pass a bare file name.
std::string GetSiteName(std::string_view fileName);

}  // namespace Korvane32::SiteFileUtilities
