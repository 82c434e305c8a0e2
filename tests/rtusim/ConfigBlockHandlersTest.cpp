/*
 * Sends hand-written data bytes through the default handler table and checks both the answer and
 * what RtuState::config then holds. Send builds a full frame around the data and calls the handler
 * directly, with no link in between. Each test has its own state, which its requests share.
 */
#include <gtest/gtest.h>

#include "ConfigBlockHandlers.h"

using namespace rtusim;

namespace {

std::optional<Reply> Send(RtuState& state, std::uint8_t code, const Bytes& data) {
  return DefaultHandlers().at(code)(BuildFrame(0xAE, 1, 254, 0, 1, code, data), state);
}

// Reads the reply without checking for one, so it suits only handlers that always answer, as the
// configuration handlers do.
std::uint8_t Answer(RtuState& state, std::uint8_t code, const Bytes& data) {
  return Send(state, code, data)->functionCode;
}

}  // namespace

TEST(ConfigBlockHandlers, SetMultiDataKeepsEveryWord) {
  RtuState state;
  EXPECT_EQ(Answer(state, kSetMultiData, {2, 0x28, 0x00, 0x00, 0x1E, 0x24, 0x05, 0x01, 0xAE}), kSimpleAck);
  EXPECT_EQ(state.config.words, (std::map<std::uint16_t, std::uint16_t>{{0x2800, 0x1E}, {0x2405, 0x1AE}}));
}

TEST(ConfigBlockHandlers, DataThatDoesNotParseIsRefusedWhole) {
  RtuState state;
  // The count promises two items but the data holds one; that first, complete item must not be
  // stored either.
  EXPECT_EQ(Answer(state, kSetMultiData, {2, 0x28, 0x00, 0x00, 0x1E}), kNegativeAck);
  // One item is complete, but a spare byte follows it.
  EXPECT_EQ(Answer(state, kSetMultiData, {1, 0x28, 0x00, 0x00, 0x1E, 0x00}), kNegativeAck);
  EXPECT_TRUE(state.config.words.empty());
  EXPECT_EQ(Answer(state, kSendRtuDataDevice, {0x04, 0, 7, '1', '2'}), kNegativeAck);  // no terminator
  EXPECT_EQ(Answer(state, kSendPortDataDevice, {0x09}), kNegativeAck);
  EXPECT_EQ(Answer(state, kSendPagerInfo, {}), kNegativeAck);
  EXPECT_TRUE(state.config.phoneDirectory.empty());
  EXPECT_FALSE(state.config.pager);
}

TEST(ConfigBlockHandlers, DeviceRequestsAreKeptDecoded) {
  RtuState state;
  // After type, marker and port 3 come four words, 5, 60, 0 and 0, then the text up to 0xFF.
  EXPECT_EQ(Answer(state, kSendPortDataDevice,
                   {0x04, 0x01, 3, 0, 5, 0, 60, 0, 0, 0, 0, 'A', 'T', 0xFF}),
            kSimpleAck);
  EXPECT_EQ(state.config.pstn.at(3).values[1], 60);
  EXPECT_EQ(state.config.pstn.at(3).modemString, "AT");
  EXPECT_EQ(Answer(state, kSetDataBlock, {0x88, 2, 0x00, 0x03, 0x1C, 0x20}), kSimpleAck);
  EXPECT_EQ(state.config.dataBlocks.at(0x88), (std::vector<std::uint16_t>{0x0003, 0x1C20}));
  EXPECT_EQ(Answer(state, kSetPhoneNumber, {9, '1', 0xFF, 0xFF}), kSimpleAck);
  ASSERT_EQ(state.config.phoneNumbers.size(), 1u);
  EXPECT_EQ(state.config.phoneNumbers[0].primary, "1");
  EXPECT_EQ(state.config.phoneNumbers[0].secondary, "");
}
