/*
 * Checks the CRC against fixed values, frame building against a literal status request, and the
 * collector against noise and a frame that arrives in two parts.
 */
#include <gtest/gtest.h>

#include <string>

#include "SimFrame.h"

using namespace rtusim;

TEST(SimFrame, CrcKnownValues) {
  const std::string abc = "abc";
  EXPECT_EQ(ProtocolCrc(reinterpret_cast<const std::uint8_t*>(abc.data()), 3), 0x1EE4);
  EXPECT_EQ(ProtocolCrc(nullptr, 0), 0);
  // With two bytes there is nothing ahead of the tail, so the CRC is the bytes themselves.
  const std::uint8_t two[] = {0x12, 0x34};
  EXPECT_EQ(ProtocolCrc(two, 2), 0x1234);
}

TEST(SimFrame, StatusRequestFrame) {
  EXPECT_EQ(BuildFrame(0xAE, 0, 0xFE, 0, 1, 34, {}),
            (Bytes{0xAE, 0x00, 0x08, 0xFE, 0x00, 0x01, 0x22, 0x98, 0x4D}));
  EXPECT_TRUE(FrameCrcOk(BuildFrame(0xAE, 3, 1, 0, 0x20, 35, {1, 2, 3})));
}

TEST(SimFrame, CollectorSkipsNoiseAndSplitsFrames) {
  const Bytes a = BuildFrame(0xAE, 1, 254, 0, 1, 34, {});
  const Bytes b = BuildFrame(0xAE, 1, 254, 0, 2, 20, {9, 8});
  Bytes stream{0x11, 0x22, 0xAE, 0x01, 0x03};  // noise, then a start byte with an impossible length
  stream.insert(stream.end(), a.begin(), a.end());
  stream.insert(stream.end(), b.begin(), b.end());
  FrameCollector collector(0xAE);
  Bytes frame;
  // Ten bytes are the five of noise and the first five of a, which Next must keep until the rest
  // comes.
  collector.Add(stream.data(), 10);
  EXPECT_FALSE(collector.Next(frame));
  collector.Add(stream.data() + 10, stream.size() - 10);
  ASSERT_TRUE(collector.Next(frame));
  EXPECT_EQ(frame, a);
  ASSERT_TRUE(collector.Next(frame));
  EXPECT_EQ(frame, b);
  EXPECT_FALSE(collector.Next(frame));
  // 0x11 and 0x22, the rejected 0xAE, then 0x01 and 0x03.
  EXPECT_EQ(collector.SkippedBytes(), 5u);
}
