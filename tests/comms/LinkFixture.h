#pragma once
// A link talking to the simulated RTU over loopback TCP or over a
// pseudo-terminal pair, with recorders on its observers. The link runs on
// simulated time: a reply deadline passes when the RTU has done with a
// request without answering it whole, never because the machine was slow.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>

#include "CommsTestSupport.h"
#include "Simulator.h"
#include "comms/KorvaneV2Comms.h"

namespace commstest {

enum class Road { kTcp, kSerial };

inline const char* Name(Road road) { return road == Road::kTcp ? "Tcp" : "Serial"; }
// Test names and parameter texts come from the case, never from its bytes.
inline void PrintTo(Road road, std::ostream* out) { *out << Name(road); }

inline std::string RoadName(const ::testing::TestParamInfo<Road>& info) { return Name(info.param); }

class LinkToSimulator {
 public:
  static constexpr int kReplyTimeoutMs = 150;
  static constexpr std::size_t kCodeAt = 6;  // a frame's function code, after its start byte

  explicit LinkToSimulator(Road road = Road::kTcp) : road(road) {
    sim.OnIdle([this] { time.Wake(); });
    if (road == Road::kTcp) {
      link = std::make_unique<korvaneV2Comms>(std::make_shared<FakePorts>(std::vector<std::string>{}));
      link->SetIpAddress("127.0.0.1");
      link->SetTcpPort(sim.ListenTcp());
    } else {
      const std::string pty = sim.OpenPty();
      link = std::make_unique<korvaneV2Comms>(std::make_shared<FakePorts>(std::vector<std::string>{pty}));
      link->SetPortNumber(1);
      link->SetBaudRate(9600);
    }
    link->SetPcAddress(254);
    link->SetTimeoutSeconds(1);
    link->SetReplyTimeoutMs(kReplyTimeoutMs);
    link->UseTime(time);
    link->gadgetNotifier.Subscribe(&pictures);
    link->analyserNotifier.Subscribe(&analyser);
  }

  // The status request to `rtu` in txFrame, exchanged into rxFrame.
  bool Status(unsigned flags = 0, int rtu = 0) {
    const std::uint8_t request[] = {static_cast<std::uint8_t>(rtu), 8, 254, 0, 0, 34};
    std::memcpy(link->txFrame, request, sizeof request);
    return link->ConverseWait(link->txFrame, 6, link->rxFrame, flags);
  }

  std::vector<rtusim::Bytes> FramesReceived() const {
    std::vector<rtusim::Bytes> frames;
    for (const auto& frame : sim.Received()) frames.push_back(frame.bytes);
    return frames;
  }
  // Those of them with function code `code` (an acknowledgement's is 0).
  std::vector<rtusim::Bytes> FramesReceived(std::uint8_t code) const {
    std::vector<rtusim::Bytes> frames;
    for (const auto& frame : sim.Received())
      if (frame.bytes.size() > kCodeAt && frame.bytes[kCodeAt] == code) frames.push_back(frame.bytes);
    return frames;
  }

  ~LinkToSimulator() {
    sim.OnIdle(nullptr);
    EXPECT_EQ(time.Stalls(), 0) << "the link waited on a deadline while the simulated RTU was busy";
  }

  Road road;
  // Before the simulator, whose thread wakes its waiters until it is joined.
  SimulatedLinkTime time{[this] { return sim.Idle(); }};
  rtusim::Simulator sim;
  std::unique_ptr<korvaneV2Comms> link;
  GadgetRecorder pictures;
  AnalyserRecorder analyser;
};

}  // namespace commstest
