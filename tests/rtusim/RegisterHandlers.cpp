/*
 * Answers register reads and writes from the RTU's own words or from those kept for a network RTU.
 * AddRegisterHandlers wraps the handlers the table already holds for Get Data Blocks and Get Data
 * Frame, so it has to run after the module and monitor handlers are added; run before them, its
 * wrappers would be overwritten. The wrappers choose by block number or address between the
 * earlier handler and the register one. WordsOf picks the map by RTU number for reads and network
 * writes alike.
 */
#include "RegisterHandlers.h"

#include <chrono>

#include "MonitorHandlers.h"
#include "RtuCommandHandlers.h"

namespace rtusim {

namespace {

constexpr int kBlockWords = 64;
// Get Data Frame below this address reads the module slots' frames (MonitorState).
constexpr int kFirstRegisterFrame = 0x400;

// The reference lets SendMultiNetworkData write through it. An RTU number not yet in the network
// map gets an empty entry, on a read as well.
std::map<std::uint16_t, std::uint16_t>& WordsOf(RtuState& state, int rtu) {
  if (rtu == 0 || rtu == state.address) return state.config.words;
  return state.registers.network[rtu];
}

std::uint16_t Read(RtuState& state, int rtu, int address) {
  const auto& words = WordsOf(state, rtu);
  // The cast wraps the address at 16 bits, so a read that runs past 0xFFFF goes on from 0.
  const auto found = words.find(static_cast<std::uint16_t>(address));
  return found == words.end() ? 0 : found->second;
}

// Data 0x01, RTU, block: the first two echoed, the word count, the words.
std::optional<Reply> RegisterBlock(const Bytes& request, RtuState& state) {
  if (request.size() != 12) return Reply{kNegativeAck, {}};
  const int rtu = request[8];
  const int block = request[9];
  const int count = state.registers.wordsPerBlock;
  Reply reply{kSendDataBlock, {request[7], request[8], static_cast<std::uint8_t>(count)}};
  reply.ownNumber = state.registers.blockNumber;
  // One clock reading taken before the loop, so the words of a reply all carry the same time.
  const auto tenths = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count() / 100;
  for (int i = 0; i < count && i < kBlockWords; ++i)
    PutWord(reply.data, state.registers.clockWords ? static_cast<std::uint16_t>(tenths & 0xFFFF)
                                                   : Read(state, rtu, block * kBlockWords + i));
  return reply;
}

// Data: word count, register address high, low. Reply data: 1 (present),
// the address, the words.
std::optional<Reply> RegisterFrame(const Bytes& request, RtuState& state) {
  // The wrapper has already checked the size of 12, so bytes 7 to 9 exist.
  const int count = request[7];
  const int address = request[8] << 8 | request[9];
  Reply reply{kSendDataFrame, {1, request[8], request[9]}};
  for (int i = 0; i < count; ++i) PutWord(reply.data, Read(state, 0, address + i));
  return reply;
}

// Data: item count, then per item RTU, address high, low. Reply data: the
// count, then per item RTU, address and value.
std::optional<Reply> GetMultiNetworkData(const Bytes& request, RtuState& state) {
  const std::size_t count = request.size() > 7 ? request[7] : 0;
  // Seven header bytes, the count and two CRC bytes make 10; two items thus need 16 bytes.
  if (request.size() != 10 + 3 * count) return Reply{kNegativeAck, {}};
  Reply reply{kSendMultiNetworkData, {static_cast<std::uint8_t>(count)}};
  for (std::size_t i = 0; i < count; ++i) {
    const int rtu = request[8 + 3 * i];
    const int address = request[9 + 3 * i] << 8 | request[10 + 3 * i];
    reply.data.push_back(static_cast<std::uint8_t>(rtu));
    PutWord(reply.data, static_cast<std::uint16_t>(address));
    PutWord(reply.data, Read(state, rtu, address));
  }
  return reply;
}

// Data: item count, then per item RTU, address and value.
std::optional<Reply> SendMultiNetworkData(const Bytes& request, RtuState& state) {
  const std::size_t count = request.size() > 7 ? request[7] : 0;
  if (request.size() != 10 + 5 * count) return Reply{kNegativeAck, {}};
  // All items are checked before any is stored, so a refused request changes no register. RTU
  // number 0 passes and writes the RTU's own words.
  for (std::size_t i = 0; i < count; ++i)
    if (request[8 + 5 * i] == state.address) return Reply{kNegativeAck, {}};
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 8 + 5 * i;
    const auto address = static_cast<std::uint16_t>(request[at + 1] << 8 | request[at + 2]);
    WordsOf(state, request[at])[address] = static_cast<std::uint16_t>(request[at + 3] << 8 | request[at + 4]);
  }
  return Reply{kSimpleAck, {}};
}

}  // namespace

void AddRegisterHandlers(HandlerTable& table) {
  Handler moduleBlock = table[kGetDataBlocks];
  table[kGetDataBlocks] = [moduleBlock](const Bytes& request, RtuState& state) -> std::optional<Reply> {
    if (request.size() == 12 && request[9] == kHardwareModuleBlock && moduleBlock) return moduleBlock(request, state);
    return RegisterBlock(request, state);
  };
  Handler moduleFrame = table[kGetDataFrame];
  table[kGetDataFrame] = [moduleFrame](const Bytes& request, RtuState& state) -> std::optional<Reply> {
    // 0x400 is 64 slots of 16 words, so the module slots' addresses end just below it. A request
    // of another size goes to the earlier handler, or unanswered if there is none.
    if (request.size() == 12 && (request[8] << 8 | request[9]) >= kFirstRegisterFrame) return RegisterFrame(request, state);
    return moduleFrame ? moduleFrame(request, state) : std::nullopt;
  };
  table[kGetMultiNetworkData] = GetMultiNetworkData;
  table[kSendMultiNetworkData] = SendMultiNetworkData;
}

}  // namespace rtusim
