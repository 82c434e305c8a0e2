/*
 * Builds the caption from a site's path and turns a port status record into a text with its
 * colour.
 */
#include "shell/FrameTexts.h"

#include "shell/Folders.h"

namespace Korvane32 {

std::string MainCaption(const std::string& path) {
  if (path.empty()) return kMainTitle;
  // The limit counts bytes: a path of 130 bytes is cut at byte 10, or a little later inside a
  // multi-byte character.
  std::size_t start = path.size() > kCaptionPathLimit ? path.size() - kCaptionPathLimit : 0;
  // The cut never splits a character of a UTF-8 file name.
  while (start > 0 && start < path.size() && (static_cast<unsigned char>(path[start]) & 0xC0) == 0x80) ++start;
  const std::string shown = start > 0 ? "..." + path.substr(start) : path;
  return std::string(kMainTitle) + " - " + shown;
}

namespace {
constexpr const char* kUploadedName = "Uploaded";
}  // namespace

std::string UploadedSitePath() { return GetTempFolder() + "xxxxxxxxxx/" + kUploadedName + ".sdb"; }

// The made-up path is built anew for each comparison, which also creates the temporary folder when
// it is missing.
std::string SiteCaptionText(const std::string& path) { return path == UploadedSitePath() ? kUploadedName : path; }

PortStatusView DescribePortStatus(const std::string& portName, int state, bool tcp, std::uint32_t speed,
                                  const std::string& ipAddress) {
  switch (state) {
    case 0:
      return {portName + ": OPEN  " + (tcp ? ipAddress : std::to_string(speed)), 0, 255, 0};
    case 1:
      return {portName + ": ERROR", 255, 0, 0};
    case 2:
      return {portName + ": CLOSED", 127, 127, 127};
    default:
      // Any other state shows no port name, in the red of an error.
      return {"UNKNOWN", 255, 0, 0};
  }
}

}  // namespace Korvane32
