/*
 * Builds the table that maps each function code to the handler answering it, and holds the plain
 * acknowledgement and the status reply. The other handlers come from the Add functions, which
 * enter theirs into the same table. Handlers share nothing but the RtuState passed to them, so a
 * change made by one request, such as program control switching bits in cpuBits, shows in the next
 * status reply.
 */
#include "Handlers.h"

#include "ConfigBlockHandlers.h"
#include "ControlCommandHandlers.h"
#include "DiagnosticHandlers.h"
#include "DriverHandlers.h"
#include "DialHandlers.h"
#include "EventLogHandlers.h"
#include "FirmwareHandlers.h"
#include "MonitorHandlers.h"
#include "MemoryHandlers.h"
#include "RegisterHandlers.h"
#include "ModuleCommandHandlers.h"
#include "RtuCommandHandlers.h"
#include "TerminalMode.h"
#include "UploadHandlers.h"

namespace rtusim {

std::optional<Reply> AckHandler(const Bytes&, RtuState&) { return Reply{kSimpleAck, {}}; }

// Fields are placed by the order of the pushes alone, so inserting one moves all that follow. The
// two layouts part at byte 16: cpuBits is there in the short one but at byte 17 in the long one.
std::optional<Reply> StatusHandler(const Bytes&, RtuState& s) {
  Reply reply{kStatusReply, {s.firmwareLow, s.firmwareMinor}};
  reply.data.insert(reply.data.end(), s.clock.begin(), s.clock.end());  // bytes 9-15
  if (s.shortStatus) {
    reply.data.push_back(s.cpuBits);  // byte 16: TJX / logic / I/O bits
    PutWord(reply.data, s.networkBlocks);
    reply.data.push_back(s.commsPriority);
    reply.data.push_back(s.globalRetries);
    PutWord(reply.data, s.globalTimeoutMs);
    PutWord(reply.data, s.quietTimeMs);  // last: byte 24, length byte 26
    return reply;
  }
  reply.data.push_back(s.memoryBits);  // 16
  reply.data.push_back(s.cpuBits);     // 17
  PutWord(reply.data, s.networkBlocks);  // 18-19
  PutWord(reply.data, s.systemFlags);    // 20-21
  for (const std::uint16_t word : s.driverWords) PutWord(reply.data, word);  // 22-27
  PutWord(reply.data, s.scanRate);  // 28-29, length byte 31
  return reply;
}

HandlerTable DefaultHandlers() {
  // The PC's own Simple Ack gets an empty optional, since it closes an exchange and expects no
  // reply.
  HandlerTable table{
      {kSimpleAck, [](const Bytes&, RtuState&) { return std::optional<Reply>(); }},
      {kRequestStatus, StatusHandler},
  };
  AddConfigBlockHandlers(table);
  AddRtuCommandHandlers(table);
  AddMonitorHandlers(table);
  AddMemoryHandlers(table);
  AddControlCommandHandlers(table);
  AddRegisterHandlers(table);
  AddModuleCommandHandlers(table);
  AddUploadHandlers(table);
  AddDiagnosticHandlers(table);
  AddDriverHandlers(table);
  AddDialHandlers(table);
  AddEventLogHandlers(table);
  AddFirmwareHandlers(table);
  AddCommsAnalyserHandlers(table);
  return table;
}

}  // namespace rtusim
