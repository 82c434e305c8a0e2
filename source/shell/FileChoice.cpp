/*
 * Asks the current prompter for a file to open, with a default extension taken from the filter
 * text.
 */
#include "shell/FileChoice.h"

#include "platform/Prompter.h"

std::optional<std::string> ChooseExistingFile(const std::string& filter) {
  platform::FileRequest request;
  request.filter = filter;
  // The first pattern, "*.hex" of "Firmware (*.hex)|*.hex|...", gives the default extension.
  const std::size_t bar = filter.find('|');
  if (bar != std::string::npos) {
    std::string pattern = filter.substr(bar + 1);
    // Of "*.hex;*.h86|..." only "*.hex" is left, which gives the extension "hex".
    pattern = pattern.substr(0, pattern.find_first_of(";|"));
    if (pattern.rfind("*.", 0) == 0) request.defaultExtension = pattern.substr(2);
  }
  const auto chosen = platform::CurrentPrompter().OpenFile(request);
  if (!chosen) return std::nullopt;
  return chosen->string();
}
