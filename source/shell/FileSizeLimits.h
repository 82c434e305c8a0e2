#pragma once
// The size bound of each kind of outside file: far above the largest real
// file of the kind (sizes noted beside each), so that only a damaged or
// hostile file meets it, and small enough that reading it stays quick and
// cheap in memory.
#include <cstdint>

namespace FileSizeLimits {

inline constexpr std::uintmax_t kMiB = 1024 * 1024;

// Site file (.SDB): every table full is some 100 KB.
inline constexpr std::uintmax_t kSiteFile = 16 * kMiB;
// Variables file (.VAR): a few thousand variables, well under 2 MB.
inline constexpr std::uintmax_t kVariablesFile = 16 * kMiB;
// Project file: 250 sites of a few lines each.
inline constexpr std::uintmax_t kProjectFile = 16 * kMiB;
// Register file (.reg): under 3000 lines of some 20 bytes.
inline constexpr std::uintmax_t kRegisterFile = 16 * kMiB;
// Intel HEX firmware: the largest image, as hex text, is a few MB.
inline constexpr std::uintmax_t kIntelHexFile = 64 * kMiB;
// PC port settings (pcport.cfg): a few lines.
inline constexpr std::uintmax_t kPcPortConfig = 1 * kMiB;
// System-log texts (SYSLOGS.TXT): a few hundred lines.
inline constexpr std::uintmax_t kSystemLogFile = 4 * kMiB;
// Report printer file: its text fits a 30 KB area; the variables after it
// are a few thousand lines.
inline constexpr std::uintmax_t kReportFile = 16 * kMiB;
// Free-form display template: pages of screen text and their items.
inline constexpr std::uintmax_t kFreeFormFile = 16 * kMiB;
// Ladder program or library (.LL, .lib): 1000 full pages are a few MB.
inline constexpr std::uintmax_t kLadderFile = 64 * kMiB;
// Event-log index (.LOG): a header and 250 entries, 5004 bytes.
inline constexpr std::uintmax_t kEventLogIndex = 1 * kMiB;
// Small text settings files (korvane.ini) and lists beside the program.
inline constexpr std::uintmax_t kSettingsFile = 1 * kMiB;

}  // namespace FileSizeLimits
