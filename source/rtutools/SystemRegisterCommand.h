#pragma once
// Reading and writing one RTU system register: the user names the register
// by its hexadecimal id, sees its value as the RTU reports it, and may write
// a new one. The last id and value entered stay for the next run.
#include <string>

#include "rtutools/DirectCommand.h"

namespace Korvane32 {

class SystemRegisterCommand {
 public:
  explicit SystemRegisterCommand(RtuCommandContext context) : context(std::move(context)) {}

  void CmWriteSystemReg();

  // What the two questions show at the next run.
  const std::string& IdText() const { return idText; }
  const std::string& ValueText() const { return valueText; }

 private:
  RtuCommandContext context;
  std::string idText;
  std::string valueText;
};

}  // namespace Korvane32
