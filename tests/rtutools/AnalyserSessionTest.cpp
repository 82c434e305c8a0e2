// The comms analyser against the simulated RTU: the PC link's frames as
// lines and in the log file, the RTU port put into analyser mode and its
// captures read by a thread that sleeps while the line is idle and lets
// other exchanges through, the leave request on close, the refusals and the
// unlock credential kept out of lines and file.
#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "HexText.h"
#include "AnalyserMode.h"
#include "CommandFixture.h"
#include "TempFolder.h"
#include "rtutools/AnalyserSession.h"
#include "rtutools/CommsAnalyserCommand.h"
#include "rtutools/RtuControlCommands.h"

using namespace Korvane32;
using rtusim::Bytes;
using rtusim::Plan;
using rtusim::Step;
using rtutoolstest::CommandFixture;

namespace {

// Lines handed over by the session, from whichever thread.
class LineCollector {
 public:
  // The lambda keeps a pointer to this collector, so the collector must outlive the session it is
  // given to. The push is made under the mutex because lines may come from the capture thread
  // while the test thread is reading.
  AnalyserSession::LineSink Sink() {
    return [this](std::string line) {
      std::lock_guard lock(mutex);
      lines.push_back(std::move(line));
      arrived.notify_all();
    };
  }
  // Returns true once at least `count` lines are held, including lines that came before the call,
  // and false when `ms` runs out. More lines than asked for also pass, so a test that needs an
  // exact number checks the size itself.
  bool WaitFor(std::size_t count, int ms = 5000) {
    std::unique_lock lock(mutex);
    return arrived.wait_for(lock, std::chrono::milliseconds(ms), [&] { return lines.size() >= count; });
  }
  // Hands out a copy made under the lock, so a test can index it while further lines arrive.
  std::vector<std::string> Lines() {
    std::lock_guard lock(mutex);
    return lines;
  }
  // Every line joined, for searching.
  std::string All() {
    // Goes through Lines() and takes no lock here: the mutex is not recursive, and holding it
    // across that call would deadlock.
    std::string all;
    for (const auto& line : Lines()) all += line;
    return all;
  }

 private:
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::string> lines;
};

// The analyser's lines end each byte with a space, the last one too.
std::string Hex(const Bytes& bytes) { return testsupport::Hex(bytes) + ' '; }

// CPU time of all threads in the process, not of the caller alone, so a capture thread that spins
// is counted even while the test thread sleeps.
double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

class Analyser : public CommandFixture, public testing::Test {
 protected:
  // Sets only the caption and the log folder. The mode is left at its default, which the tests
  // using this rely on to be the PC link.
  AnalyserSettings PcLink() {
    AnalyserSettings settings;
    settings.caption = "Comms Analyser : RTU 0, port 1";
    settings.dataFolder = folder.path().string();
    return settings;
  }
  // The RTU port put into analyser mode through the command's steps.
  AnalyserSettings RemotePort(const char* address, const char* port) {
    // The mode request goes out in here, so the RTU is already in analyser mode before a session
    // exists. EXPECT is used because ASSERT cannot stand in a function that returns a value; on a
    // refusal the default settings let the test run on and fail without reading an empty optional.
    CommsAnalyserChoice choice;
    choice.localPort = false;
    choice.rtuAddress = address;
    choice.portNumber = port;
    const auto settings = PrepareCommsAnalyser(Context(), choice, folder.path().string());
    EXPECT_TRUE(settings.has_value());
    return settings.value_or(AnalyserSettings{});
  }
  // The mode byte of each analyser request the simulator took, in order: 3 enters the mode and 0
  // leaves it, so a full open and close reads {3, 0}.
  std::vector<std::uint8_t> ModeRequests() { return link.sim.State().analyser.modeRequests; }

  // Sessions are locals of the test bodies and so are destroyed before these members and the
  // base's link, which they use until they are closed.
  testsupport::TempFolder folder;
  LineCollector collected;
};

// Checks the decoding alone, without a link: kind 3 is a frame the port sent, another kind one it
// received, and the count is limited to what the frame really carries.
TEST(AnalyserCapture, ReadsDirectionAndBytesWithinTheFrame) {
  struct Case {
    const char* name;
    Bytes frame;
    bool read;
    FrameDirection direction;
    int count;
  };
  // AE dest len src via num 60 | kind count x x x x | bytes | CRC (not read here)
  const auto capture = [](std::uint8_t kind, std::uint8_t count, int carried, std::uint8_t code = 60) {
    // Thirteen bytes come before the captured ones, so the first captured byte is at index 13,
    // where the last check of this test expects the result to point.
    Bytes frame{0xAE, 254, 0, 1, 0, 0, code, kind, count, 0, 0, 0, 0};
    for (int i = 0; i < carried; ++i) frame.push_back(static_cast<std::uint8_t>(0x10 + i));
    frame.push_back(0);
    frame.push_back(0);
    // The length byte counts everything after the start byte. With 4 captured bytes the frame is
    // 13 + 4 + 2 = 19 long and the length byte is 18.
    frame[2] = static_cast<std::uint8_t>(frame.size() - 1);
    return frame;
  };
  // For the count beyond the frame, 200 is claimed but 20 - 13 - 2 = 5 bytes are there, so 5 is
  // the answer. A count below what is carried is taken as it stands, and an empty capture is still
  // a valid read with count 0.
  const std::vector<Case> cases = {
      {"sent by the port", capture(3, 4, 4), true, FrameDirection::kSent, 4},
      {"received by the port", capture(4, 4, 4), true, FrameDirection::kReceived, 4},
      {"any other kind is received", capture(2, 2, 2), true, FrameDirection::kReceived, 2},
      {"count beyond the frame", capture(3, 200, 5), true, FrameDirection::kSent, 5},
      {"count below the frame", capture(3, 1, 5), true, FrameDirection::kSent, 1},
      {"empty capture", capture(3, 0, 0), true, FrameDirection::kSent, 0},
      {"too short for the header", Bytes{0xAE, 254, 9, 1, 0, 0, 60, 3, 5, 0, 0}, false, {}, 0},
      {"another message", capture(3, 4, 4, 65), false, {}, 0},
  };
  for (const Case& c : cases) {
    const auto read = ReadCapturedFrame(c.frame.data(), static_cast<int>(c.frame.size()));
    ASSERT_EQ(read.has_value(), c.read) << c.name;
    if (!read) continue;
    EXPECT_EQ(read->direction, c.direction) << c.name;
    EXPECT_EQ(read->count, c.count) << c.name;
    // The result points into the caller's buffer and holds no copy, so the frame has to stay alive
    // as long as the result is used.
    EXPECT_EQ(read->bytes, c.frame.data() + 13) << c.name;
  }
}

// One status exchange must give one line for the request and one for the reply, in that order, and
// the same two in the log.
TEST_F(Analyser, PcLinkShowsEachFrameSentAndReceivedAndLogsIt) {
  AnalyserSession session(*link.link, PcLink(), collected.Sink());
  session.SetupWindow();
  ASSERT_TRUE(link.Status());
  ASSERT_TRUE(collected.WaitFor(2));
  const auto lines = collected.Lines();
  const Bytes request = link.FramesReceived().at(0);
  // The first 12 characters, ahead of the direction mark, are left out of the comparison.
  EXPECT_EQ(lines[0].substr(12), ": Tx: " + Hex(request) + "\r\n");
  const std::uint8_t* reply = link.link->rxFrame;
  // The length byte leaves out the start byte, hence the + 1 to take the whole reply.
  EXPECT_EQ(lines[1].substr(12), ": Rx: " + Hex(Bytes(reply, reply + reply[2] + 1)) + "\r\n");
  const std::string path = session.LogPath();
  session.CleanupWindow();
  // Each line already ends in CR LF and the file adds another, so a blank line follows every
  // entry. The file is read only after the close.
  EXPECT_EQ(testsupport::ReadFileBytes(path), lines[0] + "\r\n" + lines[1] + "\r\n");
  // No longer listening once closed.
  ASSERT_TRUE(link.Status());
  EXPECT_EQ(collected.Lines().size(), 2u);
}

TEST_F(Analyser, A300ByteFrameOnThePcLinkMakesTwoLinesBothInTheFile) {
  AnalyserSession session(*link.link, PcLink(), collected.Sink());
  session.SetupWindow();
  Bytes frame(300);
  // The values wrap after 255, so byte 256 is 0 again.
  for (int i = 0; i < 300; ++i) frame[i] = static_cast<std::uint8_t>(i);
  link.link->Send(frame.data(), 300);
  ASSERT_TRUE(collected.WaitFor(2));
  const auto lines = collected.Lines();
  ASSERT_EQ(lines.size(), 2u);
  // The prefix takes 18 characters and each byte 3. After 163 bytes the line holds 18 + 489 = 507,
  // which is not yet past the limit, so one more byte is added and the line ends at 510.
  EXPECT_EQ(lines[0].size() - 2, 18u + 164 * 3);  // finished once past 507 characters
  // The other 136 bytes follow with no time or direction prefix, which marks the line as a
  // continuation.
  EXPECT_EQ(lines[1], Hex(Bytes(frame.begin() + 164, frame.end())) + "\r\n");
  const std::string path = session.LogPath();
  session.CleanupWindow();
  EXPECT_EQ(testsupport::ReadFileBytes(path), lines[0] + "\r\n" + lines[1] + "\r\n");
}

TEST_F(Analyser, UnlockCredentialIsNeverInTheLinesOrTheFile) {
  AnalyserSession session(*link.link, PcLink(), collected.Sink());
  session.SetupWindow();
  // The command takes the user name and credential from the fixture's user through Context(). It
  // runs after SetupWindow() because only then does the session hear the link.
  RtuControlCommands commands(Context());
  commands.CmUnlockRTU();
  ASSERT_TRUE(collected.WaitFor(2));
  const std::string path = session.LogPath();
  session.CleanupWindow();
  // The search is made for the hex form, since that is how the bytes would show up in a line.
  const std::string secret = Hex(Bytes{'s', '3', 'c', 'r', 'e', 't'});
  const std::string name = Hex(Bytes{'e', 'n', 'g', 'i', 'n', 'e', 'e', 'r', 0});
  // The mask must start right after the name and its zero byte, and cover exactly the six
  // credential bytes. Each byte becomes two stars, so the column width stays the same and the
  // closing 00 remains visible.
  EXPECT_NE(collected.All().find(name + "** ** ** ** ** ** 00 "), std::string::npos) << collected.All();
  EXPECT_EQ(collected.All().find(secret), std::string::npos);
  EXPECT_EQ(testsupport::ReadFileBytes(path).find(secret), std::string::npos);
  EXPECT_NE(testsupport::ReadFileBytes(path).find("** ** **"), std::string::npos);
}

TEST_F(Analyser, UnlockCredentialCapturedOnAnRtuPortIsMaskedToo) {
  // Here the bytes come back inside capture frames from the RTU, so the masking has to work on the
  // captured frame as well as on the PC's own traffic.
  AnalyserSession session(*link.link, RemotePort("0", "2"), collected.Sink());
  session.SetupWindow();
  RtuControlCommands commands(Context());
  commands.CmUnlockRTU();  // the RTU reports the request it received and its reply
  ASSERT_TRUE(collected.WaitFor(2));
  const std::string path = session.LogPath();
  session.CleanupWindow();
  const std::string secret = Hex(Bytes{'s', '3', 'c', 'r', 'e', 't'});
  // The first line is the request as the RTU's port received it; the reply comes second.
  EXPECT_NE(collected.Lines()[0].find("** ** ** ** ** ** 00 "), std::string::npos) << collected.Lines()[0];
  EXPECT_EQ(collected.All().find(secret), std::string::npos);
  EXPECT_EQ(testsupport::ReadFileBytes(path).find(secret), std::string::npos);
}

TEST_F(Analyser, RtuPortCaptureShowsTheFramesTheRtuForwards) {
  AnalyserSettings settings = RemotePort("0", "3");
  EXPECT_EQ(settings.caption, "Comms Analyser : RTU 0, port 3");
  EXPECT_EQ(ModeRequests(), (std::vector<std::uint8_t>{3}));
  // Ports are numbered from 1 in the entry and the caption but from 0 in the request, so port 3
  // becomes index 2.
  EXPECT_EQ(link.sim.State().analyser.portIndex, 2);
  AnalyserSession session(*link.link, settings, collected.Sink());
  session.SetupWindow();
  ASSERT_TRUE(session.Capturing());

  const Bytes seen = {0xAE, 7, 8, 1, 0, 0x10, 0, 0x12, 0x34};
  // Sent without any request before it, so only the capture thread can pick it up. The last
  // argument marks the bytes as sent by the port, which gives the Tx line below.
  link.sim.SendRaw(rtusim::AnalyserCaptureFrame(link.sim.State(), 254, seen, true));
  ASSERT_TRUE(collected.WaitFor(1));
  EXPECT_EQ(collected.Lines()[0].substr(12), ": Tx: " + Hex(seen) + "\r\n");

  // An exchange of another window goes through while the thread captures;
  // the RTU then reports that request and its reply too.
  ASSERT_TRUE(link.Status());
  // Code 35 is the reply to the status request. Finding it here shows that no capture frame was
  // taken for that reply.
  EXPECT_EQ(link.link->rxFrame[6], 35);
  ASSERT_TRUE(collected.WaitFor(3));
  const auto lines = collected.Lines();
  // Directions are seen from the RTU's port: the PC's request is Rx and the RTU's reply Tx, the
  // reverse of the PC link test.
  EXPECT_EQ(lines[1].substr(12), ": Rx: " + Hex(link.FramesReceived().back()) + "\r\n");
  const std::uint8_t* reply = link.link->rxFrame;
  EXPECT_EQ(lines[2].substr(12), ": Tx: " + Hex(Bytes(reply, reply + reply[2] + 1)) + "\r\n");

  const std::string path = session.LogPath();
  session.CleanupWindow();
  EXPECT_FALSE(session.Capturing());
  EXPECT_EQ(ModeRequests(), (std::vector<std::uint8_t>{3, 0}));
  EXPECT_FALSE(link.sim.State().analyser.active);
  const auto leave = Sent(60).back();
  // Sent() drops the start byte, so offset 5 is the function code. The leave request differs from
  // the entering one only in its mode byte, 0 in place of 3, and names the same port index 2.
  EXPECT_EQ(Bytes(leave.begin() + 5, leave.end()), (Bytes{60, 1, 0, 2}));
  EXPECT_TRUE(prompter.Questions().empty());
  EXPECT_EQ(testsupport::ReadFileBytes(path), lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n");
}

TEST_F(Analyser, CaptureThreadSleepsWhileTheLineIsIdleAndClosesPromptly) {
  AnalyserSession session(*link.link, RemotePort("0", "1"), collected.Sink());
  session.SetupWindow();
  const double before = ProcessCpuSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  // The limit of 0.1 s is for the whole process, the simulator's threads in it included, so it is
  // a bound and not an exact figure.
  const double used = ProcessCpuSeconds() - before;
  // A thread polling without waiting would take the whole second.
  EXPECT_LT(used, 0.1);
  const auto start = std::chrono::steady_clock::now();
  session.CleanupWindow();
  EXPECT_FALSE(session.Capturing());
  // The close must end the thread's wait soon and still get the leave request answered, all within
  // a second.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(ModeRequests(), (std::vector<std::uint8_t>{3, 0}));
}

TEST_F(Analyser, CaptureSurvivesTheLinkClosingUnderIt) {
  AnalyserSession session(*link.link, RemotePort("0", "1"), collected.Sink());
  session.SetupWindow();
  // With the port gone the thread's reads fail at once, which would turn a loop without a pause
  // into a busy one; the CPU check below guards against that.
  link.link->Close();
  const double before = ProcessCpuSeconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_LT(ProcessCpuSeconds() - before, 0.1);
  session.CleanupWindow();  // the leave request opens the link again
  EXPECT_EQ(ModeRequests(), (std::vector<std::uint8_t>{3, 0}));
}

TEST_F(Analyser, UnansweredLeaveRequestIsReported) {
  AnalyserSession session(*link.link, RemotePort("0", "1"), collected.Sink());
  session.SetupWindow();
  // Queued after SetupWindow() so that the silence meets the leave request. The answer to the
  // message box must also be in place first, because CleanupWindow() asks before it returns.
  link.sim.QueuePlans({rtusim::kSilence});
  prompter.Answer(platform::IDOK);
  session.CleanupWindow();
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].text, "Cannot communicate with RTU.\nRTU may still be in analyser mode.");
  EXPECT_EQ(prompter.Questions()[0].caption, "Comms Analyser");
  EXPECT_EQ(prompter.Questions()[0].icon, platform::Icon::Stop);
  EXPECT_FALSE(session.Capturing());
}

TEST_F(Analyser, AddressAndPortEntriesAndTheCaption) {
  struct Case {
    const char* address;
    const char* port;
    int rtu;
    int index;
    const char* caption;
  };
  // Makes RTU 7 known to the simulator, because two of the cases address it.
  link.sim.WithState([](rtusim::RtuState& s) { s.networkRtus = {7}; });
  // An empty address means RTU 0, while an empty port is refused in the next test. Spaces around a
  // number and a leading plus are accepted.
  for (const Case& c : {Case{"7", "16", 7, 15, "Comms Analyser : RTU 7, port 16"},
                        Case{"", "1", 0, 0, "Comms Analyser : RTU 0, port 1"},
                        Case{" 0", "16 ", 0, 15, "Comms Analyser : RTU 0, port 16"},
                        Case{"+7", "1", 7, 0, "Comms Analyser : RTU 7, port 1"}}) {
    const AnalyserSettings settings = RemotePort(c.address, c.port);
    EXPECT_EQ(settings.mode, AnalyserMode::kRtuCapture);
    EXPECT_EQ(settings.rtu, c.rtu) << c.address;
    EXPECT_EQ(settings.portIndex, c.index) << c.port;
    EXPECT_EQ(settings.caption, c.caption);
    EXPECT_EQ(link.link->RtuAddress(), c.rtu);
    const auto request = Sent(60).back();
    // The first byte kept by Sent() is the destination, so the request itself must go to the
    // chosen RTU.
    EXPECT_EQ(request[0], c.rtu);
    EXPECT_EQ(Bytes(request.begin() + 5, request.end()), (Bytes{60, 1, 3, static_cast<std::uint8_t>(c.index)}));
  }
  // The entries "12" and "5" have no effect with the local port: the caption still says RTU 0,
  // port 1.
  const auto local = PrepareCommsAnalyser(Context(), CommsAnalyserChoice{true, "12", "5", true}, "");
  ASSERT_TRUE(local);
  EXPECT_EQ(local->mode, AnalyserMode::kPcLink);
  EXPECT_EQ(local->caption, "Comms Analyser : RTU 0, port 1");
  EXPECT_TRUE(local->parser);
  EXPECT_EQ(local->lineLimit, 200);
}

TEST_F(Analyser, EntriesThatAreNoNumberAreRefusedBeforeAnyRequest) {
  struct Case {
    const char* address;
    const char* port;
    std::string message;
  };
  const std::string rtus = "Invalid RTU address.\nNot a number. Enter a number from 0 to 249.";
  const std::string ports = "Invalid port number.\nNot a number. Enter a number from 1 to 16.";
  // The whole entry must be a number: "7abc" is not read as 7, nor "1,5" as 1. An entry that is a
  // number but too large gets the range message.
  for (const Case& c : {Case{"7abc", "2", rtus}, Case{"1,5", "2", rtus}, Case{"abc", "2", rtus},
                        Case{"999", "2", "Invalid RTU address.\nOut of range. Enter a number from 0 to 249."},
                        Case{"7", "17", "Invalid port number.\nOut of range. Enter a number from 1 to 16."},
                        Case{"7", "3 4", ports}, Case{"7", "2.", ports}, Case{"7", "", ports}}) {
    const CommsAnalyserChoice choice{false, c.address, c.port, false};
    EXPECT_FALSE(PrepareCommsAnalyser(Context(), choice, "")) << c.address;
    EXPECT_EQ(prompter.Questions().back().text, c.message);
    EXPECT_EQ(prompter.Questions().back().caption, "Comms Analyser");
  }
  // Checked after all the refusals, so none of them reached the RTU with a mode request.
  EXPECT_TRUE(Sent(60).empty());
  // The local port reads neither entry.
  EXPECT_TRUE(PrepareCommsAnalyser(Context(), CommsAnalyserChoice{true, "7abc", "x", false}, ""));
}

TEST_F(Analyser, DeclinedModeOpensNothing) {
  // The RTU answers the mode request with code 55, which counts as a refusal. Unlike silence it
  // brings a plain message with no retry.
  link.sim.SetHandler(60, [](const Bytes&, rtusim::RtuState&) { return rtusim::Reply{55, {}}; });
  prompter.Answer(platform::IDOK);
  CommsAnalyserChoice choice{false, "0", "2", false};
  EXPECT_FALSE(PrepareCommsAnalyser(Context(), choice, ""));
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].text, "Comms analyser function declined.");
  EXPECT_EQ(prompter.Questions()[0].caption, "Comms Analyser");
}

TEST_F(Analyser, UnansweredModeRequestAsksAbortRetryIgnore) {
  CommsAnalyserChoice choice{false, "0", "2", false};
  // Link check answered, then two silent mode requests: Retry, then Abort.
  link.sim.QueuePlans({{{Step::kReply}}, rtusim::kSilence, rtusim::kSilence});
  prompter.Answer(platform::IDRETRY).Answer(platform::IDABORT);
  EXPECT_FALSE(PrepareCommsAnalyser(Context(), choice, ""));
  EXPECT_EQ(Sent(60).size(), 2u);
  ASSERT_EQ(prompter.Questions().size(), 2u);
  EXPECT_EQ(prompter.Questions()[0].text, "Unable to communicate with RTU.");
  EXPECT_EQ(prompter.Questions()[0].caption, "Comms Analyser");
  EXPECT_EQ(prompter.Questions()[0].buttons, platform::Buttons::AbortRetryIgnore);

  // Ignore opens the window as if the RTU had agreed.
  link.sim.QueuePlans({{{Step::kReply}}, rtusim::kSilence});
  prompter.Answer(platform::IDIGNORE);
  const auto ignored = PrepareCommsAnalyser(Context(), choice, "");
  ASSERT_TRUE(ignored);
  EXPECT_EQ(ignored->mode, AnalyserMode::kRtuCapture);
}

}  // namespace
