#pragma once
// RTU words addressed by a 16-bit item address, written with SetMultiData
// (code 20) and read with GetMultiData (code 16, answered by SendMultiData,
// code 17). Addresses with the high byte '$' are the RTU's parameter items;
// the module, port and network tables have address ranges of their own.
//
// A block that writes a table of words feeds them to a MultiDataSender, which
// sends one request per 32 items (and the rest on Flush), each with the
// step's Abort/Retry/Ignore handling:
//
//   MultiDataSender sender(context, context.later, kPortsStepFailure);
//   sender.Add(0x2800 + 32 * k, record.moduleCode);
//   ...
//   if (!sender.Flush()) return false;   // the user aborted
#include <cstdint>
#include <string>
#include <vector>

#include "comms/MultiDataFrames.h"
#include "comms/RtuRequest.h"
#include "siteview/ConfigDownloadStep.h"

class korvaneSiteDocument;
struct MemoryConfig;

namespace Korvane32 {

class IIpAddressType;

inline constexpr std::uint8_t kParameterItemPage = '$';

constexpr std::uint16_t ParameterItem(std::uint8_t number) {
  return static_cast<std::uint16_t>(kParameterItemPage << 8 | number);
}

// Collects items and sends them in requests of `batchSize` items.
class MultiDataSender {
 public:
  MultiDataSender(ConfigDownloadContext& context, RtuRoute route, const StepFailure& failure,
                  int batchSize = kMaxItemsPerRequest);
  // False once the user has aborted a request (nothing more is sent).
  bool Add(std::uint16_t address, std::uint16_t value);
  // Sends what is left; false when the user aborted.
  bool Flush();

 private:
  ConfigDownloadContext& context;
  RtuRoute route;
  StepFailure failure;
  int batchSize;
  std::vector<MultiDataItem> pending;
  bool aborted = false;
};

// Two complete SetMultiData items ('$', N, high, low, '$', N + 1, high, low)
// for a dotted address a.b.c.d: a + 256 b, then c + 256 d. RTU type 6 and an
// empty text give two zero words. 0 on success; -1 when the text is not a
// dotted address or the checker refuses it (the output is then untouched).
int BuildIpAddressItems(std::uint8_t* out, int rtuType, std::uint8_t firstItem,
                        const IIpAddressType& checker, const std::string& text);
// The dotted text of two address items.
std::string IpAddressFromItems(std::uint16_t first, std::uint16_t second);

// Whether the system items carry the RTU's IP address, gateway and mask.
bool EthernetItemsApply(int rtuType, int firmware);
// The system parameter items of a download in their order: 14, or 20 when
// the Ethernet items apply and all three addresses of port 2 are good.
// Each value goes whole: a download first asks SystemValueTooWide.
std::vector<MultiDataItem> SystemItems(const korvaneSiteDocument& site, int rtuType, int firmware);
// The first system value outside the range its dialog keeps it in, which
// the RTU would take as another or cannot take whole (a site file may hold
// COMMS PRIORITY 3, or COMMS RETRIES 256, which its byte would keep as 0),
// as the line a download stops with; empty when every value is in range.
std::string SystemValueTooWide(const korvaneSiteDocument& site);
// Every such value, one line each, in the items' order.
std::vector<std::string> SystemValuesOutOfRange(const korvaneSiteDocument& site);

// The memory partition items in their order, with the download's units
// (`eventLogSize` is E, the event log size the download uses). Each size goes
// whole: a download first asks MemorySizeTooWide.
std::vector<MultiDataItem> MemoryItems(const MemoryConfig& memory, int rtuType, int eventLogSize);
// The first partition size the RTU's units cannot carry whole (a network
// area of 512 kB or more would set the optimise bit), as the line a download
// stops with; empty when every size fits.
std::string MemorySizeTooWide(const MemoryConfig& memory, int rtuType, int eventLogSize);
// A memory word back from its item value as an upload reads it; words 7 and
// 14 depend on words 6 and 13 of `readSoFar`, which come before them.
std::int32_t MemoryWordFromItem(int word, std::uint16_t value, int rtuType,
                                const MemoryConfig& readSoFar);

}  // namespace Korvane32
