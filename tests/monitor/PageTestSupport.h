#pragma once
// What the module page tests share: a page of one kind against the
// simulated RTU over a real link, with a hand-ticked timer, a user of a
// chosen access level and a scripted prompter; and lookups into what a
// poll drew.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "FakePollTimer.h"
#include "LinkFixture.h"
#include "ScriptedPrompter.h"
#include "monitor/ModulePage.h"
#include "platform/Prompter.h"
#include "shell/ISecurityAccess.h"

namespace monitortest {

inline constexpr Korvane32::Colour kFace = Korvane32::Rgb(212, 208, 200);

struct FixedLevel : Korvane32::ISecurityAccess {
  int level = 0;
  int GetAccessLevel() const override { return level; }
  std::string GetUserName() const override { return "user"; }
  std::string GetUserCredential() const override { return "secret"; }
};

// The text drawn with its top-left corner at (x, y) (the last one there).
inline std::optional<std::string> TextAt(const Korvane32::DisplayList& list, int x, int y) {
  for (auto item = list.rbegin(); item != list.rend(); ++item)
    if ((item->kind == Korvane32::DisplayItem::Kind::kTextOut || item->kind == Korvane32::DisplayItem::Kind::kText) &&
        item->rect.left == x && item->rect.top == y)
      return item->text;
  return std::nullopt;
}

// The last item of `kind` whose rectangle starts at (x, y).
inline std::optional<Korvane32::DisplayItem> ItemAt(const Korvane32::DisplayList& list,
                                                    Korvane32::DisplayItem::Kind kind, int x, int y) {
  for (auto item = list.rbegin(); item != list.rend(); ++item)
    if (item->kind == kind && item->rect.left == x && item->rect.top == y) return *item;
  return std::nullopt;
}

inline bool Drew(const Korvane32::DisplayList& list, const std::string& text) {
  return std::any_of(list.begin(), list.end(), [&](const Korvane32::DisplayItem& item) { return item.text == text; });
}

// A page of class `Page` in `slot`, built on demand (some pages talk to the
// RTU while they are constructed).
template <typename Page>
class PageFixture : public testing::Test {
 protected:
  PageFixture() {
    link.link->SetRtuAddress(1);
    link.link->SetRepeatMs(500);
  }

  Page& Open(std::uint8_t type, int slot = 3, std::uint8_t version = 0, int resourceId = 0) {
    args = {&security, slot, resourceId, type, version};
    page = std::make_unique<Page>(linkPoller, timer, args, kFace);
    return *page;
  }
  void SetWords(int slot, std::vector<std::uint16_t> words) {
    link.sim.WithState([&](rtusim::RtuState& s) { s.monitor.moduleSlots[slot].words = std::move(words); });
  }
  void Tick() { page->EvTimer(Korvane32::kModulePageTimer); }
  // Frames received with `code`, from the destination byte to the last data byte.
  std::vector<rtusim::Bytes> Sent(std::uint8_t code) const {
    std::vector<rtusim::Bytes> frames;
    for (const auto& frame : link.sim.Received())
      if (frame.bytes.size() > 8 && frame.bytes[6] == code)
        frames.emplace_back(frame.bytes.begin() + 1, frame.bytes.end() - 2);
    return frames;
  }
  // The data bytes of the frames received with `code`.
  std::vector<rtusim::Bytes> SentData(std::uint8_t code) const {
    std::vector<rtusim::Bytes> data;
    for (const auto& frame : Sent(code)) data.emplace_back(frame.begin() + 6, frame.end());
    return data;
  }
  std::uint16_t Register(std::uint16_t address) {
    std::uint16_t value = 0;
    link.sim.WithState([&](rtusim::RtuState& s) {
      const auto found = s.config.words.find(address);
      value = found == s.config.words.end() ? 0 : found->second;
    });
    return value;
  }
  const Korvane32::DisplayList& Drawn() const { return page->LastPoll(); }

  commstest::LinkToSimulator link;
  Korvane32::LinkPoller linkPoller{*link.link};  // each poll waits for its reply at once
  FakePollTimer timer;
  FixedLevel security;
  Korvane32::ModulePageArgs args;
  std::unique_ptr<Page> page;
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter installed{prompter};
};

}  // namespace monitortest
