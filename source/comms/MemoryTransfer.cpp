/*
 * Turns a transfer's starting address into a segment and offset, packs blocks into a request
 * buffer and reads replies. One of the address functions gives the MemoryAddress of the first
 * block, SetMemoryBlock writes it into the request, and Advance moves it past that block for the
 * next. BuildMemoryRequestHeader has to run before SetMemoryBlock, because both write the length
 * byte and the block's value must be the one that stays.
 */
#include "comms/MemoryTransfer.h"

#include <algorithm>
#include <cstdio>

#include "comms/RtuFrame.h"

namespace Korvane32 {

namespace {

constexpr std::uint32_t kPageSize = 0x10000;
constexpr int kListingLineBytes = 16;

MemoryAddress Paged(std::uint32_t segment, std::uint32_t offset) {
  return MemoryAddress{segment, offset, false, 1};
}

}  // namespace

void MemoryAddress::Advance(std::uint32_t bytes) {
  if (paragraphs) {
    // The division drops a remainder, so blocks before the last must be multiples of 16 bytes: 128
    // moves the segment by 8, 96 by 6.
    segment += bytes / 16;
    return;
  }
  offset += bytes;
  // Offset 0xFFC0 plus 128 is 0x10040, which becomes 0x0040 with one segmentCarry added.
  while (offset >= kPageSize) {
    offset -= kPageSize;
    segment += segmentCarry;
  }
}

MemoryAddress FileTransferAddress(std::uint32_t address, std::int32_t downloadType) {
  switch (downloadType) {
    // A page holds 4096 units of 16 bytes: address 0x1234 gives page 0x8A, offset 0x2340.
    case 1: return Paged(0x89 + (address >> 12), (address & 0xFFF) * 16);
    case 2: return Paged(0x41 + (address >> 12), (address & 0xFFF) * 16);
    // Here 64 units of 1024 bytes fill a page: address 70 gives page 10, offset 6144.
    case 3: return Paged(9 + (address >> 6), (address & 0x3F) * 1024);
    case 4: return Paged(0x1E, 0);
    case 0: return MemoryAddress{address, 0, true, 1};
    default: return Paged(address, 0);
  }
}

MemoryAddress ChangesTransferAddress(std::uint32_t address, std::int32_t downloadType) {
  if (downloadType >= 1 && downloadType <= 3) return FileTransferAddress(address, downloadType);
  return MemoryAddress{address, 0, downloadType == 0, 1};
}

MemoryAddress UploadAddress(std::uint32_t address, int rtuType) {
  switch (rtuType) {
    case 3: return Paged(address / kPageSize, address % kPageSize);
    case 5: return Paged(address / kPageSize + 0x89, address % kPageSize);
    case 6: case 7: case 8: return Paged(address / kPageSize + 0x41, address % kPageSize);
    // 0x12345 becomes 1234:0005. The carry is 0x1000 because 64 KiB is that many 16-byte
    // paragraphs.
    default: return MemoryAddress{address / 16, address % 16, false, 0x1000};
  }
}

std::uint64_t UploadMemoryEnd(int rtuType) {
  constexpr std::uint64_t kPages = 0x10000;  // a 16-bit page number
  switch (rtuType) {
    case 3: return kPages * kPageSize;
    // UploadAddress adds the same base page, so the last address allowed here still lands on page
    // 0xFFFF. The bases in both functions must change together.
    case 5: return (kPages - 0x89) * kPageSize;
    case 6: case 7: case 8: return (kPages - 0x41) * kPageSize;
    default: return 0x100000;
  }
}

void BuildMemoryRequestHeader(std::uint8_t* request, int destination, int source, std::uint8_t functionCode) {
  request[0] = static_cast<std::uint8_t>(destination);
  request[1] = 13;
  request[2] = static_cast<std::uint8_t>(source);
  request[3] = 0;
  request[4] = 1;
  request[5] = functionCode;
}

void SetMemoryBlock(std::uint8_t* request, const MemoryAddress& at, int count, bool withData) {
  // The sum must fit one byte, which limits a data block to 242 bytes.
  request[1] = static_cast<std::uint8_t>(withData ? count + 13 : 13);
  request[6] = static_cast<std::uint8_t>(at.segment >> 8);
  request[7] = static_cast<std::uint8_t>(at.segment);
  request[8] = static_cast<std::uint8_t>(at.offset >> 8);
  request[9] = static_cast<std::uint8_t>(at.offset);
  request[10] = static_cast<std::uint8_t>(count);
}

bool IsSimpleAck(const std::uint8_t* reply) { return FrameLength(reply) == 8 && FrameCode(reply) == 0; }

int ReplyDataCount(const std::uint8_t* reply) {
  // Frame bytes 0 .. length byte; the last two are the CRC.
  const int count = FrameLength(reply) + 1 - 2 - kMemoryReplyData;
  // Length byte 14 leaves 14 + 1 - 2 - 12 = 1 data byte; a Simple Ack's 8 would give -5 and so
  // counts as none.
  return count > 0 ? count : 0;
}

std::string MemoryListingLines(const MemoryAddress& block, const std::uint8_t* data, int count) {
  std::string lines;
  char text[24];
  for (int i = 0; i < count; i += kListingLineBytes) {
    // The masks keep both numbers to four digits, so the text fits its buffer.
    std::snprintf(text, sizeof text, "addr %04x:%04x ", static_cast<unsigned>(block.segment & 0xFFFF),
                  static_cast<unsigned>((block.offset + static_cast<std::uint32_t>(i)) & 0xFFFF));
    lines += text;
    for (int j = i; j < std::min(count, i + kListingLineBytes); ++j) {
      std::snprintf(text, sizeof text, " %02x", data[j]);
      lines += text;
    }
    lines += '\r';
  }
  return lines;
}

}  // namespace Korvane32
