#pragma once
// The records of a project: its sites with their ladder files, and one
// variable of one of its sites. Every text has a fixed room; the bounds below
// are the project's limits.
#include <cstddef>
#include <cstdint>

inline constexpr int kMaxProjectSites = 250;
inline constexpr int kMaxProjectLines = 1000;  // lines of the project window
inline constexpr int kMaxLogicFiles = 16;      // ladder files per site
inline constexpr int kMaxProjectVariables = 5193;
// Lines of variables files one rebuild of the project's variable list reads.
inline constexpr int kProjectVariableLineLimit = 3000;
inline constexpr std::size_t kProjectPathRoom = 513;  // 512 characters and the end

struct ProjectSiteRecord {
  int address = 0;
  char name[9] = {};
  char description[33] = {};
  // The site file as the project file holds it: absolute, or relative to the
  // project file's folder, beginning ".\" or "..\".
  char sitePath[kProjectPathRoom] = {};
  int logicCount = 0;
  char logicFiles[kMaxLogicFiles][kProjectPathRoom] = {};
};

struct ProjectVariableRecord {
  char label[18] = {};
  std::uint8_t type = 0;  // VariableType
  std::uint8_t siteAddress = 0;
  char address[17] = {};
  char description[33] = {};
};

// What the project site dialog edits; filled before each use and read after OK.
struct korvaneProjectSiteCfgXfer {
  char address[4] = {};  // decimal text
  char description[33] = {};
  char sitePath[kProjectPathRoom] = {};
  char name[9] = {};
};
