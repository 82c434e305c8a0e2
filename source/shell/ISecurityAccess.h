#pragma once
// What a window may ask about the user who logged in.
#include <string>

namespace Korvane32 {

class ISecurityAccess {
 public:
  virtual ~ISecurityAccess() = default;
  // 0 grants everything, 4 the least.
  virtual int GetAccessLevel() const = 0;
  virtual std::string GetUserName() const = 0;
  // The second user string: a secret, never to be logged or shown.
  virtual std::string GetUserCredential() const = 0;
};

}  // namespace Korvane32
