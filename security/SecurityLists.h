#pragma once
// The user lists written into a security driver file for an RTU: every user's
// name, access level and second string. The list goes at the end of the
// driver's own bytes, followed by its length (four bytes, low byte first)
// and "K32U"; a list already there is replaced, so the driver's bytes stay
// whatever number of times the file is prepared. A file not there yet
// holds the list alone. The files are readable by their owner only.
#include <filesystem>
#include <string>
#include <vector>

#include "UserStore.h"

namespace Korvane32::Login {

// Text list: the line "KORVANE32 SECURITY LIST", then one line per user of
// name, TAB, level, TAB, second string; CR LF line ends.
bool WriteSecurityList(const std::filesystem::path& path, const std::vector<ListEntry>& users, std::string& error);

// Compact list for low-power RTU drivers: "K32L", a count byte, then per user
// 17 bytes of name, one level byte and 17 bytes of second string, each text
// NUL-padded.
bool WriteSecurityLpList(const std::filesystem::path& path, const std::vector<ListEntry>& users,
                         std::string& error);

}  // namespace Korvane32::Login
