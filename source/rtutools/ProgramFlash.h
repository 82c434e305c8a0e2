#pragma once
// The program-flash road that the CPU firmware, driver, video and redundancy
// downloads share once their image sits in RTU memory: the image's size and
// firmware CRC, the Program Flash RAM request (function code 52) that has the
// RTU copy the staged image into flash, the Abort/Retry/Ignore loop around
// it, and the wait for the restarted RTU.
//
//   const auto image = ReadFlashImage(path);                 // after the file transfer
//   RtuRequest request = ProgramFlashRequest(comms, segment, staging, image->Paragraphs(), image->crc);
//   const FlashResult result = SendProgramFlash(comms, request, 0, {"Could not communicate with the RTU.", "Download Firmware"});
//   if (result.Programmed()) ...
#include <cstdint>
#include <optional>
#include <string>

#include "comms/KorvaneV2Comms.h"
#include "comms/RtuRequest.h"

namespace Korvane32 {

struct FlashImage {
  std::uint64_t size = 0;
  std::uint16_t crc = 0;  // the firmware file CRC of the whole file
  // The length in 16-byte paragraphs, rounded up, as the request carries it.
  std::uint16_t Paragraphs() const;
};

// Size and CRC of the file; nullopt when it cannot be opened.
std::optional<FlashImage> ReadFlashImage(const std::string& path);

// The request to korvaneV2Comms::rtuAddress (or `destination` when given):
// flash segment, staging address and paragraphs, each high byte first, and
// the CRC when given (length byte 16 with it, 14 without).
RtuRequest ProgramFlashRequest(const korvaneV2Comms& comms, std::uint16_t segment, std::uint16_t staging,
                               std::uint16_t paragraphs, std::optional<std::uint16_t> crc,
                               std::optional<int> destination = std::nullopt);

// What is asked after each exchange that brought no reply without data.
struct FlashRetryQuestion {
  std::string text;
  std::string caption;
  bool logChoice = false;  // log the failure and the answer ("  Abort", "  Retry", "  Ignore") at WARN
};

struct FlashResult {
  bool aborted = false;       // the user answered Abort
  bool acknowledged = false;  // a reply without data (length byte 8) came
  std::optional<std::uint8_t> replyCode;  // function code of the last reply, when one came
  // Acknowledged with a Simple Ack: the RTU programs its flash and restarts.
  bool Programmed() const { return acknowledged && replyCode == 0; }
  bool Negative() const { return replyCode && *replyCode != 0; }
};

// Sends the request (exchange `flags`) until a reply without data comes;
// after each other outcome asks `question` (Abort, Retry, Ignore): Retry
// sends again, Ignore and Abort end the loop.
FlashResult SendProgramFlash(korvaneV2Comms& comms, RtuRequest& request, unsigned flags,
                             const FlashRetryQuestion& question);

// Reads up to 7 bytes within `seconds` into the link's reply buffer (cleared
// first) and returns how many came.
int ReadRestartGreeting(korvaneV2Comms& comms, int seconds);
// The restarted RTU greets with a frame that reads "OK" in its 4th and 5th
// bytes; RTUs that send one byte more ahead of it put it a byte later, and
// that greeting counts too.
bool GreetingSaysOk(const std::uint8_t* greeting);
bool GreetingSaysOk(const korvaneV2Comms& comms);

}  // namespace Korvane32
