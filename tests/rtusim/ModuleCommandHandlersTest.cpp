// The simulated RTU's module commands: kept in order, the module-wide pair
// becomes the slot's setting, which the setting query reports.
#include <gtest/gtest.h>

#include "ModuleCommandHandlers.h"

namespace rtusim {
namespace {

Bytes Frame(std::uint8_t code, const Bytes& data) {
  Bytes frame{0xAE, 1, static_cast<std::uint8_t>(8 + data.size()), 254, 0, 0, code};
  frame.insert(frame.end(), data.begin(), data.end());
  frame.push_back(0);
  frame.push_back(0);  // the CRC, already checked by the simulator
  return frame;
}

TEST(ModuleCommandHandlers, TheModuleWidePairIsTheSlotsSettingAndTheQueryReportsIt) {
  HandlerTable table = DefaultHandlers();
  RtuState state;
  const auto ack = table[kIOModuleMessage](Frame(38, {4, 0x0E, 0, 3, 0x09, 0x24, 0x6D, 0xB6}), state);
  ASSERT_TRUE(ack);
  EXPECT_EQ(ack->functionCode, kSimpleAck);
  EXPECT_EQ(state.moduleCommands.commands.size(), 1u);
  const auto reply =
      table[kSendIOModuleCommand](Frame(53, {0x00, 0x05, 0x08, 4, 0x0E, 0x00, 0x04, 0, 0, 0, 0}), state);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->functionCode, kReplyIOmodule);
  EXPECT_EQ(reply->data, (Bytes{0x00, 0x05, 0x09, 0x24, 0x6D, 0xB6}));
}

TEST(ModuleCommandHandlers, MalformedCommandsAreRefused) {
  HandlerTable table = DefaultHandlers();
  RtuState state;
  EXPECT_EQ(table[kIOModuleMessage](Frame(38, {4, 0x0E, 0}), state)->functionCode, kNegativeAck);
  EXPECT_EQ(table[kSendIOModuleCommand](Frame(53, {0x00}), state)->functionCode, kNegativeAck);
  EXPECT_TRUE(state.moduleCommands.commands.empty());
}

}  // namespace
}  // namespace rtusim
