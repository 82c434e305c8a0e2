#pragma once
// The protocol's function codes (frame byte 6): one class per code with its
// number and display name, and the registry that makes one from a number.
// Request builders use the classes' kCode constants; the comms analyser
// shows the names.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Korvane32 {

class IFunctionCode {
 public:
  virtual ~IFunctionCode() = default;
  virtual std::int32_t Code() const = 0;  // -1 for the null code
  virtual std::string Name() const = 0;
};

#define K32_FUNCTION_CODE(ClassName, number, text)                      \
  class ClassName : public IFunctionCode {                              \
   public:                                                              \
    static constexpr std::int32_t kCode = number;                       \
    std::int32_t Code() const override { return kCode; }                \
    std::string Name() const override { return text; }                  \
  };
#include "comms/FunctionCodeTable.h"
#undef K32_FUNCTION_CODE

// Made for every number without a class of its own; never registered.
class NullFuncCode : public IFunctionCode {
 public:
  std::int32_t Code() const override { return -1; }
  std::string Name() const override { return "Unknown Function Code"; }
};

using FunctionCodeFactory = std::function<std::unique_ptr<IFunctionCode>()>;
using FunctionCodeMap = std::map<std::int32_t, FunctionCodeFactory>;

// The one registry, filled with every class above on first use (thread-safe).
FunctionCodeMap& FunctionCodeRegistry();
void RegisterFunctionCode(std::int32_t code, FunctionCodeFactory factory);
// A new object of the code's class, or a NullFuncCode; never empty.
std::unique_ptr<IFunctionCode> CreateFunctionCode(std::int32_t code);

}  // namespace Korvane32
