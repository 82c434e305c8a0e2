/*
 * Turns the raw bytes of a captured frame into a readable header. DecodeFrameHeader picks the
 * protocol from the leading bytes and hands the same pointer and count to the RTU or DNP3 decoder,
 * which wraps them in FrameBytes and builds its text from fixed offsets. The RTU decoder puts the
 * first fault it finds behind the line end. No state is kept between calls.
 */
#include "rtutools/FrameDecoders.h"

#include <array>

#include "comms/FunctionCode.h"
#include "comms/RtuFrame.h"

namespace Korvane32 {
namespace {

// Frames are untrusted and often short (link-only DNP3 frames have 10
// bytes): a field past the frame's end reads as 0.
class FrameBytes {
 public:
  // A null pointer or a count of zero or less becomes an empty frame, so no index reaches the
  // pointer.
  FrameBytes(const std::uint8_t* bytes, int count) : bytes(bytes), count(bytes && count > 0 ? count : 0) {}
  int operator[](int i) const { return i >= 0 && i < count ? bytes[i] : 0; }
  int Count() const { return count; }

 private:
  const std::uint8_t* bytes;
  int count;
};

// Exactly one half of the byte may be non-zero: 0x03 and 0x30 pass, 0x00 and 0x33 do not.
bool ValidMessageNumber(int number) {
  return number != 0 && ((number & 0xF0) == 0 || (number & 0x0F) == 0);
}

bool LengthMatches(const FrameBytes& f) { return f.Count() >= 3 && f.Count() == f[kFrameLengthAt] + 1; }

// The CRC leaves out the first byte and its own two at the end, stored high byte first: in a frame
// of 8 bytes it covers bytes 1 to 5 and is compared with bytes 6 and 7.
bool CrcMatches(const std::uint8_t* bytes, int count) {
  if (count < 3) return false;
  return Crc16(bytes + 1, count - 3) == ((bytes[count - 2] << 8) | bytes[count - 1]);
}

std::string LinkControlName(int control) {
  const int command = control & 0x0F;
  // Bit 0x40 chooses the table, because the low four bits mean different things in each: 0x40 is a
  // link reset, 0x00 an ACK.
  if (control & 0x40) {
    switch (command) {
      case 0: return "reset of remote link";
      case 1: return "reset of user process";
      case 2: return "test function for link";
      case 3: return "user data";
      case 4: return "unconfirmed user data";
      case 9: return "request link status";
      default: return "unknown data link layer command";
    }
  }
  switch (command) {
    case 0: return "ACK - positive acknowledge";
    case 1: return "NACK - link busy";
    case 11: return "status of link";
    default: return "unknown data link layer reply";
  }
}

std::string TransportText(const FrameBytes& f) {
  const int transport = f[10];
  // Bytes 11 and 12 are read as application header only in a frame that starts a message. A middle
  // frame, with both top bits clear, adds no text.
  if (transport & 0x40) {
    std::string text = (transport & 0x80) ? "(single frame)" : "(first frame)";
    text += ", MsgNum " + std::to_string(f[11] & 0x1F);
    if (f[11] & 0x20) text += "Confirm Req ";
    text += ", Cmd# " + std::to_string(f[12]) + ": " + Dnp3FunctionName(f[12]);
    return text;
  }
  return (transport & 0x80) ? "(last frame)" : "";
}

}  // namespace

std::string Dnp3FunctionName(int code) {
  static const std::array<const char*, 24> kNames = {
      "Confirm",
      "Read",
      "Write",
      "Select",
      "Operate",
      "Direct Operate",
      "Direct Operate (No Ac\nk)",
      "Immediate Freeze",
      "Immediate Freeze (No Ac\nk)",
      "Freeze and Clear",
      "Freeze and Clear (No Ac\nk)",
      "Freeze With Time",
      "Freeze With TIme (No Ac\nk)",
      "Cold Restart",
      "Warm Restart",
      "Initialize Data",
      "Initialize Application",
      "Start Application",
      "Stop Application",
      "Save Configuration",
      "Enable Spontaneous Messages",
      "Disable Spontaneous Messages",
      "Assign Classes",
      "Delay Measurement",
  };
  if (code >= 0 && code < static_cast<int>(kNames.size())) return kNames[code];
  if (code == 129) return "Response";
  if (code == 130) return "Unsolicited Message";
  return "Unknown Function";
}

std::string DecodeRtuProtocolHeader(const std::uint8_t* bytes, int count) {
  const FrameBytes f(bytes, count);
  const int number = f[kFrameNumberAt];
  std::string text;
  if (number & 0x0F) {
    text = "init:  ";
  } else if (number & 0xF0) {
    text = "reply: ";
  }
  text += "TN2 Message, Dest " + std::to_string(f[kFrameDestinationAt]) + ", Src " +
          std::to_string(f[kFrameSourceAt]) + ", Via " + std::to_string(f[kFrameViaAt]) + ", Command# " +
          std::to_string(f[kFrameCodeAt]) + " " + CreateFunctionCode(f[kFrameCodeAt])->Name() + "\r\n";
  // The length comes first because the CRC is looked for at the end of the received bytes.
  if (LengthMatches(f)) {
    if (!ValidMessageNumber(number)) {
      text += ": Invalid message number ";
    } else if (!CrcMatches(bytes, count)) {
      text += ": CRC error ";
    }
  } else {
    text += ": Invalid Length " + std::to_string(f[kFrameLengthAt] + 1) + ", msg " + std::to_string(f.Count());
  }
  return text;
}

std::string DecodeDnp3Header(const std::uint8_t* bytes, int count) {
  const FrameBytes f(bytes, count);
  std::string text = "DNP3 Msg Frame, Dest " + std::to_string(f[5] * 256 + f[4]) + ", Src " +
                     std::to_string(f[7] * 256 + f[6]) + ", Seq# " + std::to_string(f[10] & 0x3F) +
                     ": ";
  // A length byte of 5 covers just the control byte and the two addresses, so there is no
  // transport byte to describe.
  text += f[2] == 5 ? LinkControlName(f[3]) : TransportText(f);
  return text + "\r\n";
}

std::string DecodeFrameHeader(const std::uint8_t* bytes, int count) {
  const FrameBytes f(bytes, count);
  if (f.Count() >= 2 && f[0] == 0x05 && f[1] == 0x64) return DecodeDnp3Header(bytes, count);
  // A frame with the default system ID is decoded even when damaged, so its fault gets shown. With
  // another ID, the length and message number must fit first.
  if (f.Count() >= 1 && f[kFrameSystemIdAt] == kDefaultSystemId) return DecodeRtuProtocolHeader(bytes, count);
  if (LengthMatches(f) && ValidMessageNumber(f[kFrameNumberAt])) return DecodeRtuProtocolHeader(bytes, count);
  return "";
}

}  // namespace Korvane32
