// A module record as the site file holds it, for the dialog tests and pictures.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "site/SiteRecords.h"

inline IOModuleRecord Module(int slot, std::uint8_t type, std::initializer_list<std::uint8_t> params) {
  IOModuleRecord record;
  record.slot = static_cast<std::uint8_t>(slot - 1);
  record.moduleType = type;
  int i = 0;
  for (std::uint8_t p : params) record.params[i++] = p;
  return record;
}
