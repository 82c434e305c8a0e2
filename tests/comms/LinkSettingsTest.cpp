/*
 * Checks a link's settings, and its failures to open, with no RTU at the other end. A link is
 * built over a fake list of port names: choosing port number 1 makes it serial on the first name,
 * and without that call it goes over TCP. Outcomes are read from three places: the return value
 * and getters, the notices sent to a port status listener, and the captured log. The log tests
 * compare whole messages, so a change of wording in the link breaks them.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "CommsTestSupport.h"
#include "comms/KorvaneV2Comms.h"

using namespace Korvane32;
using commstest::FakePorts;
using commstest::LogCapture;
using commstest::PortStatusRecorder;

namespace {

// The empty default suits the TCP tests, which need no serial port.
std::shared_ptr<FakePorts> Ports(std::vector<std::string> names = {}) {
  return std::make_shared<FakePorts>(std::move(names));
}

}  // namespace

TEST(LinkSettings, ConstructionState) {
  korvaneV2Comms link(Ports());
  EXPECT_EQ(link.SystemId(), 0xAE);
  EXPECT_EQ(link.LastResult(), 1);
  EXPECT_EQ(link.Statistics().averagePending, 1);
  EXPECT_EQ(link.Speed(), 0);
  EXPECT_FALSE(link.IsOpen());
  EXPECT_EQ(link.TcpPort(), 473);
  EXPECT_EQ(link.IpAddress(), "");
  EXPECT_FALSE(link.InMonitorMode());
}

TEST(LinkSettings, SetBaudRateAcceptsTheUsualSpeedsOnly) {
  // A speed outside the accepted set becomes 9600; it is neither refused nor ignored. The order
  // shows this: 0 comes after 115200 and still gives 9600, not the speed set before.
  const struct {
    std::uint32_t asked, stored;
  } cases[] = {{300, 300}, {600, 600}, {14400, 9600}, {115200, 115200}, {0, 9600}, {230400, 9600}};
  korvaneV2Comms link(Ports({"/dev/k32-none"}));
  link.SetPortNumber(1);
  PortStatusRecorder ports;
  link.portStatusNotifier.Subscribe(&ports);
  for (const auto& c : cases) {
    link.SetBaudRate(c.asked);
    EXPECT_EQ(link.Speed(), static_cast<int>(c.stored));
    EXPECT_EQ(link.LineSettings().baudRate, static_cast<int>(c.stored));
  }
  // One notice per call, also where the speed asked for was replaced.
  ASSERT_EQ(ports.seen.size(), std::size(cases));
  EXPECT_EQ(ports.seen[0].portName, "/dev/k32-none");
  EXPECT_EQ(ports.seen[0].state, 0);
}

TEST(LinkSettings, SetBaudRateOnTcpChangesNothing) {
  korvaneV2Comms link(Ports());
  PortStatusRecorder ports;
  link.portStatusNotifier.Subscribe(&ports);
  link.SetBaudRate(19200);
  EXPECT_EQ(link.Speed(), 0);
  EXPECT_TRUE(ports.seen.empty());
}

// The missing address is found before any attempt to connect, so the retries play no part and the
// failure is told once, by log and by notice.
TEST(LinkSettings, BlankIpAddressFailsWithoutASocket) {
  LogCapture log;
  korvaneV2Comms link(Ports());
  PortStatusRecorder ports;
  link.portStatusNotifier.Subscribe(&ports);
  EXPECT_EQ(link.Open(), 1);
  EXPECT_FALSE(link.IsOpen());
  for (const std::string& line : log.Messages("DEBUG"))  // no socket was made to connect
    EXPECT_NE(line.rfind("Attempting to connect", 0), 0u) << line;
  EXPECT_TRUE(log.Contains("DEBUG", "PC Ethernet port IP Address is blank."));
  ASSERT_EQ(ports.seen.size(), 1u);
  EXPECT_EQ(ports.seen[0].portName, "ETH");
  EXPECT_EQ(ports.seen[0].state, 2);
}

TEST(LinkSettings, CloseOnAClosedLinkIsSilent) {
  LogCapture log;
  korvaneV2Comms link(Ports());
  PortStatusRecorder ports;
  link.portStatusNotifier.Subscribe(&ports);
  link.Close();
  EXPECT_TRUE(ports.seen.empty());
  EXPECT_TRUE(log.Lines().empty());
}

TEST(LinkSettings, SerialPortThatCannotBeOpenedReportsTheError) {
  LogCapture log;
  korvaneV2Comms link(Ports({"/dev/k32-no-such-port"}));
  link.SetPortNumber(1);
  link.SetSpeed(9600);
  // Set beforehand so that the failed Open can be seen to clear it.
  link.SetInMonitorMode(true);
  PortStatusRecorder ports;
  link.portStatusNotifier.Subscribe(&ports);
  // A serial port that fails to open gives -1, where the TCP failures in these tests give 1.
  EXPECT_EQ(link.Open(), -1);
  EXPECT_FALSE(link.IsOpen());
  EXPECT_FALSE(link.InMonitorMode());
  ASSERT_EQ(ports.seen.size(), 1u);
  EXPECT_EQ(ports.seen[0].portName, "/dev/k32-no-such-port");
  EXPECT_EQ(ports.seen[0].text, std::strerror(ENOENT));
  EXPECT_EQ(ports.seen[0].state, 1);
  EXPECT_TRUE(log.Contains("ERROR", std::string("Error opening /dev/k32-no-such-port ") + std::strerror(ENOENT)));
}

TEST(LinkSettings, TcpConnectWithNothingListeningTriesRetriesPlusOne) {
  LogCapture log;
  korvaneV2Comms link(Ports());
  link.SetIpAddress("127.0.0.1");
  // Nothing listens on this port, so each attempt is refused instead of running into the time-out.
  link.SetTcpPort(commstest::FreeTcpPort());
  link.SetTimeoutSeconds(1);
  link.SetReplyTimeoutMs(200);
  link.SetRetries(2);
  EXPECT_EQ(link.Open(), 1);
  // Retries come on top of the first attempt: 2 retries make 3 attempts, each logging its start
  // and its wait.
  EXPECT_EQ(log.Messages("DEBUG"),
            (std::vector<std::string>{"Attempting to connect to 127.0.0.1, attempt # 1",
                                      "Socket connection attempt would block: waiting for connection to be established",
                                      "Attempting to connect to 127.0.0.1, attempt # 2",
                                      "Socket connection attempt would block: waiting for connection to be established",
                                      "Attempting to connect to 127.0.0.1, attempt # 3",
                                      "Socket connection attempt would block: waiting for connection to be established"}));
  // The refusals are not logged as errors one by one; a single error closes the whole Open.
  EXPECT_EQ(log.Messages("ERROR"), std::vector<std::string>{"Connection Failed to 127.0.0.1"});
}

TEST(LinkSettings, TcpConnectTimeOutIsLoggedPerAttempt) {
  // Must outlive the Open below: it keeps the port in a state where a connection is neither
  // accepted nor refused.
  commstest::UnansweredTcpPort unanswered;
  LogCapture log;
  korvaneV2Comms link(Ports());
  link.SetIpAddress("127.0.0.1");
  link.SetTcpPort(unanswered.Port());
  link.SetTimeoutSeconds(1);
  // Differs from the connection time-out on purpose: the messages below show that the 1 second
  // applies to connecting, not these 50 ms.
  link.SetReplyTimeoutMs(50);
  link.SetRetries(1);
  EXPECT_EQ(link.Open(), 1);
  // With 1 retry there are two attempts, so two time-out errors, then the one for the Open as a
  // whole.
  EXPECT_EQ(log.Messages("ERROR"), (std::vector<std::string>{"Timeout while trying to connect. Timeout = 1seconds.",
                                                             "Timeout while trying to connect. Timeout = 1seconds.",
                                                             "Connection Failed to 127.0.0.1"}));
}

TEST(LinkSettings, LongToStringUsesDecimal) {
  EXPECT_EQ(korvaneV2Comms::LongToString(-42), "-42");
  // Code 0 means no error and gives no text, unlike strerror, which has words for 0 too.
  EXPECT_EQ(FormatSystemError(0), "");
  EXPECT_EQ(FormatSystemError(2), std::strerror(ENOENT));
}
