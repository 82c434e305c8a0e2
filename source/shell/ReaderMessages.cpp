/*
 * Show and Log both pass through Admit, which counts in one map keyed by kind; the destructor
 * reads that map to report what was held back.
 */
#include "shell/ReaderMessages.h"

#include "platform/MessageBox.h"
#include "shell/ProgramLogger.h"

namespace Korvane32 {

ReaderMessages::ReaderMessages(std::string caption, unsigned boxType)
    : caption(std::move(caption)), boxType(boxType) {}

ReaderMessages::~ReaderMessages() {
  for (const auto& [kind, count] : counts)
    if (count > kShownPerKind)
      KLOG_INFO(count - kShownPerKind << " more messages not shown: " << kind);
}

// Counting goes on past the limit: after seven messages of one kind, five were admitted and the
// destructor reports 2 more.
bool ReaderMessages::Admit(std::string_view kind) {
  auto entry = counts.find(kind);
  if (entry == counts.end()) entry = counts.emplace(std::string(kind), 0).first;
  return ++entry->second <= kShownPerKind;
}

void ReaderMessages::Show(std::string_view kind, const std::string& text) {
  if (!Admit(kind)) return;
  platform::MessageBox(text, caption, boxType);
  KLOG_INFO(text);
}

void ReaderMessages::Log(std::string_view kind, const std::string& text) {
  if (Admit(kind)) KLOG_INFO(text);
}

}  // namespace Korvane32
