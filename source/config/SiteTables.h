#pragma once
// The site's tables as the list dialogs get them from the site window's
// commands: copies, or (the phone directory) the site's own entries.
#include <array>

#include "site/SiteRecords.h"

namespace Korvane32 {

using NetworkLinks = std::array<NetworkLinkEntry, kNetworkLinkCount>;
using InactivityMonitors = std::array<InactivityMonitorEntry, kInactivityMonitorCount>;

// The phone directory dialog edits the site's entries in place.
struct PhoneDirectoryWork {
  PhoneDirectoryEntry* entries;  // the site's kPhoneDirectorySize entries
  int siteAddress;
};

struct TmrDirectoryWork {
  std::array<TmrDirectoryEntry, kTmrDirectorySize> entries;
  int siteAddress;
};

}  // namespace Korvane32
