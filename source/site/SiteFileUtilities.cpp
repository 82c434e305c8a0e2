#include "site/SiteFileUtilities.h"

#include <cstdint>

#include "platform/Codepage.h"
#include "shell/ProgramLogger.h"

namespace Korvane32::SiteFileUtilities {

std::string GetSiteName(std::string_view fileName) {
  KLOG_TRACE("Finding file separator...");
  const std::size_t dot = fileName.rfind('.');
  // The position is logged as a 32-bit value, as in the logs engineers already know.
  KLOG_TRACE("Found file separator @ " << static_cast<std::uint32_t>(dot));
  KLOG_TRACE("Removing extension...");
  std::string siteName(fileName.substr(0, dot));
  KLOG_DEBUG("siteName = " << siteName);
  return siteName;
}

std::string SiteNameFromFileStem(std::string_view stem) {
  // The code page has one byte a character, so the cut never splits one.
  std::string name = platform::FileNameToCodepage(stem, platform::Codepage::Windows1252);
  if (name.size() > kSiteNameLength) name.resize(kSiteNameLength);
  return name;
}

}  // namespace Korvane32::SiteFileUtilities
