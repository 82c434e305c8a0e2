/*
 * Runs single download steps and batches of data items against a scripted exchange instead of a
 * real link. A test queues reply codes or silence, scripts the operator's answers, and then looks
 * at the outcome and at the frames collected in the exchange. With nothing queued, the exchange
 * gives the expected reply. A failed request leads to an Abort, Retry or Ignore question, and the
 * answer decides whether the step is sent again, ends the download or is passed over. The batch
 * sender goes through the same question, so an abort there closes it for further items.
 */
#include <gtest/gtest.h>

#include "CommsTestSupport.h"
#include "DownloadTestSupport.h"
#include "ScriptedPrompter.h"
#include "siteview/ConfigDownloadStep.h"
#include "siteview/RtuParameterItems.h"

using namespace Korvane32;
using downloadtest::kSilence;
using downloadtest::ScriptedExchange;
using platform::IDABORT;
using platform::IDIGNORE;
using platform::IDRETRY;

namespace {

// One parameter item is enough here: the tests look at how a step is sent and answered, not at
// what it carries.
RtuRequest SomeRequest(ScriptedExchange& x) {
  return BuildSetMultiData({7, 3}, x.comms.PcAddress(), {{ParameterItem(0), 249}});
}

struct Recorder : ICommsStatusGadgetEvent {
  void OnGadgetState(int state) override { states.push_back(state); }
  std::vector<int> states;
};

}  // namespace

TEST(DownloadStep, GoodReplyAsksNothing) {
  ScriptedExchange x;
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter scope(prompter);
  RtuRequest request = SomeRequest(x);
  EXPECT_EQ(RunDownloadStep(x.context, request, kMemoryStepFailure), StepOutcome::kDone);
  EXPECT_EQ(x.requests.size(), 1u);
  EXPECT_TRUE(prompter.Questions().empty());
}

TEST(DownloadStep, RetryResendsTheSameRequest) {
  ScriptedExchange x;
  // Two silent turns use up the two Retry answers, and the third send gets reply 0, so the step
  // ends as done after three identical frames.
  x.Queue({kSilence, kSilence, 0});
  testsupport::ScriptedPrompter prompter;
  prompter.Answer(IDRETRY).Answer(IDRETRY);
  platform::ScopedPrompter scope(prompter);
  RtuRequest request = SomeRequest(x);
  EXPECT_EQ(RunDownloadStep(x.context, request, kPortsStepFailure), StepOutcome::kDone);
  ASSERT_EQ(x.requests.size(), 3u);
  EXPECT_EQ(x.requests[1], x.requests[0]);
  EXPECT_EQ(x.requests[2], x.requests[0]);
  const auto questions = prompter.Questions();
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0].text, "Comms failure sending port list.");
  EXPECT_EQ(questions[0].caption, "Download Configuration");
  EXPECT_EQ(questions[0].buttons, platform::Buttons::AbortRetryIgnore);
  EXPECT_EQ(questions[0].icon, platform::Icon::Stop);
}

TEST(DownloadStep, AbortStopsWithItsWarnLineAndIdlePicture) {
  ScriptedExchange x;
  Recorder pictures;
  x.comms.gadgetNotifier.Subscribe(&pictures);
  x.Queue({kSilence});
  testsupport::ScriptedPrompter prompter;
  prompter.Answer(IDABORT);
  platform::ScopedPrompter scope(prompter);
  commstest::LogCapture log;
  RtuRequest request = SomeRequest(x);
  EXPECT_EQ(RunDownloadStep(x.context, request, kModulesStepFailure), StepOutcome::kAborted);
  EXPECT_EQ(log.Messages("WARN"),
            std::vector<std::string>{"DownloadConfig: Comms fail downloading IO Module Config."});
  EXPECT_EQ(pictures.states, std::vector<int>{kGadgetIdle});
  // The notifier was given a pointer to a local object, which is destroyed before the exchange
  // that holds the notifier, so it has to be taken off the list here.
  x.comms.gadgetNotifier.Unsubscribe(&pictures);
}

TEST(DownloadStep, IgnoreGoesOnWithoutAReply) {
  ScriptedExchange x;
  x.Queue({1});  // a Negative Ack is a failure too
  testsupport::ScriptedPrompter prompter;
  prompter.Answer(IDIGNORE);
  platform::ScopedPrompter scope(prompter);
  RtuRequest request = SomeRequest(x);
  // An ignored step has an outcome of its own, so a caller can tell that no usable reply came in
  // and must not read one.
  EXPECT_EQ(RunDownloadStep(x.context, request, kPagerStepFailure), StepOutcome::kIgnored);
  EXPECT_EQ(x.requests.size(), 1u);
}

TEST(DownloadStep, AnotherReplyThanTheExpectedOneFails) {
  ScriptedExchange x;
  x.Queue({17, 0});
  testsupport::ScriptedPrompter prompter;
  prompter.Answer(IDRETRY);
  platform::ScopedPrompter scope(prompter);
  RtuRequest request = SomeRequest(x);
  // The last argument is the reply code the step expects. Reply 17 arrives but is not 0, so it is
  // treated like silence and leads to the question.
  EXPECT_EQ(RunDownloadStep(x.context, request, kPhoneStepFailure, 0), StepOutcome::kDone);
  EXPECT_EQ(x.requests.size(), 2u);
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Comms failure sending phone directory."});
}

TEST(MultiDataSender, SendsFullBatchesThenTheRest) {
  ScriptedExchange x;
  MultiDataSender sender(x.context, {5, 0}, kModulesStepFailure);
  for (int i = 0; i < 440; ++i) ASSERT_TRUE(sender.Add(static_cast<std::uint16_t>(0x0A00 + i), 1));
  // A batch goes out as soon as it holds 32 items: 440 items make 13 full batches, 416 items, and
  // the other 24 wait for Flush.
  EXPECT_EQ(x.requests.size(), 13u);
  ASSERT_TRUE(sender.Flush());
  ASSERT_EQ(x.requests.size(), 14u);
  EXPECT_EQ(x.requests[0][1], 137);  // length byte of 32 items
  EXPECT_EQ(x.requests[0][6], 32);
  // Each item takes four bytes, and 9 covers the count byte, the six header bytes and the two CRC
  // bytes: 24 items give 105, and 32 give 137.
  EXPECT_EQ(x.requests[13][1], 4 * 24 + 9);
  EXPECT_EQ(x.requests[13][6], 24);
  EXPECT_TRUE(sender.Flush());  // nothing left: nothing sent
  EXPECT_EQ(x.requests.size(), 14u);
}

TEST(MultiDataSender, NothingMoreAfterAbort) {
  ScriptedExchange x;
  x.Queue({kSilence});
  testsupport::ScriptedPrompter prompter;
  prompter.Answer(IDABORT);
  platform::ScopedPrompter scope(prompter);
  MultiDataSender sender(x.context, {5, 0}, kNetworkStepFailure, 2);
  EXPECT_TRUE(sender.Add(1, 1));
  // With a batch limit of 2 this item fills the batch and sends it. The silence is answered with
  // Abort, after which Add and Flush return false without sending.
  EXPECT_FALSE(sender.Add(2, 2));
  EXPECT_FALSE(sender.Add(3, 3));
  EXPECT_FALSE(sender.Flush());
  EXPECT_EQ(x.requests.size(), 1u);
}
