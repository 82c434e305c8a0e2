/*
 * Turns a typed RTU address and port number into checked numbers, and builds the two messages sent
 * with them: the mode request and the raw frame that carries one key. ReadRemotePort changes the
 * port from the typed count, which starts at 1, to an index from 0, so both builders put the index
 * they are given into the message unchanged.
 */
#include "rtutools/TerminalRequests.h"

#include "comms/FunctionCode.h"
#include "shell/TypedNumber.h"

namespace Korvane32 {

TypedRemotePort ReadRemotePort(const std::string& rtuAddress, const std::string& portNumber) {
  const TypedEntry rtu = ReadTypedEntryOrEmpty(rtuAddress, 0, 0, kHighestTerminalRtu);
  if (!rtu.value) return {std::nullopt, RefusalUnder(kInvalidRtuAddressText, rtu)};
  const TypedEntry port = ReadTypedEntry(portNumber, 1, kTerminalPorts);
  if (!port.value) return {std::nullopt, RefusalUnder(kInvalidPortNumberText, port)};
  // The range checks above make both casts lossless. Typed port 16 becomes index 15.
  return {RemotePort{static_cast<int>(*rtu.value), static_cast<int>(*port.value) - 1}};
}

RtuRequest PortModeRequest(const korvaneV2Comms& comms, int rtu, PortMode mode, int portIndex) {
  RtuRequest request({rtu, 0}, comms.PcAddress(), CommsAnalyser::kCode);
  request.Add8(kModeRequest);
  request.Add8(static_cast<std::uint8_t>(mode));
  request.Add8(static_cast<std::uint32_t>(portIndex));
  return request;
}

std::array<std::uint8_t, 13> RemoteKeyFrame(const korvaneV2Comms& comms, int rtu, std::uint8_t key,
                                            int portIndex) {
  const auto pc = static_cast<std::uint8_t>(comms.PcAddress());
  // Eleven values fill bytes 0 to 10; the last two elements start as zero and receive the CRC.
  std::array<std::uint8_t, 13> frame = {comms.SystemId(),
                                        static_cast<std::uint8_t>(rtu),
                                        12,
                                        pc,
                                        0,
                                        pc,
                                        CommsAnalyser::kCode,
                                        kTerminalSend,
                                        1,
                                        key,
                                        static_cast<std::uint8_t>(portIndex)};
  // The CRC leaves out byte 0, the system id, and covers bytes 1 to 10, so those must be final by
  // now. It is stored high byte first: 0x1234 puts 0x12 in byte 11 and 0x34 in byte 12.
  const std::uint16_t crc = korvaneV2Comms::Crc16(frame.data() + 1, 10);
  frame[11] = static_cast<std::uint8_t>(crc >> 8);
  frame[12] = static_cast<std::uint8_t>(crc);
  return frame;
}

}  // namespace Korvane32
