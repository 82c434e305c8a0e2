/*
 * Turns a module's type code and version byte into what its slot shows and what a click opens.
 * DescribeSlot picks a row by type, and types whose model or page changes with the version go on
 * to Cpu, PicoBoard, PowerSupply or HbModule. Small builders fill in the SlotAction so that a row
 * states just its own data. The code keeps no state, so equal inputs give equal descriptions.
 */
#include "monitor/ModuleSlotTable.h"

#include <cstdio>

namespace Korvane32 {

namespace {

using Kind = SlotAction::Kind;
using Page = ModulePageKind;

SlotDescription ShowsPage(std::string name, Page page, int resourceId) {
  return {std::move(name), {Kind::kPage, page, resourceId, {}, platform::Icon::None}};
}

SlotDescription SaysStop(std::string name, const char* message) {
  return {std::move(name), {Kind::kMessage, Page::kNone, 0, message, platform::Icon::Stop}};
}

// A software-version message: `format` with one %d.
SlotDescription SaysVersion(std::string name, const char* format, int number) {
  // The text is copied into the action's std::string, so this local buffer may end with the call.
  // Output is cut at 95 characters; the formats used here stay well below that with a three-digit
  // number.
  char text[96];
  std::snprintf(text, sizeof text, format, number);
  return {std::move(name), {Kind::kMessage, Page::kNone, 0, text, platform::Icon::Information}};
}

// Types 29 and 30: a newer CPU has its page, an older one the status window.
SlotDescription Cpu(std::string name, std::uint8_t version) {
  if (version >= 10) return ShowsPage(std::move(name), Page::kVK40Module, 68);
  return {std::move(name), {Kind::kRtuStatus, Page::kNone, 0, {}, platform::Icon::None}};
}

SlotDescription PicoBoard(std::uint8_t v) {
  switch (v) {
    case 1: return ShowsPage("yRTU", Page::kYRTUModule, 71);
    case 2: return ShowsPage("ZN-31", Page::kY2RTUModule, 75);
    case 3: return ShowsPage("TJ-31", Page::kY3RTUModule, 81);
    case 4: return ShowsPage("ZN-32/33", Page::kY5RTUModule, 92);
    // Version 0 and everything from 5 up land here, not just one version.
    default: return ShowsPage("pico-34", Page::kY4RTUModule, 82);
  }
}

SlotDescription PowerSupply(std::uint8_t v) {
  // The tests rely on their order: 0 and 1 are FYU-31, 2 to 9 FY-31, exactly 10 FY-40, and 11
  // upwards FY-4x/5x.
  if (v < 2) return ShowsPage("FYU-31", Page::kPSUModule, 29);
  if (v < 10) return ShowsPage("FY-31", Page::kFY31Module, 30);
  if (v == 10) return ShowsPage("FY-40", Page::kFY40Module, 88);
  return ShowsPage("FY-4x/5x", Page::kFY41Module, 84);
}

SlotDescription HbModule(std::uint8_t v) {
  if (v < 100) return SaysVersion("HB-31", "HB-31 Module has software version C0%d", v);
  if (v < 200) return SaysVersion("HB-4x", "HB-40/41/42 Module has software version C0%d", v);
  return SaysVersion("HB-beta", "HB-x Module has beta software version C0%d", v);
}

}  // namespace

SlotDescription DescribeSlot(std::uint8_t type, std::uint8_t v) {
  switch (type) {
    case 1: return ShowsPage("QA-31/34", Page::kAnalogModule, 32);
    case 2: return ShowsPage("QO-32", Page::kAnalogModule, 32);
    case 3: return ShowsPage("GL-31", Page::kGL31Module, 41);
    case 4: return ShowsPage("??", Page::kDigitalModule, 31);
    case 5: return ShowsPage("QD-31/32", Page::kDigitalModule, 31);
    case 6: return ShowsPage("QD-35", Page::kDigitalCountModule, 39);
    case 7: return ShowsPage("QU-31", Page::kDigitalModule, 31);
    case 8: return ShowsPage("QU-32/35/36", Page::kDigitalModule, 31);
    case 9: return ShowsPage("QD-40-x", Page::kDigitalCountModule, 39);
    case 10: return ShowsPage("XT-31", Page::kDigitalIOModule, 31);
    case 11: return ShowsPage("XT-32", Page::kDigitalIOModule, 31);
    case 12: return ShowsPage("XT-33", Page::kXT33Module, 33);
    case 13: return ShowsPage("TJX/XT33", Page::kXT33Module, 33);
    case 14: return ShowsPage("XT-34", Page::kXT34Module, 38);
    case 15: return ShowsPage("QO-33", Page::kAnalogModule, 32);
    case 17: return ShowsPage("QA-32", Page::kAnalogModule, 32);
    case 18: return ShowsPage("QO-31", Page::kAnalogModule, 32);
    case 19: return ShowsPage("QA-40", Page::kAnalogModule, 32);
    case 24: return SaysStop("JB-31", kNoModuleText);
    // The sum is an int, so it cannot wrap at 255; version byte 0 reads as B01.
    case 25: return SaysVersion("WE-32", "WE-32 Module has software version B0%d", v + 1);
    case 26: return PicoBoard(v);
    case 29: return Cpu(v < 20 ? "VK4x-R" : "VK51-R", v);
    // The name has three bands but Cpu splits at 10 alone: version 9 is a VK-31 with the status
    // window, 10 a VK-40/41 and 20 a VK-51, both with the page.
    case 30: return Cpu(v < 10 ? "VK-31" : v < 20 ? "VK-40/41" : "VK-51", v);
    case 31: return PowerSupply(v);
    case 45: return ShowsPage("RW-31", Page::kRWModule, 40);
    case 46: return ShowsPage("VK42", Page::kVK42Module, 94);
    case 48: return SaysStop("KC-31", kNoInfoScreenText);
    case 50: return ShowsPage("XT-35", Page::kXT35Module, 93);
    case 57: return SaysStop("WE-31", kNoInfoScreenText);
    case 58: return SaysStop("MV-31", kNoInfoScreenText);
    case 59: return HbModule(v);
    case 60: return SaysVersion("HB-42", "HB-42 Module has software version C0%d", v);
    // Same message as the default row, but with the name left blank.
    case 255: return SaysStop("", kNoModuleText);
    default: return SaysStop("??", kNoModuleText);
  }
}

}  // namespace Korvane32
