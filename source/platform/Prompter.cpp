#include "Prompter.h"

#include <atomic>

#include "MessageBox.h"

namespace platform {
namespace {

class SilentPrompter final : public Prompter {
 public:
  int MessageBox(const std::string&, const std::string&, unsigned type) override {
    int count = 0;
    const int* ids = ResultIdsOf(ButtonsOf(type), &count);
    // DefaultButtonOf keeps its index within the same button set, so this lookup stays inside the
    // array.
    return ids[DefaultButtonOf(type)];
  }
  std::optional<std::string> InputText(const InputRequest&) override { return std::nullopt; }
  std::optional<std::filesystem::path> OpenFile(const FileRequest&) override { return std::nullopt; }
  std::optional<std::filesystem::path> SaveFile(const FileRequest&) override { return std::nullopt; }
  std::optional<std::filesystem::path> ChooseFolder(const FolderRequest&) override { return std::nullopt; }
};

SilentPrompter silent;
// Null stands for the silent prompter, so SetPrompter can return null as the previous one and take
// it back later.
std::atomic<Prompter*> current{nullptr};

}  // namespace

int Prompter::MessageBoxWithDetails(const std::string& text, const std::string& details, const std::string& caption,
                                    unsigned type) {
  return MessageBox(details.empty() ? text : text + "\n\n" + details, caption, type);
}

Prompter& CurrentPrompter() {
  // Loaded once, so the test and the use see the same pointer even if another thread swaps it.
  Prompter* p = current.load();
  return p ? *p : silent;
}

Prompter* SetPrompter(Prompter* prompter) { return current.exchange(prompter); }

}  // namespace platform
