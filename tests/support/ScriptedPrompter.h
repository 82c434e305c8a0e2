#pragma once
// A prompter for tests: records every question and answers from a queue.
// Thread-safe, so a worker's questions are recorded in the order asked.
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/Prompter.h"

namespace testsupport {

struct RecordedQuestion {
  enum class Kind { Message, Input, OpenFile, SaveFile, Folder } kind;
  std::string caption;
  std::string text;  // message text or input prompt
  platform::Buttons buttons = platform::Buttons::Ok;
  platform::Icon icon = platform::Icon::None;
  int defaultButton = 0;
  unsigned type = 0;  // the raw message box style
  bool answered = true;  // false when the queue was empty
  // File dialogs: the folder they start in and their accept button's text.
  std::filesystem::path folder{};
  std::string acceptLabel{};
  std::string initial{};   // an input question's starting text
  std::size_t maxLength = 0;  // the characters an input question's field holds; 0: no limit
  std::string details{};   // a message's details, shown on request
};

class ScriptedPrompter final : public platform::Prompter {
 public:
  // Queue answers: a result id for message boxes, text or a path (or
  // Cancel()) for the other questions.
  ScriptedPrompter& Answer(int id);
  ScriptedPrompter& AnswerText(std::string text);
  ScriptedPrompter& AnswerPath(std::string path);
  ScriptedPrompter& Cancel();
  // Answers to an input question are typed into its field: what its limit
  // does not hold is lost, as in the real field (off by default).
  ScriptedPrompter& TypeIntoTheField(bool typed = true);

  std::vector<RecordedQuestion> Questions() const;
  // Message texts only, in order.
  std::vector<std::string> Messages() const;
  std::size_t Unanswered() const;
  std::size_t Pending() const;

  int MessageBox(const std::string& text, const std::string& caption, unsigned type) override;
  int MessageBoxWithDetails(const std::string& text, const std::string& details, const std::string& caption,
                            unsigned type) override;
  std::optional<std::string> InputText(const platform::InputRequest& request) override;
  std::optional<std::filesystem::path> OpenFile(const platform::FileRequest& request) override;
  std::optional<std::filesystem::path> SaveFile(const platform::FileRequest& request) override;
  std::optional<std::filesystem::path> ChooseFolder(const platform::FolderRequest& request) override;

 private:
  struct Cancelled {};
  using Reply = std::variant<int, std::string, Cancelled>;
  std::optional<Reply> Next(RecordedQuestion question);
  std::optional<std::string> NextText(RecordedQuestion question);

  mutable std::mutex mutex_;
  std::deque<Reply> replies_;
  std::vector<RecordedQuestion> questions_;
  bool typedIntoTheField_ = false;
};

// Hands every question to `to`; a test's prompter derives from it and
// answers the questions it cares about itself.
class ForwardingPrompter : public platform::Prompter {
 public:
  explicit ForwardingPrompter(platform::Prompter& to) : to(to) {}

  int MessageBox(const std::string& text, const std::string& caption, unsigned type) override {
    return to.MessageBox(text, caption, type);
  }
  int MessageBoxWithDetails(const std::string& text, const std::string& details, const std::string& caption,
                            unsigned type) override {
    return to.MessageBoxWithDetails(text, details, caption, type);
  }
  std::optional<std::string> InputText(const platform::InputRequest& request) override { return to.InputText(request); }
  std::optional<std::filesystem::path> OpenFile(const platform::FileRequest& request) override {
    return to.OpenFile(request);
  }
  std::optional<std::filesystem::path> SaveFile(const platform::FileRequest& request) override {
    return to.SaveFile(request);
  }
  std::optional<std::filesystem::path> ChooseFolder(const platform::FolderRequest& request) override {
    return to.ChooseFolder(request);
  }

 private:
  platform::Prompter& to;
};

}  // namespace testsupport
