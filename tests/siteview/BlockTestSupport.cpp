/*
 * Sets up a download context for the block tests and turns requests and expected data into byte
 * vectors, so that a test can compare a sent frame with one built by hand.
 */
#include "BlockTestSupport.h"

#include <cstring>

namespace blocktest {

Bytes FrameBytes(const Korvane32::RtuRequest& request) {
  return Bytes(request.Frame(), request.Frame() + request.Length());
}

Bytes ExpectedFrame(std::uint8_t functionCode, const Bytes& data) {
  // The length byte counts the six header bytes, the data and a two-byte CRC that this vector
  // leaves out: 4 data bytes give 12.
  Bytes frame{static_cast<std::uint8_t>(kRoute.destination), static_cast<std::uint8_t>(data.size() + 8),
              kSource, static_cast<std::uint8_t>(kRoute.via), 0, functionCode};
  frame.insert(frame.end(), data.begin(), data.end());
  return frame;
}

Bytes Text(const char* text) { return Bytes(text, text + std::strlen(text)); }

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

BlockTest::BlockTest() {
  site.SetNewSiteDefaults();
  context.later = kRoute;
  context.firmware = 0x32F;
  context.rtuType = 2;
  context.cpuKind = 0x60;
  context.optionWords = {0xFFFF, 0xFFFF, 0xFFFF};
}

void BlockTest::ClearPorts() {
  for (PortRecord& port : site.ports) port.portType = kPortUnused;
}

}  // namespace blocktest
