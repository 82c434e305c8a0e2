/*
 * Maps command ids to handlers, keeping an absent id distinct from one held but disabled.
 */
#include "shell/ResponseTable.h"

namespace Korvane32 {

void ResponseTable::Add(int id, Handler handler, Enabler enabler) {
  // Replaces both parts for a repeated id, so omitting the enabler drops the old one.
  entries_[id] = Entry{std::move(handler), std::move(enabler)};
}

void ResponseTable::Remove(int id) { entries_.erase(id); }

bool ResponseTable::Handles(int id) const { return entries_.count(id) != 0; }

std::optional<bool> ResponseTable::IsEnabled(int id) const {
  const auto found = entries_.find(id);
  if (found == entries_.end()) return std::nullopt;
  // Tested for emptiness first, since calling an empty std::function throws.
  return !found->second.enabler || found->second.enabler();
}

bool ResponseTable::Dispatch(int id) const {
  const auto found = entries_.find(id);
  if (found == entries_.end()) return false;
  // Copied first: a handler may replace its own entry while it runs.
  const Entry entry = found->second;
  if ((!entry.enabler || entry.enabler()) && entry.handler) entry.handler();
  // Also true when disabled or without a handler: the id is still held.
  return true;
}

}  // namespace Korvane32
