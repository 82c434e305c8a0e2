#pragma once
// Which access levels a command is granted at. Level 0 grants everything,
// level 4 the least (only commands that no enabler guards).
namespace Korvane32 {

enum class CommandAccess {
  Level0,       // only level 0: firmware, cold start, ladder download
  BelowLevel2,  // levels 0 and 1: everything that changes an RTU or a site
  BelowLevel4,  // levels 0 to 3: viewing and reading
  Always,       // no enabler guards the command
};

inline bool IsGranted(CommandAccess access, int accessLevel) {
  switch (access) {
    case CommandAccess::Level0: return accessLevel == 0;
    case CommandAccess::BelowLevel2: return accessLevel < 2;
    case CommandAccess::BelowLevel4: return accessLevel < 4;
    case CommandAccess::Always: return true;
  }
  return false;
}

}  // namespace Korvane32
