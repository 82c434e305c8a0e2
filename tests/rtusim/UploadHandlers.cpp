/*
 * Builds the replies to four upload requests from what state.config holds. A request's data starts
 * at index 7 and stops two bytes before its end; each handler answers a data size it does not
 * expect with kNegativeAck. TableBase ties a table block to its word addresses, and both the test
 * for stored words and the reading of them go through it, so the two agree on a block's extent.
 * AddUploadHandlers has to run after the data block handler it falls back on is registered,
 * because it wraps the one it finds.
 */
#include "UploadHandlers.h"

#include "ConfigBlockHandlers.h"
#include "RtuCommandHandlers.h"

namespace rtusim {

namespace {

constexpr std::uint8_t kSendDataBlock = 13;

// The closing zero is what separates one text from the next field, so an empty text still takes
// one byte.
void PutText(Bytes& data, const std::string& text) {
  data.insert(data.end(), text.begin(), text.end());
  data.push_back(0);
}

// Seven bytes precede the data and two follow it: a request of 12 bytes carries 3. The subtraction
// is unsigned, so the request must have at least 9 bytes.
std::size_t DataSize(const Bytes& request) { return request.size() - 9; }

// The table words behind a block, from `base`, 64 to a block.
std::optional<std::uint16_t> TableBase(std::uint8_t block) {
  // Both ends of a range belong to it. Block 0x29 starts at 0x0A40, and block 0xC5 at 0x3000 + 64
  // * 5 = 0x3140.
  if (block >= 0x28 && block <= 0x37) return 0x0A00 + 64 * (block - 0x28);
  if (block >= 0xA0 && block <= 0xA7) return 0x2800 + 64 * (block - 0xA0);
  if (block >= 0xC0 && block <= 0xDF) return 0x3000 + 64 * (block - 0xC0);
  return std::nullopt;
}

// Whether a configuration download left anything in the block.
bool HoldsConfiguration(const RtuState& state, std::uint8_t block) {
  const std::optional<std::uint16_t> base = TableBase(block);
  if (!base) return state.config.dataBlocks.contains(block);
  // The first stored word at or after the base decides: if it lies past the block's 64 addresses,
  // nothing is stored inside. A word stored as zero still counts as configuration.
  const auto first = state.config.words.lower_bound(*base);
  return first != state.config.words.end() && first->first < *base + 64;
}

// The RTU's words share one address space: blocks a download filled are
// answered from the configuration, every other block by `other`.
Handler DataBlocks(Handler other) {
  return [other](const Bytes& request, RtuState& state) -> std::optional<Reply> {
    if (DataSize(request) != 3) return Reply{kNegativeAck, {}};
    // With no earlier handler an unfilled block is answered here too: 64 zero words for a table
    // block, a count of 0 for another.
    if (!HoldsConfiguration(state, request[9]) && other) return other(request, state);
    const std::vector<std::uint16_t> words = ConfigBlockWords(state, request[9]);
    Reply reply{kSendDataBlock, {request[7], request[8], static_cast<std::uint8_t>(words.size())}};
    for (const std::uint16_t word : words) PutWord(reply.data, word);
    reply.ownNumber = state.upload.blockNumber;
    return reply;
  };
}

constexpr std::uint8_t kPstnSettings = 0x04;
constexpr std::uint8_t kEthernetSettings = 0x0A;
constexpr std::uint8_t kPhoneDirectory = 0x04;

// 0x04, 0x01, port: byte 8 says whether the port has settings.
// 0x0A, n, n ports: the Ethernet records the RTU holds of them.
std::optional<Reply> PortDataDevice(const Bytes& request, RtuState& state) {
  if (DataSize(request) < 2) return Reply{kNegativeAck, {}};
  if (request[7] == kPstnSettings && DataSize(request) == 3) {
    const std::uint8_t port = request[9];
    const auto found = state.config.pstn.find(port);
    Reply reply{kSendPortDataDevice, {kPstnSettings, static_cast<std::uint8_t>(found != state.config.pstn.end()), port}};
    // A port without settings gets a reply of just these three bytes, not a refusal.
    if (found == state.config.pstn.end()) return reply;
    for (const std::uint16_t value : found->second.values) PutWord(reply.data, value);
    PutText(reply.data, found->second.modemString);
    return reply;
  }
  // The count in byte 8 must match the ports that follow: 0x0A, 2 and two ports make 4 data bytes.
  if (request[7] == kEthernetSettings && DataSize(request) == 2u + request[8]) {
    Reply reply{kSendPortDataDevice, {kEthernetSettings, 0}};
    for (std::size_t i = 0; i < request[8]; ++i) {
      const auto found = state.config.ethernet.find(request[9 + i]);
      if (found == state.config.ethernet.end()) continue;
      // Ports without settings are skipped, so the count grows with the records actually added and
      // can end below the number asked for.
      ++reply.data[1];
      reply.data.push_back(found->first);
      const EthernetSettings& e = found->second;
      for (const auto* bytes : {&e.ipAddress, &e.gateway, &e.subnetMask}) reply.data.insert(reply.data.end(), bytes->begin(), bytes->end());
      reply.data.push_back(e.ipType);
    }
    return reply;
  }
  return Reply{kNegativeAck, {}};
}

// 0x04, entry: the entry's RTU and its two numbers.
std::optional<Reply> RtuDataDevice(const Bytes& request, RtuState& state) {
  if (DataSize(request) != 2 || request[7] != kPhoneDirectory) return Reply{kNegativeAck, {}};
  Reply reply{kSendRtuDataDevice, {request[7], request[8]}};
  const auto found = state.config.phoneDirectory.find(request[8]);
  // An unknown entry is answered with a default one, which keeps the reply's layout the same.
  const PhoneNumbers entry = found == state.config.phoneDirectory.end() ? PhoneNumbers{} : found->second;
  reply.data.push_back(entry.rtu);
  PutText(reply.data, entry.primary);
  PutText(reply.data, entry.secondary);
  return reply;
}

// The settings in the form they were sent in; none: the newer form, empty.
std::optional<Reply> PagerInfo(const Bytes& request, RtuState& state) {
  if (DataSize(request) != 0) return Reply{kNegativeAck, {}};
  const PagerSettings pager = state.config.pager.value_or(PagerSettings{true});
  Reply reply{kSendPagerInfo, {static_cast<std::uint8_t>(pager.newForm ? 2 : 1), pager.pagerType}};
  // Twelve numbers are sent in either form, missing ones as an empty text or zero, because the
  // steps and the password come straight after them.
  for (std::size_t i = 0; i < 12; ++i) {
    if (pager.newForm) {
      PutText(reply.data, i < pager.numberTexts.size() ? pager.numberTexts[i] : "");
    } else {
      const std::uint32_t value = i < pager.numberValues.size() ? pager.numberValues[i] : 0;
      // The high half goes first: 0x00012345 is sent as 0x0001, then 0x2345.
      PutWord(reply.data, value >> 16);
      PutWord(reply.data, value);
    }
  }
  for (int step = 0; step < kPagerSteps; ++step) {
    PutWord(reply.data, pager.groups[step]);
    reply.data.push_back(pager.waits[step]);
  }
  PutText(reply.data, pager.password);
  return reply;
}

}  // namespace

std::vector<std::uint16_t> ConfigBlockWords(const RtuState& state, std::uint8_t block) {
  const std::optional<std::uint16_t> base = TableBase(block);
  if (!base) {
    const auto found = state.config.dataBlocks.find(block);
    return found == state.config.dataBlocks.end() ? std::vector<std::uint16_t>{} : found->second;
  }
  // A table block always yields 64 words, with zero where nothing was stored, so a word's index
  // gives its address: word 7 of block 0xC5 is 0x3147.
  std::vector<std::uint16_t> words(64, 0);
  for (std::uint16_t i = 0; i < 64; ++i) {
    const auto found = state.config.words.find(static_cast<std::uint16_t>(*base + i));
    if (found != state.config.words.end()) words[i] = found->second;
  }
  return words;
}

void AddUploadHandlers(HandlerTable& table) {
  const auto other = table.find(kGetDataBlocks);
  // The earlier handler is copied into the new one before its table entry is overwritten.
  table[kGetDataBlocks] = DataBlocks(other == table.end() ? Handler() : other->second);
  table[kRequestPagerInfo] = PagerInfo;
  table[kRequestPortDataDevice] = PortDataDevice;
  table[kRequestRtuDataDevice] = RtuDataDevice;
}

}  // namespace rtusim
