#pragma once
// The messages one read of a file raises. A damaged or hostile file could
// raise one on every line, each a modal box; so every kind of message is
// shown (and logged) at most kShownPerKind times per read, the rest are only
// counted, and the counts are logged when the read ends.
#include <map>
#include <string>
#include <string_view>

namespace Korvane32 {

class ReaderMessages {
 public:
  static constexpr int kShownPerKind = 5;

  // `caption` and `boxType` (platform::MB_... flags) of every box shown.
  ReaderMessages(std::string caption, unsigned boxType);
  // Logs how many messages of each kind were held back.
  ~ReaderMessages();
  ReaderMessages(const ReaderMessages&) = delete;
  ReaderMessages& operator=(const ReaderMessages&) = delete;

  // Shows `text` in a message box, then logs it at INFO level. `kind` groups
  // the messages that differ only in a number or a name.
  void Show(std::string_view kind, const std::string& text);
  // Logs `text` at INFO level without a box, under the same limit.
  void Log(std::string_view kind, const std::string& text);

 private:
  // True while `kind` is still under its limit; counts it either way.
  bool Admit(std::string_view kind);

  std::string caption;
  unsigned boxType;
  std::map<std::string, int, std::less<>> counts;
};

}  // namespace Korvane32
