/*
 * Checks how dotted address texts become 32-bit values and which values suit each role. Parsing
 * gives the number that the role types then judge, so the role table below goes through the parser
 * as well.
 */
#include <gtest/gtest.h>

#include "comms/IpAddressTypes.h"

using namespace Korvane32;

TEST(IpAddressText, WellFormedTextsGiveTheirValue) {
  const struct {
    const char* text;
    std::uint32_t value;
  } cases[] = {
      {"192.168.0.1", 192u | 168u << 8 | 0u << 16 | 1u << 24},
      {"0.0.0.0", 0},
      {"001.002.003.004", 1u | 2u << 8 | 3u << 16 | 4u << 24},
      {"255.255.255.255", 0xFFFFFFFFu},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(IsIpAddressText(c.text)) << c.text;
    EXPECT_EQ(ParseIpAddress(c.text), c.value) << c.text;
  }
}

TEST(IpAddressText, BadTextsGiveZero) {
  for (const char* text : {"256.1.1.1", "1.2.3", "1.2.3.4.5", "1..2.3", ".1.2.3", "1.2.3.", " 1.2.3.4",
                           "", "1.2.3.12345678901234567890", "1.2.3.4 ", "1.2.-3.4", "a.b.c.d"}) {
    EXPECT_FALSE(IsIpAddressText(text)) << text;
    EXPECT_EQ(ParseIpAddress(text), 0u) << text;
  }
}

TEST(IpAddressText, NullTextCopiesAsEmpty) {
  EXPECT_EQ(ToStdString(nullptr), "");
  EXPECT_EQ(ToStdString("10.0.0.1"), "10.0.0.1");
}

TEST(IpAddressRoles, ValidityByRole) {
  const IpAddressType ip;
  const SubnetAddressType subnet;
  const PcIpAddressType pc;
  EXPECT_EQ(ip.TypeName(), "Ip Address");
  EXPECT_EQ(subnet.TypeName(), "Subnet");
  EXPECT_EQ(pc.TypeName(), "Pc Ip Address");
  const struct {
    const char* text;
    bool ip, subnet, pc;
  } cases[] = {
      {"0.0.0.0", true, false, false},
      {"10.0.0.0", false, false, false},
      {"0.1.2.3", true, false, false},
      {"192.168.0.1", true, false, true},
      {"255.255.255.0", false, true, false},
      {"255.255.255.255", true, true, true},
      {"128.0.0.0", false, true, false},
      {"255.0.255.0", false, false, false},
      {"127.0.0.0", false, false, false},
      {"255.255.254.0", false, true, false},
      {"255.255.255.254", true, true, true},
      {"255.255.255.253", true, false, true},
  };
  for (const auto& c : cases) {
    const std::uint32_t value = ParseIpAddress(c.text);
    EXPECT_EQ(ip.IsValid(value), c.ip) << c.text;
    EXPECT_EQ(subnet.IsValid(value), c.subnet) << c.text;
    EXPECT_EQ(pc.IsValid(value), c.pc) << c.text;
  }
}
