#pragma once
// The PC end of the RTU link. The program has one object, `theComms`; every
// subsystem that talks to an RTU reads and sets its settings through the
// accessors below, fills `txFrame` and reads `rxFrame` in place.
//
// One conversation at a time: an exchange holds Conversation(); a
// multi-exchange transfer or a raw dialogue with the RTU holds a
// TransferGuard from start to end, which also suspends polling; polls start
// only when TryConversation() finds the link free. Every operation below
// takes the same (recursive) lock itself, so a single call is always whole
// on the wire. A poll's exchange that an event loop steps (StartExchange)
// holds the link between its steps without holding the lock: a
// Conversation() meanwhile, on any thread, first waits for it to end.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "comms/AnalyserMessageNotifier.h"
#include "comms/AvailablePcPorts.h"
#include "comms/CommsStatusGadgetNotifier.h"
#include "comms/LinkCancel.h"
#include "comms/LinkExchange.h"
#include "comms/MemoryTransfer.h"
#include "comms/PhysicalCommsStatusNotifier.h"
#include "comms/PollingSuspension.h"
#include "comms/RtuFrame.h"
#include "comms/SerialTransport.h"
#include "comms/TcpTransport.h"
#include "comms/UnansweredRequests.h"

class IProgressListener;

namespace Korvane32 {

// The link's counts of its own exchanges. The link updates them as it
// exchanges; a window reads or resets them whole, from any thread.
struct LinkStatistics {
  std::int32_t goodReplies = 0;
  std::int32_t failedAttempts = 0;
  std::int32_t consecutiveGood = 0;
  float averageReplyMs = 0.0f;
  std::int32_t averagePending = 1;  // 1: the next good reply sets averageReplyMs directly
  FrameErrorCounts frameErrors;
  std::uint32_t turnsWaited = 0;  // polls that waited their turn for a message number, nothing sent
};

}  // namespace Korvane32

class korvaneV2Comms {
 public:
  using PhysicalCommsStatus = Korvane32::PhysicalCommsStatus;

  korvaneV2Comms();
  // Names ports from `ports` instead of the system's serial port list.
  explicit korvaneV2Comms(std::shared_ptr<Korvane32::IAvailablePcPorts> ports);
  korvaneV2Comms(const korvaneV2Comms&) = delete;
  korvaneV2Comms& operator=(const korvaneV2Comms&) = delete;

  // Serial only: 300..115200 in the usual steps; anything else becomes 9600.
  void SetBaudRate(std::uint32_t baud);
  // 0 open; 1 the TCP connection failed; -1 the serial port could not be opened or set up.
  int Open();
  void Close();
  // Raw bytes, unframed. A closed link is opened first.
  void Send(const std::uint8_t* data, int count);
  // Reads up to `count` bytes within `seconds`; returns the count read.
  int Receive(std::uint8_t* buffer, int count, int seconds);
  // Each byte sent alone must come back unchanged within the reply time-out.
  bool SendEchoChecked(const std::uint8_t* data, int count);
  // What has already arrived, at most `count` bytes, to buffer + offset; never waits.
  int ReadAvailable(std::uint8_t* buffer, int offset, int count);
  bool EthernetConnect();
  static std::string LongToString(long value);

  // One request and its reply. `request` holds frame bytes 1 onward (`len`
  // bytes, CRC excluded) and two spare bytes: the message number is stamped
  // into request[4] and the CRC appended. The whole reply frame lands in
  // `reply` from byte 0; `replyCapacity` bounds what is stored there (a
  // longer frame is stored cut). Flags: kQuiet, kAcceptNak, kAcceptNoAccess.
  // What waits on the line when the request goes out is dropped
  // (counted with the bytes before a start byte). Makes retries + 1
  // attempts; each waits the reply time-out; a frame that is not this
  // request's reply (a stale number, a bad CRC, the late reply to an earlier
  // request, or what ReplyMatch.h refuses: UnansweredRequests.h) is dropped
  // and counted, and listening goes on within the same attempt. Before an
  // attempt the list of unanswered requests has no room for, the link
  // resynchronises; an attempt that cannot be made so fails unsent.
  bool ConverseWait(std::uint8_t* request, int len, std::uint8_t* reply, unsigned flags,
                    int replyCapacity = Korvane32::kMaxFrameSize);
  // Waits up to `wait` for bytes to arrive, without holding the link, so
  // that a reader of frames the RTU sends on its own can sleep while the
  // line is idle and leave the link to exchanges meanwhile. 1 bytes (or a
  // hang-up) are waiting; 0 the wait ended without any; -1 the link is
  // closed or its exchanges cancelled (at once, without waiting).
  int WaitForInput(std::chrono::milliseconds wait);

  // ---- a poll's exchange, which never waits: an event loop steps it ----
  // Starts `exchange` when the link is free (as TryConversation finds it):
  // false, with nothing sent, when it is not. A started exchange may end at
  // once (a link that does not open); otherwise it is the link's until it
  // ends: the caller steps it with ReadExchange when InputFd() is readable
  // and with ExchangeDue at its Until(), both under TryHold(). A
  // Conversation() meanwhile, on any thread, steps it to its end itself,
  // waiting on the line, and then calls its `settled`. The link keeps the
  // pointer until the exchange ends, also after its caller let go: the
  // pointer must keep alive the buffers the exchange writes into.
  bool StartExchange(const std::shared_ptr<Korvane32::LinkExchange>& exchange);
  // The link's lock unless another thread has it (it then steps the
  // exchange under way to its end, if it has not already).
  std::unique_lock<std::recursive_mutex> TryHold();
  // Reads and judges what has come, without waiting; the bytes read.
  int ReadExchange(const std::shared_ptr<Korvane32::LinkExchange>& exchange);
  // Its attempt's deadline has passed on the link's clock (else nothing
  // happens): the next attempt goes out, or the exchange ends.
  void ExchangeDue(const std::shared_ptr<Korvane32::LinkExchange>& exchange);
  // Steps it to its end on this thread, waiting on the line (a caller with
  // no event loop).
  void FinishExchange(const std::shared_ptr<Korvane32::LinkExchange>& exchange);
  // Leaves it unfinished (its poller goes): its request stays among the
  // unanswered, so that a late reply to it is refused.
  void DropExchange(const std::shared_ptr<Korvane32::LinkExchange>& exchange);
  // The descriptor replies come on; -1 while the link is closed.
  int InputFd() const;
  // With the link held: a poll's exchange can go at once, the link open and
  // its attempt listed among the unanswered requests. When not,
  // MakeReadyForPolls opens the link or resynchronises it (either may wait
  // a time-out), for a caller away from the poll's thread.
  bool ReadyForPolls() const;
  void MakeReadyForPolls();
  // The message numbers and the requests unanswered, for the poller's
  // turns (PollTurns); with the link held.
  Korvane32::UnansweredRequests& Numbers() { return unanswered; }
  // A live window's poll waited its turn for a number (Statistics().turnsWaited).
  void CountTurnWaited();
  // A frame the RTU sends on its own: 0 nothing waiting; 1 a good frame;
  // -2 time-out, wrong start, too short or Negative Ack; -4 CRC error; -8 No access.
  int ReceiveMessage(std::uint8_t* buffer);
  // Acknowledges the RTU's numbered frame; the start byte is always 0xAE.
  void SendSimpleAck(int destination, int via, int number);
  // Get Data Frame: `count` words of the data frame of the module in `slot`.
  bool RequestDataFrame(int count, int slot, std::uint8_t* reply);

  // ---- memory files (each a whole transfer under its own TransferGuard) ----
  // Writes the file into RTU memory at `address` in the unit of
  // `downloadType` (MemoryTransfer.h) in 128-byte blocks, showing progress on
  // the comms picture; a failed block asks Retry or Cancel. True when every
  // block was acknowledged (an empty file sends nothing).
  bool SendFile(const std::string& fileName, std::uint32_t address, std::int32_t downloadType);
  // The same for a worker with a progress window: 0 every block
  // acknowledged, 1 the file could not be opened, 2 the user chose Cancel
  // after a failed block, 3 the listener reported a cancellation.
  std::int32_t SendFileWithProgress(const std::string& fileName, std::uint32_t address,
                                    std::int32_t downloadType, IProgressListener* listener);
  // Only the 96-byte blocks that differ from the copy of the last download
  // (the file's ".LLX"); the whole file through SendFile when there is none.
  // The copy is deleted once read: the RTU's memory no longer matches it.
  bool SendFileChanges(const std::string& fileName, std::uint32_t address, std::int32_t downloadType,
                       IProgressListener* listener);
  // Raw bytes to an RTU in its ROM monitor, 45 at a time, stopping as soon
  // as the RTU says anything or the listener is cancelled. `flag` has no effect.
  bool SendFilePause(std::string path, bool flag, IProgressListener* listener);
  // `sizeKb` KiB of the destination RTU's memory from `address` into
  // name + ".BIN" and a listing into name + ".TXT". True when every block was read.
  bool UploadMemoryFile(std::string name, std::uint32_t address, int sizeKb);
  // Checks the compiled logic file against the RTU, stops its logic and
  // I/O scanning, writes the logic (only the changes when `changesOnly`),
  // the event-log definitions of older firmware, and starts the RTU again.
  // Reports every outcome itself. `listener` is not used.
  bool DownloadLadder(const std::string& fileName, int changesOnly, IProgressListener* listener);

  // ---- the ladder source file in the RTU's source-file area (LadderSourceArea.h) ----
  // Writes `fileName` into the area at `areaStart` under the header name
  // `recordName`. True when the header and every block were acknowledged;
  // says nothing itself when the file does not open.
  bool SendLLFile(const std::string& fileName, const std::string& recordName, std::uint32_t areaStart,
                  int rtuType);
  // Reads the area's file into `fileName` (asking before it replaces one);
  // the file changes only when the whole file was read. Reports every outcome.
  bool ReceiveLLFile(const std::string& fileName, std::uint32_t areaStart, int rtuType);
  // Shows the area's file beside the PC's `fileName`; true when the area holds one.
  bool GetLLFileDetails(const std::string& fileName, std::uint32_t areaStart, int rtuType);

  // Status request to `rtu`; true when a status reply (code 35, at least the
  // short layout) is in `reply` (256 bytes). `flags`: kQuiet.
  bool RequestRtuStatus(int rtu, std::uint8_t* reply, unsigned flags = 0);
  // The address of the RTU at the other end of the PC's own link, or -1.
  int DetectRtuAddress();
  // Checks that an RTU answers; on a serial port reopens it and tries again
  // for a second, then tells the user that no site was found. `reset`: the
  // system id returns to 0xAE when the first detection fails.
  void ReDetectPort(bool reset);
  static std::uint16_t Crc16(const std::uint8_t* data, int count) {
    return Korvane32::Crc16(data, count);
  }
  static bool CheckCrc(const std::uint8_t* data, int count) {
    return Korvane32::CheckCrc(data, count);
  }

  // ---- the end of the program ----
  // Any thread: the exchange under way gives up at once, and so does every
  // one queued for the link or started later, each without sending, until
  // ResumeExchanges. A given-up exchange returns false with LastResult()
  // kResultCancelled; raw reads and waits end at once with nothing; a
  // transfer's failed block asks nothing. Never a time-out to run out.
  void CancelExchanges() { cancel.Cancel(); }
  // Exchanges go on as usual again (while no one waits on the link).
  void ResumeExchanges() { cancel.Resume(); }
  bool ExchangesCancelled() const { return cancel.Cancelled(); }
  // Lets `delay` pass on the link's clock: the fixed times an RTU needs
  // between requests. CancelExchanges ends it at once.
  void Pause(std::chrono::milliseconds delay);

  std::unique_lock<std::recursive_mutex> Conversation();
  // For polls: empty (owns_lock() false) while another thread holds the link,
  // a poll's exchange is under way, or a transfer has polling suspended
  // (also on the transfer's own thread, whose message boxes let timers run).
  std::unique_lock<std::recursive_mutex> TryConversation();

  // Tests only: a reply and connect time-out finer than whole seconds;
  // a negative value returns to `timeoutSeconds`.
  void SetReplyTimeoutMs(int milliseconds) { replyTimeoutMsOverride = milliseconds; }
  int ReplyTimeoutMs() const;
  // Tests only: the clock every reply deadline is read on (the wall clock
  // by default). The idle wait of WaitForInput stays on the wall clock.
  void UseTime(Korvane32::LinkTime& time);
  // The clock reply deadlines are read on.
  Korvane32::Deadline Now() const { return linkTime->Now(); }

  // The port-list name behind a port number ("TCP" for 0); empty when none.
  std::string PortName(int number) const;

  // The counts of this link's exchanges, taken whole; any thread.
  Korvane32::LinkStatistics Statistics() const;
  // The counts start again from nothing; the next good reply sets the
  // average reply time. Any thread, also while another one exchanges.
  void ResetStatistics();

  // ---- the link's settings and state ----
  // The link owns them and any thread may read them while another exchanges
  // (each value is read whole). The settings are written by the start-up,
  // the PC setup dialog, the site and project views and the RTU commands;
  // ReDetectPort and a TransferGuard change the time-out and speed while
  // they hold the link and put them back. IsOpen, LastResult and
  // InMonitorMode follow the link's own operations.
  std::int32_t PortNumber() const { return portNumber; }  // 0 = TCP; n = n-th serial port of the port list
  void SetPortNumber(std::int32_t number) { portNumber = number; }
  // The serial speed Open sets (SetBaudRate also applies it to an open port).
  std::int32_t Speed() const { return speed; }
  void SetSpeed(std::int32_t baud);
  // Dotted IPv4 text, at most 31 characters (a longer one is cut).
  std::string IpAddress() const;
  void SetIpAddress(std::string_view text);
  bool IsOpen() const { return isOpen != 0; }
  std::int32_t PcAddress() const { return pcAddress; }  // source of every request
  void SetPcAddress(std::int32_t address) { pcAddress = address; }
  // Destination of requests; 0 = the RTU on the PC's own link.
  std::int32_t RtuAddress() const { return rtuAddress; }
  void SetRtuAddress(std::int32_t address) { rtuAddress = address; }
  // Reply time-out, also the TCP connect time-out.
  std::int32_t TimeoutSeconds() const { return timeoutSeconds; }
  void SetTimeoutSeconds(std::int32_t seconds) { timeoutSeconds = seconds; }
  // Poll period of the monitoring windows; the link itself does not use it.
  std::int32_t RepeatMs() const { return repeatMs; }
  void SetRepeatMs(std::int32_t milliseconds) { repeatMs = milliseconds; }
  // Extra attempts per exchange and per TCP connect.
  std::int32_t Retries() const { return retries; }
  void SetRetries(std::int32_t count) { retries = count; }
  // Frame byte 0, the start byte awaited in replies.
  std::uint8_t SystemId() const { return systemId; }
  void SetSystemId(std::uint8_t id) { systemId = id; }
  // Outcome of the last exchange (LinkResult).
  std::uint8_t LastResult() const { return lastResult; }
  // The RTU on the link runs its ROM monitor; every Open clears it.
  bool InMonitorMode() const { return inMonitorMode; }
  void SetInMonitorMode(bool on) { inMonitorMode = on; }
  // The RTU's TCP port; never stored in a file.
  std::int32_t TcpPort() const { return tcpPort; }
  void SetTcpPort(std::int32_t port) { tcpPort = port; }
  // The line settings the serial port is opened with; read while holding the link.
  const Korvane32::SerialLineSettings& LineSettings() const { return lineSettings; }
  // Tests only: the number the next request carries (1 to 15) unless it is
  // a live window's poll, and making it `number`.
  int NextMessageNumber() const;
  void SetNextMessageNumber(int number) { unanswered.SetNextNumber(number); }
  // Drops what waits on the line, unread and unreported.
  void DiscardInput();

  // ---- buffers and observers ----
  // Request and reply buffers, filled and read in place by whoever holds the
  // link (Conversation or a TransferGuard) for the length of the hold.
  std::uint8_t txFrame[256] = {};  // request from frame byte 1 on
  std::uint8_t rxFrame[256] = {};  // whole reply frame from byte 0
  // Each guards its own listeners; any thread subscribes or notifies.
  AnalyserMessageNotifier analyserNotifier;
  Korvane32::PhysicalCommsStatusNotifier portStatusNotifier;
  Korvane32::CommsStatusGadgetNotifier gadgetNotifier;
  // Set by a transfer's TransferGuard while it runs; polling windows skip their polls.
  Korvane32::PollingSuspension suspendPolling;

 private:
  Korvane32::ITransport& Active();
  int OpenSerial();
  // Reads from the active transport; -1 when it found the serial line lost
  // (then closed through DropLostLine).
  int ReceiveSome(std::uint8_t* buffer, int max, Korvane32::Deadline deadline);
  int ReceiveUntil(std::uint8_t* buffer, int count, Korvane32::Deadline deadline);
  // A serial line that hung up or went away is closed, so the port's
  // observers see it closed and the next request opens it again. True when
  // that happened.
  bool DropLostLine();
  void NotifyPort(std::string name, std::string text, int state);
  void SetPicture(unsigned flags, int state);
  // The exchange's steps (KorvaneV2CommsExchange.cpp), with the link held.
  // Everything up to the first attempt's request on the line.
  void BeginExchange(Korvane32::LinkExchange& exchange);
  void SendAttempt(Korvane32::LinkExchange& exchange);
  // Appends the CRC to `request` (frame bytes 1 onward, `len` of them) and
  // makes it the frame the exchange's attempts send.
  void FrameRequest(Korvane32::LinkExchange& exchange, std::uint8_t* request, int len);
  // For a request that is no poll's: its number, after the status requests
  // that pass the copy watch where its reply tells nothing of what it asked
  // (UnansweredRequests::NextTurn). False when the link could not make a
  // number sure within its bound, or the exchanges were cancelled: the
  // exchange has ended as unanswered.
  bool TakeTurn(Korvane32::LinkExchange& exchange);
  // The status request that made the number the request's own was answered: the request goes.
  void MadeOwn(Korvane32::LinkExchange& exchange);
  // Reads and judges what comes before `until` (a time passed: only what has
  // come); the bytes read.
  int ReadReply(Korvane32::LinkExchange& exchange, Korvane32::Deadline until);
  // A whole frame came: the reply, or a frame to drop and listen on.
  void JudgeFrame(Korvane32::LinkExchange& exchange);
  // The attempt's deadline passed (nothing happens before it).
  void AttemptDue(Korvane32::LinkExchange& exchange);
  void AttemptFailed(Korvane32::LinkExchange& exchange);
  // A listen has what it waited for, or its time is up.
  void EndListen(Korvane32::LinkExchange& exchange);
  // The reply came: the exchange ends with `accepted`, unless cancelled.
  void Conclude(Korvane32::LinkExchange& exchange, bool accepted);
  // Steps the exchange to its end, waiting on the line.
  void RunToEnd(Korvane32::LinkExchange& exchange);
  // A Conversation() found a poll's exchange under way: it is stepped to its end here.
  void SettleUnderWay();
  // A frame that is not the reply: counted by why, told as the exchange's outcome.
  void RefuseFrame(Korvane32::UnansweredRequests::Placement placement, unsigned flags);
  // Drops what arrives until nothing has come for `quiet` (true), or until
  // `most` bytes were dropped, the line was lost or the link cancelled (false).
  bool DropInputUntilQuiet(std::chrono::milliseconds quiet, std::size_t most);
  // Afterwards no reply to a request sent before can come, and the list of
  // unanswered requests starts afresh: over TCP a new connection; on a serial
  // line, input dropped until the line has been quiet for one reply time-out.
  // False when the connection could not be made, the line never fell quiet,
  // was lost, or the link was cancelled. Under the link; any way of waiting
  // for replies calls it when the list has no room for the next attempt.
  bool Resynchronise();
  // Writes raw bytes (Send without taking the link). A broken TCP
  // connection is made again and the bytes sent once more when `reconnect`;
  // otherwise it is closed and the exchange under way ends.
  void Transmit(const std::uint8_t* data, int count, bool reconnect);
  // Exchanges the memory block in txFrame until the RTU acknowledges it or
  // the user answers Cancel to the Retry/Cancel box under `caption`.
  bool ExchangeMemoryBlock(int requestLength, unsigned flags, const char* caption);
  // Reads `count` bytes of RTU memory at `at` into rxFrame until a reply
  // carries them all or the user gives up (false) in the Abort/Retry/Ignore
  // box under `caption`; `ignored` tells which way the user gave up.
  bool ReadSourceBlock(const Korvane32::MemoryAddress& at, int count, unsigned flags, const char* caption,
                       bool& ignored);
  // An exchange found its link cancelled: it ends, with the outcome told.
  void GiveUpCancelled(Korvane32::LinkExchange& exchange);
  void CountGoodReply(Korvane32::LinkClock::time_point start);
  void CountFailedAttempt();
  // Adds to one of the frame error counts.
  void CountFrameError(std::uint32_t Korvane32::FrameErrorCounts::*count, std::uint32_t added = 1);

  // Ends the transports' waits; declared before them, who keep its address.
  Korvane32::LinkCancel cancel;
  // The transports (the TCP connection and the serial port) and the serial
  // line settings: used only while holding the link.
  Korvane32::TcpTransport tcpLink;
  Korvane32::SerialTransport serialPort;
  Korvane32::SerialLineSettings lineSettings;  // baud rate equals `speed` after SetBaudRate or Open
  std::atomic<std::int32_t> speed{0};
  std::atomic<std::int32_t> portNumber{0};
  mutable std::mutex ipAddressMutex;
  std::string ipAddress;  // guarded by ipAddressMutex
  std::atomic<std::int32_t> isOpen{0};
  std::atomic<std::int32_t> pcAddress{0};
  std::atomic<std::int32_t> rtuAddress{0};
  std::atomic<std::int32_t> timeoutSeconds{0};
  std::atomic<std::int32_t> repeatMs{0};
  std::atomic<std::int32_t> retries{0};
  std::atomic<std::uint8_t> systemId{Korvane32::kDefaultSystemId};
  std::atomic<std::uint8_t> lastResult{Korvane32::kResultGood};
  std::atomic<bool> inMonitorMode{false};
  std::atomic<std::int32_t> tcpPort{473};
  // Sent, not yet answered, and the numbers requests carry. Under the link.
  Korvane32::UnansweredRequests unanswered;
  // A poll's exchange that an event loop steps, while it is under way. Under the link.
  std::shared_ptr<Korvane32::LinkExchange> underWay;

  std::shared_ptr<Korvane32::IAvailablePcPorts> ports;
  std::recursive_mutex conversationMutex;
  // Guards `statistics` alone: a window reads them without waiting for an
  // exchange or a transfer to end.
  mutable std::mutex statisticsMutex;
  Korvane32::LinkStatistics statistics;
  Korvane32::LinkTime* linkTime = &Korvane32::WallLinkTime();
  int replyTimeoutMsOverride = -1;
  bool lineDropped = false;  // the line was lost (closed) during this exchange
};

// The system's text for an error code; empty when it has none.
std::string FormatSystemError(std::int32_t errorCode);

extern korvaneV2Comms theComms;
