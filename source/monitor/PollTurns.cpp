#include "monitor/PollTurns.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "monitor/PollingWindow.h"

namespace Korvane32 {

namespace {

std::mutex registryMutex;
std::map<const korvaneV2Comms*, std::weak_ptr<PollTurns>> registry;

}  // namespace

std::shared_ptr<PollTurns> PollTurns::Of(const korvaneV2Comms& link) {
  std::lock_guard lock(registryMutex);
  std::weak_ptr<PollTurns>& entry = registry[&link];
  std::shared_ptr<PollTurns> turns = entry.lock();
  if (!turns) {
    turns.reset(new PollTurns(&link));
    entry = turns;
  }
  return turns;
}

PollTurns::~PollTurns() {
  std::lock_guard lock(registryMutex);
  auto entry = registry.find(link);
  // A link made again at the same address may have new turns already.
  if (entry != registry.end() && entry->second.expired()) registry.erase(entry);
}

bool PollTurns::MustWait(const PollingWindow& window) const {
  return pollsOut > 0 || (!line.empty() && line.front() != &window);
}

void PollTurns::Wait(PollingWindow& window) {
  if (!Waiting(window)) line.push_back(&window);
}

bool PollTurns::Waiting(const PollingWindow& window) const {
  return std::find(line.begin(), line.end(), &window) != line.end();
}

void PollTurns::Leave(const PollingWindow& window) { std::erase(line, &window); }

void PollTurns::Send(PollHalves poll) {
  ++pollsOut;
  if (gathering) {
    gathering->push_back(std::move(poll));
    return;
  }
  ThePollRunner().Run(std::move(poll.exchange), std::move(poll.done));
}

void PollTurns::ServeNext() {
  if (pollsOut > 0 || gathering) return;
  // A window served may start no poll at all (no longer in front, polling
  // suspended, a poll of its own on this thread): the next one is served then.
  std::vector<PollHalves> turn;
  gathering = &turn;
  while (!line.empty()) {
    PollingWindow* window = line.front();
    line.pop_front();
    window->TakeTurn();
  }
  gathering = nullptr;
  if (!turn.empty()) ThePollRunner().RunInTurn(std::move(turn));
}

void PollTurns::ServeSoon() {
  if (pollsOut > 0 || serveAsked) return;
  serveAsked = true;
  ThePollRunner().Soon([weak = weak_from_this()] {
    if (std::shared_ptr<PollTurns> turns = weak.lock()) {
      turns->serveAsked = false;
      turns->ServeNext();
    }
  });
}

}  // namespace Korvane32
