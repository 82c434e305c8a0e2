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

// "0x" and the first four characters of an entry as one hexadecimal number
// (text that is not hexadecimal reads 0); only the low 16 bits are used.
std::uint16_t HexEntryValue(const std::string& entry);

}  // namespace Korvane32
