#pragma once
// The site window's commands on the ladder source file kept in the RTU and on
// the compiled logic there, Qt-free: Download .LL File, Upload .LL File
// details, Upload .LL File, and Compare ladder version (the header of the
// compiled logic in the RTU beside the PC's ".LLO").
#include <cstdint>
#include <functional>
#include <string>

class korvaneSiteDocument;
class korvaneV2Comms;

namespace Korvane32 {

// The three upload commands refuse a site without a real name.
bool SiteHasValidName(const korvaneSiteDocument& site);

void RunDownloadLLFile(korvaneSiteDocument& site, korvaneV2Comms& link);
void RunGetLLFileDetails(korvaneSiteDocument& site, korvaneV2Comms& link);
// `openLadder` opens the received file in the ladder editor for the site.
void RunUploadLLFile(korvaneSiteDocument& site, korvaneV2Comms& link,
                     const std::function<void(const std::string& ladderPath)>& openLadder);
void RunGetLLOFileDetails(korvaneSiteDocument& site, korvaneV2Comms& link);

// What Compare ladder version reads of a compiled logic header: name (16
// characters at 5), version (8 at 21), size (decimal text at 29), compile
// time (37) and checksum (93), both high byte first.
struct CompiledLogicSummary {
  std::string name;
  std::string version;
  long size = 0;
  std::uint32_t compileTime = 0;
  std::uint16_t checksum = 0;
  bool HoldsFile() const;
};
inline constexpr int kCompiledSummaryBytes = 128;
CompiledLogicSummary ReadCompiledLogicSummary(const std::uint8_t* header);

}  // namespace Korvane32
