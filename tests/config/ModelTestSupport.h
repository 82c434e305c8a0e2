#pragma once
// Driving a dialog model as a user would: typing into fields by control id
// and choosing list entries by their text.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "config/ConfigDialogModel.h"

namespace configtest {

// Field texts typed, by control id.
using Typed = std::initializer_list<std::pair<int, const char*>>;

inline void Type(Korvane32::ConfigDialogModel& model, Typed fields) {
  for (const auto& [id, text] : fields) model.SetText(id, text);
}

// How a text reaches an edit: key by key (the dialog sees each longer part
// of it, as the edit reports every key) or pasted whole.
enum class Entry { Keys, Paste };
constexpr Entry kEntries[] = {Entry::Keys, Entry::Paste};

inline void Enter(Korvane32::ConfigDialogModel& model, int id, std::string_view text, Entry entry) {
  if (entry == Entry::Paste) return model.SetText(id, text);
  model.SetText(id, "");
  for (std::size_t typed = 1; typed <= text.size(); ++typed) model.SetText(id, text.substr(0, typed));
}

inline const char* EntryName(Entry entry) { return entry == Entry::Keys ? "typed" : "pasted"; }

inline void Choose(Korvane32::ConfigDialogModel& model, int id, const std::string& item) {
  ASSERT_TRUE(model.SelectItem(id, item)) << "no entry \"" << item << "\" in list " << id;
}

// The refusal as one comparable text: message | caption | focus.
inline std::string Describe(const Korvane32::Refusal& refusal) {
  if (!refusal) return "accepted";
  return refusal->message + " | " + refusal->caption + " | " + std::to_string(refusal->focus);
}

inline std::string Refused(const std::string& message, const std::string& caption, int focus) {
  return message + " | " + caption + " | " + std::to_string(focus);
}

}  // namespace configtest
