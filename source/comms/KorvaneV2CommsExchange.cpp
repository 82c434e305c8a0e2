// The framed request/reply exchange and the small frame operations on it.
#include <algorithm>
#include <cstring>

#include "comms/FunctionCode.h"
#include "comms/KorvaneV2Comms.h"
#include "comms/ReplyMatch.h"
#include "comms/RtuStatus.h"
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

void korvaneV2Comms::GiveUpCancelled(LinkExchange& exchange) {
  KLOG_DEBUG("Exchange cancelled.");
  lastResult = kResultCancelled;
  exchange.cancelled = true;
  exchange.End(false);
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

void korvaneV2Comms::BeginExchange(LinkExchange& exchange) {
  if (exchange.listening) {
    exchange.deadline = linkTime->Now() + exchange.within;
    if (exchange.replyCapacity <= 0) EndListen(exchange);
    return;
  }
  // The request, its start byte and CRC must fit one frame.
  if (exchange.len < kMinFrameSize - 3 || exchange.len > kMaxFrameSize - 3 || exchange.replyCapacity < kMinFrameSize) {
    KLOG_ERROR("Request of " << exchange.len << " bytes cannot be framed.");
    return exchange.End(false);
  }
  // Queued behind an exchange that was cancelled, or started after: nothing goes out.
  if (cancel.Cancelled()) return GiveUpCancelled(exchange);
  if (!isOpen && Open() != 0) return cancel.Cancelled() ? GiveUpCancelled(exchange) : exchange.End(false);
  SetPicture(exchange.flags, BusyPicture(lastResult));
  if (exchange.holder == 0 && exchange.given != 0) exchange.number = exchange.given;
  else if (exchange.holder == 0 && !TakeTurn(exchange)) return;
  if (exchange.clearFirst) {
    const auto clearing = UnansweredRequests::ClearingRequest(exchange.request);
    std::copy(clearing.begin(), clearing.end(), exchange.clearing);
    exchange.makingOwn = true;
    unanswered.Begin(exchange.clearing, static_cast<int>(clearing.size()) - 2, exchange.number, 0, exchange.transferWatch);
    FrameRequest(exchange, exchange.clearing, static_cast<int>(clearing.size()) - 2);
  } else {
    unanswered.Begin(exchange.request, exchange.len, exchange.number, exchange.holder, exchange.transferWatch);
    FrameRequest(exchange, exchange.request, exchange.len);
  }
  exchange.attempt = 0;
  exchange.attempts = retries + 1;
  if (exchange.attempts <= 0) return exchange.End(false);
  lineDropped = false;
  // A reply that came after its exchange gave up may still wait on the
  // line: it is no reply to this request. Bounded, so that a peer sending
  // without end cannot hold the exchange here.
  constexpr std::size_t kMostDrained = 64 * kMaxFrameSize;
  DropInputUntilQuiet(std::chrono::milliseconds(0), kMostDrained);
  SendAttempt(exchange);
}

bool korvaneV2Comms::TakeTurn(LinkExchange& exchange) {
  using Kind = UnansweredRequests::Turn::Kind;
  exchange.transferWatch.reset();
  if (!exchange.stepped && RepliesTellNothingApart(exchange.request, exchange.len))
    exchange.transferWatch = unanswered.TransferWatch(exchange.request, exchange.len);
  for (;;) {
    // An exchange stepped by an event loop never waits for a run of them.
    const auto turn = exchange.stepped ? UnansweredRequests::Turn{Kind::kGo, unanswered.Choose(exchange.request, exchange.len)}
                                       : unanswered.NextTurn(exchange.request, exchange.len);
    if (turn.kind != Kind::kPass) {
      exchange.number = turn.number;
      exchange.clearFirst = turn.kind == Kind::kClearFirst;
      return true;
    }
    if (exchange.passes++ == UnansweredRequests::kMostPasses || cancel.Cancelled() || !isOpen) break;
    auto status = UnansweredRequests::ClearingRequest(exchange.request);
    std::uint8_t reply[kMaxFrameSize];
    LinkExchange pass(status.data(), static_cast<int>(status.size()) - 2, reply, exchange.flags | kQuiet);
    pass.UnderNumber(turn.number);
    BeginExchange(pass);
    RunToEnd(pass);
    // An RTU that does not answer fails the read after its own time-outs,
    // not after a run of status requests' ones.
    if (!pass.answered) break;
  }
  KLOG_DEBUG("No message number could be made sure for the request.");
  if (cancel.Cancelled()) GiveUpCancelled(exchange);
  else exchange.End(false);
  return false;
}

void korvaneV2Comms::FrameRequest(LinkExchange& exchange, std::uint8_t* request, int len) {
  KLOG_TRACE("Appending CRC. Msg " << static_cast<int>(FrameCode(exchange.reply)) << ", len " << len);
  const std::uint16_t crc = Crc16(request, len);
  request[len] = static_cast<std::uint8_t>(crc >> 8);
  request[len + 1] = static_cast<std::uint8_t>(crc & 0xFF);
  exchange.sent[kFrameSystemIdAt] = systemId;
  std::memcpy(exchange.sent + 1, request, static_cast<size_t>(len + 2));
  exchange.sentLength = len + 3;
}

void korvaneV2Comms::CountTurnWaited() {
  std::lock_guard lock(statisticsMutex);
  ++statistics.turnsWaited;
}

void korvaneV2Comms::MadeOwn(LinkExchange& exchange) {
  exchange.makingOwn = false;
  if (cancel.Cancelled()) return GiveUpCancelled(exchange);
  // A reply that may be a copy of an older one says nothing of the RTU's
  // last reply under the number: the poll is not sent, and its next one
  // makes the number its own again; a request that is no poll's takes its
  // turn again.
  if (unanswered.NeedsClearing(exchange.number, exchange.request, exchange.len)) {
    if (exchange.holder == 0 && !exchange.stepped && exchange.passes++ < UnansweredRequests::kMostPasses)
      return BeginExchange(exchange);
    exchange.unsettled = true;
    return exchange.End(false);
  }
  unanswered.Begin(exchange.request, exchange.len, exchange.number, exchange.holder, exchange.transferWatch);
  FrameRequest(exchange, exchange.request, exchange.len);
  exchange.attempt = 0;
  exchange.attempts = retries + 1;
  exchange.otherReplies = 0;
  exchange.repeatUnderNumber = false;
  exchange.askedOnceMore = false;
  SendAttempt(exchange);
}

void korvaneV2Comms::SendAttempt(LinkExchange& exchange) {
  if (exchange.attempt > 0) SetPicture(exchange.flags, kGadgetRetrying);
  // An attempt the list could not hold would leave no reply placeable:
  // without room it goes only once the link has resynchronised. An exchange
  // stepped by an event loop never waits for that: its attempt fails unsent,
  // and its poller has the link resynchronised away from the loop's thread.
  exchange.unsent = !unanswered.HasRoom() && (exchange.stepped || !Resynchronise());
  // The clock is read before sending: the deadline never starts after the reply could.
  exchange.start = linkTime->Now();
  exchange.deadline = exchange.start + std::chrono::milliseconds(ReplyTimeoutMs());
  exchange.count = 0;
  if (exchange.unsent) return AttemptFailed(exchange);
  KLOG_TRACE("Sending message");
  Transmit(exchange.sent, exchange.sentLength, !exchange.stepped);
  unanswered.Sent();
  if (lineDropped) AttemptFailed(exchange);
}

int korvaneV2Comms::ReadReply(LinkExchange& exchange, Deadline until) {
  int read = 0;
  while (!exchange.Ended()) {
    // A peer that keeps sending stale frames cannot hold a cancelled exchange.
    if (cancel.Cancelled()) {
      AttemptFailed(exchange);
      break;
    }
    if (exchange.listening) {
      const int n = ReceiveSome(exchange.reply + exchange.count, exchange.replyCapacity - exchange.count, until);
      if (n > 0) read += n, exchange.count += n;
      // All that was asked for, or a lost line (closed) that brings no more.
      if (n < 0 || exchange.count == exchange.replyCapacity) EndListen(exchange);
      if (n <= 0) break;
      continue;
    }
    // The frame comes in three reads: its start byte, the rest of the
    // header, the rest of the frame.
    std::uint8_t* frame = exchange.incoming;
    const int size = exchange.count < kFrameHeaderSize ? kFrameHeaderSize : std::max(kFrameHeaderSize, FrameLength(frame) + 1);
    const int wanted = exchange.count == 0 ? 1 : size - exchange.count;
    if (exchange.count == 0 && read == 0) KLOG_TRACE("Waiting for sync character");
    const int n = ReceiveSome(frame + exchange.count, wanted, until);
    if (n < 0) {
      AttemptFailed(exchange);  // the serial line was lost: the link closed it
      break;
    }
    if (n == 0) break;
    read += n;
    if (exchange.count == 0 && frame[kFrameSystemIdAt] != systemId) {
      CountFrameError(&FrameErrorCounts::droppedBytes);
      continue;
    }
    if (exchange.count == 0) {
      KLOG_TRACE("Received sync character");
      KLOG_TRACE("Getting the rest of the header");
    }
    const bool headerBefore = exchange.count >= kFrameHeaderSize;
    exchange.count += n;
    if (!headerBefore && exchange.count >= kFrameHeaderSize) {
      KLOG_TRACE("Received rest of header");
      KLOG_TRACE("Getting rest of message");
    }
    if (exchange.count >= kFrameHeaderSize && exchange.count >= FrameLength(frame) + 1) JudgeFrame(exchange);
  }
  return read;
}

void korvaneV2Comms::JudgeFrame(LinkExchange& exchange) {
  const std::uint8_t* frame = exchange.incoming;
  const int count = exchange.count;
  exchange.count = 0;  // whatever the verdict, the next frame starts afresh
  analyserNotifier.Notify(frame, count, 0);
  std::memcpy(exchange.reply, frame, static_cast<size_t>(std::min(count, exchange.replyCapacity)));
  if (count < kMinFrameSize) {
    CountFrameError(&FrameErrorCounts::tooShort);
    return AttemptFailed(exchange);
  }
  KLOG_TRACE("Received rest of message");
  KLOG_TRACE("Function Code = " << static_cast<int>(FrameCode(frame)));
  // The number alone does not tell: it repeats every 15 requests, and an
  // RTU that stopped answers the requests it kept, in order, before this
  // one. Only this request's reply ends the wait.
  using Placement = UnansweredRequests::Placement;
  const auto placement = unanswered.Take(frame);
  if (placement == Placement::kNotThisReply) ++exchange.otherReplies;
  if (placement == Placement::kEarlier && AnsweredNumber(frame) == exchange.number) exchange.repeatUnderNumber = true;
  if (placement != Placement::kCurrent) return RefuseFrame(placement, exchange.flags);
  KLOG_TRACE("Message number correct");
  KLOG_TRACE("CRC correct");
  CountGoodReply(exchange.start);
  if (exchange.makingOwn) return MadeOwn(exchange);
  switch (FrameCode(frame)) {
    case NegativeAck::kCode:
      KLOG_TRACE("NAK received");
      lastResult = kResultNoReply;
      SetPicture(exchange.flags, kGadgetNak);
      return Conclude(exchange, exchange.flags & kAcceptNak);  // final: no further attempt
    case Noaccess::kCode:
      KLOG_DEBUG("Access Denied");
      lastResult = kResultNoAccess;
      SetPicture(exchange.flags, kGadgetNoAccess);
      return Conclude(exchange, exchange.flags & kAcceptNoAccess);
    default:
      KLOG_TRACE("Comms OK");
      lastResult = kResultGood;
      SetPicture(exchange.flags, kGadgetGood);
      return Conclude(exchange, true);
  }
}

void korvaneV2Comms::Conclude(LinkExchange& exchange, bool accepted) {
  // Whatever came meanwhile, a cancel ends the exchange as a cancel: the
  // caller hears neither of a reply nor of a time-out.
  if (cancel.Cancelled()) return GiveUpCancelled(exchange);
  exchange.End(accepted);
}

void korvaneV2Comms::EndListen(LinkExchange& exchange) {
  analyserNotifier.Notify(exchange.reply, exchange.count, 0);
  exchange.End(exchange.count == exchange.replyCapacity);
}

void korvaneV2Comms::AttemptDue(LinkExchange& exchange) {
  if (exchange.Ended() || (!cancel.Cancelled() && linkTime->Now() < exchange.deadline)) return;
  if (exchange.listening) return EndListen(exchange);
  // A frame cut short by the deadline: the bytes that never came are not
  // in the buffer to be checked.
  const int count = exchange.count;
  if (count > 0) CountFrameError(&FrameErrorCounts::incomplete);
  if (count >= kFrameHeaderSize) {
    analyserNotifier.Notify(exchange.incoming, count, 0);
    std::memcpy(exchange.reply, exchange.incoming, static_cast<size_t>(std::min(count, exchange.replyCapacity)));
    if (count < kMinFrameSize) CountFrameError(&FrameErrorCounts::tooShort);
  }
  if (count == 0) KLOG_TRACE("Did not receive sync character");
  AttemptFailed(exchange);
}

void korvaneV2Comms::AttemptFailed(LinkExchange& exchange) {
  if (cancel.Cancelled()) return GiveUpCancelled(exchange);
  lastResult = kResultNoReply;
  SetPicture(exchange.flags, kGadgetNoReply);
  CountFailedAttempt();
  // A line lost (a serial line that hung up, a poll's broken connection)
  // was closed, or the link could not resynchronise: no further attempt
  // can get through.
  if (lineDropped || exchange.unsent) return exchange.End(false);
  if (++exchange.attempt >= exchange.attempts && !exchange.OnceMore()) return exchange.End(false);
  SendAttempt(exchange);
}

void korvaneV2Comms::RunToEnd(LinkExchange& exchange) {
  while (!exchange.Ended()) {
    // The reads wait to the deadline; should one end early with nothing,
    // the rest of the attempt's time is slept, never spun.
    if (ReadReply(exchange, exchange.deadline) == 0 && !exchange.Ended() && linkTime->Now() < exchange.deadline)
      linkTime->SleepUntil(exchange.deadline, cancel.WakeFd());
    AttemptDue(exchange);
  }
}

bool korvaneV2Comms::ConverseWait(std::uint8_t* request, int len, std::uint8_t* reply,
                                  unsigned flags, int replyCapacity) {
  LinkExchange exchange(request, len, reply, flags, replyCapacity);
  auto lock = Conversation();
  BeginExchange(exchange);
  RunToEnd(exchange);
  return exchange.Answered();
}

// ---- a poll's exchange, stepped by an event loop ----

bool korvaneV2Comms::StartExchange(const std::shared_ptr<LinkExchange>& exchange) {
  auto lock = TryConversation();
  if (!lock.owns_lock()) return false;
  exchange->stepped = true;
  BeginExchange(*exchange);
  if (!exchange->Ended()) underWay = exchange;
  return true;
}

std::unique_lock<std::recursive_mutex> korvaneV2Comms::TryHold() {
  return std::unique_lock(conversationMutex, std::try_to_lock);
}

int korvaneV2Comms::ReadExchange(const std::shared_ptr<LinkExchange>& exchange) {
  std::lock_guard lock(conversationMutex);
  if (underWay != exchange) return 0;
  // Off the link while it is stepped: what the step calls finds no exchange to wait for.
  const std::shared_ptr<LinkExchange> stepped = std::move(underWay);
  const int read = ReadReply(*stepped, linkTime->Now());
  if (!stepped->Ended()) underWay = stepped;
  return read;
}

void korvaneV2Comms::ExchangeDue(const std::shared_ptr<LinkExchange>& exchange) {
  std::lock_guard lock(conversationMutex);
  if (underWay != exchange) return;
  const std::shared_ptr<LinkExchange> stepped = std::move(underWay);
  AttemptDue(*stepped);
  if (!stepped->Ended()) underWay = stepped;
}

void korvaneV2Comms::FinishExchange(const std::shared_ptr<LinkExchange>& exchange) {
  std::lock_guard lock(conversationMutex);
  if (underWay != exchange) return;
  underWay.reset();
  RunToEnd(*exchange);
}

void korvaneV2Comms::DropExchange(const std::shared_ptr<LinkExchange>& exchange) {
  // Held elsewhere: that conversation has taken the exchange off to end it.
  std::unique_lock lock(conversationMutex, std::try_to_lock);
  if (lock.owns_lock() && underWay == exchange) underWay.reset();
}

int korvaneV2Comms::InputFd() const { return portNumber == 0 ? tcpLink.Handle() : serialPort.Handle(); }

bool korvaneV2Comms::ReadyForPolls() const { return isOpen && unanswered.HasRoom(); }

void korvaneV2Comms::MakeReadyForPolls() {
  auto lock = Conversation();
  if (cancel.Cancelled()) return;
  if (!isOpen)
    Open();
  else if (!unanswered.HasRoom())
    Resynchronise();
}

void korvaneV2Comms::SettleUnderWay() {
  const std::shared_ptr<LinkExchange> exchange = std::move(underWay);
  RunToEnd(*exchange);
  if (exchange->settled) exchange->settled();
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

int korvaneV2Comms::NextMessageNumber() const {
  const RtuRequest request = RtuStatusRequest(rtuAddress, pcAddress);
  return unanswered.Choose(request.Frame(), request.Length());
}
