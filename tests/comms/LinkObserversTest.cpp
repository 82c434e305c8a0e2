/*
 * Checks how the comms notifiers hand a notice to their listeners. Each test subscribes recorders
 * to a notifier, calls Notify and compares what the recorders kept. Together they pin the rules of
 * the listener list: calls go in order of subscription, duplicates are kept, a null entry is
 * passed over, and a listener hears nothing sent before it joined or after it left.
 */
#include <gtest/gtest.h>

#include "CommsTestSupport.h"
#include "comms/AnalyserMessageNotifier.h"
#include "comms/CommsStatusGadgetNotifier.h"
#include "comms/PhysicalCommsStatusNotifier.h"

using namespace Korvane32;
using commstest::AnalyserRecorder;
using commstest::GadgetRecorder;
using commstest::PortStatusRecorder;

TEST(LinkObservers, NoticeWithoutListenersDoesNothing) {
  CommsStatusGadgetNotifier gadget;
  gadget.Notify(3);  // nothing to call, nothing to fail
  GadgetRecorder stranger;
  // Removing a listener that was never added must leave the list usable, which the next two calls
  // show.
  gadget.Unsubscribe(&stranger);
  gadget.Subscribe(&stranger);
  gadget.Notify(2);
  EXPECT_EQ(stranger.States(), std::vector<int>{2});
}

TEST(LinkObservers, CalledInOrderTwiceWhenSubscribedTwiceOneUnsubscribeRemovesOne) {
  struct Ordered : ICommsStatusGadgetEvent {
    Ordered(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void OnGadgetState(int state) override { log.push_back(name + std::to_string(state)); }
    // A reference, so that both listeners write to one log and their order shows.
    std::vector<std::string>& log;
    std::string name;
  };
  std::vector<std::string> log;
  Ordered a(log, "a"), b(log, "b");
  CommsStatusGadgetNotifier gadget;
  gadget.Subscribe(&a);
  gadget.Subscribe(&b);
  gadget.Subscribe(&a);
  gadget.Notify(4);
  EXPECT_EQ(log, (std::vector<std::string>{"a4", "b4", "a4"}));
  log.clear();
  gadget.Unsubscribe(&a);
  gadget.Notify(5);
  // The earlier of a's two entries went: a, b, a became b, a. Removing the later one would give
  // a5, b5.
  EXPECT_EQ(log, (std::vector<std::string>{"b5", "a5"}));
}

TEST(LinkObservers, NullEntryIsSkipped) {
  PhysicalCommsStatusNotifier ports;
  PortStatusRecorder recorder;
  ports.Subscribe(nullptr);
  ports.Subscribe(&recorder);
  ports.Notify({"ETH", "10.0.0.1", PhysicalCommsStatus::kOpen});
  ASSERT_EQ(recorder.seen.size(), 1u);
  EXPECT_EQ(recorder.seen[0].portName, "ETH");
  EXPECT_EQ(recorder.seen[0].text, "10.0.0.1");
  EXPECT_EQ(recorder.seen[0].state, 0);
}

TEST(LinkObservers, AnalyserAcceptsEmptyNotices) {
  AnalyserMessageNotifier analyser;
  AnalyserRecorder recorder;
  analyser.Subscribe(&recorder);
  const std::uint8_t bytes[] = {0xAE, 1, 2};
  // A length of 0 is still a notice: it arrives with no bytes instead of being dropped.
  analyser.Notify(bytes, 0, 0);
  analyser.Notify(bytes, 3, 1);
  const auto notices = recorder.Notices();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_TRUE(notices[0].bytes.empty());
  EXPECT_EQ(notices[1].bytes, (std::vector<std::uint8_t>{0xAE, 1, 2}));
  EXPECT_EQ(notices[1].direction, 1);
  analyser.Unsubscribe(&recorder);
  analyser.Notify(bytes, 3, 1);
  EXPECT_EQ(recorder.Notices().size(), 2u);
}
