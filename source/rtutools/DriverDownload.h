#pragma once
// The firmware driver download's rules without the RTU: the driver family of
// a CPU, the driver file header, the version list file and its questions,
// where a driver may go in flash or SRAM, and the cold-start countdown texts.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane32 {

// The download request handed from the command to its worker. Areas and
// sizes are in 16-byte paragraphs, except for driver family 3, whose SRAM
// start, size and offset are in kB.
struct DriverDownloadParams {
  int type = 0;  // the driver family
  int offsetKb = 0;
  std::uint32_t sramStart = 0;
  std::uint32_t sramSize = 0;
  std::uint8_t headerFlags = 0;
  std::uint32_t flashStart = 0;
  std::uint32_t flashEnd = 0;
  std::uint32_t paragraphs = 0;
  bool toSram = false;
};

// The driver family (1 to 6) of the CPU type byte of the RTU status.
int DriverFamily(std::uint8_t cpuType);

// The flash driver area of a driver family, in paragraphs.
struct FlashArea {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};
FlashArea DriverFlashArea(int driverFamily);

// "HDRIVERS.VER" for driver family 2, "DRIVERS.VER" for the others.
std::string DriverVersionListName(int driverFamily);

// The fields of a driver file header.
struct DriverHeader {
  std::string name;                 // up to 14 characters
  std::uint16_t version = 0;
  std::uint16_t fixedFlashSegment = 0;  // 0: the user chooses the place
  std::uint8_t flags = 0;           // bit 0: SRAM only
};
// Nothing when `bytes` is too short to hold the header.
std::optional<DriverHeader> ReadDriverHeader(std::span<const std::uint8_t> bytes, int driverFamily);

// One line of the version list that names a driver.
struct DriverVersionRule {
  std::uint16_t minimumFirmware = 0;
  std::uint16_t requiredVersion = 0;
};
// The rules for `driverName` in the version list text, in file order; lines
// that name other drivers or that do not follow the line form are skipped.
std::vector<DriverVersionRule> ReadDriverVersionList(std::string_view text, std::string_view driverName);

// The first question the rules raise for a driver of version `driverVersion`
// on firmware `firmwareVersion`; nothing when none applies.
std::optional<std::string> DriverVersionQuestion(const std::vector<DriverVersionRule>& rules,
                                                 std::string_view driverName, std::uint16_t driverVersion,
                                                 std::uint16_t firmwareVersion);

// Where the driver goes, and the refusal texts when it does not fit.
struct DriverPlacement {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  bool fits = true;
  std::string message;  // for the message box
  std::string logText;  // for the WARN log
};
DriverPlacement PlaceDriverInFlash(const DriverDownloadParams& params);
DriverPlacement PlaceDriverInSram(const DriverDownloadParams& params);

// "Cold starting RTU. Please wait: <n> second(s)" for `secondsLeft`.
std::string ColdStartCountdownText(int secondsLeft);

}  // namespace Korvane32
