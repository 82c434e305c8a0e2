#include "config/PortListModel.h"

#include <cstdio>

#include "config/PortConfigModel.h"
#include "config/tables/PortTables.h"
#include "shell/ProgramLogger.h"

namespace Korvane32 {

namespace {

constexpr std::uint32_t kStandardRates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr int kFifthLevel = 5;

// Column starts in pixels.
constexpr int kSlotColumn = 100;
constexpr int kTypeColumn = 170;
constexpr int kBaudColumn = 265;
constexpr int kProtocolColumn = 340;
constexpr int kAccessColumn = 470;

std::string SpeedText(const PortRecord& record) {
  if (record.portType == kPortTypeEther) return "  N/A";
  for (std::uint32_t rate : kStandardRates)
    if (record.baudRate == rate) return std::to_string(rate);
  return "N/A";
}

std::string AccessText(std::uint8_t level) {
  std::string text = "  Level " + std::to_string(level);
  if (level == 0) text += " (Unlimited)";
  if (level >= kFifthLevel) text += " (No access)";
  return text;
}

}  // namespace

int FixedPitchWidth(std::string_view text) { return static_cast<int>(text.size()) * 7; }

PortListModel::PortListModel(PortWorkTables& work, TextMeasure measure)
    : ConfigDialogModel("Site Port List"), work(work), measure(std::move(measure)) {
  AddLabel(-1, kHeader);
  for (int n = 0; n < kPortCount; ++n) {
    AddButton(kFirstPortButton + n, std::to_string(n + 1));
    AddReadOnly(kFirstLine + n);
    FormatLine(n);
  }
}

std::string PortListModel::PadToWidth(const TextMeasure& measure, std::string_view line, int width) {
  std::string padded(line);
  std::string blanks;
  // Each blank widens the line, so this ends; the bound guards a measure
  // that gives blanks no width.
  while (measure(padded) < width && blanks.size() < static_cast<std::size_t>(width)) {
    padded += ' ';
    blanks += ' ';
  }
  return blanks;
}

std::string PortListModel::FormatPortLine(const PortRecord& record, const TextMeasure& measure) {
  if (record.portType == kPortUnused) return " ";
  std::string line = PortModuleName(record.moduleCode);
  auto column = [&](int pixels, const std::string& text) {
    line += PadToWidth(measure, line, pixels);
    line += text;
  };
  char slot[8];
  std::snprintf(slot, sizeof slot, "%2u", record.slot);
  column(kSlotColumn, slot);
  column(kTypeColumn, PortTypeListName(record.portType));
  column(kBaudColumn, SpeedText(record));
  column(kProtocolColumn, PortProtocolName(record.protocol, record.protocolOptions));
  column(kAccessColumn, AccessText(record.securityLevel));
  if (line.size() > kLineLength) line.resize(kLineLength);
  return line;
}

void PortListModel::FormatLine(int n) { Mutable(kFirstLine + n).text = FormatPortLine(work.ports[n], measure); }

std::unique_ptr<PortConfigModel> PortListModel::OpenPort(int n) {
  auto model = std::make_unique<PortConfigModel>(work, n + 1);
  model->LoadRecord(work.ports[n]);
  return model;
}

void PortListModel::PortAccepted(int n) {
  const PortRecord& record = work.ports[n];
  if (record.moduleCode == 0) FreeSideRecords(work, n);
  FormatLine(n);
  KLOG_INFO("Configure port " << n + 1 << ": Security level " << int{record.securityLevel});
  KLOG_DEBUG("  Module: " << int{record.moduleCode} << ", Addr: " << int{record.slot}
                          << ", Type: " << int{record.portType} << ", Speed: " << record.baudRate);
  // The site's port record keeps no inactivity value of its own.
  KLOG_DEBUG("  Pre-Tx: " << record.preTxMs << ", Post-Tx: " << record.postTxMs
                          << ", Inact: " << 0 << ", Protocol: " << int{record.protocol});
  KLOG_DEBUG("  Responding protocols: " << int{record.protocolOptions[0]} << ", " << int{record.protocolOptions[1]}
                                        << ", " << int{record.protocolOptions[2]} << ", "
                                        << int{record.protocolOptions[3]});
}

}  // namespace Korvane32
