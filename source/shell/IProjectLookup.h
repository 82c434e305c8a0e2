#pragma once
// Variable look-ups across the open project's sites, used by the ladder
// editor's parameter texts and the event log. The project view provides them
// while it is open.
#include <cstdint>
#include <string>
#include <string_view>

namespace Korvane32 {

class IProjectLookup {
 public:
  virtual ~IProjectLookup() = default;
  // 0 when the project holds a variable of RTU `siteAddress` whose address
  // text is exactly `address`; its label is then copied to `labelOut`.
  virtual int GetLabelByAddress(std::uint8_t siteAddress, std::string_view address,
                                std::string& labelOut) const = 0;
  // 0 when the project holds a variable labelled `label`; its address text
  // (such as #R12 or #AI3.2) goes to `addressOut` and its RTU to `rtu`, which
  // comes in holding the current destination RTU.
  virtual int GetAddressByLabel(std::string_view label, std::uint8_t& rtu,
                                std::string& addressOut) const = 0;
};

}  // namespace Korvane32
