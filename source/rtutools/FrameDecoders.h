#pragma once
// Readable headers for the comms analyser: a frame of the RTU protocol or a
// DNP3 data-link frame gets its addresses, command and name in front of its
// hexadecimal bytes. The decoders read only the frame's own bytes.
#include <cstdint>
#include <string>

namespace Korvane32 {

// The header for the frame (ending in CR LF, any remark after it), or an
// empty string when the frame is neither protocol.
std::string DecodeFrameHeader(const std::uint8_t* bytes, int count);

std::string DecodeRtuProtocolHeader(const std::uint8_t* bytes, int count);
std::string DecodeDnp3Header(const std::uint8_t* bytes, int count);

// The DNP3 application function's name (names with "(No Ack)" carry a line
// feed inside, as the analyser has always shown them).
std::string Dnp3FunctionName(int code);

}  // namespace Korvane32
