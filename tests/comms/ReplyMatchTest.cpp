// Which frame the link takes for a request's reply, against the simulated
// RTU: queued answers to earlier requests (one of them carrying the waiting
// request's message number), replies cut short with a length byte and CRC to
// match, and replies from another RTU are no answer; the wait goes on to the
// request's own reply.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "LinkFixture.h"
#include "MonitorHandlers.h"
#include "PollNow.h"
#include "comms/FunctionCode.h"
#include "comms/LinkPoller.h"
#include "comms/ReplyMatch.h"
#include "comms/RtuRequest.h"

using namespace Korvane32;
using commstest::LinkToSimulator;
using commstest::LogCapture;
using commstest::Road;
using rtusim::Step;

namespace {

constexpr int kSimAddress = 1;

// The polls of the live windows, each with a second form that asks for
// something else of the same kind.
enum class Poll { kStatus, kSlotWords, kRegisterPage, kNetworkItems, kSystemItems, kDiagnostics };

struct PollCase {
  const char* name;
  Poll poll;
  std::uint8_t replyCode;
  // The reply echoes what the request asked for, so an answer to the second
  // form can be told from this one's (a register page's reply does not: an
  // answer to another block with as many words is indistinguishable).
  bool echoes;
};

const PollCase kPolls[] = {
    {"Status", Poll::kStatus, 35, false},
    {"SlotWords", Poll::kSlotWords, 11, true},
    {"RegisterPage", Poll::kRegisterPage, 13, false},
    {"NetworkItems", Poll::kNetworkItems, 19, true},
    {"SystemItems", Poll::kSystemItems, 17, true},
    {"Diagnostics", Poll::kDiagnostics, 41, false},
};

std::string PollName(const ::testing::TestParamInfo<PollCase>& info) { return info.param.name; }
void PrintTo(const PollCase& c, std::ostream* out) { *out << c.name; }

RtuRequest Request(Poll poll, bool other, int destination = kSimAddress, int via = 0) {
  const RtuRoute route{destination, via};
  switch (poll) {
    case Poll::kStatus:
      return RtuRequest(route, 254, RequestRTUStatus::kCode);
    case Poll::kSlotWords: {
      RtuRequest request(route, 254, GetDataFrame::kCode);
      request.Add8(16);
      request.Add16(other ? 0x20 : 0x10);  // slot 3 or slot 2
      return request;
    }
    case Poll::kRegisterPage: {
      RtuRequest request(route, 254, GetDataBlocks::kCode);
      request.Add8(1);
      request.Add8(0);
      request.Add8(other ? 0x84 : 65);  // the module list, or local registers page 2
      return request;
    }
    case Poll::kNetworkItems: {
      RtuRequest request(route, 254, GetMultiNetworkData::kCode);
      request.Add8(2);
      for (const int reg : {other ? 0x1010 : 0x1001, other ? 0x1011 : 0x1002}) {
        request.Add8(0);
        request.Add16(static_cast<std::uint32_t>(reg));
      }
      return request;
    }
    case Poll::kSystemItems: {
      RtuRequest request(route, 254, GetMultiData::kCode);
      request.Add8(1);
      request.Add16(other ? 0x2418 : 0x2417);
      return request;
    }
    case Poll::kDiagnostics:
      break;
  }
  return RtuRequest(route, 254, GetDiagnosticInfo::kCode);
}

// Values that differ from block to block, slot to slot and item to item.
rtusim::RtuState SimState() {
  rtusim::RtuState state;
  state.address = kSimAddress;
  for (int i = 0; i < 0x1400; ++i) state.config.words[static_cast<std::uint16_t>(i)] = static_cast<std::uint16_t>(i * 7 + 3);
  state.config.words[0x2417] = 0x1717;
  state.config.words[0x2418] = 0x1818;
  return state;
}

class ReplyLink : public LinkToSimulator {
 public:
  explicit ReplyLink(Road road = Road::kTcp) : LinkToSimulator(road) {
    sim.WithState([](rtusim::RtuState& state) {
      state = SimState();
      rtusim::PutModules(state, {{46, 0}, {5, 0}, {10, 0}}, false);
      for (auto& [slot, module] : state.monitor.moduleSlots)
        for (std::size_t i = 0; i < module.words.size(); ++i)
          module.words[i] = static_cast<std::uint16_t>(slot * 0x100 + i);
    });
    link->SetRetries(0);
  }

  // The request exchanged into rxFrame; `number` gets the message number it
  // carried (the last frame the RTU received is the request).
  bool Exchange(RtuRequest request, int* number = nullptr, unsigned flags = 0) {
    const bool answered = link->ConverseWait(request.Frame(), request.Length(), link->rxFrame, flags);
    if (number) *number = sim.Received().back().bytes.at(kFrameNumberAt) & 0x0F;
    return answered;
  }

  // The reply in rxFrame, from its source byte to its last data byte.
  rtusim::Bytes Reply() const {
    return rtusim::Bytes(link->rxFrame + kFrameSourceAt, link->rxFrame + FrameLength(link->rxFrame) - 1);
  }

  // The reply in rxFrame without its message number, which differs from
  // exchange to exchange; `number` is the one it must answer.
  rtusim::Bytes Answer(int number) const {
    EXPECT_EQ(AnsweredNumber(link->rxFrame), number);
    rtusim::Bytes reply = Reply();
    reply[kFrameNumberAt - kFrameSourceAt] = 0;
    return reply;
  }

  // The reply the RTU gives `poll` when all goes well.
  rtusim::Bytes CleanReply(Poll poll) {
    int number = 0;
    EXPECT_TRUE(Exchange(Request(poll, false), &number));
    return Answer(number);
  }
};

class QueuedReplies : public ::testing::TestWithParam<PollCase>, public ReplyLink {};
INSTANTIATE_TEST_SUITE_P(LivePolls, QueuedReplies, ::testing::ValuesIn(kPolls), PollName);

// The RTU stopped while requests of every live window kept coming; resumed,
// it answers them all at once, with every message number, before the
// request now waiting.
TEST_P(QueuedReplies, AnAnswerToAnEarlierRequestWithTheSameNumberIsNotTaken) {
  const PollCase& c = GetParam();
  // Earlier answers of every other kind, and of this kind where the echo
  // tells them apart.
  for (const PollCase& earlier : kPolls) {
    if (earlier.poll == c.poll && !c.echoes) continue;
    ASSERT_TRUE(Exchange(Request(earlier.poll, true))) << earlier.name;
  }
  const auto before = link->Statistics();
  const std::size_t sent = sim.Received().size();
  sim.QueuePlans({{{Step::kQueuedReplies, 16}, {Step::kReply}}});
  int number = 0;
  ASSERT_TRUE(Exchange(Request(c.poll, false), &number));
  const rtusim::Bytes got = Answer(number);
  EXPECT_EQ(link->rxFrame[kFrameCodeAt], c.replyCode);
  EXPECT_EQ(sim.Received().size(), sent + 1);  // waited on, not asked again
  const auto after = link->Statistics();
  // The queued answers that carried this request's number were refused as
  // another request's; the rest by their number.
  EXPECT_GE(after.frameErrors.notThisReply - before.frameErrors.notThisReply, 1u);
  EXPECT_EQ(after.frameErrors.notThisReply - before.frameErrors.notThisReply +
                after.frameErrors.staleNumber - before.frameErrors.staleNumber,
            16u);
  EXPECT_EQ(after.goodReplies - before.goodReplies, 1);
  EXPECT_EQ(link->LastResult(), kResultGood);
  // Asked after the burst, so that no queued answer was a copy of it.
  EXPECT_EQ(got, CleanReply(c.poll));
}

class ShortReplies : public ::testing::TestWithParam<PollCase>, public ReplyLink {};
INSTANTIATE_TEST_SUITE_P(LivePolls, ShortReplies, ::testing::ValuesIn(kPolls), PollName);

// A reply cut to 4 data bytes, its length byte and CRC made to match.
TEST_P(ShortReplies, AReplyShorterThanAskedIsNoAnswer) {
  const PollCase& c = GetParam();
  const rtusim::Bytes clean = CleanReply(c.poll);

  sim.QueuePlans({{{Step::kShortData, 4}, {Step::kReply}}});
  int number = 0;
  ASSERT_TRUE(Exchange(Request(c.poll, false), &number));
  EXPECT_EQ(Answer(number), clean);
  EXPECT_EQ(link->Statistics().frameErrors.notThisReply, 1u);

  sim.QueuePlans({{{Step::kShortData, 4}}});
  EXPECT_FALSE(Exchange(Request(c.poll, false)));
  EXPECT_EQ(link->LastResult(), kResultNoReply);
  EXPECT_EQ(link->Statistics().frameErrors.notThisReply, 2u);
}

// The forms each reply may take beside the whole one: a block of fewer words
// than 64, a slot without a module, a status reply of the short layout.
TEST(ReplyForms, ShorterFormsThatTheReplyAllowsAreAnswers) {
  ReplyLink fixture;
  fixture.sim.WithState([](rtusim::RtuState& state) { state.registers.wordsPerBlock = 3; });
  ASSERT_TRUE(fixture.Exchange(Request(Poll::kRegisterPage, false)));
  EXPECT_EQ(fixture.link->rxFrame[2], 8 + 3 + 6);

  RtuRequest empty(RtuRoute{kSimAddress, 0}, 254, GetDataFrame::kCode);
  empty.Add8(16);
  empty.Add16(0x0100);  // slot 17: no module
  fixture.sim.SetHandler(10, [](const rtusim::Bytes& request, rtusim::RtuState&) {
    return std::optional<rtusim::Reply>(rtusim::Reply{11, {0, request[8], request[9]}});
  });
  ASSERT_TRUE(fixture.Exchange(empty));
  EXPECT_EQ(fixture.link->rxFrame[7], 0);

  fixture.sim.WithState([](rtusim::RtuState& state) { state.shortStatus = true; });
  ASSERT_TRUE(fixture.Exchange(Request(Poll::kStatus, false)));
  EXPECT_EQ(fixture.link->rxFrame[2], 26);
  EXPECT_EQ(fixture.link->Statistics().frameErrors.notThisReply, 0u);
}

// ---- every request the program sends ----

// What the live windows poll, and every other request.
enum class Role { kPoll, kOther };

struct SentRequest {
  const char* name;  // the request as the program builds it
  std::uint8_t code;
  rtusim::Bytes data;
  std::uint8_t replyCode;  // the simulated RTU's answer
  Role role;

  RtuRequest Request() const {
    RtuRequest request(RtuRoute{kSimAddress, 0}, 254, code);
    for (const std::uint8_t byte : data) request.Add8(byte);
    return request;
  }
};

void PrintTo(const SentRequest& c, std::ostream* out) { *out << c.name; }

// Form 2: twelve empty numbers, fifteen call steps, an empty password.
rtusim::Bytes PagerSettings() {
  rtusim::Bytes data{2, 1};
  data.insert(data.end(), 12, 0);
  for (int step = 0; step < 15; ++step) data.insert(data.end(), {0, 1, 5});
  data.push_back(0);
  return data;
}

// Level 3, the user the simulated RTU knows and the credential, each with its zero.
rtusim::Bytes UnlockData() {
  rtusim::Bytes data{0, 3};
  for (const std::string_view text : {"engineer", "s3cret"}) {
    data.insert(data.end(), text.begin(), text.end());
    data.push_back(0);
  }
  return data;
}

const SentRequest kSentRequests[] = {
    // The live windows' polls.
    {"ModulePageWords", GetDataFrame::kCode, {16, 0x00, 0x10}, 11, Role::kPoll},
    {"RegisterPage", GetDataBlocks::kCode, {1, 0, 65}, 13, Role::kPoll},
    {"SystemItems", GetMultiData::kCode, {1, 0x24, 0x17}, 17, Role::kPoll},
    {"NetworkItems", GetMultiNetworkData::kCode, {1, 0, 0x10, 0x01}, 19, Role::kPoll},
    {"Status", RequestRTUStatus::kCode, {}, 35, Role::kPoll},
    {"Diagnostics", GetDiagnosticInfo::kCode, {}, 41, Role::kPoll},
    // Register writes.
    {"SetItems", SetMultiData::kCode, {1, 0x24, 0x17, 0x00, 0x01}, 0, Role::kOther},
    {"NetworkRegisterWrite", SendMultiNetworkData::kCode, {1, 2, 0x10, 0x01, 0x00, 0x05}, 0, Role::kOther},
    // The configuration download and upload.
    {"ConfigBlock", SetDataBlock::kCode, {0x88, 1, 0x00, 0x05}, 0, Role::kOther},
    {"TmrPorts", SendPortDataDevice::kCode, {0x05, 0}, 0, Role::kOther},
    {"TmrDirectoryEntry", SendRTUdatadevice::kCode, {0x05, 3, 1, 0x12, 0x34}, 0, Role::kOther},
    {"OldPhoneEntry", SetPhoneNumber::kCode, {3, 0xFF, 0xFF}, 0, Role::kOther},
    {"PagerSettings", SendPagerInfo::kCode, PagerSettings(), 0, Role::kOther},
    {"ModemRecordRead", Requestportdatadevice::kCode, {0x04, 0x01, 3}, 45, Role::kOther},
    {"EthernetRecordsRead", Requestportdatadevice::kCode, {0x0A, 2, 0, 1}, 45, Role::kOther},
    {"PhoneEntryRead", RequestRTUdatadevice::kCode, {0x04, 5}, 47, Role::kOther},
    {"PagerSettingsRead", RequestPagerInfo::kCode, {}, 43, Role::kOther},
    // Memory, logic and firmware transfers.
    {"MemoryBlockWrite", SendFile::kCode, {0x00, 0x89, 0x00, 0x00, 2, 0xAB, 0xCD}, 0, Role::kOther},
    {"MemoryBlockRead", RequestFile::kCode, {0x00, 0x89, 0x00, 0x00, 4}, 70, Role::kOther},
    {"ProgramCodeBlock", SendProgramCode::kCode, {0, 2, 0xAB, 0xCD}, 0, Role::kOther},
    {"ProgramControl", ProgramControl::kCode, {0, 1}, 0, Role::kOther},
    {"ProgramFlash", ProgramFlashRam::kCode, {0x80, 0x00, 0x5B, 0xFF, 0x00, 0x01}, 0, Role::kOther},
    // The RTU commands.
    {"ColdStart", ColdStartRTU::kCode, {}, 0, Role::kOther},
    {"WarmStart", WarmStartRTU::kCode, {}, 0, Role::kOther},
    {"SetClock", SetRealTimeClock::kCode, {126, 1, 2, 3, 4, 5, 6, 0}, 0, Role::kOther},
    {"SwapMasterCpu", SwapMasterCPU::kCode, {0, 0}, 0, Role::kOther},
    {"UnlockPort", UnlockPortAccess::kCode, UnlockData(), 0, Role::kOther},
    {"CarrierTest", CarrierTest::kCode, {1, 0, 30}, 0, Role::kOther},
    {"DialSite", DialSite::kCode, {7}, 0, Role::kOther},
    {"HangUpSite", HangUpSite::kCode, {1}, 0, Role::kOther},
    {"TerminalMode", CommsAnalyser::kCode, {1, 1, 2}, 0, Role::kOther},
    {"ModuleCommand", IOModuleMessage::kCode, {1, 0x0E, 0, 3, 0, 1, 0, 2}, 0, Role::kOther},
    {"ModuleSettingQuery", SendIOModuleCommand::kCode, {0x00, 0x05, 0x08, 1, 0x0E, 0x00, 0x04, 0, 0, 0, 0}, 54,
     Role::kOther},
    // Driver records and event logs.
    {"DriverRecord", Requestdriverinfo::kCode, {1}, 59, Role::kOther},
    {"EventLogCount", RequestEventLogging::kCode, {5, 0}, 81, Role::kOther},
};

const SentRequest& Sent(std::string_view name) {
  const auto found = std::find_if(std::begin(kSentRequests), std::end(kSentRequests),
                                  [&](const SentRequest& c) { return name == c.name; });
  if (found != std::end(kSentRequests)) return *found;
  ADD_FAILURE() << "no request " << name;
  return kSentRequests[0];
}

// A request the program never sends, whose code no form lists.
RtuRequest UnlistedRequest(int destination = kSimAddress, std::uint8_t value = 1) {
  RtuRequest request(RtuRoute{destination, 0}, 254, SetDigitalData::kCode);
  request.Add16(0x1001);
  request.Add8(value);
  return request;
}

// A reply from the simulated RTU's address, CRC unchecked by the judge.
rtusim::Bytes ReplyFrame(std::uint8_t code, const rtusim::Bytes& data = {}) {
  return rtusim::BuildFrame(0xAE, 254, kSimAddress, 0, 0x10, code, data);
}

ReplyVerdict Judge(const RtuRequest& request, const rtusim::Bytes& frame) {
  return JudgeReply(request.Frame(), request.Length(), frame.data());
}

bool Alike(const RtuRequest& a, const RtuRequest& b) {
  return RepliesMayMatch(a.Frame(), a.Length(), b.Frame(), b.Length());
}

class SentRequests : public ::testing::TestWithParam<SentRequest>, public ReplyLink {};
INSTANTIATE_TEST_SUITE_P(Program, SentRequests, ::testing::ValuesIn(kSentRequests),
                         [](const ::testing::TestParamInfo<SentRequest>& info) { return info.param.name; });

// The simulated RTU's answer is taken; the same frame under the reply code
// of another kind of request is not. A request of a code the link knows no
// form of is refused that answer: the request is listed.
TEST_P(SentRequests, TheRtusReplyIsTakenAndOneOfAnotherKindIsNot) {
  const SentRequest& c = GetParam();
  RtuRequest request = c.Request();
  ASSERT_TRUE(Exchange(request));
  ASSERT_EQ(FrameCode(link->rxFrame), c.replyCode);
  rtusim::Bytes frame(link->rxFrame, link->rxFrame + FrameLength(link->rxFrame) + 1);
  EXPECT_EQ(Judge(request, frame), ReplyVerdict::kAnswers);
  EXPECT_EQ(Judge(UnlistedRequest(), frame), ReplyVerdict::kWrongCode);
  for (const SentRequest& other : kSentRequests) {
    if (other.replyCode == c.replyCode) continue;
    frame[kFrameCodeAt] = other.replyCode;
    EXPECT_EQ(Judge(request, frame), ReplyVerdict::kWrongCode) << "the reply code of " << other.name;
  }
}

// Function codes that are no request of the program's: the replies of
// requests it never sends and those requests, and what an RTU says alone.
const std::uint8_t kNeverSent[] = {
    Messagebufferfull::kCode,   RequestRTUupdateTx::kCode, SendRTUupdate::kCode,      GetMultiDataLocalRegisters::kCode,
    QSetMultiData::kCode,       SetDigitalData::kCode,     RequestRTUupdateRx::kCode, QSetDigitalData::kCode,
    SystemOutputMessage::kCode, Redundancy::kCode,         SynchronizeClock::kCode,   SendCMModule::kCode,
    ReplyCMmodule::kCode,       SetPSTNparameters::kCode,
};

// A function code added to the protocol is placed: a request the program
// sends (above, and with a form in the reply table), a reply to one, or
// never sent.
TEST(ReplyForms, EveryFunctionCodeIsASentRequestItsReplyOrNeverSent) {
  for (const auto& [code, make] : FunctionCodeRegistry()) {
    const auto is = [code = code](std::uint8_t listed) { return listed == code; };
    const bool request = std::any_of(std::begin(kSentRequests), std::end(kSentRequests),
                                     [&](const SentRequest& c) { return is(c.code); });
    const bool reply = is(NegativeAck::kCode) || is(Noaccess::kCode) ||
                       std::any_of(std::begin(kSentRequests), std::end(kSentRequests),
                                   [&](const SentRequest& c) { return is(c.replyCode); });
    const bool neverSent = std::any_of(std::begin(kNeverSent), std::end(kNeverSent), is);
    EXPECT_TRUE(request || reply || neverSent) << code << " " << make()->Name();
    EXPECT_FALSE(neverSent && (request || reply)) << code << " " << make()->Name();
  }
}

// A transfer's blocks, a read or a command goes under any number a live
// window holds: its reply never looks like a poll's. Requests of two codes
// whose replies share a code may be answered by one frame (requests of one
// code differ where their replies name what they answer: below).
TEST(ReplyForms, NoOtherRequestIsAlikeToAPollAndSameReplyCodesAreAlike) {
  for (const SentRequest& a : kSentRequests) {
    for (const SentRequest& b : kSentRequests) {
      if (&a == &b) continue;
      if (a.role == Role::kOther && b.role == Role::kPoll) {
        EXPECT_FALSE(Alike(a.Request(), b.Request())) << a.name << ", " << b.name;
        EXPECT_FALSE(Alike(b.Request(), a.Request())) << b.name << ", " << a.name;
      }
      if (a.replyCode == b.replyCode && a.code != b.code) {
        EXPECT_TRUE(Alike(a.Request(), b.Request())) << a.name << ", " << b.name;
      }
    }
  }
}

// Where a reply names what it answers (a memory block's segment, offset and
// count, a directory entry, a modem record's port), requests naming other
// things are never alike and need no guard against each other's replies;
// replies that name nothing (a register block, the Ethernet records of the
// ports that have one) are alike whatever they ask.
TEST(ReplyForms, RepliesThatNameWhatTheyAnswerTellTheirRequestsApart) {
  const struct {
    const char* name;
    std::uint8_t code;
    rtusim::Bytes a, b;
    bool alike;
    bool tellsNothingApart;
  } cases[] = {
      {"MemoryBlocksAtTwoOffsets", RequestFile::kCode, {0x20, 0, 0x05, 0x80, 96}, {0x20, 0, 0, 0, 96}, false, false},
      {"MemoryBlocksOfTwoCounts", RequestFile::kCode, {0x20, 0, 0, 0, 96}, {0x20, 0, 0, 0, 64}, false, false},
      {"OneMemoryBlockTwice", RequestFile::kCode, {0x20, 0, 0, 0, 96}, {0x20, 0, 0, 0, 96}, true, false},
      {"TwoDirectoryEntries", RequestRTUdatadevice::kCode, {4, 5}, {4, 6}, false, false},
      {"ModemRecordsOfTwoPorts", Requestportdatadevice::kCode, {4, 1, 3}, {4, 1, 4}, false, false},
      {"ModemAndEthernetRecords", Requestportdatadevice::kCode, {4, 1, 3}, {0x0A, 1, 3}, false, true},
      {"EthernetRecordsOfOtherPorts", Requestportdatadevice::kCode, {0x0A, 1, 3}, {0x0A, 1, 4}, true, true},
      {"TwoRegisterBlocks", GetDataBlocks::kCode, {1, 0, 65}, {1, 0, 66}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SentRequest a{c.name, c.code, c.a, 0, Role::kOther};
    const SentRequest b{c.name, c.code, c.b, 0, Role::kOther};
    EXPECT_EQ(Alike(a.Request(), b.Request()), c.alike);
    RtuRequest request = b.Request();
    EXPECT_EQ(RepliesTellNothingApart(request.Frame(), request.Length()), c.tellsNothingApart);
  }
}

// One alike to every request would keep every window's poll off its number.
TEST(ReplyForms, ARequestOfACodeNoFormListsIsAlikeOnlyToThoseTakingACodeNoRequestGets) {
  const RtuRequest unlisted = UnlistedRequest();
  for (const SentRequest& c : kSentRequests) {
    if (c.role == Role::kPoll) {
      EXPECT_FALSE(Alike(unlisted, c.Request())) << c.name;
    }
  }
  EXPECT_TRUE(Alike(unlisted, UnlistedRequest(kSimAddress, 0)));
  EXPECT_FALSE(Alike(unlisted, UnlistedRequest(kSimAddress + 1)));
  EXPECT_TRUE(Alike(unlisted, Sent("WarmStart").Request()));  // takes an odd refusal too
  EXPECT_FALSE(Alike(unlisted, Sent("MemoryBlockWrite").Request()));

  const struct {
    std::uint8_t code;
    ReplyVerdict verdict;
  } replies[] = {
      {SimpleAck::kCode, ReplyVerdict::kWrongCode},    {SendDataBlock::kCode, ReplyVerdict::kWrongCode},
      {SendRTUStatus::kCode, ReplyVerdict::kWrongCode}, {SendFile::kCode, ReplyVerdict::kWrongCode},
      {NegativeAck::kCode, ReplyVerdict::kAnswers},     {Noaccess::kCode, ReplyVerdict::kAnswers},
      {SynchronizeClock::kCode, ReplyVerdict::kAnswers},
  };
  for (const auto& r : replies) EXPECT_EQ(Judge(unlisted, ReplyFrame(r.code)), r.verdict) << int{r.code};
}

// No request gets it for its reply: only the RTU's own word carries it.
constexpr std::uint8_t kOddCode = 0x50;

struct OddReply {
  const char* name;
  const char* request;  // of kSentRequests
  std::uint8_t code;
  rtusim::Bytes data;
  ReplyVerdict verdict;
};

void PrintTo(const OddReply& c, std::ostream* out) { *out << c.name; }

rtusim::Bytes EthernetRecord(int bytes) {
  rtusim::Bytes data{0x0A, 1, 3};
  data.insert(data.end(), static_cast<std::size_t>(bytes - 1), 7);
  return data;
}

// Replies beside the whole one: what each request's callers take and what
// they would find too short; a code no request gets where a caller tells
// the RTU's refusal apart, and where none does.
const OddReply kOddReplies[] = {
    {"FlashRefused", "ProgramFlash", kOddCode, {}, ReplyVerdict::kAnswers},
    {"FlashRefusalWithData", "ProgramFlash", kOddCode, {1, 2}, ReplyVerdict::kWrongLength},
    {"FlashAckWithData", "ProgramFlash", SimpleAck::kCode, {1, 2}, ReplyVerdict::kWrongLength},
    {"TerminalModeRefused", "TerminalMode", CommsAnalyser::kCode, {}, ReplyVerdict::kAnswers},
    {"UnlockRefused", "UnlockPort", SynchronizeClock::kCode, {}, ReplyVerdict::kAnswers},
    {"UnlockGivenAStatus", "UnlockPort", SendRTUStatus::kCode, {}, ReplyVerdict::kWrongCode},
    {"ConfigBlockOddAck", "ConfigBlock", kOddCode, {}, ReplyVerdict::kAnswers},
    {"MemoryBlockOddAck", "MemoryBlockWrite", kOddCode, {}, ReplyVerdict::kWrongCode},
    {"ProgramCodeAckWithData", "ProgramCodeBlock", SimpleAck::kCode, {0}, ReplyVerdict::kWrongLength},
    {"RegisterPageOdd", "RegisterPage", kOddCode, {0, 0, 0}, ReplyVerdict::kWrongCode},
    {"SetItemsOdd", "SetItems", kOddCode, {}, ReplyVerdict::kWrongCode},
    {"ModemRecordShort", "ModemRecordRead", SendPortDataDevice::kCode, {4, 1}, ReplyVerdict::kWrongLength},
    {"EthernetRecordWhole", "EthernetRecordsRead", SendPortDataDevice::kCode, EthernetRecord(14),
     ReplyVerdict::kAnswers},
    {"EthernetRecordShort", "EthernetRecordsRead", SendPortDataDevice::kCode, EthernetRecord(13),
     ReplyVerdict::kWrongLength},
    {"PhoneEntryShort", "PhoneEntryRead", SendRTUdatadevice::kCode, {4, 5}, ReplyVerdict::kWrongLength},
    {"PagerSettingsShort", "PagerSettingsRead", SendPagerInfo::kCode, {2}, ReplyVerdict::kWrongLength},
    {"MemoryBlockReadShort", "MemoryBlockRead", SendFile::kCode, {0x00, 0x89, 0x00, 0x00, 4}, ReplyVerdict::kAnswers},
    {"MemoryBlockReadNoEcho", "MemoryBlockRead", SendFile::kCode, {}, ReplyVerdict::kWrongLength},
    {"MemoryBlockOfAnotherOffset", "MemoryBlockRead", SendFile::kCode, {0x00, 0x89, 0x00, 0x80, 4, 1, 2, 3, 4},
     ReplyVerdict::kWrongEcho},
    {"MemoryBlockOfAnotherCount", "MemoryBlockRead", SendFile::kCode, {0x00, 0x89, 0x00, 0x00, 2, 1, 2},
     ReplyVerdict::kWrongEcho},
    {"PhoneEntryOfAnother", "PhoneEntryRead", SendRTUdatadevice::kCode, {4, 6, 1}, ReplyVerdict::kWrongEcho},
    {"ModemRecordOfAnotherPort", "ModemRecordRead", SendPortDataDevice::kCode, {4, 1, 4}, ReplyVerdict::kWrongEcho},
    {"EthernetRecordsForAModemRead", "ModemRecordRead", SendPortDataDevice::kCode, EthernetRecord(14),
     ReplyVerdict::kWrongEcho},
    {"ModuleSettingShort", "ModuleSettingQuery", ReplyIOmodule::kCode, {0, 5}, ReplyVerdict::kAnswers},
};

class OddReplies : public ::testing::TestWithParam<OddReply> {};
INSTANTIATE_TEST_SUITE_P(Forms, OddReplies, ::testing::ValuesIn(kOddReplies),
                         [](const ::testing::TestParamInfo<OddReply>& info) { return info.param.name; });

TEST_P(OddReplies, AreJudgedAsTheRequestsCallersReadThem) {
  const OddReply& c = GetParam();
  EXPECT_EQ(Judge(Sent(c.request).Request(), ReplyFrame(c.code, c.data)), c.verdict);
}

struct SourceCase {
  const char* name;
  int destination;
  int via;
  bool taken;  // a reply naming RTU 7 answers the request
};

void PrintTo(const SourceCase& c, std::ostream* out) { *out << c.name; }

class ReplySource : public ::testing::TestWithParam<SourceCase>, public ReplyLink {};

const SourceCase kSources[] = {
    {"AskedRtu", kSimAddress, 0, false},
    {"LocalRtu", 0, 0, true},         // whichever RTU is on the PC's own link answers
    {"RoutedThroughAnother", kSimAddress, 5, true},  // the routed answer may name either station
};

INSTANTIATE_TEST_SUITE_P(Destinations, ReplySource, ::testing::ValuesIn(kSources),
                         [](const ::testing::TestParamInfo<SourceCase>& info) { return info.param.name; });

TEST_P(ReplySource, AReplyFromAnotherRtuAnswersOnlyWhereAnyRtuMay) {
  const SourceCase& c = GetParam();
  sim.QueuePlans({{{Step::kFromRtu, 7}, {Step::kReply}}});
  ASSERT_TRUE(Exchange(Request(Poll::kSlotWords, false, c.destination, c.via)));
  EXPECT_EQ(FrameSource(link->rxFrame), c.taken ? 7 : kSimAddress);
  EXPECT_EQ(link->Statistics().frameErrors.foreignSource, c.taken ? 0u : 1u);
  if (c.taken) return;
  // Every second reply from RTU 7: the status of RTU 1 alone is shown.
  for (int i = 0; i < 4; ++i) {
    if (i % 2) sim.QueuePlans({{{Step::kFromRtu, 7}}});
    const bool answered = Exchange(Request(Poll::kStatus, false, c.destination, c.via));
    EXPECT_EQ(answered, i % 2 == 0) << i;
    if (answered) {
      EXPECT_EQ(FrameSource(link->rxFrame), kSimAddress);
    }
  }
  // A Negative Ack from another RTU is no answer either.
  sim.QueuePlans({{{Step::kFromRtu, 7}}});
  sim.SetHandler(34, [](const rtusim::Bytes&, rtusim::RtuState&) {
    return std::optional<rtusim::Reply>(rtusim::Reply{1, {}});
  });
  EXPECT_FALSE(link->ConverseWait(Request(Poll::kStatus, false).Frame(), 6, link->rxFrame, kAcceptNak));
}

class HealthyLink : public ::testing::TestWithParam<Road>, public ReplyLink {
 protected:
  HealthyLink() : ReplyLink(GetParam()) {}
};
INSTANTIATE_TEST_SUITE_P(Roads, HealthyLink, ::testing::Values(Road::kTcp, Road::kSerial), commstest::RoadName);

TEST_P(HealthyLink, NoGoodReplyIsRefused) {
  constexpr int kExchanges = 1000;
  int failed = 0;
  for (int i = 0; i < kExchanges; ++i) {
    const PollCase& c = kPolls[i % std::size(kPolls)];
    if (!Exchange(Request(c.poll, i % 2 == 1)) || link->rxFrame[kFrameCodeAt] != c.replyCode) ++failed;
  }
  EXPECT_EQ(failed, 0);
  const auto stats = link->Statistics();
  EXPECT_EQ(stats.goodReplies, kExchanges);
  EXPECT_EQ(stats.failedAttempts, 0);
  const FrameErrorCounts none;
  EXPECT_EQ(stats.frameErrors.notThisReply, none.notThisReply);
  EXPECT_EQ(stats.frameErrors.foreignSource, none.foreignSource);
  EXPECT_EQ(stats.frameErrors.staleNumber, none.staleNumber);
  EXPECT_EQ(stats.frameErrors.droppedBytes, none.droppedBytes);
}

// ---- an RTU that stopped for a while and went on ----

// Local registers page `page` (1 to 32), as its window polls it: a block
// reply echoes none of the block number, so two pages' replies differ only
// in their words.
RtuRequest RegisterPage(int page) {
  RtuRequest request(RtuRoute{kSimAddress, 0}, 254, GetDataBlocks::kCode);
  request.Add8(1);
  request.Add8(0);
  request.Add8(static_cast<std::uint32_t>(63 + page));
  return request;
}

// Local Registers windows on pages 1 and 2 (or 1 to `pages`) polling in
// turn, one retry each, while the RTU holds what it is sent, falls behind or
// repeats replies.
class TwoPagePolls : public ReplyLink {
 public:
  static constexpr int kHeldFrames = 40;  // 20 polls: every message number is used, some twice

  explicit TwoPagePolls(Road road, int pages = 2)
      : ReplyLink(road), windows(static_cast<std::size_t>(pages) + 1), words(static_cast<std::size_t>(pages) + 1) {
    link->SetRetries(1);
    // A round of the pages takes one poll period of the poller's clock.
    poller.SetClock([this] { return now; });
    // Register n holds n: every page's words are its own.
    sim.WithState([](rtusim::RtuState& state) {
      for (int n = 1; n <= 2048; ++n) state.config.words[static_cast<std::uint16_t>(0x1000 + n - 1)] = static_cast<std::uint16_t>(n);
    });
    for (int page = 1; page <= pages; ++page) {
      EXPECT_TRUE(Exchange(RegisterPage(page)));
      words[static_cast<std::size_t>(page)] = Words();
      EXPECT_NE(words[static_cast<std::size_t>(page)], words[static_cast<std::size_t>(page) - 1]);
    }
  }

  // Polls `page` as its window does, through the link's poller (with no
  // event loop it waits for the reply here); true when its words came.
  // Another page's words fail the test.
  bool Poll(int page) {
    now += std::chrono::milliseconds(500) / static_cast<int>(windows.size() - 1);
    const RtuRequest request = RegisterPage(page);
    const auto outcome = testsupport::PollNow(poller, windows[static_cast<std::size_t>(page)], request, link->rxFrame);
    if (outcome != LinkPoller::Outcome::kAnswered) return false;
    const bool own = Words() == words[static_cast<std::size_t>(page)];
    EXPECT_TRUE(own) << "page " << page << " got another page's words";
    wrong += own ? 0 : 1;
    return true;
  }

  // The RTU stops; the pages are polled in turn until it holds `held`
  // frames, none answered. The next poll is the one that resumes it; its page.
  int PollThroughTheStall(int held = kHeldFrames) {
    const std::size_t before = sim.Received().size();
    sim.StallFor(held);
    int page = 1;
    while (sim.Received().size() < before + static_cast<std::size_t>(held)) {
      EXPECT_FALSE(Poll(page));
      page = 3 - page;
    }
    return page;
  }

  // Polls both pages in turn from `page` until each has had its words;
  // the number of polls that took.
  int PollsUntilBothAreLive(int page, int most) {
    bool live[3] = {false, false, false};
    int polls = 0;
    while (!(live[1] && live[2]) && polls < most) {
      live[page] = Poll(page) || live[page];
      page = 3 - page;
      ++polls;
    }
    return polls;
  }

  int wrong = 0;  // polls that took another page's words

 private:
  LinkPoller::Time now{};
  LinkPoller poller{*link};
  std::vector<testsupport::PollOwner> windows;  // by page
  rtusim::Bytes Words() const {
    return rtusim::Bytes(link->rxFrame + kFrameDataAt, link->rxFrame + FrameLength(link->rxFrame) - 1);
  }
  std::vector<rtusim::Bytes> words;  // by page
};

using RoadAndCount = std::tuple<Road, int>;

std::string RoadAndCountName(const ::testing::TestParamInfo<RoadAndCount>& info) {
  return std::string(commstest::Name(std::get<0>(info.param))) + std::to_string(std::get<1>(info.param));
}

class StalledRtuRoads : public ::testing::TestWithParam<RoadAndCount>, public TwoPagePolls {
 protected:
  StalledRtuRoads() : TwoPagePolls(std::get<0>(GetParam())) {}
};
// Held frames: a stall that uses every number, and ones longer than the link
// once followed.
INSTANTIATE_TEST_SUITE_P(Roads, StalledRtuRoads,
                         ::testing::Combine(::testing::Values(Road::kTcp, Road::kSerial), ::testing::Values(40, 66, 200)),
                         RoadAndCountName);

// The RTU answers what it held in order: the other page's answers are
// refused as late, and the first answer to a poll of the page now waiting
// is taken (its own, one of its older values at worst), after the answer
// to the status request that clears its number where one went first.
TEST_P(StalledRtuRoads, NoQueuedAnswerOfTheOtherPageIsTakenAndThePollWaitingTakesItsOwn) {
  const int held = std::get<1>(GetParam());
  const int page = PollThroughTheStall(held);
  const auto before = link->Statistics();
  const std::size_t clearingBefore = FramesReceived(RequestRTUStatus::kCode).size();
  EXPECT_TRUE(Poll(page));  // resumes the RTU, which answers those it held first
  const auto after = link->Statistics();
  const std::size_t clearing = FramesReceived(RequestRTUStatus::kCode).size() - clearingBefore;
  EXPECT_EQ(after.goodReplies - before.goodReplies, 1 + clearing);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(Poll(1 + i % 2)) << i;
  EXPECT_EQ(wrong, 0);
}

// More Local Registers windows than message numbers, polled in turn: a
// poll either goes and is answered at once with its own page's words, or
// waits its turn without sending anything; over a few turns every page
// gets its words at near its share of the polls. An RTU that answers some requests with the last
// reply it gave under their number, however old, gives no page another's.
class ManyPagePolls : public ::testing::TestWithParam<RoadAndCount>, public TwoPagePolls {
 protected:
  ManyPagePolls() : TwoPagePolls(std::get<0>(GetParam()), std::get<1>(GetParam())) {}

  // `rounds` polls of every page in turn; by page, the polls that took its words.
  std::vector<int> PollRounds(int rounds) {
    const int pages = std::get<1>(GetParam());
    std::vector<int> got(static_cast<std::size_t>(pages) + 1);
    for (int round = 0; round < rounds; ++round)
      for (int page = 1; page <= pages; ++page) got[static_cast<std::size_t>(page)] += Poll(page) ? 1 : 0;
    return got;
  }
};
INSTANTIATE_TEST_SUITE_P(Roads, ManyPagePolls,
                         ::testing::Combine(::testing::Values(Road::kTcp, Road::kSerial), ::testing::Values(15, 16, 30)),
                         RoadAndCountName);

TEST_P(ManyPagePolls, TakeTurnsEveryPollSentAnsweredAtOnce) {
  const int pages = std::get<1>(GetParam());
  constexpr int kRounds = 160;
  const auto before = link->Statistics();
  const std::vector<int> got = PollRounds(kRounds);
  const auto after = link->Statistics();
  EXPECT_EQ(after.failedAttempts, before.failedAttempts) << "no poll waited out a time-out";
  int answered = 0;
  for (const int count : got) answered += count;
  EXPECT_EQ(answered + static_cast<int>(after.turnsWaited - before.turnsWaited), kRounds * pages);
  for (int page = 1; page <= pages; ++page)
    EXPECT_GE(got[static_cast<std::size_t>(page)], answered / pages / 3) << "page " << page;
  // No more numbers rest at once than there are pages beyond the numbers:
  // the others carry the polls, near that share of them.
  const int carrying = UnansweredRequests::kMostHeldByKind - PollTurns::MostResting(pages);
  EXPECT_GE(answered * 10, kRounds * carrying * 9) << "polls that took a value, of " << kRounds * pages;
  EXPECT_EQ(wrong, 0);
}

TEST_P(ManyPagePolls, AnRtuRepeatingItsLastReplyUnderANumberGivesNoPageAnothersWords) {
  link->SetReplyTimeoutMs(20);
  sim.RepeatLastReplyEvery(3);
  const std::vector<int> got = PollRounds(8);
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(std::count_if(got.begin() + 1, got.end(), [](int count) { return count > 0; }), 0);
}

struct LostCase {
  const char* name;
  bool (*dropped)(int held);  // the RTU never answers the held frame with this index
};

void PrintTo(const LostCase& c, std::ostream* out) { *out << c.name; }

const LostCase kLost[] = {
    {"FirstHeld", [](int i) { return i == 0; }},
    {"OneRetry", [](int i) { return i == 29; }},
    {"EveryOther", [](int i) { return i % 2 == 0; }},
    {"All", [](int) { return true; }},  // as an RTU that restarted
};

class LostRequests : public ::testing::TestWithParam<LostCase>, public TwoPagePolls {
 protected:
  LostRequests() : TwoPagePolls(Road::kSerial) {}  // over TCP a restart would end the connection
};
INSTANTIATE_TEST_SUITE_P(Held, LostRequests, ::testing::ValuesIn(kLost),
                         [](const ::testing::TestParamInfo<LostCase>& info) { return info.param.name; });

// Requests the RTU dropped are listed as unanswered until a later one is
// answered: a reply refused for them costs a poll or two, never a value.
TEST_P(LostRequests, PollsComeBackLiveWithinAFewPolls) {
  std::vector<rtusim::Plan> plans;
  for (int i = 0; i < kHeldFrames; ++i) plans.push_back(GetParam().dropped(i) ? rtusim::kSilence : rtusim::Plan{{Step::kReply}});
  sim.QueuePlans(plans);
  const int page = PollThroughTheStall();
  EXPECT_LE(PollsUntilBothAreLive(page, 6), 4);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(Poll(1 + i % 2)) << i;
}

class ListOutgrown : public ::testing::TestWithParam<Road>, public TwoPagePolls {
 protected:
  ListOutgrown() : TwoPagePolls(GetParam()) {}
};
INSTANTIATE_TEST_SUITE_P(Roads, ListOutgrown, ::testing::Values(Road::kTcp, Road::kSerial), commstest::RoadName);

// More unanswered attempts than the link lists: it resynchronises before the
// next one goes out. Over TCP on a new connection, where the RTU's answers
// to the old one never come; on the serial line once the line has been
// quiet for a time-out, from an RTU that restarted and dropped what it held.
TEST_P(ListOutgrown, ThePollsComeBackLiveAfterTheLinkResynchronises) {
  LogCapture log;
  constexpr int kHeld = static_cast<int>(UnansweredRequests::kMostListed) + kHeldFrames;
  if (road == Road::kSerial) sim.QueuePlans(std::vector<rtusim::Plan>(kHeld, rtusim::kSilence));
  const int page = PollThroughTheStall(kHeld);
  EXPECT_TRUE(log.Contains("DEBUG", "More requests unanswered than the link can follow: resynchronising."));
  if (road == Road::kTcp) {
    EXPECT_EQ(sim.Connections(), 2);
  }
  // Over the serial line the requests sent since, which the RTU dropped too,
  // cost a poll or two.
  EXPECT_LE(PollsUntilBothAreLive(page, 6), 4);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(Poll(1 + i % 2)) << i;
  EXPECT_EQ(link->Statistics().frameErrors.unplaced, 0u);
}

class LaggingRtu : public ::testing::TestWithParam<RoadAndCount>, public TwoPagePolls {
 protected:
  LaggingRtu() : TwoPagePolls(std::get<0>(GetParam())) { link->SetRetries(std::get<1>(GetParam())); }
};
INSTANTIATE_TEST_SUITE_P(RoadsAndRetries, LaggingRtu,
                         ::testing::Combine(::testing::Values(Road::kTcp, Road::kSerial), ::testing::Values(0, 1)),
                         RoadAndCountName);

// An RTU slower than the link waits answers each request while a later one
// waits, and falls further behind (5 answers for 6 requests): a backlog of
// a hundred and more unanswered requests builds by itself. No poll takes
// another page's words (those are refused as late; a page's own late
// answers are its older words); once the RTU keeps up again both pages are
// live.
TEST_P(LaggingRtu, NoPollTakesAnotherPagesWordsAndAllAreLiveOnceItKeepsUp) {
  constexpr int kPolls = 600;
  sim.FallBehind(6);
  for (int i = 0; i < kPolls; ++i) Poll(1 + i % 2);
  EXPECT_GT(link->Statistics().frameErrors.lateReply, static_cast<std::uint32_t>(kPolls / 3));
  EXPECT_EQ(wrong, 0);
  sim.FallBehind(0);
  EXPECT_LE(PollsUntilBothAreLive(1, 6), 2);
}

class RepeatedReplies : public ::testing::TestWithParam<Road>, public TwoPagePolls {
 protected:
  RepeatedReplies() : TwoPagePolls(GetParam()) {}
};
INSTANTIATE_TEST_SUITE_P(Roads, RepeatedReplies, ::testing::Values(Road::kTcp, Road::kSerial), commstest::RoadName);

// Each reply comes after a copy of the last one the RTU sent for the
// request's message number, long after the number came round: a block reply
// echoes nothing of its block, so the copy is taken, and it must be a copy
// of the page's own earlier words.
TEST_P(RepeatedReplies, ACopyAfterTheNumberCameRoundIsThePagesOwnOlderAnswer) {
  constexpr int kPolls = 300;
  sim.QueuePlans(std::vector<rtusim::Plan>(kPolls, rtusim::Plan{{Step::kCopyOfEarlier}, {Step::kReply}}));
  for (int i = 0; i < kPolls; ++i) EXPECT_TRUE(Poll(1 + i % 2)) << i;
}

// The RTU holds `held` frames (more than the message numbers, so every
// number is listed), answers them all, and each reply comes again `later`
// replies on, as a network that delivers frames twice: through the stall,
// while it answers and for a while after, no poll takes the other page's
// words, and once the copies stop both pages are live.
using Copies = std::tuple<Road, int, int>;  // road, held, later

class CopiesAfterAStall : public ::testing::TestWithParam<Copies>, public TwoPagePolls {
 protected:
  CopiesAfterAStall() : TwoPagePolls(std::get<0>(GetParam())) {}
};
INSTANTIATE_TEST_SUITE_P(Roads, CopiesAfterAStall,
                         ::testing::Combine(::testing::Values(Road::kTcp, Road::kSerial),
                                            ::testing::Values(16, 20, 30, 40, 50), ::testing::Range(1, 9)),
                         [](const ::testing::TestParamInfo<Copies>& info) {
                           return std::string(commstest::Name(std::get<0>(info.param))) + "Held" +
                                  std::to_string(std::get<1>(info.param)) + "Later" +
                                  std::to_string(std::get<2>(info.param));
                         });

TEST_P(CopiesAfterAStall, NoPollTakesTheOtherPagesWords) {
  const int held = std::get<1>(GetParam());
  const int later = std::get<2>(GetParam());
  constexpr int kPollsAfter = 40;
  sim.QueuePlans(std::vector<rtusim::Plan>(static_cast<std::size_t>(held + kPollsAfter),
                                           rtusim::Plan{{Step::kCopyOfReplyBefore, later}, {Step::kReply}}));
  int page = PollThroughTheStall(held);
  for (int i = 0; i < kPollsAfter; ++i, page = 3 - page) Poll(page);
  while (!sim.Idle()) Poll(page), page = 3 - page;
  EXPECT_LE(PollsUntilBothAreLive(page, 6), 4);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(Poll(1 + i % 2)) << i;
  EXPECT_EQ(wrong, 0);
}

// Six windows of one kind polling in turn; the RTU is silent for a while
// (it drops every request), then, before each reply, sends again the last
// reply it gave under the message number of the request, which another
// window may have carried before the silence: a window's poll shows only its
// own values, and every window is live again within two rounds.
class CopiesAfterASilence : public ::testing::TestWithParam<std::tuple<Road, int>>, public TwoPagePolls {
 protected:
  static constexpr int kWindows = 6;
  CopiesAfterASilence() : TwoPagePolls(std::get<0>(GetParam()), kWindows) { link->SetRetries(0); }
};
INSTANTIATE_TEST_SUITE_P(Roads, CopiesAfterASilence,
                         ::testing::Combine(::testing::Values(Road::kTcp, Road::kSerial), ::testing::Values(6, 20, 60)),
                         RoadAndCountName);

TEST_P(CopiesAfterASilence, EachWindowShowsOnlyItsOwnValues) {
  const int silent = std::get<1>(GetParam());
  int page = 1;
  const auto round = [&] {
    int answered = 0;
    for (int i = 0; i < kWindows; ++i, page = page % kWindows + 1) answered += Poll(page) ? 1 : 0;
    return answered;
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(round(), kWindows);
  for (int silence = 0; silence < 3; ++silence) {
    std::vector<rtusim::Plan> plans(static_cast<std::size_t>(silent), rtusim::kSilence);
    plans.resize(static_cast<std::size_t>(silent + 10 * kWindows), rtusim::Plan{{Step::kCopyOfEarlier}, {Step::kReply}});
    sim.QueuePlans(plans);
    for (int polls = 0; polls < silent; ++polls, page = page % kWindows + 1) EXPECT_FALSE(Poll(page));
    round();
    for (int i = 0; i < 9; ++i) EXPECT_EQ(round(), kWindows) << "silence " << silence << ", round " << i;
  }
  EXPECT_EQ(wrong, 0);
}

// The PC went away while the RTU still had replies to send: the RTU's writes
// fail, it stays up and serves the next connection.
TEST(SimulatedRtu, OutlivesALinkThatLeftWithRepliesQueued) {
  ReplyLink fixture;
  ASSERT_TRUE(fixture.Exchange(Request(Poll::kSlotWords, true)));  // something to queue
  fixture.sim.QueuePlans({{{Step::kHold}, {Step::kQueuedReplies, 16}, {Step::kReply}, {Step::kQueuedReplies, 16}}});
  bool answered = true;
  std::thread status([&] { answered = fixture.Exchange(Request(Poll::kStatus, false)); });
  ASSERT_TRUE(fixture.sim.WaitForFrames(2, 10000));
  fixture.time.Pass(std::chrono::milliseconds(LinkToSimulator::kReplyTimeoutMs + 100));
  status.join();
  ASSERT_FALSE(answered);
  fixture.link->Close();
  fixture.sim.Release();
  ASSERT_TRUE(fixture.sim.WaitUntilIdle(10000));
  EXPECT_TRUE(fixture.Exchange(Request(Poll::kStatus, false)));
  EXPECT_EQ(fixture.sim.Connections(), 2);
}

}  // namespace
