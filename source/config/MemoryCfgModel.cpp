/*
 * Moves the RTU memory partition between the working copy and the dialog's controls. FillTransfer
 * goes from the words to the controls, ConvertCfgBuffers goes back and adds the words that depend
 * on the site, and Ok runs it only after the size fields pass their ranges. The two presets write
 * to the working copy at once and then refill the controls, without waiting for OK. The site
 * itself is only read here.
 */
#include "config/MemoryCfgModel.h"

#include <algorithm>
#include <climits>

#include "shell/ProgramLogger.h"
#include "site/KorvaneSiteDocument.h"
#include "site/SiteMemoryFigures.h"

namespace Korvane32 {

namespace {

constexpr int kRtuTypeZn31 = 6;
// This bit shares a word with the network size and with each of the two start values, so setting
// or clearing it must leave the other bits alone.
constexpr std::int32_t kFlag = MemoryConfig::kFlagBit;
constexpr std::int32_t kDefaultKb = 64;
constexpr std::int32_t kDnp3BufferKb = 5;

// Goes through unsigned so that a stored word with its top bit set prints as a large number and
// not with a minus sign.
std::string Unsigned(std::int32_t word) { return std::to_string(static_cast<std::uint32_t>(word)); }

std::int32_t WithFlag(std::int32_t word, bool set) { return set ? word | kFlag : word & ~kFlag; }

const char* Where(std::int32_t startWord) { return (startWord & kFlag) ? " flash" : " RAM"; }

// The sizes in kB: a size below 0 would reach the RTU as a huge unsigned word.
constexpr NumberRange kSizes[] = {
    {korvaneMemoryCfgModel::kEventLogs, FieldRanges::kEventLogs},
    {korvaneMemoryCfgModel::kCompiledLogic, FieldRanges::kCompiledLogic},
    {korvaneMemoryCfgModel::kNetworkBlocks, FieldRanges::kNetworkBlocks},
    {korvaneMemoryCfgModel::kImageBuffer, FieldRanges::kImageBuffer},
    {korvaneMemoryCfgModel::kFirmwareDrivers, FieldRanges::kFirmwareDrivers},
};

}  // namespace

korvaneMemoryCfgModel::korvaneMemoryCfgModel(MemoryConfig& workingConfig, const korvaneSiteDocument& site)
    : ConfigDialogModel("RTU Memory Configuration"), workingConfig(workingConfig), site(site) {
  // The edits are made from the table that Ok checks, so a size added there gets both its field
  // and its range.
  for (const NumberRange& size : kSizes) AddNumberEdit(size.id, kSizeLimit);
  AddCheck(kStoreLadderSource, "Store ladder logic source files (.LL) in RTU", false);
  AddCheck(kEventLogsExpansion, "ZN31/32/33 Exp. Memory", false);
  AddCheck(kOptimizeSpeed, "Optimize for Speed", false);
  AddCheck(kImageExpansion, "ZN31/32/33 Exp. Memory", false);
  AddButton(kOutstationDefaults, "Set defaults for an outstation");
  AddButton(kMasterStationDefaults, "Set defaults for a master station");
  AddButton(kCheckMemoryUsage, "Check memory usage");
  FillTransfer();
}

int korvaneMemoryCfgModel::RtuType() const { return site.rtuType; }

void korvaneMemoryCfgModel::FillTransfer() {
  const MemoryConfig& m = workingConfig;
  SetText(kEventLogs, Unsigned(m.eventLogSize));
  SetText(kCompiledLogic, Unsigned(m.logicSize));
  // Without the mask the speed flag would show up as part of the size.
  SetText(kNetworkBlocks, Unsigned(m.networkSize & MemoryConfig::kSizeMask));
  SetText(kImageBuffer, Unsigned(m.imageSize));
  SetText(kFirmwareDrivers, Unsigned(m.driversSize));
  SetChecked(kStoreLadderSource, m.sourceSize != 0);
  SetChecked(kOptimizeSpeed, (m.networkSize & kFlag) != 0);
  // For other RTU types both boxes show unticked whatever the start words hold, and
  // ConvertCfgBuffers leaves those words alone.
  const bool zn31 = site.rtuType == kRtuTypeZn31;
  SetChecked(kEventLogsExpansion, zn31 && (m.eventLogStart & kFlag));
  SetChecked(kImageExpansion, zn31 && (m.imageStart & kFlag));
}

// Gives 0 when the box is unticked or the site has no ladder file name of its own: a title
// beginning with "Untitled", or exactly "Uploaded". Otherwise the result is at least 1, because
// FillTransfer reads a size of 0 as "do not store" and would drop the tick.
std::int32_t korvaneMemoryCfgModel::LadderSourceKb() const {
  const std::string& title = site.GetTitle();
  if (!Checked(kStoreLadderSource) || title.starts_with("Untitled") || title == "Uploaded") return 0;
  // A ladder file that cannot be read still takes a kB.
  const auto bytes = LadderSourceBytes(site);
  return bytes ? std::max(LadderSourceKbOf(*bytes), 1) : 1;
}

void korvaneMemoryCfgModel::ConvertCfgBuffers() {
  MemoryConfig& m = workingConfig;
  // The clamp keeps the narrowing to 32 bits within range even when this runs without Ok's check:
  // a negative entry gives 0, a huge one INT_MAX.
  auto size = [this](Id id) { return static_cast<std::int32_t>(std::clamp<long long>(ReadDecimalEntry(Text(id)), 0, INT_MAX)); };
  m.eventLogSize = size(kEventLogs);
  m.logicSize = size(kCompiledLogic);
  m.networkSize = WithFlag(size(kNetworkBlocks), Checked(kOptimizeSpeed));
  m.imageSize = size(kImageBuffer);
  m.driversSize = size(kFirmwareDrivers);
  m.sourceSize = LadderSourceKb();
  // A number of directory entries, not kB; the usage summary turns it into kB.
  m.phoneEntries = PhoneEntriesUsed(site);
  m.dnp3Size = kDnp3BufferKb * Dnp3BufferCount(site);
  if (site.rtuType == kRtuTypeZn31) {
    m.eventLogStart = WithFlag(m.eventLogStart, Checked(kEventLogsExpansion));
    m.imageStart = WithFlag(m.imageStart, Checked(kImageExpansion));
  }
  LogPartition();
}

void korvaneMemoryCfgModel::LogPartition() const {
  const MemoryConfig& m = workingConfig;
  const auto u = [](std::int32_t word) { return static_cast<std::uint32_t>(word); };
  KLOG_INFO("Set memory parameters. RTU type: " << site.rtuType);
  KLOG_DEBUG("  Event log: " << u(m.eventLogSize) << " kB, Event log start: " << u(m.eventLogStart)
                             << Where(m.eventLogStart));
  KLOG_DEBUG("  Ladder code: " << u(m.logicSize) << " kB, Network block: " << u(m.networkSize) << " kB");
  KLOG_DEBUG("  PIC buffer: " << u(m.imageSize) << " kB, PIC buffer start: " << u(m.imageStart & MemoryConfig::kSizeMask)
                              << " kB" << Where(m.imageStart));
  KLOG_DEBUG("  Drivers: " << u(m.driversSize) << "kB, Ladder edit: " << u(m.sourceSize)
                           << "kB, DNP3 buffer: " << u(m.dnp3Size) << " kB");
}

// `networkKb` carries no flag, so a preset also switches "Optimize for Speed" off. The ladder
// source, phone, DNP3 and start words are not touched, and the refill sets their boxes back to
// what those words hold, dropping ticks not yet converted.
void korvaneMemoryCfgModel::SetDefaults(std::int32_t networkKb) {
  MemoryConfig& m = workingConfig;
  m.eventLogSize = kDefaultKb;
  m.logicSize = kDefaultKb;
  m.networkSize = networkKb;
  m.imageSize = 0;
  m.driversSize = 0;
  FillTransfer();
}

void korvaneMemoryCfgModel::SetOutstationDefaults() { SetDefaults(0); }
void korvaneMemoryCfgModel::SetMasterStationDefaults() { SetDefaults(kDefaultKb); }

FieldFailure korvaneMemoryCfgModel::OptimizeSpeedWarning() {
  return FieldFailure{"Network Hardware Registers cannot be\naccessed when this option is enabled.", "Optimize Speed",
                      0, platform::MB_ICONEXCLAMATION};
}

Refusal korvaneMemoryCfgModel::Ok() {
  // A refusal returns before the conversion, so the working copy keeps its former words.
  if (Refusal refused = FirstOutOfRange(*this, kSizes, caption)) return refused;
  ConvertCfgBuffers();
  return std::nullopt;
}

Refusal korvaneMemoryCfgModel::Command(int id) {
  if (id == kOutstationDefaults) SetOutstationDefaults();
  if (id == kMasterStationDefaults) SetMasterStationDefaults();
  // The other buttons, kCheckMemoryUsage among them, change nothing in the model.
  return std::nullopt;
}

}  // namespace Korvane32
