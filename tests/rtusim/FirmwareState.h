#pragma once
// What the simulated RTU keeps of firmware work: its flash by segment as
// Program Flash RAM requests (52) filled it from staged memory, the speed its
// own serial port runs at, and its ROM monitor with the text dialogue, the
// image it was sent and its restarts.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "SimFrame.h"

namespace rtusim {

struct FlashRequest {
  std::uint16_t segment = 0;
  std::uint16_t staging = 0;
  std::uint16_t paragraphs = 0;
  std::optional<std::uint16_t> crc;  // absent in the short (length byte 14) form
  std::uint16_t imageCrc = 0;        // the RTU's own CRC over the bytes it flashed
  std::uint8_t destination = 0;
};

struct RomMonitor {
  bool active = false;    // running its monitor (entered with "TN2MONITOR")
  bool enterable = true;  // the keyword takes it into the monitor
  bool compact = false;   // the one-character dialogue, no echo
  bool echoes = true;     // classic: echoes every character
  std::uint8_t identity = '8';  // the CPU's identity character
  bool stuck = false;     // a restart leaves it in the monitor (corrupted firmware)
  bool installs = true;   // confirms a complete image
  int installMs = 300;    // how long it takes to install the image before it says so
  int answerDelayMs = 0;  // set with an answer that is to wait that long
  // The firmware image ends after this many bytes (the test's file size).
  std::size_t imageSize = 0;
  std::uint32_t baudRate = 115200;

  std::string line;  // the classic command being typed
  bool identityAsked = false;
  bool receivingImage = false;
  Bytes image;
  std::vector<std::string> commands;  // every command line or character command, in order
  int rCount = 0;  // compact restart: three 'R's
  int restarts = 0;
  bool sawFrameStart = false;  // a framed request's start byte reached the monitor
};

struct FirmwareState {
  // The speed the RTU's own serial port runs at: bytes the PC sends at any
  // other speed are line noise to it and dropped. 0: every speed.
  std::uint32_t baudRate = 0;
  RomMonitor monitor;

  std::vector<FlashRequest> flashRequests;
  std::map<std::uint16_t, Bytes> flash;  // by flash segment
  std::uint8_t flashReplyCode = 0;       // the reply's function code (0 Simple Ack)
  int flashRestarts = 0;
};

}  // namespace rtusim
