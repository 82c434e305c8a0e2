/*
 * Works out the driver download's decisions from plain values, with no file or link access. The
 * driver family found from the CPU type selects the header's byte order, the version list's name
 * and the flash area. The list's lines become rules, which are then weighed against the driver and
 * firmware versions until one raises a question. Placement is computed in signed 64-bit numbers
 * and returned with its refusal texts, so callers must look at `fits` before using the addresses.
 */
#include "rtutools/DriverDownload.h"

#include <cstdio>

#include "shell/NumberText.h"

namespace Korvane32 {

namespace {

constexpr std::size_t kMaxVersionLine = 255;

void SkipSeparators(std::string_view line, std::size_t& i) {
  while (i < line.size() && !IsLetterOrDigit(line[i])) ++i;
}

// Leaves `i` just past the token. At a separator or the end of the line the token is empty, which
// both token parsers refuse.
std::string_view Token(std::string_view line, std::size_t& i) {
  const std::size_t start = i;
  while (i < line.size() && IsLetterOrDigit(line[i])) ++i;
  return line.substr(start, i - start);
}

// "v129a" gives 0x129A.
std::optional<std::uint16_t> FirmwareToken(std::string_view token) {
  if (token.size() != 5) return std::nullopt;
  std::uint16_t value = 0;
  // Starts at 1, so the leading character is accepted whatever it is. For "v129a" the loop gives
  // 0x129 and the closing letter makes it 0x129A.
  for (std::size_t k = 1; k <= 3; ++k) {
    if (token[k] < '0' || token[k] > '9') return std::nullopt;
    value = static_cast<std::uint16_t>(value * 16 + (token[k] - '0'));
  }
  // The last character must be a letter, so "v1290" is refused.
  if (token[4] < 'a' || token[4] > 'f') return std::nullopt;
  return static_cast<std::uint16_t>(value * 16 + (token[4] - 'a' + 10));
}

// A token of one to four lower-case hex digits and nothing else; unlike a
// number read from a text, anything else refuses the line.
std::optional<std::uint16_t> HexToken(std::string_view token) {
  // Four digits at most keep the value within 16 bits.
  if (token.empty() || token.size() > 4) return std::nullopt;
  std::uint16_t value = 0;
  for (const char c : token) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) return std::nullopt;
    value = static_cast<std::uint16_t>(value * 16 + digit);
  }
  return value;
}

// Reads a line such as "ABC",v129a,0x120 with its quotes. For the driver ABC, the token after the
// quote gives firmware 0x129A, two characters are stepped over, and the rest gives the required
// version 0x120.
std::optional<DriverVersionRule> ParseRule(std::string_view line, std::string_view driverName) {
  if (driverName.empty() || line.size() < driverName.size() + 2) return std::nullopt;
  // Testing the closing quote keeps ABC from matching a line for ABCD.
  if (line.substr(1, driverName.size()) != driverName || line[1 + driverName.size()] != '"') return std::nullopt;
  std::size_t i = driverName.size() + 2;
  SkipSeparators(line, i);
  const auto firmware = FirmwareToken(Token(line, i));
  SkipSeparators(line, i);
  // Stepping past the end of the line would make the next substr throw. Landing exactly on the end
  // only gives an empty token, which is refused.
  if (!firmware || i + 2 > line.size()) return std::nullopt;
  i += 2;
  const auto required = HexToken(Token(line, i));
  if (!required) return std::nullopt;
  return DriverVersionRule{*firmware, *required};
}

std::string Format(const char* pattern, unsigned a, unsigned b, unsigned c = 0, unsigned d = 0) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, a, b, c, d);
  return text;
}

// A negative offset typed by the user would put the start below the area, so
// the start is checked as well as the end.
DriverPlacement Place(std::int64_t start, std::int64_t end, std::uint32_t areaStart, std::uint32_t areaEnd,
                      const char* message, const char* logText) {
  // The end is exclusive, so a driver may fill the area to its last paragraph. The unsigned limits
  // widen to 64 bits here, which lets a negative start compare as below the area.
  const bool fits = start >= areaStart && end <= areaEnd;
  DriverPlacement placement{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end), fits, {}, {}};
  if (!fits) {
    placement.message = Format(message, placement.start, placement.end, areaStart, areaEnd);
    placement.logText = Format(logText, placement.start, placement.end, areaStart, areaEnd);
  }
  return placement;
}

}  // namespace

// The order of the tests matters, since the odd bit counts only for some groups. 0x41 is family 3
// before the bit is looked at, 0x61 is family 1 because of it, and 0x60 is family 4.
int DriverFamily(std::uint8_t cpuType) {
  const int high = cpuType & 0xE0;
  if (high == 0xE0) return 6;
  if (high == 0xC0 || high == 0xA0) return 2;
  if (high == 0x40) return 3;
  if (cpuType & 1) return 1;
  if (high == 0x60) return 4;
  return 2;
}

FlashArea DriverFlashArea(int driverFamily) {
  if (driverFamily == 4) return {0xC000, 0xD000};
  if (driverFamily == 6) return {0xE000, 0xF000};
  // 0x700 paragraphs, or 28 kB; the two areas above are 0x1000 paragraphs, or 64 kB, each.
  return {0xF800, 0xFF00};
}

std::string DriverVersionListName(int driverFamily) {
  return driverFamily == 2 ? "HDRIVERS.VER" : "DRIVERS.VER";
}

std::optional<DriverHeader> ReadDriverHeader(std::span<const std::uint8_t> bytes, int driverFamily) {
  // The highest byte read below is 26.
  if (bytes.size() < 27) return std::nullopt;
  DriverHeader header;
  // The name takes bytes 5 to 18 and ends early at a zero byte.
  for (std::size_t i = 5; i < 19 && bytes[i] != 0; ++i) header.name += static_cast<char>(bytes[i]);
  // Family 2 stores the version high byte first. Bytes 01 20 give 0x0120 there and 0x2001 for the
  // other families.
  header.version = driverFamily == 2 ? static_cast<std::uint16_t>(bytes[19] << 8 | bytes[20])
                                     : static_cast<std::uint16_t>(bytes[20] << 8 | bytes[19]);
  header.fixedFlashSegment = static_cast<std::uint16_t>(bytes[26] << 8 | bytes[25]);
  header.flags = bytes[26];
  return header;
}

std::vector<DriverVersionRule> ReadDriverVersionList(std::string_view text, std::string_view driverName) {
  std::vector<DriverVersionRule> rules;
  std::size_t position = 0;
  while (position < text.size()) {
    std::size_t newline = text.find('\n', position);
    if (newline == std::string_view::npos) newline = text.size();
    std::string_view line = text.substr(position, newline - position);
    // Moved on before any line is skipped, so an overlong line can't stall the loop. After a last
    // line without a newline it lies past the end and stops the loop.
    position = newline + 1;
    // Dropped before the length test, so a Windows line ending doesn't count towards the limit.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kMaxVersionLine) continue;
    if (const auto rule = ParseRule(line, driverName)) rules.push_back(*rule);
  }
  return rules;
}

std::optional<std::string> DriverVersionQuestion(const std::vector<DriverVersionRule>& rules,
                                                 std::string_view driverName, std::uint16_t driverVersion,
                                                 std::uint16_t firmwareVersion) {
  // Each rule goes through the three tests before the next one is tried, so file order decides
  // which question is asked. An empty list raises none.
  for (const DriverVersionRule& rule : rules) {
    // With a rule of firmware 0x129A and version 0x120, driver 0x120 on firmware 0x1280 is stopped
    // here. The mask drops the leading 1, which the text already holds, giving "v1.29a".
    if (rule.requiredVersion == driverVersion && firmwareVersion < rule.minimumFirmware)
      return Format("This driver requires firmware v1.%3x or later.\nDownload anyway?", rule.minimumFirmware & 0xFFF,
                    0);
    if (driverVersion < 0x100) return Format("Driver is BETA release %03x.\nDownload anyway?", driverVersion, 0);
    // A newer driver is suggested only when the firmware is new enough to run it.
    if (driverName != "REDUNDANCY" && rule.requiredVersion > driverVersion && firmwareVersion >= rule.minimumFirmware)
      return Format("Updated driver version required.\nDriver version %3x, required version %3x\nDownload anyway?",
                    driverVersion, rule.requiredVersion);
  }
  return std::nullopt;
}

DriverPlacement PlaceDriverInFlash(const DriverDownloadParams& params) {
  // 1 kB is 64 paragraphs. An offset of 16 kB from 0xC000 starts at 0xC400, and a driver of 0x800
  // paragraphs then ends at 0xCC00.
  const std::int64_t start = params.flashStart + std::int64_t{params.offsetKb} * 64;
  return Place(start, start + params.paragraphs, params.flashStart, params.flashEnd,
               "Download address out of range\n Requested: start = %04X, end = %04X.\n Available: start = %04X, end "
               "= %04X",
               "Download address out of range. Requested: start = %04X, end = %04X. Available: start = %04X, end = "
               "%04X");
}

DriverPlacement PlaceDriverInSram(const DriverDownloadParams& params) {
  const std::int64_t offset = params.offsetKb;
  // Family 3 counts in kB, so its offset is added unscaled and the driver's length is brought to
  // kB: 2048 paragraphs become 32.
  const bool inKb = params.type == 3;
  const std::int64_t start = params.sramStart + (inKb ? offset : offset * 64);
  const std::int64_t end = start + (inKb ? params.paragraphs / 64 : params.paragraphs);
  return Place(start, end, params.sramStart, params.sramStart + params.sramSize,
               "Download address out of range.\n Requested: start = %04X, end = %04X\n Available: start = %04X, end "
               "= %04X.",
               "Download address out of range. Requested: start = %04X, end = %04X. Available: start = %04X, end = "
               "%04X.");
}

std::string ColdStartCountdownText(int secondsLeft) {
  // One second gets a blank in place of the "s".
  return "Cold starting RTU. Please wait: " + std::to_string(secondsLeft) + " second" + (secondsLeft > 1 ? "s" : " ");
}

}  // namespace Korvane32
