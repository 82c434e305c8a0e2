#pragma once
// RTU memory is written and read in blocks by two messages: SendFile (70)
// carries up to 128 bytes to a segment and offset, RequestFile (71) asks for
// bytes from one. Request layout from frame byte 1, as the link's request
// buffer holds it:
//   0 destination | 1 length byte | 2 source | 3 via 0 | 4 message number
//   5 function code | 6-7 segment | 8-9 offset | 10 n | 11.. n data bytes
// The request handed to the exchange is n + 11 bytes (11 for RequestFile).
#include <cstdint>
#include <string>

namespace Korvane32 {

inline constexpr int kFileBlockSize = 128;     // SendFile and SendFileWithProgress
inline constexpr int kChangesBlockSize = 96;   // SendFileChanges, program code, memory reads
inline constexpr int kMemoryRequestHeader = 11;  // request bytes before the data
inline constexpr int kMemoryReplyData = 12;      // reply frame byte of the first data byte

// Where a block goes, and how the address moves on after each block.
struct MemoryAddress {
  std::uint32_t segment = 0;
  std::uint32_t offset = 0;
  // Real-mode paragraphs: the segment moves on by bytes / 16, the offset stays.
  bool paragraphs = false;
  // What the segment gains each time the offset passes 0xFFFF.
  std::uint32_t segmentCarry = 1;

  void Advance(std::uint32_t bytes);
};

// SendFile and SendFileWithProgress: the first block of a transfer to
// `address` in the unit of `downloadType` (1: paragraphs of paged space
// 0x89, 2: of 0x41, 3: KiB of paged space 9, 4: the fixed area 0x1E, any
// other value: a real-mode paragraph number).
MemoryAddress FileTransferAddress(std::uint32_t address, std::int32_t downloadType);
// SendFileChanges: as above for 1 to 3; every other type starts at the
// address taken as a segment, offset 0.
MemoryAddress ChangesTransferAddress(std::uint32_t address, std::int32_t downloadType);
// Memory upload: a byte address as the user typed it, placed by the RTU type
// code (x86 types: paragraph and offset 0-15; 3: paged space 9 from page 0;
// 5: paged space 0x89; 6 to 8: paged space 0x41).
MemoryAddress UploadAddress(std::uint32_t address, int rtuType);
// The first byte address past the memory a memory upload can name on an RTU
// of that type: 1 MiB of real-mode memory on x86 types, the pages a 16-bit
// page number reaches on the others.
std::uint64_t UploadMemoryEnd(int rtuType);

// Fills the request header: destination, source, via 0, message number 1
// (the exchange stamps its own), function code.
void BuildMemoryRequestHeader(std::uint8_t* request, int destination, int source, std::uint8_t functionCode);
// Puts the block's address and count into the request and sets the length
// byte: n + 13 for a SendFile block (`withData`), 13 for a RequestFile.
void SetMemoryBlock(std::uint8_t* request, const MemoryAddress& at, int count, bool withData);
// True for a Simple Ack frame: length byte 8, function code 0.
bool IsSimpleAck(const std::uint8_t* reply);
// The data bytes a reply frame carries from frame byte 12, by its length byte.
int ReplyDataCount(const std::uint8_t* reply);

// The memory listing of one block read at `block`: lines of up to 16 bytes,
// "addr " page ":" address " " then " xx" per byte, each ended by a lone CR;
// the addresses wrap within the page.
std::string MemoryListingLines(const MemoryAddress& block, const std::uint8_t* data, int count);

}  // namespace Korvane32
