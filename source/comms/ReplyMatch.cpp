#include "comms/ReplyMatch.h"

#include <algorithm>
#include <array>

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

// A memory block asked as [segment (2), offset (2), count]: the reply
// carries the same five bytes ahead of the data, in a Send File's layout.
// Its readers take whatever data follows, however short.
constexpr int kFileBlockEcho = 5;
ReplyVerdict FitsFileBlock(Span asked, Span reply) {
  if (!asked.Has(kFileBlockEcho) || !reply.Has(kFileBlockEcho)) return ReplyVerdict::kWrongLength;
  return reply.SameAs(0, asked, 0, kFileBlockEcho) ? ReplyVerdict::kAnswers : ReplyVerdict::kWrongEcho;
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

// Replies whose readers look at the code alone, or take whatever data came
// (a record cut short ends a list, bytes missing read as zero).
ReplyVerdict FitsAny(Span, Span) { return ReplyVerdict::kAnswers; }

// Replies whose readers need their first `count` data bytes: a directory
// entry [0x04, entry, its RTU, texts], a modem record [0x04, present,
// port, ...], the pager settings [form, pager type, ...].
template <int count>
ReplyVerdict FitsAtLeast(Span, Span reply) {
  return reply.Has(count) ? ReplyVerdict::kAnswers : ReplyVerdict::kWrongLength;
}

// A directory entry asked as [0x04, entry]: the reply [0x04, entry, its
// RTU, texts] names the entry it carries.
ReplyVerdict FitsDirectoryEntry(Span asked, Span reply) {
  if (!asked.Has(2) || !reply.Has(3)) return ReplyVerdict::kWrongLength;
  return reply.SameAs(0, asked, 0, 2) ? ReplyVerdict::kAnswers : ReplyVerdict::kWrongEcho;
}

// A port's modem record asked as [0x04, 0x01, port]: the reply [0x04,
// present, port, ...] names the port. Or the Ethernet records of the ports
// asked: [0x0A, n, n records of port and 13 bytes], only the ports that
// have one.
constexpr std::uint8_t kEthernetRecords = 0x0A;
constexpr int kPortAt = 2;
ReplyVerdict FitsPortData(Span asked, Span reply) {
  constexpr int kEthernetRecordBytes = 14;
  if (!asked.Has(1) || asked[0] != kEthernetRecords) {
    if (!asked.Has(kPortAt + 1) || !reply.Has(kPortAt + 1)) return ReplyVerdict::kWrongLength;
    return reply[0] == asked[0] && reply[kPortAt] == asked[kPortAt] ? ReplyVerdict::kAnswers : ReplyVerdict::kWrongEcho;
  }
  if (!reply.Has(1) || reply[0] != kEthernetRecords) return ReplyVerdict::kWrongEcho;
  return reply.Has(2) && reply.Has(2 + kEthernetRecordBytes * reply[1]) ? ReplyVerdict::kAnswers
                                                                        : ReplyVerdict::kWrongLength;
}

// Whether the replies to two requests of one form can look the same: those
// that echo what was asked differ where it differs.
bool AlwaysAlike(Span, Span) { return true; }
bool SameAddress(Span asked, Span other) { return asked.SameAs(1, other, 1, 2); }
bool SameEntry(Span asked, Span other) { return asked.SameAs(0, other, 0, 2); }
bool SamePort(Span asked, Span other) {
  if (!asked.Has(1) || !other.Has(1) || asked[0] != other[0]) return false;
  return asked[0] == kEthernetRecords || asked.SameAs(kPortAt, other, kPortAt, 1);
}
bool SameFileBlock(Span asked, Span other) { return asked.SameAs(0, other, 0, kFileBlockEcho); }
bool SameItems(Span asked, Span other) { return asked.size == other.size && asked.SameAs(0, other, 0, asked.size); }

// A reply under a function code that no request below gets can only be the
// RTU's own answer: a refusal or an odd acknowledgement. The commands whose
// callers tell it apart (they report it, or a download goes on from it), and
// the reads whose callers take any reply, take it too; it is never another
// request's reply of another kind.
enum class OddCodes : bool { kRefused, kTaken };

struct ReplyForm {
  std::uint8_t requestCode;
  std::uint8_t replyCode;
  OddCodes odd;
  // What the data of any reply it takes must hold.
  ReplyVerdict (*fits)(Span asked, Span reply);
  bool (*alike)(Span asked, Span other);
};

constexpr OddCodes kRefused = OddCodes::kRefused;
constexpr OddCodes kTaken = OddCodes::kTaken;

// Every request the program sends and waits on, with the reply it gets.
constexpr ReplyForm kReplyForms[] = {
    // The polls of the live windows, and the writes they make.
    {GetDataFrame::kCode, SendDataFrame::kCode, kRefused, FitsDataFrame, SameAddress},
    {GetDataBlocks::kCode, SendDataBlock::kCode, kRefused, FitsDataBlock, AlwaysAlike},
    {GetMultiData::kCode, SendMultiData::kCode, kRefused, FitsMultiData, SameItems},
    {GetMultiNetworkData::kCode, SendMultiNetworkData::kCode, kRefused, FitsMultiNetworkData, SameItems},
    {RequestRTUStatus::kCode, SendRTUStatus::kCode, kRefused, FitsStatus, AlwaysAlike},
    {GetDiagnosticInfo::kCode, SendDiagnosticInfo::kCode, kRefused, FitsDiagnostics, AlwaysAlike},
    {SetMultiData::kCode, SimpleAck::kCode, kRefused, FitsAck, AlwaysAlike},
    {SendMultiNetworkData::kCode, SimpleAck::kCode, kRefused, FitsAck, AlwaysAlike},
    // The configuration download's blocks, directories and pager settings:
    // every reply but a Negative Ack lets it go on.
    {SetDataBlock::kCode, SimpleAck::kCode, kTaken, FitsAny, AlwaysAlike},
    {SendPortDataDevice::kCode, SimpleAck::kCode, kTaken, FitsAny, AlwaysAlike},
    {SendRTUdatadevice::kCode, SimpleAck::kCode, kTaken, FitsAny, AlwaysAlike},
    {SetPhoneNumber::kCode, SimpleAck::kCode, kTaken, FitsAny, AlwaysAlike},
    {SendPagerInfo::kCode, SimpleAck::kCode, kTaken, FitsAny, AlwaysAlike},
    // The configuration upload's reads, as its steps check them.
    {Requestportdatadevice::kCode, SendPortDataDevice::kCode, kRefused, FitsPortData, SamePort},
    {RequestRTUdatadevice::kCode, SendRTUdatadevice::kCode, kRefused, FitsDirectoryEntry, SameEntry},
    {RequestPagerInfo::kCode, SendPagerInfo::kCode, kRefused, FitsAtLeast<2>, AlwaysAlike},
    // Memory: a block written is acknowledged (the redundancy download's
    // clearing block read by its code alone); a block read comes back as a
    // Send File naming the block it carries.
    {SendFile::kCode, SimpleAck::kCode, kRefused, FitsAny, AlwaysAlike},
    {RequestFile::kCode, SendFile::kCode, kTaken, FitsFileBlock, SameFileBlock},
    // The logic download; the flash request, whose callers take a reply
    // without data whatever its code.
    {SendProgramCode::kCode, SimpleAck::kCode, kRefused, FitsAck, AlwaysAlike},
    {ProgramControl::kCode, SimpleAck::kCode, kTaken, FitsAny, AlwaysAlike},
    {ProgramFlashRam::kCode, SimpleAck::kCode, kTaken, FitsAck, AlwaysAlike},
    // The RTU commands.
    {ColdStartRTU::kCode, SimpleAck::kCode, kTaken, FitsAny, AlwaysAlike},
    {WarmStartRTU::kCode, SimpleAck::kCode, kTaken, FitsAny, AlwaysAlike},
    {SetRealTimeClock::kCode, SimpleAck::kCode, kTaken, FitsAny, AlwaysAlike},
    {SwapMasterCPU::kCode, SimpleAck::kCode, kTaken, FitsAny, AlwaysAlike},
    {UnlockPortAccess::kCode, SimpleAck::kCode, kTaken, FitsAny, AlwaysAlike},
    {CarrierTest::kCode, SimpleAck::kCode, kTaken, FitsAny, AlwaysAlike},
    {DialSite::kCode, SimpleAck::kCode, kTaken, FitsAny, AlwaysAlike},
    {HangUpSite::kCode, SimpleAck::kCode, kTaken, FitsAny, AlwaysAlike},
    // A port into or out of terminal or analyser mode (the typed keys go
    // unanswered, outside any exchange).
    {CommsAnalyser::kCode, SimpleAck::kCode, kTaken, FitsAny, AlwaysAlike},
    // Module commands; a setting reply cut short leaves the page's own values.
    {IOModuleMessage::kCode, SimpleAck::kCode, kTaken, FitsAny, AlwaysAlike},
    {SendIOModuleCommand::kCode, ReplyIOmodule::kCode, kTaken, FitsAny, AlwaysAlike},
    // Driver records (one cut short ends the list) and the event logs.
    {Requestdriverinfo::kCode, Senddriverinfo::kCode, kTaken, FitsAny, AlwaysAlike},
    {RequestEventLogging::kCode, SendEventLogging::kCode, kTaken, FitsAny, AlwaysAlike},
};

constexpr int kNoForm = -1;

// Each function code's form, by index.
constexpr std::array<int, 256> FormIndexes() {
  std::array<int, 256> at{};
  at.fill(kNoForm);
  for (int i = 0; i < static_cast<int>(std::size(kReplyForms)); ++i) at[kReplyForms[i].requestCode] = i;
  return at;
}
constexpr std::array<int, 256> kFormAt = FormIndexes();

constexpr bool EachRequestListedOnce() {
  for (const ReplyForm& form : kReplyForms)
    if (&kReplyForms[kFormAt[form.requestCode]] != &form) return false;
  return true;
}
static_assert(EachRequestListedOnce(), "a request code has one reply form");

// Codes no form's request gets, which answer no request but as the RTU's own word.
constexpr std::array<bool, 256> OddReplyCodes() {
  std::array<bool, 256> odd{};
  odd.fill(true);
  odd[NegativeAck::kCode] = odd[Noaccess::kCode] = false;  // they answer any request
  for (const ReplyForm& form : kReplyForms) odd[form.replyCode] = false;
  return odd;
}
constexpr std::array<bool, 256> kOddReplyCode = OddReplyCodes();

const ReplyForm* FormOf(const std::uint8_t* request) {
  const int at = kFormAt[request[kRequestCodeAt]];
  return at == kNoForm ? nullptr : &kReplyForms[at];
}

// A request whose code no form lists (none of the program's own) takes only
// an odd code: its replies and a listed request's never look alike, but for
// the requests that take odd codes too.
bool TakesOddCodes(const ReplyForm* form) { return !form || form->odd == OddCodes::kTaken; }

bool Takes(const ReplyForm* form, std::uint8_t code) {
  return (form && code == form->replyCode) || (TakesOddCodes(form) && kOddReplyCode[code]);
}

Span Asked(const std::uint8_t* request, int len) {
  return Span{request + kRequestDataAt, std::max(0, len - kRequestDataAt)};
}

// Two requests may be answered by one RTU: each names its own, unless it
// went to the local RTU or through another (whose answer may name either).
bool SameRtuMayAnswer(const std::uint8_t* request, const std::uint8_t* other) {
  const auto named = [](const std::uint8_t* r) { return r[kRequestDestinationAt] != 0 && r[kRequestViaAt] == 0; };
  return !(named(request) && named(other) && request[kRequestDestinationAt] != other[kRequestDestinationAt]);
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
  if (!Takes(form, code)) return ReplyVerdict::kWrongCode;
  if (!form) return ReplyVerdict::kAnswers;
  const Span data{reply + kFrameDataAt, FrameLength(reply) + 1 - kFrameOverhead};
  return form->fits(Asked(request, len), data);
}

bool RepliesMayMatch(const std::uint8_t* request, int len, const std::uint8_t* other, int otherLen) {
  if (!SameRtuMayAnswer(request, other)) return false;
  const ReplyForm* form = FormOf(request);
  const ReplyForm* otherForm = FormOf(other);
  if (form && form == otherForm) return form->alike(Asked(request, len), Asked(other, otherLen));
  // Of two forms, or of a code no form lists: the codes both may take.
  if (form && otherForm && form->replyCode == otherForm->replyCode) return true;
  return TakesOddCodes(form) && TakesOddCodes(otherForm);
}

bool RepliesMayMatch(const std::vector<std::uint8_t>& request, const std::vector<std::uint8_t>& other) {
  return RepliesMayMatch(request.data(), static_cast<int>(request.size()), other.data(), static_cast<int>(other.size()));
}

bool RepliesTellNothingApart(const std::uint8_t* request, int len) {
  const ReplyForm* form = FormOf(request);
  if (!form || form->replyCode == SimpleAck::kCode) return false;
  // The Ethernet records name their ports, but only the ports that have one.
  const Span asked = Asked(request, len);
  const bool ethernet = form->alike == SamePort && asked.Has(1) && asked[0] == kEthernetRecords;
  return form->alike == AlwaysAlike || ethernet;
}

bool FunctionRepliesMayMatch(const std::vector<std::uint8_t>& request, const std::vector<std::uint8_t>& other) {
  if (request[kRequestCodeAt] != other[kRequestCodeAt]) return RepliesMayMatch(request, other);
  return SameRtuMayAnswer(request.data(), other.data());
}

}  // namespace Korvane32
