#pragma once
// The program's version: the banner shows all four numbers, the data folder
// uses major.minor, the about box major.minor and the revision.
namespace Korvane32 {

inline constexpr int kVersionMajor = 2;
inline constexpr int kVersionMinor = 5;
inline constexpr int kVersionRevision = 727;
inline constexpr int kVersionBuild = 232;
inline constexpr const char* kVersionText = "2.5.727.232";
inline constexpr const char* kVersionFolder = "2.5";
inline constexpr const char* kAboutVersionText = "2.5 (Rev 727)";

}  // namespace Korvane32
