#pragma once
// Online monitoring of the ladder page on screen: one Get Multi Network
// Data request (function code 18) for every register the page's contacts,
// compares, masks, edges, timers and coils use, sent on each tick of the
// ladder window's timer 52; the reply's values are put under the elements,
// the power flow through the rungs is evaluated, and what the window shows
// over the page is kept as a list of texts (live values, powered cells in
// the highlight colour). Nothing is written to the RTU.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ladder/LadderPageStream.h"
#include "monitor/PollingWindow.h"
#include "shell/AppSettings.h"

class LadderLogicDocument;

namespace Korvane32 {

inline constexpr int kMaxMonitorRegisters = 100;
inline constexpr int kMaxMonitorItems = 82;  // the length byte: 3 x 82 + 9 = 255
inline constexpr const char* kMissingValue = "??????";

// How many operands of an element are monitored (parameters 0 and 1).
int MonitoredOperandCount(std::uint8_t code);
// Whether an element passes power for its values (a = value 0, b = value 1).
bool EvalContact(std::uint8_t code, std::uint32_t a, std::uint32_t b, const FUNCTYPE& cell);

// The register views' integer formats the live values follow.
struct LiveFormat {
  bool signedOrLong = false;
  bool hex = false;
  bool operator==(const LiveFormat&) const = default;
};

// One cell after a poll.
struct MonitoredCell {
  std::uint8_t code = 16;
  std::uint32_t value0 = 0;
  std::uint32_t value1 = 0;
  bool valid0 = true;
  bool valid1 = true;
  bool operator==(const MonitoredCell&) const = default;
};

// A text the window writes over the page: at character x of screen line y,
// in the highlight colour or white, on black.
struct MonitorText {
  int x = 0;
  int y = 0;
  std::string text;
  bool highlight = false;
  bool operator==(const MonitorText&) const = default;
};

class LadderPageMonitor : public PollingWindow {
 public:
  using Grid = std::array<std::array<bool, LadderPageStream::kColumns>, LadderPageStream::kPageRows>;

  LadderPageMonitor(LinkPoller& poller, IPollTimer& timer, const LadderLogicDocument& document,
                    const AppSettings* app);
  ~LadderPageMonitor() override;

  // The request for the page shown now (destination: the link's RTU now).
  // Nothing shows live until a poll of it is answered.
  void BuildRequest();
  // Frame bytes 1 onward, without the CRC: 7 + 3n bytes.
  const std::vector<std::uint8_t>& Request() const { return request; }
  // Reads a reply frame (from byte 0, `received` bytes in the buffer) into
  // the cells' values and the power flow, then lays out Overlay().
  void ShowReply(const std::uint8_t* reply, int received);

  const MonitoredCell& Cell(int row, int column) const { return cells[row][column]; }
  const Grid& Power() const { return power; }
  // What the last good poll drew; empty before one, after a failed poll,
  // once the values are stale and after the request was built again.
  const std::vector<MonitorText>& Overlay() const { return overlay; }
  // Goes up whenever Overlay() may have changed: a poll that finds what the
  // overlay was drawn from unchanged leaves both as they are.
  int OverlayVersion() const { return overlayVersion; }
  void SetFormat(LiveFormat format) { this->format = format; }

  // The previous values of the edge, change-detect and periodic-timer
  // contacts, one per cell position, shared by all ladder windows.
  static void ClearPreviousValues();

 protected:
  PollJob StartPoll() override;
  // Values too old to show as live go, with the power flow.
  void WentStale() override { Clear(); }

 private:
  // No live values and no power flow.
  void Clear();
  struct Operand;
  void ReadOperand(const PARAMETER& parameter, int& nextItem, int items, const std::uint8_t* reply, int received,
                   bool longConstant, std::uint32_t& value, bool& valid) const;
  bool PowerIn(int row, int column) const;
  // What Draw() reads, as of the last drawing.
  struct DrawnFrom;
  bool DrawnFromNow() const;
  void Draw();
  std::string ValueText(const PARAMETER& parameter, std::uint32_t value, bool valid, int typeOf) const;

  const LadderLogicDocument& document;
  const AppSettings* app;
  LiveFormat format;
  std::vector<std::uint8_t> request;
  std::vector<int> operandItem;  // per monitored register operand: its item; -1 beyond the limits
  std::array<std::array<MonitoredCell, LadderPageStream::kColumns>, LadderPageStream::kPageRows> cells{};
  Grid power{};
  std::vector<MonitorText> overlay;
  int overlayVersion = 0;
  std::unique_ptr<DrawnFrom> drawnFrom;
  int requestsBuilt = 0;
};

}  // namespace Korvane32
