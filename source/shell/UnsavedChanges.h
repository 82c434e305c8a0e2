#pragma once
// The question a document window asks before it closes with unsaved changes.

#include <functional>
#include <string>

// Asked at every access level: a user who may not save is still told that the
// changes are about to be lost. Yes saves (a failed save keeps the window open),
// No discards, Cancel keeps the window open. Returns whether the window may close.
bool MayCloseWithChanges(bool modified, const std::string& question, const std::string& caption,
                         const std::function<bool()>& save);
