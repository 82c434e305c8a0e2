// The RTU control commands against the simulated RTU: each command's
// request, its texts for every kind of reply, the link check and the
// system id, and the user's credential kept out of the log.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>

#include "CommandFixture.h"
#include "comms/CommsStatusGadgetNotifier.h"
#include "rtutools/RtuControlCommands.h"

using namespace Korvane32;
using commstest::Road;
using platform::Icon;
using rtusim::Action;
using rtusim::Plan;
using rtusim::Step;
using rtutoolstest::CommandFixture;

namespace {

// A plan lists the steps the simulated RTU takes for one request, and queued plans are used up in
// the order of the requests. A command that checks the link first therefore needs a plan for the
// check ahead of its own.
const Plan kAnswer{{Step::kReply}};
const Plan kNak{{Step::kNegativeAck}};
const Plan kNoAccess{{Step::kNoAccess}};

// When the wait window showed and closed, on the link's clock.
struct WaitRecorder : IWaitWindow {
  explicit WaitRecorder(LinkTime& time) : time(time) {}
  void Show() override { shownAt = time.Now(); ++shows; }
  void Close() override { closedAt = time.Now(); ++closes; }
  LinkTime& time;
  // The counts tell a window never shown from one shown once or twice; the two times below keep
  // only the latest call.
  int shows = 0;
  int closes = 0;
  Deadline shownAt, closedAt;
};

// One row serves both the warm start and the unlock tests: the plan is the RTU's behaviour,
// message and icon what the user must then see.
struct ReplyCase {
  const char* name;
  Plan plan;
  const char* message;
  Icon icon;
};

// Google Test builds test names from this, so the names in a table must be unique and made of
// letters, digits or underscores.
std::string CaseName(const testing::TestParamInfo<ReplyCase>& info) { return info.param.name; }

class Commands : public CommandFixture, public testing::Test {
 protected:
  // Initialised after the CommandFixture base, so Context() is called on a fixture that is already
  // built.
  RtuControlCommands commands{Context()};
};

}  // namespace

class WarmStart : public Commands, public testing::WithParamInterface<ReplyCase> {};

TEST_P(WarmStart, TellsTheOutcomeOfEachReply) {
  link.sim.QueuePlans({kAnswer, GetParam().plan});  // the link check's status request first
  commands.CmWarmStart();
  // Exactly one status request shows that the link check ran once, and that the first plan went to
  // it and not to the warm start.
  ASSERT_EQ(Sent(34).size(), 1u);
  const auto requests = Sent(31);
  ASSERT_EQ(requests.size(), 1u);
  // A warm start carries no data: the request ends at its code, 31. Byte 1 is 8, two more than the
  // six bytes compared.
  EXPECT_EQ(requests[0], (rtusim::Bytes{0, 8, 254, 0, requests[0][4], 31}));
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].text, GetParam().message);
  EXPECT_EQ(prompter.Questions()[0].caption, "Warm Start RTU");
  EXPECT_EQ(prompter.Questions()[0].icon, GetParam().icon);
  EXPECT_EQ(link.pictures.States().back(), kGadgetIdle);
}

// A negative acknowledgement and a denied access share one text here; only silence has its own.
// The unlock command tells all three apart.
INSTANTIATE_TEST_SUITE_P(
    Replies, WarmStart,
    testing::Values(ReplyCase{"Ack", kAnswer, "Warm start completed.", Icon::Information},
                    ReplyCase{"Nak", kNak, "Unknown acknowledgement from RTU.", Icon::Stop},
                    ReplyCase{"NoAccess", kNoAccess, "Unknown acknowledgement from RTU.", Icon::Stop},
                    ReplyCase{"Silence", rtusim::kSilence, "Could not communicate with RTU.", Icon::Stop}),
    CaseName);

TEST_F(Commands, AWarmStartWithoutReplyShowsTheFailurePictureBeforeItsMessage) {
  link.sim.QueuePlans({kAnswer, rtusim::kSilence});
  commands.CmWarmStart();
  const std::vector<int> pictures = link.pictures.States();
  // Needed before size() - 2, which would wrap round on a shorter list.
  ASSERT_GE(pictures.size(), 2u);
  EXPECT_EQ(pictures[pictures.size() - 2], kGadgetNoReply);
  EXPECT_EQ(pictures.back(), kGadgetIdle);
}

TEST_F(Commands, TheLinkCheckPutsTheDefaultSystemIdBackOnlyWithNoWindowOpen) {
  link.link->SetSystemId(0x07);  // set by the PC system id command; the RTU speaks 0xAE
  // With a window open the id must stay, so both the check and the command itself go out under
  // 0x07 and fail. The command is still tried after the failed check, hence two messages.
  noViews = false;
  commands.CmWarmStart();
  EXPECT_EQ(link.link->SystemId(), 0x07);
  EXPECT_EQ(prompter.Messages(),
            (std::vector<std::string>{"No site detected using Ethernet.", "Could not communicate with RTU."}));

  // With no window open the failed check restores 0xAE, and the warm start that follows succeeds.
  // The message about the missing site still comes first.
  noViews = true;
  commands.CmWarmStart();
  EXPECT_EQ(link.link->SystemId(), 0xAE);
  const std::vector<std::string> messages = prompter.Messages();
  // The prompter keeps the messages of the first run, so its two are skipped.
  EXPECT_EQ(std::vector<std::string>(messages.begin() + 2, messages.end()),
            (std::vector<std::string>{"No site detected using Ethernet.", "Warm start completed."}));
}

TEST_F(Commands, AnRtuThatAnswersTheSetSystemIdKeepsIt) {
  // Both ends use 0x07, so the check succeeds and has no cause to restore the default id.
  link.sim.WithState([](rtusim::RtuState& s) { s.systemId = 0x07; });
  link.link->SetSystemId(0x07);
  commands.CmWarmStart();
  EXPECT_EQ(link.link->SystemId(), 0x07);
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Warm start completed."});
}

TEST_F(Commands, ColdStartAsksFirstAndSendsNothingOnNo) {
  commstest::LogCapture log;
  prompter.Answer(platform::IDNO);
  WaitRecorder wait{link.time};
  commands.CmColdStart(&wait);
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].text, "Restart system now?");
  EXPECT_EQ(prompter.Questions()[0].caption, "Cold Start RTU");
  EXPECT_EQ(prompter.Questions()[0].buttons, platform::Buttons::YesNo);
  // Not even the link check may go out before the user agrees, so the question has to stay the
  // command's first step.
  EXPECT_TRUE(link.sim.Received().empty());
  EXPECT_FALSE(log.Contains("INFO", "Cold start."));
  EXPECT_EQ(wait.shows, 0);
}

TEST_F(Commands, ColdStartRefusedByTheRtu) {
  // The first plan answers the link check, the second refuses the restart.
  link.sim.QueuePlans({kAnswer, kNak});
  WaitRecorder wait{link.time};
  commands.CmColdStart(&wait);
  EXPECT_EQ(prompter.Messages(), (std::vector<std::string>{"Restart system now?", "Negative acknowledgement from RTU."}));
  EXPECT_EQ(wait.shows, 0);
  // The simulator counts the request although its planned answer is a refusal. The 1 proves that
  // it arrived, not that a restart was granted.
  link.sim.WithState([](rtusim::RtuState& s) { EXPECT_EQ(s.control.coldStarts, 1); });
}

TEST_F(Commands, ColdStartOverTcpWaitsThenReopensTheLink) {
  // Shortened to keep the test quick. Over TCP the command waits this time and then opens the link
  // again.
  commands.coldStartWaitSeconds = 1;
  WaitRecorder wait{link.time};
  commands.CmColdStart(&wait);
  EXPECT_EQ(Sent(30).size(), 1u);
  EXPECT_EQ(prompter.Messages(), (std::vector<std::string>{"Restart system now?", "System reset completed."}));
  EXPECT_EQ(wait.shows, 1);
  EXPECT_EQ(wait.closes, 1);
  // The fixture's own connection is the first, so a second can only come from the reopening.
  EXPECT_TRUE(link.sim.WaitForConnections(2, 5000));  // closed and opened again
}

class SerialCommands : public CommandFixture, public testing::Test {
 protected:
  // The road is chosen when the fixture is built, so the serial tests need a class of their own
  // beside Commands.
  SerialCommands() : CommandFixture(Road::kSerial) {}
  RtuControlCommands commands{Context()};
};

TEST_F(SerialCommands, ColdStartEndsWhenTheRestartedRtuSaysOk) {
  // The second plan acknowledges the restart, pauses, then sends the "OK" for which the command
  // waits on a serial link.
  link.sim.QueuePlans({kAnswer, Plan{{Step::kReply}, {Step::kDelay, 200}, {Step::kOk}}});
  WaitRecorder wait{link.time};
  commands.CmColdStart(&wait);
  // Without a full stop, unlike the text over TCP; the comparison takes in the whole string.
  EXPECT_EQ(prompter.Messages(), (std::vector<std::string>{"Restart system now?", "System reset completed"}));
  EXPECT_EQ(wait.closes, 1);
  // The wait time is left at its default in this test, so an end within one second must come from
  // the "OK" and not from the time running out.
  EXPECT_LT(wait.closedAt - wait.shownAt, std::chrono::seconds(1));  // no longer than the "OK" took
  EXPECT_EQ(link.pictures.States().back(), kGadgetIdle);
}

TEST_F(SerialCommands, ColdStartWithoutOkWaitsTheWholeTimeThenSaysSo) {
  commands.coldStartWaitSeconds = 1;
  WaitRecorder wait{link.time};
  // No plan is queued, so the simulator acknowledges the restart but sends no "OK" after it. The
  // window is shown, and the failure text follows only once the time is up.
  commands.CmColdStart(&wait);
  EXPECT_EQ(prompter.Messages(), (std::vector<std::string>{"Restart system now?", "Unknown acknowledgement from RTU."}));
  EXPECT_EQ(wait.shows, 1);
  // 50 ms short of the full second, to allow for small differences in timing.
  EXPECT_GE(wait.closedAt - wait.shownAt, std::chrono::milliseconds(950));
}

// `what` and `enable` are the two data bytes of the request, and `bit` is the simulator's state
// bit they switch. Success and failure have separate captions.
struct ControlCase {
  const char* name;
  void (RtuControlCommands::*command)();
  std::uint8_t what;
  std::uint8_t enable;
  const char* done;
  const char* caption;
  const char* failureCaption;
  std::uint8_t bit;
};

class ProgramControlCommands : public Commands, public testing::WithParamInterface<ControlCase> {};

TEST_P(ProgramControlCommands, SwitchTheRtuAndSaySo) {
  const ControlCase& c = GetParam();
  commstest::LogCapture log;
  // Starts from the opposite state, so that the check below proves a change: enabling begins with
  // all bits clear, disabling with all set. DisableLogic must turn bit 0x08 from 1 to 0.
  link.sim.WithState([&](rtusim::RtuState& s) { s.cpuBits = c.enable ? 0x00 : 0xFF; });
  (commands.*c.command)();
  const auto requests = Sent(33);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], (rtusim::Bytes{0, 10, 254, 0, requests[0][4], 33, c.what, c.enable}));
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].text, c.done);
  EXPECT_EQ(prompter.Questions()[0].caption, c.caption);
  EXPECT_EQ(prompter.Questions()[0].icon, Icon::Information);
  link.sim.WithState([&](rtusim::RtuState& s) { EXPECT_EQ((s.cpuBits & c.bit) != 0, c.enable == 1); });
  EXPECT_EQ(link.pictures.States().back(), kGadgetIdle);
  EXPECT_TRUE(Sent(34).empty());  // no link check
}

TEST_P(ProgramControlCommands, NameTheirFailuresUnderTheRequestsCaption) {
  const ControlCase& c = GetParam();
  // The two runs of the command use one plan each, as no link check comes between them.
  link.sim.QueuePlans({kNak, rtusim::kSilence});
  (commands.*c.command)();
  (commands.*c.command)();
  ASSERT_EQ(prompter.Questions().size(), 2u);
  EXPECT_EQ(prompter.Questions()[0].text, "Negative acknowledgement from RTU.");
  EXPECT_EQ(prompter.Questions()[1].text, "Cannot communicate with RTU.");
  EXPECT_EQ(Captions(), (std::vector<std::string>{c.failureCaption, c.failureCaption}));
}

// The value 0 goes with logic and bit 0x08, 1 with scanning and bit 0x04; the enable byte alone
// separates the two commands of a pair. Success captions match the command, while failure captions
// add "RTU", so the two columns are not interchangeable.
INSTANTIATE_TEST_SUITE_P(
    Commands, ProgramControlCommands,
    testing::Values(ControlCase{"DisableLogic", &RtuControlCommands::CmDisableLogic, 0, 0,
                                "Logic processing disabled.", "Disable Logic", "Disable RTU Logic", 0x08},
                    ControlCase{"DisableScanning", &RtuControlCommands::CmDisableScanning, 1, 0,
                                "I/O scanning disabled.", "Disable Scanning", "Disable RTU I/O", 0x04},
                    ControlCase{"EnableLogic", &RtuControlCommands::CmEnableLogic, 0, 1, "Logic processing enabled.",
                                "Enable Logic", "Enable RTU Logic", 0x08},
                    ControlCase{"EnableScanning", &RtuControlCommands::CmEnableScanning, 1, 1,
                                "I/O scanning enabled.", "Enable Scanning", "Enable RTU I/O", 0x04}),
    [](const testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });

TEST_F(Commands, ProgramModeControlForTheDownloadsIsQuietWhenAsked) {
  // Only the first call is refused; the second finds the queue empty and gets the simulator's
  // normal acknowledgement.
  link.sim.QueuePlans({kNak});
  EXPECT_FALSE(SendProgramControl(*link.link, kControlProgramMode, 0, false));
  // The last argument governs the status pictures only: with false none are set, yet the failure
  // message still appears, as the caption below shows.
  EXPECT_TRUE(link.pictures.States().empty());
  EXPECT_EQ(Captions(), std::vector<std::string>{"Enable Program Mode"});
  EXPECT_TRUE(SendProgramControl(*link.link, kControlProgramMode, 1, true));
  EXPECT_FALSE(link.pictures.States().empty());
}

TEST_F(SerialCommands, SwappingMasterOverASerialLinkSaysNothingOnSuccess) {
  EXPECT_TRUE(SwapMasterCpu(*link.link));
  // The question is the only message, so the caller learns of the success from the return value
  // alone.
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Swap master and slave CPUs?"});
  EXPECT_EQ(prompter.Questions()[0].buttons, platform::Buttons::OkCancel);
  const auto requests = Sent(37);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], (rtusim::Bytes{0, 10, 254, 0, requests[0][4], 37, 0, 0}));
}

TEST_F(Commands, SwappingMasterOverTcpReopensTheLinkAndCountsAsNotDone) {
  // False does not mean that nothing happened: the simulator counts one swap below. Callers must
  // not take it as proof that the CPUs kept their roles.
  EXPECT_FALSE(SwapMasterCpu(*link.link));
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Swap master and slave CPUs?"});
  EXPECT_TRUE(link.sim.WaitForConnections(2, 5000));
  link.sim.WithState([](rtusim::RtuState& s) { EXPECT_EQ(s.control.masterSwaps, 1); });
}

TEST_F(SerialCommands, SwapMasterFailuresAndCancel) {
  prompter.Answer(platform::IDCANCEL);
  EXPECT_FALSE(SwapMasterCpu(*link.link));
  EXPECT_TRUE(link.sim.Received().empty());

  // Plans go in pairs, the link check's answer and then the reply to the swap. The cancelled call
  // above sent nothing and so needs no pair.
  link.sim.QueuePlans({kAnswer, kNak, kAnswer, rtusim::kSilence});
  EXPECT_FALSE(SwapMasterCpu(*link.link));
  EXPECT_FALSE(SwapMasterCpu(*link.link));
  // The first question belongs to the cancelled call. Each of the later two is followed by its own
  // failure text.
  EXPECT_EQ(prompter.Messages(),
            (std::vector<std::string>{"Swap master and slave CPUs?", "Swap master and slave CPUs?",
                                      "Negative Acknowledge from RTU.", "Swap master and slave CPUs?",
                                      "Invalid Response."}));
}

class UnlockReplies : public Commands, public testing::WithParamInterface<ReplyCase> {};

TEST_P(UnlockReplies, EachHasItsText) {
  const Plan plan = GetParam().plan;
  // A single plan, since the unlock request goes out without a link check before it.
  link.sim.QueuePlans({plan});
  commands.CmUnlockRTU();
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].text, GetParam().message);
  EXPECT_EQ(prompter.Questions()[0].caption, "Unlock RTU");
  EXPECT_EQ(prompter.Questions()[0].icon, GetParam().icon);
  EXPECT_TRUE(Sent(34).empty());  // no link check
}

// The icons differ between the refusals: a negative acknowledgement shows Information, denied
// access shows Stop.
INSTANTIATE_TEST_SUITE_P(
    Replies, UnlockReplies,
    testing::Values(ReplyCase{"Unlocked", kAnswer, "RTU Port Unlocked.", Icon::Information},
                    ReplyCase{"Nak", kNak, "Negative acknowledge.", Icon::Information},
                    ReplyCase{"Denied", kNoAccess, "Access denied.", Icon::Stop},
                    ReplyCase{"Silence", rtusim::kSilence,
                              "Unable to communicate with RTU.\nSecurity Driver may not be loaded in RTU.", Icon::Stop}),
    CaseName);

// A reply under a code no request gets is the RTU's own, of another kind;
// a status reply answers another request, not this one.
TEST_F(Commands, AnUnlockReplyOfAnOddKindIsInvalidAndAStatusReplyNone) {
  for (const std::uint8_t code : {0x50, 0x23}) {
    // The handler stays installed after the loop's `code` is gone, so the lambda must copy it.
    // Code 0x50 counts as an invalid reply, while 0x23 is passed over and ends with the same text
    // as silence.
    link.sim.SetHandler(49, [code](const rtusim::Bytes&, rtusim::RtuState&) { return rtusim::Reply{code, {}}; });
    commands.CmUnlockRTU();
  }
  EXPECT_EQ(prompter.Messages(),
            (std::vector<std::string>{"Invalid reply.",
                                      "Unable to communicate with RTU.\nSecurity Driver may not be loaded in RTU."}));
}

TEST_F(Commands, TheUnlockRequestCarriesLevelNameAndCredentialEachWithItsZero) {
  user.level = 3;
  commands.CmUnlockRTU();
  const auto requests = Sent(49);
  ASSERT_EQ(requests.size(), 1u);
  // Byte 1 is 12 plus the lengths of both texts: 12 + 8 + 6 = 26. The level fills indexes 6 and 7,
  // here 0 and 3.
  rtusim::Bytes expected{0, 26, 254, 0, requests[0][4], 49, 0, 3};
  // Order matters, name first: the zero after each text is what marks where the next one begins.
  for (const char* text : {"engineer", "s3cret"}) {
    expected.insert(expected.end(), text, text + std::strlen(text));
    expected.push_back(0);
  }
  EXPECT_EQ(requests[0], expected);
  link.sim.WithState([](rtusim::RtuState& s) {
    EXPECT_TRUE(s.control.portUnlocked);
    EXPECT_EQ(s.control.unlockLevel, 3);
  });
}

TEST_F(Commands, AnEmptyUserNameStillSendsItsZeroByte) {
  user.name = "";
  commands.CmUnlockRTU();
  const auto requests = Sent(49);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0][1], 12 + 6);  // 12 + the credential's length
  // After the level 0, 1 comes the lone zero of the empty name. Without it the credential would
  // stand in the name's place.
  EXPECT_EQ(rtusim::Bytes(requests[0].begin() + 6, requests[0].end()),
            (rtusim::Bytes{0, 1, 0, 's', '3', 'c', 'r', 'e', 't', 0}));
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Access denied."});  // the RTU knows "engineer"
}

TEST_F(Commands, TheCredentialAppearsInNoLogLine) {
  commstest::LogCapture log;
  commands.CmUnlockRTU();
  // The second run meets silence, so the lines logged on a failure are searched as well as those
  // of an answered request.
  link.sim.QueuePlans({rtusim::kSilence});
  commands.CmUnlockRTU();
  // With no lines captured the loop below would check nothing and still pass.
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_TRUE(log.Contains("INFO", "Unlock RTU."));
  for (const auto& line : log.Lines()) EXPECT_EQ(line.message.find("s3cret"), std::string::npos) << line.message;
}

struct SystemIdCase {
  std::uint8_t before;
  // The id as the question offers it: lower case and padded with a blank to two places, so 0x07
  // appears as " 7".
  const char* shown;
  const char* entered;
  std::uint8_t after;
  const char* logged;  // null: refused with the message, the id kept
  bool outOfRange = false;  // the refusal's: a hex number past FF, else no hex number
};

class PcSystemId : public Commands, public testing::WithParamInterface<SystemIdCase> {};

TEST_P(PcSystemId, TakesTheEnteredHexadecimalTextOrRefusesIt) {
  const SystemIdCase& c = GetParam();
  commstest::LogCapture log;
  link.link->SetSystemId(c.before);
  prompter.AnswerText(c.entered);
  // A refused entry brings up a message after the text question, and this answers it.
  if (!c.logged) prompter.Answer(platform::IDOK);
  commands.CmPCSystemId();
  EXPECT_EQ(link.link->SystemId(), c.after);
  // The id is a setting of the PC's side of the link; changing it sends the RTU nothing.
  EXPECT_TRUE(link.sim.Received().empty());
  ASSERT_GE(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].caption, "PC System Id");
  EXPECT_EQ(prompter.Questions()[0].text, "Enter PC System Id in hex: ");
  EXPECT_EQ(prompter.Questions()[0].initial, c.shown);
  if (c.logged) {
    EXPECT_EQ(prompter.Questions().size(), 1u);
    EXPECT_EQ(log.Messages("INFO").back(), c.logged);
    return;
  }
  EXPECT_FALSE(log.Contains("INFO", "Set PC system ID"));
  const std::string range = " Enter a hexadecimal number from 0 to FF.";
  const std::string why = c.outOfRange ? "Out of range." : "Not a hexadecimal number.";
  // Messages() leaves out the text question, which Questions() does hold. A refusal is therefore
  // one message here and the last of the questions.
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{why + range});
  EXPECT_EQ(prompter.Questions().back().caption, "PC System Id");
}

// The log repeats the text as typed, without its blanks but with its case: "AE " gives 0xAE and
// "ae" gives 0xae. The whole text must be hexadecimal, so "1g" is refused despite its valid first
// digit. "100" is 256, one past FF, and the only row refused for its range.
INSTANTIATE_TEST_SUITE_P(Entries, PcSystemId,
                         testing::Values(SystemIdCase{0xAE, "ae", "7", 0x07, "Set PC system ID: 0x7"},
                                         SystemIdCase{0x07, " 7", "ae", 0xAE, "Set PC system ID: 0xae"},
                                         SystemIdCase{0x0E, " e", " e", 0x0E, "Set PC system ID: 0xe"},
                                         SystemIdCase{0xAE, "ae", "AE ", 0xAE, "Set PC system ID: 0xAE"},
                                         SystemIdCase{0x0E, " e", "FF", 0xFF, "Set PC system ID: 0xFF"},
                                         SystemIdCase{0xAE, "ae", "zz", 0xAE, nullptr},
                                         SystemIdCase{0xAE, "ae", "1g", 0xAE, nullptr},
                                         SystemIdCase{0xAE, "ae", "-1", 0xAE, nullptr},
                                         SystemIdCase{0xAE, "ae", "", 0xAE, nullptr},
                                         SystemIdCase{0xAE, "ae", "100", 0xAE, nullptr, true}));

TEST_F(Commands, TheSystemIdQuestionShowsTheIdAndCancelKeepsIt) {
  // Neither the default 0xAE nor zero, so a Cancel that reset or cleared the id would be noticed.
  link.link->SetSystemId(0x0E);
  prompter.Cancel();
  commands.CmPCSystemId();
  EXPECT_EQ(link.link->SystemId(), 0x0E);
}
