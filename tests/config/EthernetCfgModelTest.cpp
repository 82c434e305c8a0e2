// The Ethernet port dialog: defaults, the order of its checks and texts too
// long for their fields.
#include <gtest/gtest.h>

#include "CommsTestSupport.h"
#include "ModelTestSupport.h"
#include "config/EthernetCfgModel.h"

using namespace Korvane32;
using namespace configtest;
using M = EthernetCfgModel;

namespace {

// An entry marked unused makes the model open with its defaults instead of the record's contents.
EthernetPortConfig FreeEntry() {
  EthernetPortConfig entry;
  entry.port = kSideRecordUnused;
  return entry;
}

constexpr const char* kIp = "IP Address has an incorrect format.";
constexpr const char* kGateway = "Gateway IP Address has an incorrect format.";
constexpr const char* kMask = "Subnet mask has an incorrect format.";

// OK is pressed on the untouched dialog: the default mask would pass, but the empty address is
// refused.
TEST(EthernetDialog, FreeRecordOpensEmptyWithTheClassCMaskAndTcp) {
  EthernetPortConfig entry = FreeEntry();
  M model(entry);
  EXPECT_EQ(model.Caption(), "Ethernet Port Configuration");
  EXPECT_EQ(model.Text(M::kIpAddress), "");
  EXPECT_EQ(model.Text(M::kGateway), "");
  EXPECT_EQ(model.Text(M::kSubnetMask), "255.255.255.0");
  EXPECT_EQ(model.SelectedItem(M::kIpType), "TCP/IP");
  EXPECT_EQ(Describe(model.Ok()), Refused(kIp, "Ethernet Configuration", M::kIpAddress));
}

TEST(EthernetDialog, ChecksAddressThenGatewayThenMask) {
  const struct {
    const char *ip, *gateway, *mask;
    std::string result;
  } cases[] = {
      {"10.0.0.5", "", "255.255.255.0", "accepted"},
      {"10.0.0.5", "10.0.0.1", "255.255.0.0", "accepted"},
      {"0.0.0.0", "", "255.255.255.0", "accepted"},
      {"10.0.0.0", "", "255.255.255.0", Refused(kIp, "Ethernet Configuration", M::kIpAddress)},
      {"10.0.0.5", "10.0.0", "255.255.255.0", Refused(kGateway, "Ethernet Configuration", M::kGateway)},
      {"10.0.0", "10.0.0", "255.255.255.0", Refused(kIp, "Ethernet Configuration", M::kIpAddress)},
      {"10.0.0.5", "", "255.0.255.0", Refused(kMask, "Ethernet Configuration", M::kSubnetMask)},
      {"10.0.0.5", "", "", Refused(kMask, "Ethernet Configuration", M::kSubnetMask)},
      {"10.0.0.256", "", "255.255.255.0", Refused(kIp, "Ethernet Configuration", M::kIpAddress)},
      // Well formed but longer than the 31 characters the record holds: refused, never cut.
      {"00000010.00000000.00000000.00005", "", "255.255.255.0",
       Refused(kIp, "Ethernet Configuration", M::kIpAddress)},
      {"10.0.0.5", "0000010.0000000.0000000.0000001", "255.255.255.0", "accepted"},  // exactly 31
      {"10.0.0.5", "", "0000255.0000255.0000255.00000000",
       Refused(kMask, "Ethernet Configuration", M::kSubnetMask)},
  };
  for (const auto& c : cases) {
    // Each case gets its own entry and model, so a record stored by an accepted case cannot hide a
    // wrong store in a refused one.
    EthernetPortConfig entry = FreeEntry();
    M model(entry);
    Type(model, {{M::kIpAddress, c.ip}, {M::kGateway, c.gateway}, {M::kSubnetMask, c.mask}});
    const Refusal refusal = model.Ok();
    EXPECT_EQ(Describe(refusal), c.result) << c.ip << " / " << c.gateway << " / " << c.mask;
    if (refusal) {
      EXPECT_TRUE(refusal->logged);
      EXPECT_STREQ(entry.ipAddress, "") << "a refused OK stored the record";
    } else {
      // The texts are stored as typed, leading zeros included, and not rewritten in a normal form.
      EXPECT_STREQ(entry.ipAddress, c.ip);
      EXPECT_STREQ(entry.gateway, c.gateway);
      EXPECT_STREQ(entry.subnetMask, c.mask);
    }
  }
}

TEST(EthernetDialog, UdpIsStoredAsOneAndReloads) {
  EthernetPortConfig entry = FreeEntry();
  M model(entry);
  Type(model, {{M::kIpAddress, "192.168.1.20"}});
  Choose(model, M::kIpType, "UDP/IP");
  // A Refusal is an optional, so an empty one means that OK accepted the dialog and stored the
  // record.
  ASSERT_FALSE(model.Ok());
  EXPECT_EQ(entry.ipType, 1);
  // The port is set by hand so that the entry no longer counts as unused; otherwise the second
  // model would show the defaults and the reload would prove nothing.
  entry.port = 1;
  M again(entry);
  EXPECT_EQ(again.SelectedItem(M::kIpType), "UDP/IP");
  EXPECT_EQ(again.Text(M::kIpAddress), "192.168.1.20");
  EXPECT_EQ(again.Text(M::kSubnetMask), "255.255.255.0");
}

TEST(EthernetDialog, RefusalsAreShownAndLoggedAtError) {
  // The capture has to exist before ShowFailure runs, or the line it writes would be missed.
  commstest::LogCapture log;
  EthernetPortConfig entry = FreeEntry();
  M model(entry);
  const Refusal refusal = model.Ok();
  ASSERT_TRUE(refusal);
  ShowFailure(*refusal);  // the silent prompter answers the box
  EXPECT_TRUE(log.Contains("ERROR", kIp));
}

}  // namespace
