#include "config/PortListModel.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "config/PortConfigModel.h"
#include "config/tables/PortTables.h"
#include "shell/ProgramLogger.h"

namespace Korvane32 {

namespace {

constexpr std::uint32_t kStandardRates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr int kFifthLevel = 5;

// Column starts in pixels: module, slot, type, baud, protocol, access.
constexpr int kColumns[] = {0, 100, 170, 265, 340, 470};

// The blanks every Access text begins with.
constexpr const char* kAccessLead = "  ";

std::string SpeedText(const PortRecord& record) {
  if (record.portType == kPortTypeEther) return "  N/A";
  for (std::uint32_t rate : kStandardRates)
    if (record.baudRate == rate) return std::to_string(rate);
  return "N/A";
}

std::string AccessText(std::uint8_t level) {
  std::string text = std::string(kAccessLead) + "Level " + std::to_string(level);
  if (level == 0) text += " (Unlimited)";
  if (level >= kFifthLevel) text += " (No access)";
  return text;
}

}  // namespace

int FixedPitchWidth(std::string_view text) { return static_cast<int>(text.size()) * 7; }

PortListModel::PortListModel(PortWorkTables& work, TextMeasure measure)
    : ConfigDialogModel("Site Port List"), work(work), measure(std::move(measure)) {
  AddLabel(-1, LineCaptions(this->measure));
  for (int n = 0; n < kPortCount; ++n) {
    AddButton(kFirstPortButton + n, std::to_string(n + 1));
    AddReadOnly(kFirstLine + n);
    FormatLine(n);
  }
}

std::string PortListModel::PadToWidth(const TextMeasure& measure, std::string_view line, int width) {
  std::string padded(line);
  const auto reaches = [&](int blanks) {
    padded.resize(line.size() + static_cast<std::size_t>(blanks), ' ');
    return measure(padded) >= width;
  };
  const int start = measure(line);
  if (start >= width || width <= 0) return {};
  // The fewest blanks that reach the width, at most `width` of them (a
  // measure may give blanks no width). Guessed from a blank's width and
  // checked beside the guess: a few measurements where adding one blank at
  // a time took one a blank, with the same result for a measure that
  // grows with the text.
  const int blank = measure(" ");
  const int missing = width - start;
  int count = blank > 0 ? std::clamp((missing + blank - 1) / blank, 1, width) : width;
  if (reaches(count)) {
    while (count > 1 && reaches(count - 1)) --count;
  } else {
    while (count < width && !reaches(count + 1)) ++count;
    count = std::min(count + 1, width);
  }
  return std::string(static_cast<std::size_t>(count), ' ');
}

std::string PortListModel::FormatPortLine(const PortRecord& record, const TextMeasure& measure) {
  if (record.portType == kPortUnused) return " ";
  char slot[8];
  std::snprintf(slot, sizeof slot, "%2u", record.slot);
  // Not cut to a line buffer: in a font with narrow blanks the padding
  // alone is longer than one, and the Access column would be lost. The
  // padding is bounded by the column positions, so the line is too.
  return InColumns(measure, {PortModuleName(record.moduleCode), slot, PortTypeListName(record.portType),
                                         SpeedText(record),
                                         PortProtocolName(record.protocol, record.protocolOptions),
                                         AccessText(record.securityLevel)});
}

std::string PortListModel::InColumns(const TextMeasure& measure, const std::vector<std::string>& fields) {
  return InColumns(measure, kColumns, fields);
}

std::string PortListModel::InColumns(const TextMeasure& measure, std::span<const int> columns,
                                     const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size() && i < columns.size(); ++i) {
    line += PadToWidth(measure, line, columns[i]);
    line += fields[i];
  }
  return line;
}

std::vector<int> PortListModel::ColumnsOf(const TextMeasure& measure, const std::vector<std::vector<std::string>>& rows,
                                          int stop) {
  std::size_t count = 0;
  for (const auto& row : rows) count = std::max(count, row.size());
  std::vector<int> columns;
  if (count > 0) columns.push_back(0);
  const int overshoot = measure(" ");
  for (std::size_t c = 1; c < count; ++c) {
    int end = columns.back();
    for (const auto& row : rows)
      if (row.size() >= c) end = std::max(end, columns.back() + overshoot + measure(row[c - 1]));
    columns.push_back(stop > 0 ? (end / stop + 1) * stop : end);
  }
  return columns;
}

std::vector<std::string> PortListModel::HeaderWords(std::string_view header) {
  std::vector<std::string> words;
  while (!header.empty()) {
    const std::size_t start = header.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    header.remove_prefix(start);
    const std::size_t end = header.find(' ');
    words.emplace_back(header.substr(0, end));
    header.remove_prefix(end == std::string_view::npos ? header.size() : end);
  }
  return words;
}

std::string PortListModel::LineCaptions(const TextMeasure& measure) {
  // The header's words after "Port", which stands over the buttons; the
  // Access caption over the level, after the blanks its texts begin with.
  std::vector<std::string> words = HeaderWords(kHeader);
  if (!words.empty()) words.erase(words.begin());
  if (!words.empty()) words.back().insert(0, kAccessLead);
  return InColumns(measure, words);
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
