#pragma once
// Texts the main frame shows: its caption and the port status field.
#include <cstdint>
#include <string>

namespace Korvane32 {

inline constexpr const char* kMainTitle = "Korvane 32";
inline constexpr std::size_t kCaptionPathLimit = 120;

// "Korvane 32", or "Korvane 32 - " and the path; a longer path than 120
// characters shows as "..." and its last 120.
std::string MainCaption(const std::string& path);

// The path a configuration upload makes its new site on: in a folder that
// does not exist, so the site starts empty and its first save asks for a name.
std::string UploadedSitePath();
// What the caption shows of a site: its path, or "Uploaded" while it has
// only the upload's made-up path.
std::string SiteCaptionText(const std::string& path);

struct PortStatusView {
  std::string text;
  std::uint8_t red = 0, green = 0, blue = 0;
};

// The port status field for a port status record: state 0 open (with the
// speed on a serial port, the IP address on TCP), 1 error, 2 closed.
PortStatusView DescribePortStatus(const std::string& portName, int state, bool tcp, std::uint32_t speed,
                                  const std::string& ipAddress);

}  // namespace Korvane32
