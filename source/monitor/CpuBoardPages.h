#pragma once
// The pages of CPU boards in a module slot: the VK42 and VK40/41/51 pages
// (which card each of ports 2 and 3 carries) and the RW-31 page (supply,
// battery and temperature measurements with four status bits).
#include <cstdint>
#include <string>

#include "monitor/ModulePage.h"

namespace Korvane32 {

// The card a VK board reports on one of its ports.
std::string VkPortCardName(std::uint16_t word);

// The VK42 page (module type 46) or the VK40/41/51 page: the two port card
// names in edits 40209 and 40210. A failed poll leaves them.
class VkPortsPage : public ModulePage {
 public:
  static constexpr int kPort2Edit = 40209;
  static constexpr int kPort3Edit = 40210;

  VkPortsPage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args, Colour buttonFace);

 protected:
  PollJob StartPoll() override;
  void DrawFailure(PageCanvas&) override {}
  void DrawAbsent(PageCanvas&) override {}
  void DrawValues(PageCanvas&) override {}
};

// The four measurements of an RW-31 board from a raw word (full scale 32640).
struct RwChannelValues {
  float percent = 0;  // shown at y 350 (degrees F for the temperature)
  float value = 0;    // shown at y 400 (degrees C for the temperature)
  float fraction = 0;  // of full scale, for the bar
};
// `channel`: 0 VSup, 1 IBat, 2 Temp, 3 ISup.
RwChannelValues RwChannel(int channel, std::uint16_t raw);

class RwModulePage : public ModulePage {
 public:
  static constexpr int kRtuStatusButton = 301;

  RwModulePage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args, Colour buttonFace);
  void Command(int id) override;

 protected:
  void DrawStatic(PageCanvas& dc) const override;
  void DrawFailure(PageCanvas& dc) override;
  void DrawAbsent(PageCanvas& dc) override;
  void DrawValues(PageCanvas& dc) override;
};

}  // namespace Korvane32
