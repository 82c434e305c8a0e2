// The terminal's address and port rules, the mode request and the frame of
// one remote key.
#include <gtest/gtest.h>

#include <vector>

#include "comms/RtuFrame.h"
#include "rtutools/TerminalRequests.h"

using namespace Korvane32;

namespace {

// The typed RTU address and port number: each the whole text and in its
// range, or the message naming the field; only an empty address has a
// meaning (the RTU on the PC's link). Nothing is wrapped to another port.
TEST(TerminalRequests, TypedRtuAddressAndPortNumber) {
  const std::string address = "Invalid RTU address.\n";
  const std::string port = "Invalid port number.\n";
  const std::string rtus = "Enter a number from 0 to 249.";
  const std::string ports = "Enter a number from 1 to 16.";
  const struct {
    const char* rtuAddress;
    const char* portNumber;
    std::optional<RemotePort> target;
    std::string refusal;
  } cases[] = {
      {"0", "1", RemotePort{0, 0}, {}},
      {"249", "16", RemotePort{249, 15}, {}},
      {" 7", " 2 ", RemotePort{7, 1}, {}},
      {"", "3", RemotePort{0, 2}, {}},
      {"250", "1", std::nullopt, address + "Out of range. " + rtus},
      {"-1", "1", std::nullopt, address + "Out of range. " + rtus},
      {"abc", "1", std::nullopt, address + "Not a number. " + rtus},
      {"12abc", "1", std::nullopt, address + "Not a number. " + rtus},
      {"1,5", "1", std::nullopt, address + "Not a number. " + rtus},
      {"x5", "1", std::nullopt, address + "Not a number. " + rtus},
      {"-", "1", std::nullopt, address + "Not a number. " + rtus},
      {"7", "0", std::nullopt, port + "Out of range. " + ports},
      {"7", "17", std::nullopt, port + "Out of range. " + ports},
      {"7", "", std::nullopt, port + "Not a number. " + ports},
      {"7", "abc", std::nullopt, port + "Not a number. " + ports},
      {"7", "1,5", std::nullopt, port + "Not a number. " + ports},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.rtuAddress) + "/" + c.portNumber);
    const TypedRemotePort typed = ReadRemotePort(c.rtuAddress, c.portNumber);
    ASSERT_EQ(typed.port.has_value(), c.target.has_value());
    if (c.target) {
      EXPECT_EQ(typed.port->rtu, c.target->rtu);
      EXPECT_EQ(typed.port->portIndex, c.target->portIndex);
    }
    EXPECT_EQ(typed.refusal, c.refusal);
  }
}

TEST(TerminalRequests, ModeRequestCarriesModeAndPort) {
  korvaneV2Comms comms;
  comms.SetPcAddress(254);
  RtuRequest request = PortModeRequest(comms, 7, PortMode::kLeave, 15);
  EXPECT_EQ(request.Length() + 2, 11);
  const std::vector<std::uint8_t> head(request.Frame(), request.Frame() + request.Length());
  EXPECT_EQ(head, (std::vector<std::uint8_t>{7, 11, 254, 0, 0, 60, 1, 0, 15}));
  EXPECT_EQ(PortModeRequest(comms, 7, PortMode::kAnalyser, 2).Data(1), 3);
}

TEST(TerminalRequests, RemoteKeyFrameIsComplete) {
  korvaneV2Comms comms;
  comms.SetPcAddress(254);
  comms.SetSystemId(0xAE);
  const auto frame = RemoteKeyFrame(comms, 5, 'x', 2);
  const std::vector<std::uint8_t> head(frame.begin(), frame.begin() + 11);
  EXPECT_EQ(head, (std::vector<std::uint8_t>{0xAE, 5, 12, 254, 0, 254, 60, 3, 1, 'x', 2}));
  EXPECT_TRUE(CheckCrc(frame.data() + 1, 10));
}

}  // namespace
