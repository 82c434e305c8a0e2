// Hang-up and carrier test against the simulated RTU: the port checks, the
// request bytes and the outcome texts.
#include <gtest/gtest.h>

#include "CommandFixture.h"
#include "rtutools/SiteLinkCommands.h"

using namespace Korvane32;
using platform::Icon;
using rtutoolstest::CommandFixture;

namespace {

// Drives two dialog commands from a queue of scripted answers and looks at both ends: the
// questions put to the user and the frames that reached the simulator. Answers must be queued in
// the order the dialogs come, a text for an input and a button for a message box. The commands
// treat a bad entry differently: hang-up asks again until the entry is good or cancelled, while
// the carrier test shows one refusal and ends. Payloads are compared from the byte after the
// function code.
class SiteLink : public CommandFixture, public testing::Test {
 protected:
  rtusim::Bytes DataOf(std::uint8_t code) {
    const auto frames = Sent(code);
    // back() on an empty list is undefined, so with no frame sent the result is empty and the
    // comparison in the test fails cleanly.
    if (frames.empty()) return {};
    return rtusim::Bytes(frames.back().begin() + 6, frames.back().end());
  }
};

}  // namespace

TEST_F(SiteLink, HangUpRefusesPort17ThenSendsPort16AsFifteen) {
  prompter.AnswerText("17").Answer(platform::IDOK).AnswerText("16").Answer(platform::IDOK);
  HangUpSitePort(*link.link);
  const auto questions = prompter.Questions();
  // Four in all: the port, the refusal of 17, the port again and the closing message.
  ASSERT_EQ(questions.size(), 4u);
  EXPECT_EQ(questions[1].text, "Invalid port number.\nOut of range. Enter a number from 1 to 16.");
  EXPECT_EQ(questions[2].initial, "17");  // the question again shows the last entry
  EXPECT_EQ(questions[3].text, "Disconnected from site.");
  EXPECT_EQ(questions[3].icon, Icon::Information);
  ASSERT_EQ(Sent(66).size(), 1u);
  EXPECT_EQ(DataOf(66), rtusim::Bytes{15});
}

// Each entry is asked again until it is one number from 1 to 16; only that
// number's port is hung up.
TEST_F(SiteLink, HangUpRefusesWhatIsNoPortNumber) {
  const std::string notANumber = "Invalid port number.\nNot a number. Enter a number from 1 to 16.";
  const std::string outOfRange = "Invalid port number.\nOut of range. Enter a number from 1 to 16.";
  const struct {
    const char* text;
    std::string refusal;
  } refused[] = {{"abc", notANumber}, {"1x", notANumber}, {"12abc", notANumber}, {"1,5", notANumber},
                 {"", notANumber},    {"0", outOfRange},  {"17", outOfRange}};
  // A refused entry uses up two answers, its text and the OK on the refusal. So the refusal of
  // entry i is question 2 * i + 1, and seven bad entries plus the good one with its closing
  // message make 16 questions.
  for (const auto& c : refused) prompter.AnswerText(c.text).Answer(platform::IDOK);
  // Blanks around a number are accepted, so this is port 2 and goes out as 1.
  prompter.AnswerText(" 2 ").Answer(platform::IDOK);
  HangUpSitePort(*link.link);
  const auto questions = prompter.Questions();
  ASSERT_EQ(questions.size(), 2 * std::size(refused) + 2);
  for (std::size_t i = 0; i < std::size(refused); ++i) EXPECT_EQ(questions[2 * i + 1].text, refused[i].refusal) << refused[i].text;
  ASSERT_EQ(Sent(66).size(), 1u);
  EXPECT_EQ(DataOf(66), rtusim::Bytes{1});
}

TEST_F(SiteLink, HangUpCancelledSendsNothing) {
  prompter.Cancel();
  HangUpSitePort(*link.link);
  EXPECT_TRUE(Sent(66).empty());
}

TEST_F(SiteLink, HangUpWithoutReplyIsTold) {
  // Plans are used in order, one for a request: the first lets the link check through so that the
  // silence falls on the hang-up itself.
  link.sim.QueuePlans({{{rtusim::Step::kReply}}, rtusim::kSilence});  // the link check answers
  prompter.AnswerText("1").Answer(platform::IDOK);
  HangUpSitePort(*link.link);
  EXPECT_EQ(prompter.Messages().back(), "Unable to communicate with RTU.");
  EXPECT_EQ(prompter.Questions().back().caption, "Hang-up Site");
}

TEST_F(SiteLink, CarrierTestOnPortOneForFiveMinutes) {
  prompter.AnswerText("1").AnswerText("300").Answer(platform::IDOK);
  CmCarrierTest(*link.link);
  // Port 1 goes as 0, and 300 seconds as two bytes with the high one first: 1 * 256 + 44.
  EXPECT_EQ(DataOf(51), (rtusim::Bytes{0, 1, 44}));
  EXPECT_EQ(prompter.Messages().back(), "Command has been sent successfully.");
  EXPECT_EQ(prompter.Questions()[1].initial, "30");
}

// The port goes out as the byte port - 1: a port past what it carries, or a
// number followed by anything else, is refused rather than sent as another.
TEST_F(SiteLink, CarrierTestRefusesPortZeroAndText) {
  const std::string range = "Enter a number from 1 to 256.";
  // 256 is the last port that fits, as byte 255. For 257 the byte would have to hold 256, which
  // wraps to 0 and would test port 1.
  for (const char* entry : {"0", "-1", "257"}) {
    // No duration is queued, because a refused port ends the command before the duration is asked.
    prompter.AnswerText(entry).Answer(platform::IDOK);
    CmCarrierTest(*link.link);
    EXPECT_EQ(prompter.Messages().back(), "Incorrect port number entered.\nOut of range. " + range) << entry;
    EXPECT_EQ(prompter.Questions().back().icon, Icon::Exclamation);
  }
  for (const char* entry : {"x", "abc", "", "2x", "12abc", "1,5", "2 3"}) {
    prompter.AnswerText(entry).Answer(platform::IDOK);
    CmCarrierTest(*link.link);
    EXPECT_EQ(prompter.Messages().back(), "Incorrect port number entered.\nNot a number. " + range) << entry;
  }
  EXPECT_TRUE(Sent(51).empty());
}

TEST_F(SiteLink, CarrierTestRefusesADurationThatIsNoSixteenBitNumber) {
  const std::string range = "Enter a number from 0 to 65535.";
  const struct {
    const char* text;
    const char* why;
  } refused[] = {{"30s", "Not a number. "}, {"abc", "Not a number. "}, {"", "Not a number. "},
                 {"1,5", "Not a number. "}, {"3 0", "Not a number. "}, {"-1", "Out of range. "},
                 {"65536", "Out of range. "}};
  for (const auto& c : refused) {
    prompter.AnswerText("1").AnswerText(c.text).Answer(platform::IDOK);
    CmCarrierTest(*link.link);
    EXPECT_EQ(prompter.Messages().back(), "Incorrect duration entered.\n" + std::string(c.why) + range) << c.text;
    EXPECT_EQ(prompter.Questions().back().caption, "Carrier Test");
  }
  EXPECT_TRUE(Sent(51).empty());
  // The upper ends of both ranges still go out after the refusals: port 256 as 255 and the
  // duration as 0xFF 0xFF.
  prompter.AnswerText(" 256 ").AnswerText("65535").Answer(platform::IDOK);
  CmCarrierTest(*link.link);
  EXPECT_EQ(DataOf(51), (rtusim::Bytes{255, 0xFF, 0xFF}));
}

// Typed into the fields as a person types: every duration the request
// carries fits its field (1200 is sent as 1200, never cut to 120), and a
// number past either range in any form is out of range, never sent.
TEST_F(SiteLink, CarrierTestEntriesTypedIntoTheirFieldsAreSentWholeOrRefused) {
  prompter.TypeIntoTheField();
  const std::string port = "Incorrect port number entered.\nOut of range. Enter a number from 1 to 256.";
  const std::string duration = "Incorrect duration entered.\nOut of range. Enter a number from 0 to 65535.";
  // Signs and exponents count as number forms, so 1e5 is read as 100000 and refused for its range,
  // not as text, and so is 1e999, which is beyond a double. "+300" is plain 300, sent as 1, 44,
  // and 1200 is 0x04B0.
  const struct {
    const char* port;
    const char* seconds;  // null: not asked
    rtusim::Bytes sent;   // empty: refused with `refusal`
    std::string refusal;
  } cases[] = {
      {"1", "1200", {0, 0x04, 0xB0}, {}},
      {"1", "65535", {0, 0xFF, 0xFF}, {}},
      {"256", "0", {255, 0, 0}, {}},
      {"2", "+300", {1, 1, 44}, {}},
      {"1", "65536", {}, duration},
      {"1", "99999", {}, duration},
      {"1", "-1", {}, duration},
      {"1", "1e999", {}, duration},
      {"1", "-1e999", {}, duration},
      {"1", "1e5", {}, duration},
      {"-1", nullptr, {}, port},
      {"1e999", nullptr, {}, port},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.port) + " / " + (c.seconds ? c.seconds : "-"));
    // The simulator's list grows through the whole loop, so a row is judged by how many frames it
    // added.
    const std::size_t sent = Sent(51).size();
    prompter.AnswerText(c.port);
    // Queued just when the duration will be asked; a leftover text would answer the first question
    // of the next row.
    if (c.seconds) prompter.AnswerText(c.seconds);
    prompter.Answer(platform::IDOK);
    CmCarrierTest(*link.link);
    if (c.sent.empty()) {
      EXPECT_EQ(Sent(51).size(), sent);
      EXPECT_EQ(prompter.Messages().back(), c.refusal);
    } else {
      ASSERT_EQ(Sent(51).size(), sent + 1);
      EXPECT_EQ(DataOf(51), c.sent);
      EXPECT_EQ(prompter.Messages().back(), "Command has been sent successfully.");
    }
  }
}

TEST_F(SiteLink, CarrierTestWithoutReplyIsTold) {
  link.sim.QueuePlans({rtusim::kSilence});
  prompter.Answer(platform::IDOK);
  // Called below the dialogs with port and seconds given, so the one answer queued is for the
  // failure message.
  SendCarrierTest(*link.link, 2, 10);
  EXPECT_EQ(prompter.Messages().back(), "Cannot communicate with RTU.");
}
