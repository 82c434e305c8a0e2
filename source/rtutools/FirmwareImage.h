#pragma once
// Firmware images for flash programming: the Intel-HEX reader that builds the
// padded binary image, and the 16-bit file CRC the RTU checks before it
// programs its flash (CRC-16/USB with its two bytes exchanged; not the frame
// CRC of the RTU protocol).
#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane32 {

// One byte of the firmware file CRC, without its initial value and final XOR.
std::uint16_t FirmwareCrcStep(std::uint8_t byte, std::uint16_t crc);

// The firmware file CRC of `bytes`: from 0xFFFF through FirmwareCrcStep, then XOR 0xFFFF.
std::uint16_t FirmwareCrc(std::span<const std::uint8_t> bytes);

// The firmware file CRC of the whole open stream (read from its start); 0 for
// a null stream. The stream is left at its end.
std::uint32_t FirmwareFileCrc(std::istream* file);

// Why a HEX text gave no image.
enum class HexImageError {
  None,
  BadLine,          // a line that is no record (blank, no ':', odd digits, too long)
  BadChecksum,      // a record whose bytes do not add up to 0
  NoEndRecord,      // the text ended before an end-of-file record followed by a line end
  BadBase,          // the lowest segment base is neither 0x80000 nor 0xE0000
  BadSpan,          // no data, or more than 0x80000 bytes from the lowest base
  OutsideImage,     // a data record below the lowest base or past the padded end
};

struct HexImage {
  std::vector<std::uint8_t> bytes;  // from the lowest segment base to the padded end, gaps 0xFF
  HexImageError error = HexImageError::None;
  std::size_t line = 0;             // 1-based line of a BadLine/BadChecksum/OutsideImage
};

// Reads Intel-HEX text (data, end-of-file and extended segment address
// records; other types are checked and ignored) into the padded image.
HexImage ReadHexImage(std::string_view text);

// The image as it goes to the file: when its last-but-one byte is 0xFF or 0xFE
// the last two bytes are replaced by the CRC of the bytes before them (low
// byte of the CRC first); otherwise the image is unchanged.
std::vector<std::uint8_t> WithCrcTail(std::vector<std::uint8_t> image);

// The length of an image of `size` bytes in 16-byte paragraphs, rounded up.
std::uint32_t Paragraphs(std::uint64_t size);

// Converts the HEX file into the binary image file. 0 when the image was
// written; 1 on any failure, and then no binary file is left at `binPath`
// (a stale image from an earlier run is removed so it cannot be sent).
int ConvertHexToBinary(const std::string& hexPath, const std::string& binPath);

}  // namespace Korvane32
