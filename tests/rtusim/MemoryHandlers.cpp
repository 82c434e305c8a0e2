/*
 * Keeps the RTU's memory as a sparse map from linear address to byte and serves the transfers that
 * write and read it. Each handler checks the data size before it uses the length byte, then turns
 * segment and offset into a linear address that depends on the CPU kind in cpuBits. Numbered
 * program blocks are stored apart from that memory, but both kinds of write share one byte count
 * that can trigger a connection cut.
 */
#include "MemoryHandlers.h"

namespace rtusim {

namespace {

constexpr int kMaxBlock = 128;

bool PagedCpu(std::uint8_t cpuBits) {
  // The mask leaves out the three bits that ProgramControl switches, so changing them does not
  // move the memory.
  switch (cpuBits & 0xE1) {
    case 0x40: case 0xA0: case 0xA1: case 0xC0: case 0xC1: return true;
    default: return false;
  }
}

// Data bytes of a request frame: from byte 7 to the CRC.
std::size_t DataSize(const Bytes& request) { return request.size() - 9; }

Reply CutConnection() {
  Reply reply;
  reply.cutConnection = true;
  return reply;
}

// Counts a transfer's data; true when the connection is to be cut now.
bool CountTransfer(TransferState& t, std::size_t bytes) {
  t.transferBytes += static_cast<long>(bytes);
  // A negative limit never cuts. With a limit of 200 and blocks of 128, the first passes and the
  // second makes 256 and is cut.
  if (t.cutAfterBytes < 0 || t.transferBytes < t.cutAfterBytes) return false;
  // Disarmed after one cut, so a repeated transfer goes through.
  t.cutAfterBytes = -1;
  ++t.cuts;
  return true;
}

// seg(2) off(2) n(1) data(n)
std::optional<Reply> SendFile(const Bytes& request, RtuState& state) {
  if (DataSize(request) < 5) return Reply{kNegativeAck, {}};
  const std::size_t count = request[11];
  if (count == 0 || count > kMaxBlock || DataSize(request) != 5 + count) return Reply{kNegativeAck, {}};
  // Counted before the write, so the block that triggers the cut is not stored.
  if (CountTransfer(state.transfers, count)) return CutConnection();
  const std::uint32_t start = LinearAddress(state.cpuBits, WordAt(request, 7), WordAt(request, 9));
  for (std::size_t i = 0; i < count; ++i) state.transfers.memory[start + static_cast<std::uint32_t>(i)] = request[12 + i];
  return Reply{kSimpleAck, {}};
}

// seg(2) off(2) n(1): answered in SendFile's layout with the bytes asked for.
std::optional<Reply> RequestFile(const Bytes& request, RtuState& state) {
  if (DataSize(request) != 5 || request[11] == 0 || request[11] > kMaxBlock) return Reply{kNegativeAck, {}};
  // Repeats segment, offset and count from the request ahead of the bytes.
  Reply reply{kSendFile, Bytes(request.begin() + 7, request.begin() + 12)};
  const Bytes bytes = ReadMemory(state, WordAt(request, 7), WordAt(request, 9), request[11]);
  reply.data.insert(reply.data.end(), bytes.begin(), bytes.end());
  return reply;
}

// block(1) n(1) data(n)
std::optional<Reply> SendProgramCode(const Bytes& request, RtuState& state) {
  if (DataSize(request) < 2) return Reply{kNegativeAck, {}};
  const std::size_t count = request[8];
  if (count == 0 || DataSize(request) != 2 + count) return Reply{kNegativeAck, {}};
  if (CountTransfer(state.transfers, count)) return CutConnection();
  // A block sent again under the same number replaces the earlier one.
  state.transfers.programCode[request[7]] = Bytes(request.begin() + 9, request.begin() + 9 + static_cast<long>(count));
  return Reply{kSimpleAck, {}};
}

// what(1): 0 logic, 1 I/O scanning, 2 program mode; enable(1).
std::optional<Reply> ProgramControl(const Bytes& request, RtuState& state) {
  if (DataSize(request) != 2 || request[7] > 2) return Reply{kNegativeAck, {}};
  state.transfers.programControls.emplace_back(request[7], request[8]);
  const std::uint8_t bit = request[7] == 0 ? kLogicEnabledBit : request[7] == 1 ? kIoEnabledBit : kProgramModeBit;
  // Any value but 0 enables.
  if (request[8]) state.cpuBits |= bit;
  else state.cpuBits &= static_cast<std::uint8_t>(~bit);
  return Reply{kSimpleAck, {}};
}

}  // namespace

std::uint32_t LinearAddress(std::uint8_t cpuBits, std::uint32_t segment, std::uint32_t offset) {
  // 0x1234:0x0010 is 0x12340010 on a paged CPU and 0x12350 on the others, where 0x1235:0 names the
  // same byte.
  return PagedCpu(cpuBits) ? (segment << 16) + offset : segment * 16 + offset;
}

Bytes ReadMemory(const RtuState& state, std::uint32_t segment, std::uint32_t offset, std::size_t count) {
  const std::uint32_t start = LinearAddress(state.cpuBits, segment, offset);
  Bytes bytes(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    // Looked up with find, because reading must not add entries to the map.
    const auto kept = state.transfers.memory.find(start + static_cast<std::uint32_t>(i));
    if (kept != state.transfers.memory.end()) bytes[i] = kept->second;
  }
  return bytes;
}

void AddMemoryHandlers(HandlerTable& table) {
  table[kSendProgramCode] = SendProgramCode;
  table[kProgramControl] = ProgramControl;
  table[kSendFile] = SendFile;
  table[kRequestFile] = RequestFile;
}

}  // namespace rtusim
