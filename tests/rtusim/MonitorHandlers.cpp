#include "MonitorHandlers.h"

#include <cmath>

#include "RtuState.h"

namespace rtusim {

namespace {

constexpr int kSlotWords = 16;
constexpr double kFullScale = 32640;

// Types whose word 0 carries states (inputs, outputs, alarms) rather than a measurement.
bool StatesInWordZero(std::uint8_t type) {
  switch (type) {
    case 1: case 2: case 3: case 15: case 17: case 18: case 19:  // analogue and temperature modules
      return false;
    default:
      return true;
  }
}

// Data: word count, register address (slot - 1) x 16, high first. Reply data:
// present flag, the address, then the words.
std::optional<Reply> GetDataFrame(const Bytes& request, RtuState& state) {
  if (request.size() != 12) return Reply{kNegativeAck, {}};
  const int count = request[7];
  const int slot = (request[8] << 8 | request[9]) / 16 + 1;
  const auto found = state.monitor.moduleSlots.find(slot);
  const bool present = found != state.monitor.moduleSlots.end() && found->second.present;
  if (present && found->second.moving) found->second.words = MovingWords(found->second.type, ++found->second.reads);
  Reply reply{kSendDataFrame, {static_cast<std::uint8_t>(present ? 1 : 0), request[8], request[9]}};
  for (int i = 0; i < count; ++i) {
    // Past 16 words the frame reads on into the next slots' blocks.
    const auto block = state.monitor.moduleSlots.find(slot + i / 16);
    const auto index = static_cast<std::size_t>(i % 16);
    const bool held = present && block != state.monitor.moduleSlots.end() && index < block->second.words.size();
    PutWord(reply.data, held ? block->second.words[index] : 0);
  }
  return reply;
}

// Data: item count, then each item's id. Reply data: the count, then per item
// its id and value.
std::optional<Reply> GetMultiData(const Bytes& request, RtuState& state) {
  const std::size_t count = request.size() > 7 ? request[7] : 0;
  if (request.size() != 10 + 2 * count) return Reply{kNegativeAck, {}};
  Reply reply{kSendMultiData, {static_cast<std::uint8_t>(count)}};
  for (std::size_t i = 0; i < count; ++i) {
    const auto id = static_cast<std::uint16_t>(request[8 + 2 * i] << 8 | request[9 + 2 * i]);
    const auto value = state.config.words.find(id);
    PutWord(reply.data, id);
    PutWord(reply.data, value == state.config.words.end() ? 0 : value->second);
  }
  return reply;
}

}  // namespace

std::vector<std::uint16_t> MovingWords(std::uint8_t type, int reads) {
  std::vector<std::uint16_t> words(kSlotWords);
  for (int i = 0; i < kSlotWords; ++i) {
    // Each channel a slow wave of its own phase: a full swing in 40 reads.
    const double wave = (1 + std::sin((reads + 5 * i) * 2 * M_PI / 40)) / 2;
    words[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(std::lround(wave * kFullScale));
  }
  if (StatesInWordZero(type)) {
    // A pair of set bits walking up the word, one place per read.
    const int at = reads % 16;
    words[0] = static_cast<std::uint16_t>(1u << at | 1u << ((at + 8) % 16));
  }
  // Counter words of the counter and multi-I/O modules count the reads.
  if (type == 6 || type == 9 || type == 12 || type == 13) {
    words[6] = static_cast<std::uint16_t>(reads);
    words[7] = static_cast<std::uint16_t>(reads * 3);
  }
  return words;
}

void PutModules(RtuState& state, const std::vector<SlotModule>& modules, bool moving) {
  state.hardwareModules.clear();
  int slot = 1;
  for (const SlotModule& module : modules) {
    state.hardwareModules.push_back({module.type, module.version});
    ModuleSlot& frame = state.monitor.moduleSlots[slot++];
    frame.present = true;
    frame.type = module.type;
    frame.moving = moving;
    frame.reads = 0;
    frame.words = MovingWords(module.type, 0);
  }
}

std::vector<SlotModule> ModulesOfEveryPage() {
  return {
      {46, 0},   // VK42 CPU board
      {1, 0},    // QA-31/34 analogue inputs
      {19, 0},   // QA-40 analogue inputs
      {18, 0},   // QO-31 analogue outputs
      {5, 0},    // QD-31/32 digital inputs
      {6, 0},    // QD-35 counters
      {10, 0},   // XT-31 digital I/O
      {12, 0},   // XT-33 multi-I/O
      {14, 0},   // XT-34 multi-I/O
      {50, 0},   // XT-35 multi-I/O
      {3, 0},    // GL-31 temperature
      {31, 1},   // FYU-31 power supply
      {31, 2},   // FY-31 power supply
      {31, 10},  // FY-40 power supply
      {31, 11},  // FY-4x/5x power supply
      {45, 0},   // RW-31
      {26, 1},   // yRTU
      {26, 2},   // ZN-31
      {26, 4},   // ZN-32/33
  };
}

void AddMonitorHandlers(HandlerTable& table) {
  table[kGetDataFrame] = GetDataFrame;
  table[kGetMultiData] = GetMultiData;
}

}  // namespace rtusim
