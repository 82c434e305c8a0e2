#pragma once
// One set of PC port settings: what "pcport.cfg" holds and what the link
// object takes over as its port, speed, time-out, poll period, retries, PC
// address and IP address.
#include <cstdint>
#include <string>

namespace Korvane32 {

class IPcPortsInfo {
 public:
  virtual std::int32_t GetPort() const = 0;  // 0 = TCP, n = n-th serial port of the port list
  virtual std::int32_t GetSpeed() const = 0;
  virtual std::int32_t GetTimeout() const = 0;  // seconds
  virtual std::int32_t GetRepeat() const = 0;   // poll period, milliseconds
  virtual std::int32_t GetRetries() const = 0;
  virtual std::int32_t GetAddress() const = 0;  // the PC's own station address
  virtual std::string GetIpAddress() const = 0;
  virtual ~IPcPortsInfo() = default;
};

// Settings read from the file or entered by the user; fixed once made.
class PCPortsInfo : public IPcPortsInfo {
 public:
  PCPortsInfo(std::int32_t port, std::int32_t speed, std::int32_t timeout, std::int32_t repeat,
              std::int32_t retries, std::int32_t address, std::string ipAddress)
      : port(port),
        speed(speed),
        timeout(timeout),
        repeat(repeat),
        retries(retries),
        address(address),
        ipAddress(std::move(ipAddress)) {}

  std::int32_t GetPort() const override { return port; }
  std::int32_t GetSpeed() const override { return speed; }
  std::int32_t GetTimeout() const override { return timeout; }
  std::int32_t GetRepeat() const override { return repeat; }
  std::int32_t GetRetries() const override { return retries; }
  std::int32_t GetAddress() const override { return address; }
  std::string GetIpAddress() const override { return ipAddress; }

 private:
  std::int32_t port;
  std::int32_t speed;
  std::int32_t timeout;
  std::int32_t repeat;
  std::int32_t retries;
  std::int32_t address;
  std::string ipAddress;
};

// Stands for a settings file that could not be read; receivers recognise it
// by its type and fall back to the defaults.
class EmptyPcPortsInfo : public IPcPortsInfo {
 public:
  std::int32_t GetPort() const override { return 0; }
  std::int32_t GetSpeed() const override { return 0; }
  std::int32_t GetTimeout() const override { return 0; }
  std::int32_t GetRepeat() const override { return 0; }
  std::int32_t GetRetries() const override { return 0; }
  std::int32_t GetAddress() const override { return 0; }
  std::string GetIpAddress() const override { return {}; }
};

}  // namespace Korvane32
