#pragma once
// What the hardware overview shows for each module slot and what a click on
// the slot opens, by module type code and version byte: the model name, and
// a live page (with its dialog resource), a message, or the RTU status
// window run modally for an older CPU.
#include <cstdint>
#include <string>

#include "platform/MessageBox.h"

namespace Korvane32 {

// The live pages by class; the page factory (monitor/gui) makes each one.
enum class ModulePageKind {
  kNone,
  kAnalogModule,         // korvaneAnalogModule
  kGL31Module,           // korvaneGL31Module
  kDigitalModule,        // korvaneDigitalModule
  kDigitalCountModule,   // korvaneDigitalCountModule
  kDigitalIOModule,      // korvaneDigitalIOModule
  kXT33Module,           // korvaneXT33Module
  kXT34Module,           // korvaneXT34Module
  kXT35Module,           // korvaneXT35Module
  kYRTUModule,           // korvaneYRTUModule
  kY2RTUModule,          // korvaneY2RTUModule
  kY3RTUModule,          // korvaneY3RTUModule
  kY4RTUModule,          // korvaneY4RTUModule
  kY5RTUModule,          // korvaneY5RTUModule
  kVK40Module,           // korvaneVK40Module
  kVK42Module,           // korvaneVK42Module
  kRWModule,             // korvaneRWModule
  kPSUModule,            // korvanePSUModule
  kFY31Module,           // korvaneFY31Module
  kFY40Module,           // korvaneFY40Module
  kFY41Module,           // korvaneFY41Module
};

struct SlotAction {
  enum class Kind { kPage, kMessage, kRtuStatus };
  Kind kind = Kind::kMessage;
  ModulePageKind page = ModulePageKind::kNone;
  int resourceId = 0;
  std::string message;
  platform::Icon icon = platform::Icon::Stop;
};

struct SlotDescription {
  std::string name;  // the model shown beside the slot's button
  SlotAction action;
};

SlotDescription DescribeSlot(std::uint8_t type, std::uint8_t version);

inline constexpr const char* kNoModuleText = "No I/O module at this address.";
inline constexpr const char* kNoInfoScreenText = "No info screen for this module.";

}  // namespace Korvane32
