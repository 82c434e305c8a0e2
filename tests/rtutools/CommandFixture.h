#pragma once
// A direct command's surroundings in a test: the link to the simulated RTU
// (TCP or the serial road), a scripted prompter, the logged-in user and the
// open-window state, and the requests the RTU received.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LinkFixture.h"
#include "comms/LinkPoller.h"
#include "ScriptedPrompter.h"
#include "platform/Prompter.h"
#include "rtutools/DirectCommand.h"

namespace rtutoolstest {

struct User : Korvane32::ISecurityAccess {
  int level = 1;
  std::string name = "engineer";
  std::string credential = "s3cret";
  int GetAccessLevel() const override { return level; }
  std::string GetUserName() const override { return name; }
  std::string GetUserCredential() const override { return credential; }
};

class CommandFixture {
 public:
  explicit CommandFixture(commstest::Road road = commstest::Road::kTcp) : link(road) {
    link.link->SetRtuAddress(0);
  }

  Korvane32::RtuCommandContext Context() {
    return {*link.link, user, [this] { return noViews; }};
  }
  // Frames the RTU received with this function code, from the destination
  // byte to the last data byte.
  std::vector<rtusim::Bytes> Sent(std::uint8_t code) const {
    std::vector<rtusim::Bytes> frames;
    for (const auto& frame : link.sim.Received())
      if (frame.bytes.size() > 8 && frame.bytes[6] == code)
        frames.emplace_back(frame.bytes.begin() + 1, frame.bytes.end() - 2);
    return frames;
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (const auto& q : prompter.Questions()) captions.push_back(q.caption);
    return captions;
  }

  commstest::LinkToSimulator link;
  Korvane32::LinkPoller linkPoller{*link.link};  // each poll waits for its reply at once
  User user;
  bool noViews = true;
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter installed{prompter};
};

}  // namespace rtutoolstest
