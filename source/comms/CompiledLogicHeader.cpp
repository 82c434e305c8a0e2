/*
 * Decodes the fixed-offset header of a compiled logic file into a CompiledLogicHeader. Byte 0
 * settles the one-byte shift and whether the code is Hitachi; a HeaderBytes view then applies that
 * shift and a length check to the field reads, so one set of offsets serves the three forms. The
 * result holds copies and does not refer to the caller's bytes.
 */
#include "comms/CompiledLogicHeader.h"

namespace Korvane32 {

namespace {

class HeaderBytes {
 public:
  HeaderBytes(const std::uint8_t* bytes, std::size_t count, int shift)
      : bytes(bytes), count(count), shift(shift) {}
  std::uint8_t Byte(int offset) const {
    // In the 'Z' form offset 41 reads index 40. An index outside the buffer gives 0, which Word
    // and Text rely on for short files.
    const long at = offset - shift;
    return at >= 0 && static_cast<std::size_t>(at) < count ? bytes[at] : 0;
  }
  std::uint16_t Word(int offset) const {
    return static_cast<std::uint16_t>(Byte(offset) << 8 | Byte(offset + 1));
  }
  std::string Text(int offset, int size) const {
    std::string text;
    for (int i = 0; i < size && Byte(offset + i) != 0; ++i) text += static_cast<char>(Byte(offset + i));
    return text;
  }
  bool Holds(int size) const { return count >= static_cast<std::size_t>(size - shift); }

 private:
  const std::uint8_t* bytes;
  std::size_t count;
  int shift;
};

}  // namespace

CompiledLogicHeader ReadCompiledLogicHeader(const std::uint8_t* bytes, std::size_t count) {
  using O = CompiledLogicHeaderOffsets;
  CompiledLogicHeader header;
  const std::uint8_t first = count > 0 ? bytes[0] : 0;
  header.zForm = first == CompiledLogicHeader::kHitachiZTag;
  const HeaderBytes in(bytes, count, header.zForm ? 1 : 0);
  std::uint8_t tag;
  if (first == CompiledLogicHeader::kHitachiTag || header.zForm) {
    header.processor = LogicProcessor::kHitachi;
    tag = first;
  } else {
    header.processor = in.Byte(O::kX86Mode) == 0xE8 ? LogicProcessor::kX86_32 : LogicProcessor::kX86_16;
    tag = count > 3 ? bytes[3] : 0;
  }
  const bool knownTag = tag == CompiledLogicHeader::kHitachiTag || tag == CompiledLogicHeader::kHitachiZTag ||
                        tag == CompiledLogicHeader::kX86Tag;
  // Hitachi fields end at the form version, so 105 bytes do (104 in the 'Z' form); x86 also needs
  // byte 106.
  const int needed = header.processor == LogicProcessor::kHitachi ? O::kFormVersion + 1 : O::kSize;
  // The length test must back the zero test, since a missing version byte reads as 0 too.
  header.current = knownTag && in.Byte(O::kFormVersion) == 0 && in.Holds(needed);
  header.lowestFirmware = in.Word(O::kLowestFirmware);
  header.highestFirmware = in.Word(O::kHighestFirmware);
  header.drivers = {in.Word(O::kDrivers1), in.Word(O::kDrivers2), in.Word(O::kDrivers3)};
  header.lowestText = in.Text(O::kLowestText, O::kTextSize);
  header.highestText = in.Text(O::kHighestText, O::kTextSize);
  header.codeBase = in.Word(O::kCodeBase);
  return header;
}

}  // namespace Korvane32
