// Replies of the memory and file transfers: the data a RequestFile reply
// carries (as the memory upload lists it), the ladder source file header of
// the source-file area, and the compiled logic header the version compare
// reads from the RTU.
#include "FuzzFrames.h"
#include "FuzzTarget.h"
#include "comms/CompiledLogicHeader.h"
#include "comms/LadderSourceArea.h"
#include "comms/MemoryTransfer.h"
#include "siteview/SourceFileCommands.h"

K32_FUZZ_TARGET(memory_reply) {
  using namespace Korvane32;
  const std::uint8_t choice = input.Byte();
  const auto frame = Fuzz::MakeReply(input.Rest(), (choice & 1) != 0);
  const std::uint8_t* reply = frame.bytes.data();
  if (IsSimpleAck(reply)) return;
  const int count = ReplyDataCount(reply);
  MemoryAddress block;
  block.segment = 0x9000;
  block.offset = 0xFFF0;
  (void)MemoryListingLines(block, reply + kMemoryReplyData, count);
  // The area headers are read from the reply's data, as the link does.
  if (count >= kSourceHeaderSize) {
    const LadderSourceHeader header = ParseLadderSourceHeader(reply + kMemoryReplyData);
    (void)header.HoldsFile();
  }
  (void)ReadCompiledLogicHeader(reply + kMemoryReplyData, static_cast<std::size_t>(count));
  (void)ReadCompiledLogicSummary(reply + kMemoryReplyData);
}
