#pragma once
// What a poll writes into a dialog-style live window: the texts of its
// controls by control id. The window copies them into its controls after
// each poll; tests compare them without a screen. Painted windows (module
// pages) draw into a DisplayList instead.
#include <map>
#include <string>

namespace Korvane32 {

using ControlTexts = std::map<int, std::string>;  // 8-bit texts

}  // namespace Korvane32
