// The comms terminals against the simulated RTU: the remote terminal's mode
// requests, key frames and echoes, its leave request, its failures; the
// local terminal's reads and keys on the PC's own link.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CommandFixture.h"
#include "FakePollTimer.h"
#include "TerminalMode.h"
#include "comms/TransferGuard.h"
#include "rtutools/TerminalSession.h"

using namespace Korvane32;
using rtusim::Bytes;

namespace {

// Exercises both terminals from a key or timer tick through to the display. A remote terminal
// first needs a request that puts an RTU port into terminal mode; the target that comes back
// builds the terminal, keys then travel in frames, ticks collect what the device sends, and
// leaving puts the port back. Mode requests, keys and received text share function code 60 and
// differ in the first data byte: 1, 3 and 2. The local terminal works on the link's bare bytes.
// The simulator answers in its own time, so tests wait for input, a frame or a state before they
// look.
constexpr std::uint8_t kCode = 60;

// Keeps the two outlets apart: plain text piles up in `text`, while VT100 output comes as a whole
// screen, of which the caret is kept. A caret of -1 means that no screen was ever shown.
struct DisplayRecorder : ITerminalDisplay {
  void InsertText(const std::uint8_t* bytes, int count) override { text.append(bytes, bytes + count); }
  void ShowScreen(const TerminalScreen& shown) override {
    ++screens;
    caret = shown.CaretPosition();
  }
  std::string text;
  int screens = 0;
  int caret = -1;
};

// Bytes the simulated RTU sent by itself have reached the link.
void WaitUntilArrived(korvaneV2Comms& link) {
  // ASSERT macros return from the function they stand in, which must be void. A failure here ends
  // this helper and marks the test failed, but the test body runs on.
  ASSERT_EQ(link.WaitForInput(std::chrono::seconds(10)), 1);
}

// The RTU has answered everything it was sent; then one tick shows what
// came that the key itself did not read.
void TickWhenAnswered(const rtusim::Simulator& sim, TerminalSession& terminal) {
  ASSERT_TRUE(sim.WaitUntilIdle(10000));
  terminal.EvTimer(kTerminalTimer);
}

// The screen's row `r` without its CR LF, trailing blanks dropped.
std::string Row(const TerminalScreen& screen, int r) {
  std::string row = screen.Text().substr(r * TerminalScreen::kRowStride, TerminalScreen::kColumns);
  // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
  // empty string.
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

class RemoteTerminalTest : public ::testing::Test {
 protected:
  // Puts RTU 7 on the simulated network, because some tests address it rather than the RTU on the
  // link.
  RemoteTerminalTest() { f.link.sim.WithState([](rtusim::RtuState& s) { s.networkRtus = {7}; }); }

  korvaneV2Comms& Link() { return *f.link.link; }
  std::vector<Bytes> ModeRequests() const {
    std::vector<Bytes> modes;
    // These frames start at the address byte, so index 6 is the first data byte; key frames carry
    // 3 there and are left out.
    for (const Bytes& frame : f.Sent(kCode))
      if (frame[6] == 1) modes.push_back(frame);
    return modes;
  }
  // Gives no target when the entry or the mode request is refused, so callers check it before
  // building a terminal.
  std::optional<RemoteTerminalTarget> Enter(std::string address, std::string port) {
    TerminalChoice choice;
    choice.localPort = false;
    choice.remotePort = true;
    choice.rtuAddress = std::move(address);
    choice.portNumber = std::move(port);
    return EnterRemoteTerminal(Link(), choice, true);
  }

  // The link, timer and display outlive the terminals, which are locals of the test bodies and
  // hold on to them.
  rtutoolstest::CommandFixture f;
  monitortest::FakePollTimer timer;
  DisplayRecorder display;
};

struct EnterCase {
  std::string address, port;
  int rtu, portIndex;
};

TEST_F(RemoteTerminalTest, ModeRequestGoesToTheTypedRtuAndPort) {
  for (const EnterCase& c : {EnterCase{"1", "1", 1, 0}, EnterCase{"7", "16", 7, 15},
                             EnterCase{"0", "3", 0, 2}, EnterCase{"", "16", 0, 15}}) {
    SCOPED_TRACE(c.address + "/" + c.port);
    const auto target = Enter(c.address, c.port);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->rtu, c.rtu);
    EXPECT_EQ(target->portIndex, c.portIndex);
    EXPECT_EQ(Link().RtuAddress(), c.rtu);  // stays after the command
    ASSERT_FALSE(ModeRequests().empty());
    const Bytes request = ModeRequests().back();
    // Byte 4 changes from frame to frame and is skipped. The length 11 is the nine bytes of the
    // request plus two of CRC; after the code come 1 for a mode request, 1 for terminal mode and
    // the port counted from 0.
    EXPECT_EQ(Bytes(request.begin(), request.begin() + 4), (Bytes{static_cast<std::uint8_t>(c.rtu), 11, 254, 0}));
    EXPECT_EQ(Bytes(request.begin() + 5, request.end()),
              (Bytes{kCode, 1, 1, static_cast<std::uint8_t>(c.portIndex)}));
    EXPECT_EQ(f.link.sim.State().terminal.portModes[c.portIndex], rtusim::kPortTerminal);
  }
  EXPECT_TRUE(f.prompter.Questions().empty());
}

// An entry that is no number ("abc", "7x", "1,5") or one out of its range
// is refused before anything is sent, never taken as another RTU or port.
TEST_F(RemoteTerminalTest, EntriesThatAreNoNumberSendNothing) {
  struct Case {
    std::string address, port;
    std::string message;
  };
  const std::string rtus = "Invalid RTU address.\nNot a number. Enter a number from 0 to 249.";
  const std::string ports = "Invalid port number.\nNot a number. Enter a number from 1 to 16.";
  for (const Case& c : {Case{"7x", "2", rtus}, Case{"1,5", "2", rtus}, Case{"abc", "2", rtus},
                        Case{"250", "2", "Invalid RTU address.\nOut of range. Enter a number from 0 to 249."},
                        Case{"7", "0", "Invalid port number.\nOut of range. Enter a number from 1 to 16."},
                        Case{"7", "", ports}, Case{"7", "2 3", ports}, Case{"7", "2x", ports}}) {
    SCOPED_TRACE(c.address + "/" + c.port);
    EXPECT_FALSE(Enter(c.address, c.port));
    EXPECT_EQ(f.prompter.Questions().back().text, c.message);
    EXPECT_EQ(f.prompter.Questions().back().caption, "Comms Terminal");
    EXPECT_EQ(f.prompter.Questions().back().icon, platform::Icon::Stop);
  }
  EXPECT_TRUE(ModeRequests().empty());
  // Blanks around the number and a plus sign are still a number, so the same path now gives RTU 7
  // and port index 1.
  const auto target = Enter(" 7 ", "+2");
  ASSERT_TRUE(target);
  EXPECT_EQ(target->rtu, 7);
  EXPECT_EQ(target->portIndex, 1);
}

TEST_F(RemoteTerminalTest, RefusedModeOpensNoWindow) {
  // The RTU answers, but with a refusal. That is told once and ends the command, without the retry
  // question that silence brings.
  f.link.sim.WithState([](rtusim::RtuState& s) { s.terminal.refuseWith = kCode; });
  EXPECT_FALSE(Enter("1", "2"));
  ASSERT_EQ(f.prompter.Questions().size(), 1u);
  EXPECT_EQ(f.prompter.Questions()[0].text, "This RTU does not support comms terminal function.");
  EXPECT_EQ(f.prompter.Questions()[0].caption, "Comms Terminal");
  EXPECT_EQ(f.prompter.Questions()[0].icon, platform::Icon::Stop);
}

struct SilenceCase {
  int answer;
  bool opens;
  std::size_t requests;  // mode requests sent in all
};

TEST_F(RemoteTerminalTest, SilentRtuAsksAbortRetryIgnore) {
  // Abort gives no target, Ignore opens the terminal although the RTU never confirmed the mode,
  // and Retry sends the request again, which is answered because the queued plans are used up.
  for (const SilenceCase& c : {SilenceCase{platform::IDABORT, false, 1}, SilenceCase{platform::IDIGNORE, true, 1},
                               SilenceCase{platform::IDRETRY, true, 2}}) {
    SCOPED_TRACE(c.answer);
    // A new fixture for each row, so that questions, frames and plans start from nothing and can
    // be counted.
    rtutoolstest::CommandFixture fresh;
    // Without this the link could repeat the request by itself; the single silent plan would then
    // be spent and no question would come.
    fresh.link.link->SetRetries(0);
    fresh.link.sim.QueuePlans({{{rtusim::Step::kReply}}, rtusim::kSilence});  // the link check answers
    fresh.prompter.Answer(c.answer);
    TerminalChoice choice{false, true, "1", "2", false, false};
    const auto target = EnterRemoteTerminal(*fresh.link.link, choice, true);
    EXPECT_EQ(target.has_value(), c.opens);
    const auto questions = fresh.prompter.Questions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text, "Unable to communicate with RTU.");
    EXPECT_EQ(questions[0].caption, "Comms Terminal");
    EXPECT_EQ(questions[0].buttons, platform::Buttons::AbortRetryIgnore);
    std::size_t modes = 0;
    for (const Bytes& frame : fresh.Sent(kCode)) modes += frame[6] == 1;
    EXPECT_EQ(modes, c.requests);
    if (!c.opens) {
      EXPECT_EQ(fresh.link.pictures.States().back(), 0);
    }
  }
}

TEST_F(RemoteTerminalTest, KeyGoesAsOneWholeFrameAndItsEchoIsShown) {
  const auto target = Enter("0", "16");
  ASSERT_TRUE(target);
  // The last two flags are the VT100 screen and the local echo, both off here, so what is shown is
  // plain text that came from the device.
  RemoteTerminal terminal(Link(), timer, display, target->rtu, target->portIndex, false, false);
  // The list already holds the frames sent on entering, so the wait is for one more than now.
  const std::size_t before = f.link.sim.Received().size();
  terminal.EvChar('k');
  ASSERT_TRUE(f.link.sim.WaitForFrames(before + 1, 10000));
  const Bytes key = f.link.sim.Received().back().bytes;
  ASSERT_EQ(key.size(), 13u);
  // The 13 bytes are the system id, ten bytes up to the port and two of CRC. The length byte says
  // 12 because it leaves out the system id.
  EXPECT_EQ(Bytes(key.begin(), key.begin() + 11), (Bytes{0xAE, 0, 12, 254, 0, 254, kCode, 3, 1, 'k', 15}));
  EXPECT_TRUE(f.link.sim.Received().back().crcOk);
  // The simulator notes a frame before it acts on it.
  EXPECT_TRUE(f.link.sim.WaitForState([](const rtusim::RtuState& s) { return s.terminal.typed[15] == Bytes{'k'}; },
                                      10000));
  EXPECT_TRUE(timer.IsRunning());
  EXPECT_EQ(timer.PeriodMs(), 100);
  TickWhenAnswered(f.link.sim, terminal);
  EXPECT_EQ(display.text, "k");
  EXPECT_TRUE(f.prompter.Questions().empty());
}

TEST_F(RemoteTerminalTest, LocalEchoComesBeforeTheDevicesAnswer) {
  // With the device's echo off, the x can reach the display just by the terminal's own echo.
  f.link.sim.WithState([](rtusim::RtuState& s) { s.terminal.devices[1].echo = false; });
  const auto target = Enter("1", "2");
  ASSERT_TRUE(target);
  RemoteTerminal terminal(Link(), timer, display, target->rtu, target->portIndex, false, true);
  terminal.EvChar('x');
  EXPECT_EQ(display.text, "x");  // shown at once, whether or not the device repeats it
  EXPECT_TRUE(f.link.sim.WaitForState([](const rtusim::RtuState& s) { return s.terminal.typed[1] == Bytes{'x'}; },
                                      1000));
}

TEST_F(RemoteTerminalTest, Vt100ScreenShowsTheScriptedDevice) {
  f.link.sim.WithState([](rtusim::RtuState& s) {
    const std::string prompt = "\n\x1b[2K> ";
    // On CR the device moves down a line, clears it and prints a prompt, so the screen has to
    // carry out a sequence and not just store text.
    s.terminal.devices[3].answers['\r'] = Bytes(prompt.begin(), prompt.end());
  });
  const auto target = Enter("1", "4");
  ASSERT_TRUE(target);
  RemoteTerminal terminal(Link(), timer, display, target->rtu, target->portIndex, true, false);
  for (const char c : std::string("ls\r")) {
    terminal.EvChar(static_cast<std::uint8_t>(c));
    display.screens = 0;
    // Waiting after each key brings its echo onto the screen before the next key goes out.
    TickWhenAnswered(f.link.sim, terminal);
  }
  EXPECT_EQ(Row(terminal.Screen(), 0), "ls");
  EXPECT_EQ(Row(terminal.Screen(), 1), ">");
  // Row() cuts the blank after the prompt, but the caret counts it: row 1, column 2 is 82 + 2 =
  // 84.
  EXPECT_EQ(display.caret, 1 * 82 + 2);
}

TEST_F(RemoteTerminalTest, LeaveSendsModeZeroForThePort) {
  const auto target = Enter("0", "16");
  ASSERT_TRUE(target);
  RemoteTerminal terminal(Link(), timer, display, target->rtu, target->portIndex, false, false);
  // Started by hand so that the check after Leave() shows a running timer being stopped.
  terminal.StartTimer();
  terminal.Leave();
  EXPECT_FALSE(timer.IsRunning());
  ASSERT_FALSE(ModeRequests().empty());
  const Bytes leave = ModeRequests().back();
  EXPECT_EQ(leave[0], 0);
  // The same request as on entering, with mode 0 in place of 1 for port index 15.
  EXPECT_EQ(Bytes(leave.begin() + 5, leave.end()), (Bytes{kCode, 1, 0, 15}));
  EXPECT_EQ(f.link.sim.State().terminal.portModes[15], rtusim::kPortNormal);
  EXPECT_TRUE(f.prompter.Questions().empty());
}

TEST_F(RemoteTerminalTest, SilentLeaveWarnsThatThePortMayStillBeInTerminalMode) {
  const auto target = Enter("1", "2");
  ASSERT_TRUE(target);
  RemoteTerminal terminal(Link(), timer, display, target->rtu, target->portIndex, false, false);
  // Set after entering, so that it applies to the leave request: one silence is then enough to
  // make it fail.
  Link().SetRetries(0);
  f.link.sim.QueuePlans({rtusim::kSilence});
  terminal.Leave();
  ASSERT_EQ(f.prompter.Questions().size(), 1u);
  EXPECT_EQ(f.prompter.Questions()[0].text, "Unable to communicate with RTU.\nRTU may still be in terminal mode.");
  EXPECT_EQ(f.prompter.Questions()[0].caption, "Remote Terminal");
  EXPECT_EQ(f.link.pictures.States().back(), 0);
}

TEST_F(RemoteTerminalTest, SpoiledFrameAfterAKeyIsReported) {
  const auto target = Enter("1", "2");
  ASSERT_TRUE(target);
  RemoteTerminal terminal(Link(), timer, display, target->rtu, target->portIndex, false, false);
  Bytes spoiled = rtusim::TerminalBytesFrame(f.link.sim.State(), 254, {'z'});
  // The last byte belongs to the CRC, so flipping it spoils the frame while its text stays intact.
  // The z must still not be shown.
  spoiled.back() ^= 0xFF;
  f.link.sim.SendRaw(spoiled);
  // The spoiled frame has to be waiting before the key is sent, as it is the key's own reading
  // that should meet it.
  WaitUntilArrived(Link());
  terminal.EvChar('a');
  ASSERT_EQ(f.prompter.Questions().size(), 1u);
  EXPECT_EQ(f.prompter.Questions()[0].text, "Unable to communicate with RTU.");
  EXPECT_EQ(f.prompter.Questions()[0].caption, "Remote Terminal");
  EXPECT_TRUE(display.text.empty());
  EXPECT_TRUE(timer.IsRunning());  // the window stays
}

TEST_F(RemoteTerminalTest, FramesWaitingAfterAKeyAreAllShown) {
  const auto target = Enter("1", "2");
  ASSERT_TRUE(target);
  RemoteTerminal terminal(Link(), timer, display, target->rtu, target->portIndex, false, false);
  // The device must not repeat the a, or it could turn up among the two texts.
  f.link.sim.WithState([](rtusim::RtuState& s) { s.terminal.devices[1].echo = false; });
  for (const char* text : {"one ", "two "}) {
    const std::string s(text);
    f.link.sim.SendRaw(rtusim::TerminalBytesFrame(f.link.sim.State(), 254, Bytes(s.begin(), s.end())));
  }
  WaitUntilArrived(Link());
  // No tick follows: handling one key has to read on until both waiting frames are shown.
  terminal.EvChar('a');
  EXPECT_EQ(display.text, "one two ");
}

TEST(RemoteTerminalFrame, ShowsOnlyTheBytesTheFrameHolds) {
  korvaneV2Comms link;
  monitortest::FakePollTimer timer;
  DisplayRecorder display;
  RemoteTerminal terminal(link, timer, display, 1, 0, false, false);
  // Count 200, three bytes, then the CRC.
  const Bytes frame{0xAE, 254, 13, 1, 0, 0, kCode, 2, 200, 'a', 'b', 'c', 0x12, 0x34};
  // The count byte claims 200, but the frame's length limits it: 14 bytes less nine of header and
  // two of CRC leave three.
  terminal.ShowReceived(frame.data(), static_cast<int>(frame.size()));
  EXPECT_EQ(display.text, "abc");
  // With nine bytes the same sum gives 9 - 9 - 2 = -2, which has to count as no text and not as a
  // length.
  terminal.ShowReceived(frame.data(), 9);  // nothing past the header
  EXPECT_EQ(display.text, "abc");
}

class LocalTerminalTest : public ::testing::Test {
 protected:
  korvaneV2Comms& Link() { return *f.link.link; }
  // Sends the text as bare bytes with no frame around it, which is what a local terminal reads.
  void Arrive(const std::string& text) { f.link.sim.SendRaw(Bytes(text.begin(), text.end())); }

  rtutoolstest::CommandFixture f;
  monitortest::FakePollTimer timer;
  DisplayRecorder display;
};

TEST_F(LocalTerminalTest, TickShowsWhatArrivedAndReportsEveryRead) {
  ASSERT_TRUE(f.link.Status());  // the link is open
  LocalTerminal terminal(Link(), timer, display, false, false);
  Arrive("hello\r\n");
  WaitUntilArrived(Link());
  terminal.EvTimer(kTerminalTimer);
  EXPECT_EQ(display.text, "hello\r\n");
  const auto notices = f.link.analyser.Notices();
  // Guards the index below, which reaches back to the last notice but one.
  ASSERT_GE(notices.size(), 2u);
  const auto& read = notices[notices.size() - 2];
  EXPECT_EQ(read.direction, 0);
  EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), "hello\r\n");
  EXPECT_TRUE(notices.back().bytes.empty());  // the read that found nothing
  EXPECT_EQ(notices.back().direction, 0);
  terminal.EvTimer(kTerminalTimer);
  // An idle tick makes a single read that finds nothing, and that read is reported as well.
  EXPECT_EQ(f.link.analyser.Notices().size(), notices.size() + 1);
  terminal.EvTimer(kPollTimer);  // another timer's tick reads nothing
  EXPECT_EQ(f.link.analyser.Notices().size(), notices.size() + 1);
}

TEST_F(LocalTerminalTest, KeyGoesOutAloneAndEchoShowsIt) {
  ASSERT_TRUE(f.link.Status());
  LocalTerminal terminal(Link(), timer, display, false, true);
  const std::size_t before = f.link.analyser.Notices().size();
  terminal.EvChar('q');
  EXPECT_EQ(display.text, "q");
  const auto notices = f.link.analyser.Notices();
  // One notice and no more: the key is written as a bare byte, and handling it does not read the
  // link. Direction 1 marks sent bytes, 0 received ones.
  ASSERT_EQ(notices.size(), before + 1);
  EXPECT_EQ(notices.back().direction, 1);
  EXPECT_EQ(notices.back().bytes, Bytes{'q'});
}

TEST_F(LocalTerminalTest, Vt100TickDrawsTheScreenAndPlacesTheCaret) {
  ASSERT_TRUE(f.link.Status());
  LocalTerminal terminal(Link(), timer, display, true, false);
  // The cursor goes to row 4, column 9, the character set sequence is swallowed, and three
  // characters fill columns 9 to 11. The caret ends at 4 * 82 + 12 = 340.
  Arrive("\x1b[5;10Hhi\x1b(B!");
  WaitUntilArrived(Link());
  terminal.EvTimer(kTerminalTimer);
  EXPECT_EQ(Row(terminal.Screen(), 4), std::string(9, ' ') + "hi!");
  EXPECT_EQ(display.caret, 4 * 82 + 12);
  // With the VT100 screen on, output goes through ShowScreen() alone and never as inserted text.
  EXPECT_TRUE(display.text.empty());
}

TEST_F(LocalTerminalTest, TransferKeepsTheTerminalOffTheLink) {
  ASSERT_TRUE(f.link.Status());
  LocalTerminal terminal(Link(), timer, display, false, false);
  Arrive("for the download");
  WaitUntilArrived(Link());
  const std::size_t before = f.link.analyser.Notices().size();
  {
    // Holds the link for this block. Meanwhile a tick must not take the bytes that wait for the
    // transfer, and a key must not be sent between its frames; the unchanged notice count shows
    // neither happened.
    TransferGuard transfer(Link());
    terminal.EvTimer(kTerminalTimer);
    terminal.EvChar('x');
    EXPECT_TRUE(display.text.empty());
    EXPECT_EQ(f.link.analyser.Notices().size(), before);
  }
  // The guard ended with the block, and the bytes are still there to be read: the earlier tick
  // left them in place rather than dropping them.
  terminal.EvTimer(kTerminalTimer);
  EXPECT_EQ(display.text, "for the download");
}

}  // namespace
