#include "comms/ReplyMatch.h"

#include <algorithm>

#include "comms/FunctionCode.h"
#include "comms/RtuFrame.h"
#include "comms/RtuStatus.h"

namespace Korvane32 {

namespace {

constexpr int kFrameOverhead = kFrameDataAt + 2;  // header and CRC around the data

struct Span {
  const std::uint8_t* data;
  int size;
  std::uint8_t operator[](int i) const { return data[i]; }
  bool Has(int count) const { return size >= count; }
  bool SameAs(int at, const Span& other, int otherAt, int count) const {
    return Has(at + count) && other.Has(otherAt + count) && std::equal(data + at, data + at + count, other.data + otherAt);
  }
};

// Words of a slot's or a register range's data frame: data [word count,
// address high, low]; the reply [present, the address, the words]. A slot
// with no module answers with its present byte 0, whose words nobody reads.
ReplyVerdict FitsDataFrame(Span asked, Span reply) {
  if (!asked.Has(3) || !reply.Has(3)) return ReplyVerdict::kWrongLength;
  if (!reply.SameAs(1, asked, 1, 2)) return ReplyVerdict::kWrongEcho;
  if (reply[0] == 0) return ReplyVerdict::kAnswers;
  return reply.size == 3 + 2 * asked[0] ? ReplyVerdict::kAnswers : ReplyVerdict::kWrongLength;
}

// One block: the reply [two bytes, word count n, n words]; a block may hold
// fewer words than 64, never fewer than it announces.
ReplyVerdict FitsDataBlock(Span, Span reply) {
  return reply.Has(3) && reply.size == 3 + 2 * reply[2] ? ReplyVerdict::kAnswers : ReplyVerdict::kWrongLength;
}

// Items asked as [n, per item `askedBytes` naming it]; the reply [one byte,
// per item those bytes echoed and its 16-bit value].
ReplyVerdict FitsItems(Span asked, Span reply, int askedBytes) {
  if (!asked.Has(1)) return ReplyVerdict::kWrongLength;
  const int items = asked[0];
  const int replyBytes = askedBytes + 2;
  if (reply.size != 1 + replyBytes * items) return ReplyVerdict::kWrongLength;
  for (int i = 0; i < items; ++i)
    if (!reply.SameAs(1 + replyBytes * i, asked, 1 + askedBytes * i, askedBytes)) return ReplyVerdict::kWrongEcho;
  return ReplyVerdict::kAnswers;
}

// Registers and system items by their 16-bit ids.
ReplyVerdict FitsMultiData(Span asked, Span reply) { return FitsItems(asked, reply, 2); }
// Registers by RTU (or ladder operand kind) and address.
ReplyVerdict FitsMultiNetworkData(Span asked, Span reply) { return FitsItems(asked, reply, 3); }

// The short status layout is the least a status reply holds.
ReplyVerdict FitsStatus(Span, Span reply) {
  return reply.Has(kShortStatusLength + 1 - kFrameOverhead) ? ReplyVerdict::kAnswers : ReplyVerdict::kWrongLength;
}

// Both diagnostics forms reach data byte 5.
ReplyVerdict FitsDiagnostics(Span, Span reply) {
  return reply.Has(6) ? ReplyVerdict::kAnswers : ReplyVerdict::kWrongLength;
}

ReplyVerdict FitsAck(Span, Span reply) {
  return reply.size == 0 ? ReplyVerdict::kAnswers : ReplyVerdict::kWrongLength;
}

// Whether the replies to two requests of one form can look the same: those
// that echo what was asked differ where it differs.
bool AlwaysAlike(Span, Span) { return true; }
bool SameAddress(Span asked, Span other) { return asked.SameAs(1, other, 1, 2); }
bool SameItems(Span asked, Span other) { return asked.size == other.size && asked.SameAs(0, other, 0, asked.size); }

struct ReplyForm {
  std::uint8_t requestCode;
  std::uint8_t replyCode;
  ReplyVerdict (*fits)(Span asked, Span reply);
  bool (*alike)(Span asked, Span other);
};

// The requests whose replies the live windows show, and the writes they make.
constexpr ReplyForm kReplyForms[] = {
    {GetDataFrame::kCode, SendDataFrame::kCode, FitsDataFrame, SameAddress},
    {GetDataBlocks::kCode, SendDataBlock::kCode, FitsDataBlock, AlwaysAlike},
    {GetMultiData::kCode, SendMultiData::kCode, FitsMultiData, SameItems},
    {GetMultiNetworkData::kCode, SendMultiNetworkData::kCode, FitsMultiNetworkData, SameItems},
    {RequestRTUStatus::kCode, SendRTUStatus::kCode, FitsStatus, AlwaysAlike},
    {GetDiagnosticInfo::kCode, SendDiagnosticInfo::kCode, FitsDiagnostics, AlwaysAlike},
    {SetMultiData::kCode, SimpleAck::kCode, FitsAck, AlwaysAlike},
    {SendMultiNetworkData::kCode, SimpleAck::kCode, FitsAck, AlwaysAlike},
};

const ReplyForm* FormOf(const std::uint8_t* request) {
  const auto form = std::find_if(std::begin(kReplyForms), std::end(kReplyForms), [&](const ReplyForm& f) {
    return f.requestCode == request[kRequestCodeAt];
  });
  return form == std::end(kReplyForms) ? nullptr : form;
}

Span Asked(const std::uint8_t* request, int len) {
  return Span{request + kRequestDataAt, std::max(0, len - kRequestDataAt)};
}

bool FromAskedRtu(const std::uint8_t* request, const std::uint8_t* reply) {
  const std::uint8_t asked = request[kRequestDestinationAt];
  if (asked == 0 || request[kRequestViaAt] != 0) return true;
  return FrameSource(reply) == asked;
}

}  // namespace

ReplyVerdict JudgeReply(const std::uint8_t* request, int len, const std::uint8_t* reply) {
  if (!FromAskedRtu(request, reply)) return ReplyVerdict::kForeignSource;
  const std::uint8_t code = FrameCode(reply);
  if (code == NegativeAck::kCode || code == Noaccess::kCode) return ReplyVerdict::kAnswers;
  const ReplyForm* form = FormOf(request);
  if (!form) return ReplyVerdict::kAnswers;
  if (code != form->replyCode) return ReplyVerdict::kWrongCode;
  const Span data{reply + kFrameDataAt, FrameLength(reply) + 1 - kFrameOverhead};
  return form->fits(Asked(request, len), data);
}

bool RepliesMayMatch(const std::uint8_t* request, int len, const std::uint8_t* other, int otherLen) {
  const auto named = [](const std::uint8_t* r) { return r[kRequestDestinationAt] != 0 && r[kRequestViaAt] == 0; };
  if (named(request) && named(other) && request[kRequestDestinationAt] != other[kRequestDestinationAt]) return false;
  const ReplyForm* form = FormOf(request);
  const ReplyForm* otherForm = FormOf(other);
  if (!form || !otherForm) return true;
  if (form->replyCode != otherForm->replyCode) return false;
  return form != otherForm || form->alike(Asked(request, len), Asked(other, otherLen));
}

}  // namespace Korvane32
