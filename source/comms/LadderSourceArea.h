#pragma once
// The ladder source file (".LL") as an RTU keeps it in the source-file area of
// its memory: a 64-byte header, then the file's bytes. The area's start is an
// RTU item whose unit, and so the segment and offset of each memory message,
// depends on the RTU type.
//   header: 0 name (16) | 16 version text (8) | 24 size as decimal text (8)
//           32 file time | 36 download time (seconds since 1970, high first) | 40 zero (24)
#include <array>
#include <cstdint>
#include <ctime>
#include <string>

#include "comms/MemoryTransfer.h"

namespace Korvane32 {

inline constexpr int kSourceHeaderSize = 64;
inline constexpr int kSourceBlockSize = 96;
inline constexpr char kSourceWriterVersion[] = "2.5";

struct LadderSourceHeader {
  std::string name;     // display text only, never a path
  std::string version;  // the writing program's version text
  std::uint32_t size = 0;
  std::uint32_t fileTime = 0;
  std::uint32_t downloadTime = 0;

  // An area holds a file when its version text starts with a digit and '.'.
  bool HoldsFile() const;
};

// The memory space of the area for an RTU type: 1 (type 5), 2 (6 to 8), 3
// (type 3) or 0 (segment = the start, offset 0).
int SourceAreaDownloadType(int rtuType);
// Where the header lies, and where the file's first byte lies.
MemoryAddress SourceHeaderAddress(std::uint32_t areaStart, int rtuType);
MemoryAddress SourceDataAddress(std::uint32_t areaStart, int rtuType);
// The largest file the area's size item can make room for.
std::uint32_t MaxSourceFileBytes(int rtuType);

std::array<std::uint8_t, kSourceHeaderSize> BuildLadderSourceHeader(const std::string& name, std::uint32_t size,
                                                                     std::uint32_t fileTime,
                                                                     std::uint32_t downloadTime);
LadderSourceHeader ParseLadderSourceHeader(const std::uint8_t* header);

// A NUL-ended text of at most `width` bytes at `bytes`.
std::string FixedText(const std::uint8_t* bytes, int width);
// The value of the decimal digits a text starts with (saturating; none: 0).
std::uint32_t LeadingDecimal(const std::string& text);
// A time as the C library's ctime writes it in local time:
// "Wed Jun 30 21:49:08 1993\n".
std::string LocalTimeText(std::time_t time);

}  // namespace Korvane32
