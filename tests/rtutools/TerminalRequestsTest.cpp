// The terminal's address and port rules, the mode request and the frame of
// one remote key.
#include <gtest/gtest.h>

#include <vector>

#include "comms/RtuFrame.h"
#include "rtutools/TerminalRequests.h"

using namespace Korvane32;

namespace {

TEST(TerminalRequests, AddressAndPortIndex) {
  EXPECT_EQ(TerminalRtuAddress(249), 249);
  EXPECT_EQ(TerminalRtuAddress(250), 0);
  EXPECT_EQ(TerminalRtuAddress(999), 0);
  EXPECT_EQ(TerminalRtuAddress(-1), 0);
  EXPECT_EQ(TerminalPortIndex(1), 0);
  EXPECT_EQ(TerminalPortIndex(16), 15);
  EXPECT_EQ(TerminalPortIndex(0), 15);
  EXPECT_EQ(TerminalPortIndex(17), 0);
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
