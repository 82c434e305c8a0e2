// The framed request/reply exchange and the small frame operations on it.
#include <algorithm>
#include <cstring>

#include "comms/FunctionCode.h"
#include "comms/KorvaneV2Comms.h"
#include "comms/ReplyMatch.h"
#include "shell/ProgramLogger.h"

using namespace Korvane32;

namespace {

// The picture that shows the previous outcome while an exchange is under way.
int BusyPicture(std::uint8_t lastResult) {
  switch (lastResult) {
    case kResultGood: return kGadgetBusyAfterGood;
    case kResultNoReply: return kGadgetNak;
    case kResultCrcError: return kGadgetCrcError;
    case kResultNoAccess: return kGadgetNoAccess;
    default: return -1;
  }
}

}  // namespace

void korvaneV2Comms::SetPicture(unsigned flags, int state) {
  if (!(flags & kQuiet) && state >= 0) gadgetNotifier.Notify(state);
}

// Reads one frame into `frame` (256 bytes) and returns the count received:
// 0 when no start byte came, 1 or 2 for a header cut short, else as much of
// the frame as came before the deadline.
int korvaneV2Comms::ReadFrame(std::uint8_t* frame, Deadline deadline) {
  KLOG_TRACE("Waiting for sync character");
  for (;;) {
    if (ReceiveSome(frame, 1, deadline) <= 0) {
      KLOG_TRACE("Did not receive sync character");
      return 0;
    }
    if (frame[kFrameSystemIdAt] == systemId) break;
    CountFrameError(&FrameErrorCounts::droppedBytes);
  }
  KLOG_TRACE("Received sync character");
  KLOG_TRACE("Getting the rest of the header");
  int count = 1 + ReceiveUntil(frame + 1, kFrameHeaderSize - 1, deadline);
  if (count < kFrameHeaderSize) {
    CountFrameError(&FrameErrorCounts::incomplete);
    return count;
  }
  KLOG_TRACE("Received rest of header");
  const int size = FrameLength(frame) + 1;  // at most 256: bounded by the buffer
  KLOG_TRACE("Getting rest of message");
  if (size > count) count += ReceiveUntil(frame + count, size - count, deadline);
  if (count < size) CountFrameError(&FrameErrorCounts::incomplete);
  return count;
}

bool korvaneV2Comms::DropInputUntilQuiet(std::chrono::milliseconds quiet, std::size_t most) {
  std::uint8_t bytes[kMaxFrameSize];
  for (std::size_t dropped = 0; dropped < most;) {
    const int count = ReceiveSome(bytes, kMaxFrameSize, linkTime->Now() + quiet);
    if (count < 0 || cancel.Cancelled()) return false;
    if (count == 0) return true;
    CountFrameError(&FrameErrorCounts::droppedBytes, static_cast<std::uint32_t>(count));
    dropped += static_cast<std::size_t>(count);
  }
  return false;
}

bool korvaneV2Comms::Resynchronise() {
  KLOG_DEBUG("More requests unanswered than the link can follow: resynchronising.");
  if (portNumber == 0) {
    // A reply to a request of the old connection never comes on a new one;
    // Open starts the list afresh.
    Close();
    return Open() == 0;
  }
  // At most a whole frame for each attempt the list held.
  constexpr std::size_t kMostOwed = UnansweredRequests::kMostListed * kMaxFrameSize;
  if (!DropInputUntilQuiet(std::chrono::milliseconds(ReplyTimeoutMs()), kMostOwed)) return false;
  unanswered.Clear();
  return true;
}

bool korvaneV2Comms::GiveUpCancelled() {
  KLOG_DEBUG("Exchange cancelled.");
  lastResult = kResultCancelled;
  return false;
}

void korvaneV2Comms::CountGoodReply(LinkClock::time_point start) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(linkTime->Now() - start);
  const float replyMs = static_cast<float>(ms.count());
  std::lock_guard lock(statisticsMutex);
  LinkStatistics& s = statistics;
  ++s.goodReplies;
  ++s.consecutiveGood;
  if (s.averagePending) {
    s.averageReplyMs = replyMs;
    s.averagePending = 0;
  } else {
    s.averageReplyMs = 0.1f * replyMs + 0.9f * s.averageReplyMs;
  }
}

void korvaneV2Comms::CountFailedAttempt() {
  std::lock_guard lock(statisticsMutex);
  ++statistics.failedAttempts;
  statistics.consecutiveGood = 0;
}

void korvaneV2Comms::CountFrameError(std::uint32_t FrameErrorCounts::*count, std::uint32_t added) {
  std::lock_guard lock(statisticsMutex);
  statistics.frameErrors.*count += added;
}

LinkStatistics korvaneV2Comms::Statistics() const {
  std::lock_guard lock(statisticsMutex);
  return statistics;
}

void korvaneV2Comms::ResetStatistics() {
  std::lock_guard lock(statisticsMutex);
  statistics = LinkStatistics{};
}

void korvaneV2Comms::RefuseFrame(UnansweredRequests::Placement placement, unsigned flags) {
  using Placement = UnansweredRequests::Placement;
  auto refuse = [&](std::uint32_t FrameErrorCounts::*count, std::uint8_t result = kResultNoReply,
                    int picture = kGadgetNoReply) {
    CountFrameError(count);
    lastResult = result;
    SetPicture(flags, picture);
  };
  switch (placement) {
    case Placement::kCurrent: return;
    case Placement::kEarlier: return refuse(&FrameErrorCounts::lateReply);
    case Placement::kStaleNumber: return refuse(&FrameErrorCounts::staleNumber);
    case Placement::kBadCrc: return refuse(&FrameErrorCounts::badCrc, kResultCrcError, kGadgetCrcError);
    case Placement::kForeignSource: return refuse(&FrameErrorCounts::foreignSource);
    case Placement::kNotThisReply: return refuse(&FrameErrorCounts::notThisReply);
    case Placement::kUnplaced: return refuse(&FrameErrorCounts::unplaced);
  }
}

korvaneV2Comms::Attempt korvaneV2Comms::ListenForReply(std::uint8_t* reply, int replyCapacity, unsigned flags,
                                                       Deadline deadline, LinkClock::time_point start) {
  // A caller's buffer smaller than a frame gets a copy; a whole one is read straight into.
  std::uint8_t scratch[kMaxFrameSize];
  std::uint8_t* frame = replyCapacity >= kMaxFrameSize ? reply : scratch;
  for (;;) {
    // A peer that keeps sending stale frames cannot hold a cancelled exchange.
    if (cancel.Cancelled()) return Attempt::kFailed;
    const int count = ReadFrame(frame, deadline);
    if (count < kFrameHeaderSize) return Attempt::kFailed;
    analyserNotifier.Notify(frame, count, 0);
    if (frame != reply) std::memcpy(reply, frame, static_cast<size_t>(std::min(count, replyCapacity)));
    if (count < kMinFrameSize) {
      CountFrameError(&FrameErrorCounts::tooShort);
      return Attempt::kFailed;
    }
    // Cut short by the deadline (ReadFrame counted it): the bytes that never
    // came are not in the buffer to be checked.
    if (count < FrameLength(frame) + 1) return Attempt::kFailed;
    KLOG_TRACE("Received rest of message");
    KLOG_TRACE("Function Code = " << static_cast<int>(FrameCode(frame)));
    // The number alone does not tell: it repeats every 15 requests, and an
    // RTU that stopped answers the requests it kept, in order, before this
    // one. Only this request's reply ends the wait.
    const auto placement = unanswered.Take(frame);
    if (placement != UnansweredRequests::Placement::kCurrent) {
      RefuseFrame(placement, flags);
      continue;
    }
    KLOG_TRACE("Message number correct");
    KLOG_TRACE("CRC correct");
    CountGoodReply(start);
    switch (FrameCode(frame)) {
      case NegativeAck::kCode:
        KLOG_TRACE("NAK received");
        lastResult = kResultNoReply;
        SetPicture(flags, kGadgetNak);
        return Attempt::kNak;
      case Noaccess::kCode:
        KLOG_DEBUG("Access Denied");
        lastResult = kResultNoAccess;
        SetPicture(flags, kGadgetNoAccess);
        return Attempt::kNoAccess;
      default:
        KLOG_TRACE("Comms OK");
        lastResult = kResultGood;
        SetPicture(flags, kGadgetGood);
        return Attempt::kGood;
    }
  }
}

bool korvaneV2Comms::ConverseWait(std::uint8_t* request, int len, std::uint8_t* reply,
                                  unsigned flags, int replyCapacity) {
  // The request, its start byte and CRC must fit one frame.
  if (len < kMinFrameSize - 3 || len > kMaxFrameSize - 3 || replyCapacity < kMinFrameSize) {
    KLOG_ERROR("Request of " << len << " bytes cannot be framed.");
    return false;
  }
  auto lock = Conversation();
  // Queued behind an exchange that was cancelled, or started after: nothing goes out.
  if (cancel.Cancelled()) return GiveUpCancelled();
  if (!isOpen && Open() != 0) return cancel.Cancelled() ? GiveUpCancelled() : false;
  SetPicture(flags, BusyPicture(lastResult));

  // A number no unanswered request carries, where one is free: a late reply
  // to one of them then cannot carry this request's number. A repeated
  // request's own, so that a late copy of a reply can only be its own.
  unanswered.Begin(request, len, flags & kRepeated);
  KLOG_TRACE("Appending CRC. Msg " << static_cast<int>(FrameCode(reply)) << ", len " << len);
  const std::uint16_t crc = Crc16(request, len);
  request[len] = static_cast<std::uint8_t>(crc >> 8);
  request[len + 1] = static_cast<std::uint8_t>(crc & 0xFF);

  const int attempts = retries + 1;
  if (attempts <= 0) return false;
  lineDropped = false;
  // A reply that came after its exchange gave up may still wait on the
  // line: it is no reply to this request. Bounded, so that a peer sending
  // without end cannot hold the exchange here.
  constexpr std::size_t kMostDrained = 64 * kMaxFrameSize;
  DropInputUntilQuiet(std::chrono::milliseconds(0), kMostDrained);
  std::uint8_t frame[kMaxFrameSize];
  frame[kFrameSystemIdAt] = systemId;
  std::memcpy(frame + 1, request, static_cast<size_t>(len + 2));

  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0) SetPicture(flags, kGadgetRetrying);
    // An attempt the list could not hold would leave no reply placeable:
    // without room it goes only once the link has resynchronised.
    const bool sendable = unanswered.HasRoom() || Resynchronise();
    // The clock is read before sending: the deadline never starts after the reply could.
    const auto start = linkTime->Now();
    const Deadline deadline = start + std::chrono::milliseconds(ReplyTimeoutMs());
    if (sendable) {
      KLOG_TRACE("Sending message");
      Send(frame, len + 3);
      unanswered.Sent();
    }
    const Attempt outcome = !sendable || lineDropped ? Attempt::kFailed
                                                     : ListenForReply(reply, replyCapacity, flags, deadline, start);
    // Whatever came meanwhile, a cancel ends the exchange as a cancel: the
    // caller hears neither of a reply nor of a time-out.
    if (cancel.Cancelled()) return GiveUpCancelled();
    switch (outcome) {
      case Attempt::kGood:
        return true;
      case Attempt::kNak:
        return flags & kAcceptNak;  // final: no further attempt
      case Attempt::kNoAccess:
        return flags & kAcceptNoAccess;
      case Attempt::kFailed:
        lastResult = kResultNoReply;
        SetPicture(flags, kGadgetNoReply);
        CountFailedAttempt();
        break;
    }
    // A serial line that hung up was closed, or the link could not
    // resynchronise: no further attempt can get through.
    if (lineDropped || !sendable) return false;
  }
  return false;
}

int korvaneV2Comms::ReceiveMessage(std::uint8_t* buffer) {
  auto lock = Conversation();
  const Deadline deadline = linkTime->Now() + std::chrono::milliseconds(ReplyTimeoutMs());
  if (ReceiveSome(buffer, 1, linkTime->Now()) <= 0) return 0;
  if (1 + ReceiveUntil(buffer + 1, kFrameHeaderSize - 1, deadline) < kFrameHeaderSize) return -2;
  if (buffer[0] != systemId) return -2;
  const int size = buffer[2] + 1;
  int count = kFrameHeaderSize;
  if (size > count) count += ReceiveUntil(buffer + count, size - count, deadline);
  if (count < kMinFrameSize) return -2;
  // A frame cut short by the deadline fails as a bad CRC would, without a
  // check over bytes that never came.
  if (count < size || !CheckCrc(buffer + 1, buffer[2] - 2)) return -4;
  if (buffer[6] == NegativeAck::kCode) return -2;
  if (buffer[6] == Noaccess::kCode) return -8;
  return 1;
}

void korvaneV2Comms::SendSimpleAck(int destination, int via, int number) {
  std::uint8_t frame[kMinFrameSize] = {
      kDefaultSystemId,
      static_cast<std::uint8_t>(destination),
      kMinFrameSize - 1,
      static_cast<std::uint8_t>(pcAddress),
      static_cast<std::uint8_t>(via),
      static_cast<std::uint8_t>(number << 4),
      SimpleAck::kCode,
  };
  const std::uint16_t crc = Crc16(frame + 1, 6);
  frame[7] = static_cast<std::uint8_t>(crc >> 8);
  frame[8] = static_cast<std::uint8_t>(crc & 0xFF);
  auto lock = Conversation();
  Send(frame, 1);
  Send(frame + 1, kMinFrameSize - 1);
}

bool korvaneV2Comms::RequestDataFrame(int count, int slot, std::uint8_t* reply) {
  const int address = (slot - 1) * 16;
  std::uint8_t request[11] = {
      static_cast<std::uint8_t>(rtuAddress),
      11,
      static_cast<std::uint8_t>(pcAddress),
      0,
      0,
      GetDataFrame::kCode,
      static_cast<std::uint8_t>(count),
      static_cast<std::uint8_t>((address >> 8) & 0xFF),
      static_cast<std::uint8_t>(address & 0xFF),
  };
  return ConverseWait(request, 9, reply, 0);
}
