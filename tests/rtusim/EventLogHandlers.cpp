/*
 * Answers the event-log request by its first data byte: the count, the first log, a block of logs
 * or a clearing, all on the ring in state.eventLogs. The reading answers build a Filter from the
 * request and let Walk step from a slot towards the oldest log; the reply carries the next slot,
 * which a later block request can pass back as its index. The firmware level kept in the state
 * picks the entry form, so it must be set before logs are read. The Put functions fill a state
 * with logs or definitions.
 */
#include "EventLogHandlers.h"

#include <algorithm>

#include "MemoryHandlers.h"

namespace rtusim {

namespace {

constexpr int kLevelWithFirstLog = 0x26C;  // below it the first-log request finds nothing
constexpr int kCurrentFormatLevel = 0x30A;
constexpr std::uint16_t kTableAddressItem = 0x2412;  // '$' 18
constexpr std::uint16_t kTableCountItem = 0x2414;    // '$' 20

// High word first, the order in which Data32 reads a time.
void Put32(Bytes& data, std::uint32_t value) {
  PutWord(data, static_cast<std::uint16_t>(value >> 16));
  PutWord(data, static_cast<std::uint16_t>(value));
}

// Seven bytes precede the data and two CRC bytes follow it, so the frame must hold at least 9
// bytes or the unsigned result wraps.
std::size_t DataSize(const Bytes& request) { return request.size() - 9; }
std::uint8_t Data(const Bytes& request, std::size_t index) { return request[7 + index]; }
std::uint16_t Data16(const Bytes& request, std::size_t index) { return WordAt(request, 7 + index); }
std::uint32_t Data32(const Bytes& request, std::size_t index) {
  return static_cast<std::uint32_t>(Data16(request, index)) << 16 | Data16(request, index + 2);
}

// Bits 7-6 the comparison (0 all, 1 >=, 2 <=, 3 =), bits 5-0 the value.
bool Passes(std::uint8_t filter, int actual) {
  // Filter 0x43 is 01 000011 in binary and passes values of 3 or more; 0x03 has comparison 0 and
  // passes everything.
  const int value = filter & 0x3F;
  switch (filter >> 6) {
    case 1: return actual >= value;
    case 2: return actual <= value;
    case 3: return actual == value;
    default: return true;
  }
}

struct Filter {
  std::uint8_t rtu = 0;
  std::uint8_t priority = 0;
  std::uint8_t userType = 0;
  std::optional<std::uint32_t> before;

  // RTU 0 stands for every RTU, and the time limit includes logs of exactly that second.
  bool Matches(const SimEventLog& log) const {
    return (rtu == 0 || log.rtu == rtu) && Passes(priority, log.logClass >> 5) &&
           Passes(userType, log.logClass & 0x1F) && (!before || log.time <= *before);
  }
};

// Slots from `from` towards the oldest log, which ends the walk.
struct Walk {
  const EventLogState& logs;
  std::size_t slot;
  std::size_t left;

  Walk(const EventLogState& logs, std::size_t from) : logs(logs), slot(from) {
    const std::size_t size = logs.ring.size();
    // Counts the logs from `from` to the oldest, both included. With 5 slots and newest 1 the
    // oldest is slot 2: slot 1 gives (1 + 5 - 2) % 5 + 1 = 5, slot 2 gives 1. A slot outside the
    // ring leaves nothing, which also keeps an empty ring away from the modulo by zero.
    left = from < size ? (from + size - (logs.newest + 1) % size) % size + 1 : 0;
  }
  bool Done() const { return left == 0; }
  const SimEventLog& Log() const { return logs.ring[slot]; }
  // Call it only while Done() is false, or the unsigned `left` wraps.
  void Older() {
    --left;
    slot = slot == 0 ? logs.ring.size() - 1 : slot - 1;
  }
  // Slots go out as 16 bits with 0xFFFF as the end mark, so the ring may hold at most 65535 logs.
  std::uint16_t NextIndex() const { return Done() ? kNoOlderLogs : static_cast<std::uint16_t>(slot); }
};

void PutEntry(Bytes& data, const SimEventLog& log, int level) {
  Put32(data, log.time);
  PutWord(data, log.msecs);
  PutWord(data, log.value);
  // The older form sends the definition index in place of address, RTU and class, but the filters
  // still test the log's own rtu and logClass, so both must be filled in at any level.
  if (level >= kCurrentFormatLevel) {
    PutWord(data, log.address);
    data.push_back(log.rtu);
    data.push_back(log.logClass);
  } else {
    data.push_back(log.definition);
    data.push_back(0);
  }
}

// Up to `most` logs that pass the filter, from slot `from` on.
Reply Entries(const Bytes& request, const RtuState& state, std::size_t from, std::size_t most, const Filter& filter) {
  const EventLogState& logs = state.eventLogs;
  Bytes entries;
  std::uint8_t count = 0;
  Walk walk(logs, from);
  // Refused logs are stepped over without counting towards `most`, so one request can walk the
  // whole ring. The step also runs after the last match, which makes the index sent the slot
  // behind it.
  for (; !walk.Done() && count < most; walk.Older()) {
    if (!filter.Matches(walk.Log())) continue;
    PutEntry(entries, walk.Log(), FirmwareLevel(state));
    ++count;
  }
  Reply reply{kSendEventLogging, {Data(request, 0), Data(request, 1), count}};
  PutWord(reply.data, walk.NextIndex());
  reply.data.insert(reply.data.end(), entries.begin(), entries.end());
  return reply;
}

std::optional<Reply> Count(const Bytes&, RtuState& state) {
  const EventLogState& logs = state.eventLogs;
  const std::uint32_t count = logs.reportedCount.value_or(static_cast<std::uint32_t>(logs.ring.size()));
  Reply reply{kSendEventLogging, {5, 0}};
  // The wide count goes low word first, unlike the times: 70000 (0x11170) is sent as 0x1170, then
  // 1.
  PutWord(reply.data, logs.wideCount ? count & 0xFFFF : count);
  if (logs.wideCount) {
    PutWord(reply.data, count >> 16);
    Put32(reply.data, 0);  // up to length byte 18
  }
  return reply;
}

// 2, RTU filter, 1, priority, user type [, time]; 4 with the index after the 1.
std::optional<Reply> FirstLog(const Bytes& request, RtuState& state) {
  const bool atIndex = Data(request, 0) == 4;
  // Where the priority byte sits: in form 4 the index takes data bytes 3-4. Valid data sizes are
  // thus 5 or 9 for form 2 and 7 or 11 for form 4.
  const std::size_t filters = atIndex ? 5 : 3;
  if (DataSize(request) != filters + 2 && DataSize(request) != filters + 6) return Reply{kNegativeAck, {}};
  Filter filter{Data(request, 1), Data(request, filters), Data(request, filters + 1), std::nullopt};
  if (DataSize(request) == filters + 6) filter.before = Data32(request, filters + 2);
  const EventLogState& logs = state.eventLogs;
  // Sends count 0 and the end mark, and keeps the modulo by the ring size below from dividing by
  // zero.
  if (logs.ring.empty()) return Entries(request, state, 0, 0, filter);
  if (!atIndex && FirmwareLevel(state) < kLevelWithFirstLog) {
    // Older firmware only tells where to ask: two slots past the newest.
    Reply reply{kSendEventLogging, {2, Data(request, 1), 0}};
    PutWord(reply.data, static_cast<std::uint32_t>((logs.newest + 2) % logs.ring.size()));
    return reply;
  }
  return Entries(request, state, atIndex ? Data16(request, 3) : logs.newest, 1, filter);
}

// 3, RTU filter, logs per block, index, priority, user type.
std::optional<Reply> Block(const Bytes& request, RtuState& state) {
  if (DataSize(request) != 7) return Reply{kNegativeAck, {}};
  EventLogState& logs = state.eventLogs;
  // Malformed requests are not numbered. From a fresh state blocksRead is at least 1 here, so
  // cutAtBlock 0 never matches.
  if (++logs.blocksRead == logs.cutAtBlock) {
    logs.cut = true;
    Reply reply;
    reply.cutConnection = true;
    return reply;
  }
  const Filter filter{Data(request, 1), Data(request, 5), Data(request, 6), std::nullopt};
  return Entries(request, state, Data16(request, 3), Data(request, 2), filter);
}

// 6, RTU filter (0: every RTU), three unused bytes.
std::optional<Reply> Clear(const Bytes& request, RtuState& state) {
  if (DataSize(request) < 2) return Reply{kNegativeAck, {}};
  EventLogState& logs = state.eventLogs;
  const std::uint8_t rtu = Data(request, 1);
  std::erase_if(logs.ring, [rtu](const SimEventLog& log) { return rtu == 0 || log.rtu == rtu; });
  // Erasing shortens the ring, so `newest` must be set again to stay inside it.
  logs.newest = logs.ring.empty() ? 0 : logs.ring.size() - 1;
  ++logs.clears;
  return Reply{kSendEventLogging, {6, rtu}};
}

std::optional<Reply> RequestEventLogging(const Bytes& request, RtuState& state) {
  // Tested first, so after the cut even a malformed request meets silence instead of a negative
  // ack.
  if (state.eventLogs.cut) return std::nullopt;
  if (DataSize(request) < 1) return Reply{kNegativeAck, {}};
  switch (Data(request, 0)) {
    case 2: case 4: return FirstLog(request, state);
    case 3: return Block(request, state);
    case 5: return Count(request, state);
    case 6: return Clear(request, state);
    default: return Reply{kNegativeAck, {}};
  }
}

}  // namespace

void SetFirmwareLevel(RtuState& state, int level) {
  // Level 0x30A becomes minor 0x30 and 0xA in the high nibble of firmwareLow, whose low nibble is
  // kept.
  state.firmwareLow = static_cast<std::uint8_t>(((level & 0x0F) << 4) | (state.firmwareLow & 0x0F));
  state.firmwareMinor = static_cast<std::uint8_t>(level >> 4);
}

int FirmwareLevel(const RtuState& state) { return (state.firmwareMinor << 4) + (state.firmwareLow >> 4); }

void PutEventLogDefinitions(RtuState& state, std::uint16_t segment,
                            const std::vector<SimEventLogDefinition>& definitions) {
  state.config.words[kTableAddressItem] = segment;
  state.config.words[kTableCountItem] = static_cast<std::uint16_t>(definitions.size());
  for (std::size_t i = 0; i < definitions.size(); ++i) {
    const SimEventLogDefinition& d = definitions[i];
    Bytes bytes(18, 0);
    std::copy_n(d.label.begin(), std::min<std::size_t>(d.label.size(), 12), bytes.begin());
    bytes[13] = d.valueType;
    bytes[14] = d.logClass;
    bytes[15] = d.rtu;
    bytes[16] = static_cast<std::uint8_t>(d.address);  // low byte first
    bytes[17] = static_cast<std::uint8_t>(d.address >> 8);
    // Entries follow 4 leading bytes, 18 bytes each, so entry 1 starts at offset 22. The place
    // depends on cpuBits, which must therefore be set before this call.
    const std::uint32_t at = LinearAddress(state.cpuBits, segment, static_cast<std::uint32_t>(4 + 18 * i));
    for (std::size_t b = 0; b < bytes.size(); ++b) state.transfers.memory[at + static_cast<std::uint32_t>(b)] = bytes[b];
  }
}

void PutSampleEventLogs(RtuState& state, int count) {
  SetFirmwareLevel(state, kCurrentFormatLevel);
  EventLogState& logs = state.eventLogs;
  logs.ring.assign(static_cast<std::size_t>(std::max(count, 0)), {});
  logs.newest = logs.ring.empty() ? 0 : logs.ring.size() - 1;
  logs.wideCount = true;
  const std::uint32_t newest = 1767225600;  // 01/01/2026 00:00:00
  for (std::size_t slot = 0; slot < logs.ring.size(); ++slot) {
    // Age 0 is the last slot and slot 0 the oldest log, the order Walk expects when `newest` is
    // the last slot.
    const auto age = static_cast<std::uint32_t>(logs.ring.size() - 1 - slot);
    SimEventLog& log = logs.ring[slot];
    log.time = newest - 60 * age;
    log.msecs = static_cast<std::uint16_t>((age * 37) % 1000);
    log.rtu = static_cast<std::uint8_t>(1 + age % 3);
    // Age 9 gives priority 1 and user type 5, so 0x25.
    log.logClass = static_cast<std::uint8_t>(((age % 8) << 5) | (1 + age % 5));
    switch (age % 4) {
      case 0: log.address = static_cast<std::uint16_t>(1 + age / 4 % 8); break;  // system event
      case 1: log.address = static_cast<std::uint16_t>(0x4000 | 0x1001 | (age << 1 & 0x7E)); log.value = static_cast<std::uint16_t>(age * 3); break;
      case 2: log.address = 0x8000 | 0x0012; log.value = static_cast<std::uint16_t>((4 << 4) | (age & 1)); break;
      // msecs is the high word here and replaces the milliseconds set above: age 3 gives 0xFFFF
      // and 0xFFFD, together -3.
      default: log.address = 0xC000 | 0x1101; log.msecs = 0xFFFF; log.value = static_cast<std::uint16_t>(0 - age); break;
    }
  }
}

void AddEventLogHandlers(HandlerTable& table) { table[kRequestEventLogging] = RequestEventLogging; }

}  // namespace rtusim
