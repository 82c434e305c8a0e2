#pragma once
// Status reply frames built by hand for the status window's decode.
#include <cstdint>
#include <vector>

namespace monitortest {

using Frame = std::vector<std::uint8_t>;

// A status reply from RTU `source` with these data bytes (frame bytes 7 on),
// padded to the 256-byte reply buffer the window reads. The CRC is not
// looked at by the decode.
inline Frame StatusReply(std::vector<std::uint8_t> data, std::uint8_t source = 17) {
  Frame frame = {0xAE, 254, 0, source, 0, 0x10, 35};
  frame.insert(frame.end(), data.begin(), data.end());
  frame.push_back(0xCC);
  frame.push_back(0xCC);
  frame[2] = static_cast<std::uint8_t>(frame.size() - 1);
  frame.resize(256, 0);
  return frame;
}

// Data of a long reply (length byte 31): firmware bytes, clock, S, and the
// data bytes 11 to 22 as given.
inline std::vector<std::uint8_t> LongData(std::uint8_t d0, std::uint8_t d1, std::uint16_t s,
                                          std::vector<std::uint8_t> from11 = {}) {
  std::vector<std::uint8_t> data = {d0, d1, 124, 6, 15, 12, 30, 45, 7,
                                    static_cast<std::uint8_t>(s >> 8), static_cast<std::uint8_t>(s)};
  from11.resize(12, 0);
  data.insert(data.end(), from11.begin(), from11.end());
  return data;
}

}  // namespace monitortest
