#include "comms/AvailablePcPorts.h"

#include <libserialport.h>

#include <algorithm>

#include "shell/ProgramLogger.h"

namespace Korvane32 {

namespace {

// Wraps like 32-bit unsigned arithmetic, as the port numbering always has, so
// a name with very many digits still sorts deterministically.
std::uint32_t DigitsNumber(const std::string& name) {
  std::uint32_t number = 0;
  for (const char c : name)
    if (c >= '0' && c <= '9') number = number * 10 + static_cast<std::uint32_t>(c - '0');
  return number;
}

}  // namespace

bool PortNameLess(const std::string& a, const std::string& b) {
  const std::uint32_t na = DigitsNumber(a), nb = DigitsNumber(b);
  if (na != nb) return na < nb;
  // std::string compares char_traits<char>, which orders bytes as unsigned.
  return a < b;
}

PcPortList BuildPortList(std::vector<std::string> names) {
  std::stable_sort(names.begin(), names.end(), PortNameLess);
  PcPortList list{{0, "TCP"}};
  std::int32_t number = 1;
  for (auto& name : names) list.emplace(number++, std::move(name));
  return list;
}

PcPortList AvailablePcPorts::GetAvailablePorts() { return BuildPortList(GetComPortsFromReg()); }

std::vector<std::string> AvailablePcPorts::GetComPortsFromReg() {
  std::vector<std::string> names;
  sp_port** ports = nullptr;
  if (sp_list_ports(&ports) != SP_OK) {
    char* message = sp_last_error_message();
    KLOG_ERROR("Can't enumerate the PC's serial ports. Error Msg," << (message ? message : ""));
    sp_free_error_message(message);
    return names;
  }
  for (sp_port** port = ports; *port; ++port)
    if (const char* name = sp_get_port_name(*port)) names.emplace_back(name);
  sp_free_port_list(ports);
  return names;
}

}  // namespace Korvane32
