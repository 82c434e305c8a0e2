#include "shell/FrameTexts.h"

namespace Korvane32 {

std::string MainCaption(const std::string& path) {
  if (path.empty()) return kMainTitle;
  const std::string shown =
      path.size() > kCaptionPathLimit ? "..." + path.substr(path.size() - kCaptionPathLimit) : path;
  return std::string(kMainTitle) + " - " + shown;
}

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
      return {"UNKNOWN", 255, 0, 0};
  }
}

}  // namespace Korvane32
