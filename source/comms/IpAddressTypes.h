#pragma once
// Dotted IPv4 texts and the rules of the roles an address plays. An address
// value holds the first number in its least significant byte, so its bytes
// stand in memory in text (network) order.
#include <cstdint>
#include <string>

namespace Korvane32 {

// The four numbers of a well-formed dotted address; 0 for any other text.
std::uint32_t ParseIpAddress(const std::string& text);
// Only digits and exactly three dots, four non-empty fields, each at most 255.
bool IsIpAddressText(const std::string& text);
// A copy of the text; empty for a null pointer.
std::string ToStdString(const char* text);

class IIpAddressType {
 public:
  virtual ~IIpAddressType() = default;
  virtual std::string TypeName() const = 0;
  virtual bool IsValid(std::uint32_t address) const = 0;
};

// An RTU or gateway address: 0.0.0.0, or any address whose fourth number is not 0.
class IpAddressType : public IIpAddressType {
 public:
  std::string TypeName() const override { return "Ip Address"; }
  bool IsValid(std::uint32_t address) const override;
};

// A subnet mask: first number at least 128, one unbroken run of ones from the top.
class SubnetAddressType : public IIpAddressType {
 public:
  std::string TypeName() const override { return "Subnet"; }
  bool IsValid(std::uint32_t address) const override;
};

// The address the PC connects to: neither the first nor the fourth number 0.
class PcIpAddressType : public IIpAddressType {
 public:
  std::string TypeName() const override { return "Pc Ip Address"; }
  bool IsValid(std::uint32_t address) const override;
};

}  // namespace Korvane32
