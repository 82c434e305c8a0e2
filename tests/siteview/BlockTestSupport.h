#pragma once
// Shared by the tests of the port and directory blocks: a download context
// with a scripted exchange to route (7, 3) from PC 254, the scripted
// prompter installed and the log captured.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "CommsTestSupport.h"
#include "DownloadTestSupport.h"
#include "ScriptedPrompter.h"
#include "comms/RtuRequest.h"

namespace blocktest {

using Bytes = std::vector<std::uint8_t>;

// Frame bytes from the destination on, without the CRC.
Bytes FrameBytes(const Korvane32::RtuRequest& request);
// Frame bytes of a request to (7, 3) from 254 with `functionCode` and `data`.
Bytes ExpectedFrame(std::uint8_t functionCode, const Bytes& data);
Bytes Text(const char* text);
Bytes Concat(std::initializer_list<Bytes> parts);

constexpr Korvane32::RtuRoute kRoute{7, 3};
constexpr int kSource = 254;

class BlockTest : public testing::Test {
 protected:
  BlockTest();
  // Every port unused, no side records: a site that sends the bare blocks.
  void ClearPorts();

  commstest::LogCapture log;
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter scope{prompter};
  downloadtest::ScriptedExchange x;
  korvaneSiteDocument& site = x.site;
  Korvane32::ConfigDownloadContext& context = x.context;
};

}  // namespace blocktest
