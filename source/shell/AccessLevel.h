#pragma once
// Access levels run from 0, which grants everything, to 4, the least; any
// other login result is a failed login.
namespace Korvane32 {

inline constexpr int kHighestAccessLevel = 0;
inline constexpr int kLowestAccessLevel = 4;

inline constexpr bool IsAccessLevel(int level) {
  return level >= kHighestAccessLevel && level <= kLowestAccessLevel;
}

}  // namespace Korvane32
