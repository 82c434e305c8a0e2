/*
 * Asks the RTU for the registers of the ladder page on view, works out which cells carry power and
 * builds the overlay of cell texts and live values. BuildRequest and ShowReply walk the grid in
 * the same order, column by column and top to bottom, and operandItem ties the operands met on
 * that walk to the items of the request; a change to one walk needs the same change in the other.
 * Draw runs only when something it draws from has changed. Once the request is rebuilt, a reply to
 * the older one is ignored.
 */
#include "monitor/LadderPageMonitor.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

#include "comms/RtuFrame.h"
#include "comms/RtuStatus.h"
#include "ladder/ElementCodes.h"
#include "ladder/LadderCellText.h"
#include "ladder/LadderLogicDocument.h"
#include "ladder/ParameterText.h"
#include "ladder/TypeCheck.h"

namespace Korvane32 {

namespace {

constexpr int kRows = LadderPageStream::kPageRows;
constexpr int kColumns = LadderPageStream::kColumns;
constexpr std::uint8_t kGetMultiNetworkData = 18;
constexpr int kValueWidth = 12;

using ladder_screen::CellX;
using ladder_screen::CellY;
using E = LadderFuncCode;

// Kept across polls and windows for the edges, change detects and periodic timers.
std::uint32_t previousValues[kRows][kColumns] = {};

bool IsLong(const PARAMETER& p) { return p.kind == kParamFloatRegister || p.kind == kParamLongRegister; }

// The register a parameter reads, with its item type byte; -1 for an
// operand that is not read from the RTU.
int MonitoredRegister(const PARAMETER& p, int& type) {
  type = 0;
  if (p.kind < 1 || p.kind > 68 || IsIndirectParameter(p)) return -1;
  const int address = p.RegisterAddress(&type, p.kind - 1);
  // The highest address let through is 65534, so that the second register of a 32-bit value, at
  // address + 1, still fits the 16 bits of a request item.
  if (address < 0 || address > 0xFFFF - 1) return -1;
  return address;
}

float AsFloat(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::uint32_t FloatBits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// A constant operand's value: integers as they are, 32-bit constants from
// the parameter's bytes 1 to 4.
bool ConstantValue(const PARAMETER& p, bool secondOperand, std::uint32_t& value) {
  if (p.kind == kParamIntConst || p.kind == 49) {
    value = static_cast<std::uint32_t>(p.value);
    return true;
  }
  if (p.kind == kParamLongConst) {
    value = static_cast<std::uint32_t>(p.LongConstant());
    return true;
  }
  // A float constant is accepted as the second operand alone; as the first it is reported as not
  // valid.
  if (secondOperand && p.kind == kParamFloatConst) {
    value = FloatBits(p.FloatConstant());
    return true;
  }
  return false;
}

std::uint32_t MaskOf(const PARAMETER& p) {
  return p.kind == kParamLongConst ? static_cast<std::uint32_t>(p.LongConstant()) : static_cast<std::uint32_t>(p.value);
}

bool FloatCompare(std::uint8_t code, float a, float b) {
  switch (static_cast<E>(code)) {
    case E::LessThan: return a < b;
    case E::LessOrEqual: return a <= b;
    case E::Equal: return a == b;
    case E::GreaterOrEqual: return a >= b;
    case E::GreaterThan: return a > b;
    case E::NotEqual: return a != b;
    default: return false;
  }
}

// The page's operands as the compiler classes them; a formal parameter is
// never read from the RTU, so its class does not matter here.
class PageTypes : public TypeCheck {
 public:
  int fb_param_type(PARAMETER*) override { return kTypeNone; }
};

int TypeOf(const PARAMETER& p, int wanted) {
  PARAMETER copy = p;  // type_check may convert a constant in place
  PageTypes check;
  return check.type_check(&copy, wanted);
}

// These cells show their first operand alone. The edges and ChangeDetect are polled too, but are
// in neither this list nor the next and get no value text; OnDelay and OffDelay have a second
// operand that is compared but not shown.
bool ValueOnLine3(std::uint8_t code) {
  switch (static_cast<E>(code)) {
    case E::NormallyOpen: case E::NormallyClosed:
    case E::MaskOr: case E::MaskAnd: case E::MaskNor: case E::MaskNand:
    case E::PeriodicTimer: case E::OnDelay: case E::OffDelay:
    case E::Coil: case E::NegatedCoil: case E::SetCoil: case E::ResetCoil:
    case E::Increment: case E::Decrement:
      return true;
    default:
      return false;
  }
}

bool ValuesOnLines1And3(std::uint8_t code) {
  switch (static_cast<E>(code)) {
    case E::LessThan: case E::LessOrEqual: case E::Equal: case E::GreaterOrEqual: case E::GreaterThan:
    case E::NotEqual: case E::Copy:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Sets how many operands BuildRequest asks for and ShowReply takes, so a new code needs its entry
// here before it can show a value.
int MonitoredOperandCount(std::uint8_t code) {
  switch (static_cast<E>(code)) {
    case E::NormallyOpen: case E::NormallyClosed:
    case E::MaskOr: case E::MaskAnd: case E::MaskNor: case E::MaskNand:
    case E::PositiveEdge: case E::NegativeEdge: case E::PeriodicTimer:
    case E::Coil: case E::NegatedCoil: case E::SetCoil: case E::ResetCoil:
    case E::Increment: case E::Decrement: case E::ChangeDetect:
      return 1;
    case E::LessThan: case E::LessOrEqual: case E::Equal: case E::GreaterOrEqual: case E::GreaterThan:
    case E::OnDelay: case E::OffDelay: case E::NotEqual: case E::Copy:
      return 2;
    default:
      return 0;
  }
}

// Tells whether the cell itself passes power, leaving the incoming power to the caller. `a` is the
// first operand; `b` is the second, or for the edges, PeriodicTimer and ChangeDetect the first
// operand's value from the reply before. Codes not listed, such as the coils, give true, so their
// power is what reaches them.
bool EvalContact(std::uint8_t code, std::uint32_t a, std::uint32_t b, const FUNCTYPE& cell) {
  const PARAMETER& p0 = cell.param[0];
  const PARAMETER& p1 = cell.param[1];
  if (p0.kind == kParamFloatRegister) {
    // Integer constants are converted by value, so 5 compares as 5.0; the bits of other second
    // operands are taken as a float as they stand.
    const bool integer = p1.kind == kParamIntConst || p1.kind == 49 || p1.kind == kParamLongConst;
    return FloatCompare(code, AsFloat(a), integer ? static_cast<float>(static_cast<std::int32_t>(b)) : AsFloat(b));
  }
  const std::uint32_t bit = 1u << (p0.sub1 & 31);
  const std::uint32_t mask = MaskOf(p1);
  switch (static_cast<E>(code)) {
    case E::NormallyOpen: return (a & bit) != 0;
    case E::NormallyClosed: return (a & bit) == 0;
    // These comparisons are unsigned: the word 0xFFFF counts as 65535 and is greater than 1.
    case E::LessThan: return a < b;
    case E::LessOrEqual: return a <= b;
    case E::Equal: case E::OnDelay: return a == b;
    case E::GreaterOrEqual: return a >= b;
    case E::GreaterThan: return a > b;
    case E::MaskOr: return (a & mask) != 0;
    case E::MaskAnd: return (a & mask) == mask;
    case E::MaskNor: return (a & mask) == 0;
    case E::MaskNand: return (a & mask) != mask;
    // Rising means set now and clear before: for bit 3, a = 0x0C and b = 0x04 leave 0x08, which is
    // that bit.
    case E::PositiveEdge: return (a & ~b & bit) != 0;
    case E::NegativeEdge: return (~a & b & bit) != 0;
    case E::Comment: return false;
    // True when the value has dropped since the last reply, as from 9 to 2.
    case E::PeriodicTimer: return static_cast<std::int32_t>(a) < static_cast<std::int32_t>(b);
    // A bit operand is compared in its own bit, so changes elsewhere in its register do not count.
    case E::ChangeDetect: return TypeOf(p0, 1) == kTypeBit ? ((a ^ b) & bit) != 0 : a != b;
    case E::OffDelay: case E::NotEqual: return a != b;
    default: return true;
  }
}

// Everything the overlay's texts are made of: the page's cells, the
// settings their texts follow, the live values, the power flow and the
// value format. A poll that changes none of it is drawn already.
struct LadderPageMonitor::DrawnFrom {
  using Page = std::array<std::array<FUNCTYPE, kColumns>, kRows>;
  using Carry = std::array<bool, LadderPageStream::kInputColumns>;
  using Settings = std::array<int, 3>;

  static Settings SettingsOf(const AppSettings* app) {
    return app ? Settings{app->showLabels, app->iecRegisterNames, app->lineDrawChars} : Settings{};
  }
  static const IProjectLookup* ProjectOf(const AppSettings* app) { return app ? app->OpenProject() : nullptr; }

  // Take and Matches must cover the same members: one that is copied but not compared would let a
  // change go undrawn. The grid is copied as raw bytes because Matches compares raw bytes, any
  // padding included.
  void Take(const LadderPageMonitor& monitor) {
    const LadderPageStream& stream = monitor.document.stream;
    std::memcpy(page.data(), stream.grid, sizeof page);
    std::memcpy(carryIn.data(), stream.carryInLinks, sizeof carryIn);
    currentPage = stream.currentPage;
    settings = SettingsOf(monitor.app);
    project = ProjectOf(monitor.app);
    cells = monitor.cells;
    power = monitor.power;
    format = monitor.format;
    requestsBuilt = monitor.requestsBuilt;
  }

  bool Matches(const LadderPageMonitor& monitor) const {
    const LadderPageStream& stream = monitor.document.stream;
    return requestsBuilt == monitor.requestsBuilt && format == monitor.format && power == monitor.power &&
           cells == monitor.cells && settings == SettingsOf(monitor.app) && project == ProjectOf(monitor.app) &&
           currentPage == stream.currentPage && std::memcmp(carryIn.data(), stream.carryInLinks, sizeof carryIn) == 0 &&
           std::memcmp(page.data(), stream.grid, sizeof page) == 0;
  }

  Page page;
  Carry carryIn;
  int currentPage = 0;
  Settings settings{};
  const IProjectLookup* project = nullptr;
  decltype(LadderPageMonitor::cells) cells;
  Grid power;
  LiveFormat format;
  int requestsBuilt = 0;
};

LadderPageMonitor::LadderPageMonitor(LinkPoller& poller, IPollTimer& timer, const LadderLogicDocument& document,
                                     const AppSettings* app)
    : PollingWindow(poller, timer, kOnlineViewTimer, Form::kPage), document(document), app(app) {}

// Defaulted here, where DrawnFrom is a complete type, because the unique_ptr that holds it has to
// delete it.
LadderPageMonitor::~LadderPageMonitor() = default;

void LadderPageMonitor::ClearPreviousValues() { std::memset(previousValues, 0, sizeof previousValues); }

// Clear empties the overlay but leaves drawnFrom alone, so an empty overlay must count as not
// drawn even if the rest matches.
bool LadderPageMonitor::DrawnFromNow() const { return drawnFrom && !overlay.empty() && drawnFrom->Matches(*this); }

void LadderPageMonitor::BuildRequest() {
  ++requestsBuilt;
  Clear();
  std::vector<std::pair<int, int>> items;  // (type byte, register)
  // Gives the index of a request item, sharing one item between equal registers: operands on
  // registers 5, 7 and 5 of one type make two items and the entries 0, 1, 0. Past either limit it
  // gives -1, which is still stored so that later entries keep their places.
  const auto itemOf = [&](int type, int address) {
    if (operandItem.size() >= kMaxMonitorRegisters) return -1;
    const auto found = std::find(items.begin(), items.end(), std::pair{type, address});
    if (found != items.end()) return static_cast<int>(found - items.begin());
    if (items.size() >= kMaxMonitorItems) return -1;
    items.emplace_back(type, address);
    return static_cast<int>(items.size()) - 1;
  };
  operandItem.clear();
  const auto& grid = document.stream.grid;
  for (int column = 0; column < kColumns; ++column)
    for (int row = 0; row < kRows; ++row) {
      const FUNCTYPE& cell = grid[row][column];
      for (int j = 0; j < MonitoredOperandCount(cell.code); ++j) {
        int type = 0;
        const int address = MonitoredRegister(cell.param[j], type);
        if (address < 0) continue;
        operandItem.push_back(itemOf(type, address));
        // A 32-bit value takes two entries, its own register's and then the next one's;
        // ReadOperand reads them as low and high word in this order.
        if (IsLong(cell.param[j])) operandItem.push_back(itemOf(type, address + 1));
      }
    }
  const auto n = static_cast<std::uint8_t>(items.size());
  const auto pc = static_cast<std::uint8_t>(comms.PcAddress());
  // The length byte is two more than the bytes put together here: 2 items make 13 bytes and a
  // length of 15. It has to fit 8 bits, so n may not go above 82.
  request = {static_cast<std::uint8_t>(comms.RtuAddress()), static_cast<std::uint8_t>(3 * n + 9), pc, 0, pc,
             kGetMultiNetworkData, n};
  for (const auto& [type, address] : items) {
    request.push_back(static_cast<std::uint8_t>(type));
    request.push_back(static_cast<std::uint8_t>(address >> 8));
    request.push_back(static_cast<std::uint8_t>(address));
  }
}

PollJob LadderPageMonitor::StartPoll() {
  if (request.empty()) BuildRequest();
  struct Poll {
    std::vector<std::uint8_t> request;
    std::array<std::uint8_t, kMaxFrameSize> reply{};
  };
  // Both lambdas hold this block, so a rebuild of the member `request` while the poll runs does
  // not disturb the bytes in use.
  auto poll = std::make_shared<Poll>(Poll{request, {}});
  return {[poll](int done, bool) -> std::optional<PollStep> {
            if (done > 0) return std::nullopt;
            return PollStep::Request(poll->request.data(), static_cast<int>(poll->request.size()), poll->reply.data());
          },
          [this, poll, built = requestsBuilt](bool answered) {
            // A reply to the request of another page (or an earlier Debug
            // On) is not this page's.
            if (built != requestsBuilt) return true;
            // Until the RTU answers for this page nothing shows live: no
            // values, no power flow.
            if (answered)
              ShowReply(poll->reply.data(), kMaxFrameSize);
            else
              Clear();
            return true;
          }};
}

void LadderPageMonitor::Clear() {
  if (!overlay.empty()) ++overlayVersion;
  overlay.clear();
  power = {};
}

// Operand `parameter` into `value`: from the reply's items when it is a
// register (taking its item entries in step with BuildRequest), else from
// a constant.
void LadderPageMonitor::ReadOperand(const PARAMETER& parameter, int& nextItem, int items, const std::uint8_t* reply,
                                    int received, bool secondOperand, std::uint32_t& value, bool& valid) const {
  int type = 0;
  // The same test as in BuildRequest: an operand refused there has no entries, so nextItem must
  // not move for it.
  if (MonitoredRegister(parameter, type) < 0) {
    valid = ConstantValue(parameter, secondOperand, value);
    if (!valid) value = 0;
    return;
  }
  const auto item = [&](int& index) {
    // An entry of -1, or an item past those the reply carries, makes the operand invalid, yet the
    // index moves on to keep later operands in step. On this path `valid` is only ever cleared, so
    // the caller has to pass it in as true. Item k has its word at byte 11 + 5k: item 2 at 21.
    const int k = index < static_cast<int>(operandItem.size()) ? operandItem[index] : -1;
    ++index;
    if (k < 0 || k >= items) valid = false;
    return k < 0 ? std::uint16_t{0} : ReplyDataWord(reply, received, 11 + 5 * k);
  };
  const std::uint16_t low = item(nextItem);
  // Low word first: 0x1234 and then 0x0001 make 0x00011234.
  if (IsLong(parameter))
    value = static_cast<std::uint32_t>(item(nextItem)) << 16 | low;
  else if (parameter.kind == kParamModuleInfo)
    value = parameter.sub2 == 0 ? low >> 8 : low & 0xFF;
  else
    value = low;
}

void LadderPageMonitor::ShowReply(const std::uint8_t* reply, int received) {
  // The items the frame really carries bound what its count byte claims.
  const int length = received > 2 ? FrameLength(reply) : 0;
  // The first item is complete at length 14 and each further one takes 5: length 19 gives 2 items,
  // 18 gives 1 and anything below 14 none.
  const int carried = length >= 14 ? (length - 14) / 5 + 1 : 0;
  const int items = std::min<int>(ReplyDataByte(reply, received, 7), carried);
  const auto& grid = document.stream.grid;
  int nextItem = 0;
  power = {};
  for (int column = 0; column < kColumns; ++column)
    for (int row = 0; row < kRows; ++row) {
      const FUNCTYPE& cell = grid[row][column];
      MonitoredCell& live = cells[row][column];
      live = {cell.code};
      const int operands = MonitoredOperandCount(cell.code);
      if (operands >= 1) {
        ReadOperand(cell.param[0], nextItem, items, reply, received, false, live.value0, live.valid0);
        if (cell.code == E::PositiveEdge || cell.code == E::NegativeEdge || cell.code == E::PeriodicTimer ||
            cell.code == E::ChangeDetect) {
          // The old value is taken out before the new one goes in. An edge can thus be lit for one
          // reply: at the next, with the value unchanged, old and new are equal.
          live.value1 = previousValues[row][column];
          previousValues[row][column] = live.value0;
        }
      }
      if (operands == 2) ReadOperand(cell.param[1], nextItem, items, reply, received, true, live.value1, live.valid1);
      // PowerIn reads cells to the left and above, so their power must be settled first; this is
      // why the loops go by column and then by row. OnDelay does not depend on incoming power.
      power[row][column] = EvalContact(cell.code, live.value0, live.value1, cell) && live.valid0 && live.valid1 &&
                           (cell.code == E::OnDelay || PowerIn(row, column));
    }
  if (!DrawnFromNow()) Draw();
}

bool LadderPageMonitor::PowerIn(int row, int column) const {
  const auto& grid = document.stream.grid;
  const FUNCTYPE& cell = grid[row][column];
  if (cell.code == E::OffDelay) return true;
  // An EmptyIn cell takes power from above, not from the left: the cell over it must be EmptyIn or
  // Horizontal, have links and carry power.
  if (cell.code == E::EmptyIn) {
    if (row == 0) return false;
    const FUNCTYPE& above = grid[row - 1][column];
    return (above.code == E::EmptyIn || above.code == E::Horizontal) && above.links != 0 && power[row - 1][column];
  }
  if (column == 0) return true;
  // Climbs past linked cells in the column to the left and takes the power of the topmost: with
  // links set in rows 0 and 1, row 2 reads row 0.
  int from = row;
  while (from > 0 && grid[from - 1][column - 1].links != 0) --from;
  return power[from][column - 1];
}

std::string LadderPageMonitor::ValueText(const PARAMETER& parameter, std::uint32_t value, bool valid,
                                         int type) const {
  if (!valid) return CentreText(kMissingValue, kValueWidth);
  char text[48];
  if (type == kTypeBit) {
    std::snprintf(text, sizeof text, "%u", (value & (1u << (parameter.sub1 & 31))) != 0 ? 1u : 0u);
  } else if (type == kTypeFloat) {
    std::snprintf(text, sizeof text, "%6.4g", static_cast<double>(AsFloat(value)));
  } else if (type == kTypeLong) {
    if (format.signedOrLong)
      std::snprintf(text, sizeof text, "%ld", static_cast<long>(static_cast<std::int32_t>(value)));
    else
      std::snprintf(text, sizeof text, format.hex ? "%lx" : "%lu", static_cast<unsigned long>(value));
  } else {
    // The word 0xFFFE shows as -2 with signedOrLong set, else as fffe in hex or as 65534;
    // signedOrLong is tested first, so hex has no effect beside it.
    const auto word = static_cast<std::uint16_t>(value);
    if (format.signedOrLong)
      std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<std::int16_t>(word)));
    else
      std::snprintf(text, sizeof text, format.hex ? "%x" : "%u", static_cast<unsigned>(word));
  }
  return CentreText(text, kValueWidth);
}

void LadderPageMonitor::Draw() {
  ++overlayVersion;
  overlay.clear();
  const bool plain = app != nullptr && app->lineDrawChars != 0;
  // The left rail is lit on every line. The tees are added after the bars at the same places, and
  // the values after their cell's text, so drawing in list order leaves the later entry on top.
  for (int line = 0; line < ladder_screen::kCellHeight * kRows; ++line)
    overlay.push_back({0, line, plain ? "|" : std::string(1, ladder_screen::kVertical), true});
  for (int row = 0; row < kRows; ++row)
    overlay.push_back({0, CellY(row) + ladder_screen::kSymbolLine, plain ? "+" : std::string(1, ladder_screen::kTeeRight),
                       true});
  const LadderCellText texts(document, app);
  const auto& grid = document.stream.grid;
  for (int column = 0; column < kColumns; ++column)
    for (int row = 0; row < kRows; ++row) {
      const bool lit = power[row][column];
      const CellLines lines = texts.FuncParamText(row, column);
      for (int k = 0; k < ladder_screen::kCellHeight; ++k) overlay.push_back({CellX(column), CellY(row) + k, lines[k], lit});
      const FUNCTYPE& cell = grid[row][column];
      const MonitoredCell& live = cells[row][column];
      const int x = CellX(column);
      if (ValueOnLine3(cell.code)) {
        overlay.push_back({x, CellY(row) + 3, ValueText(cell.param[0], live.value0, live.valid0, TypeOf(cell.param[0], 0)), lit});
      } else if (ValuesOnLines1And3(cell.code)) {
        overlay.push_back({x, CellY(row) + 1, ValueText(cell.param[0], live.value0, live.valid0, TypeOf(cell.param[0], 0)), lit});
        const int kind = cell.param[1].kind;
        // The second operand's type comes from its kind alone and has no bit case; kinds not named
        // here are shown as a 16-bit number.
        const int type = kind == kParamFloatRegister || kind == kParamFloatConst ? kTypeFloat
                         : kind == kParamLongRegister || kind == kParamLongConst ? kTypeLong
                                                                                 : kTypeNone;
        overlay.push_back({x, CellY(row) + 3, ValueText(cell.param[1], live.value1, live.valid1, type), lit});
      }
    }
  if (!drawnFrom) drawnFrom = std::make_unique<DrawnFrom>();
  drawnFrom->Take(*this);
}

}  // namespace Korvane32
