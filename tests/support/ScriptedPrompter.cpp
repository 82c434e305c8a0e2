/*
 * Stands in for the user: a test queues replies, and each question the program asks takes the
 * front one and is recorded. The public question methods build a RecordedQuestion and pass it to
 * Next, directly for message boxes and through NextText for the rest. One mutex guards the
 * replies, the record and the typing switch. Replies are matched to questions by order alone, so a
 * test must queue them in the order the questions will come.
 */
#include "ScriptedPrompter.h"

namespace testsupport {

using Kind = RecordedQuestion::Kind;

ScriptedPrompter& ScriptedPrompter::Answer(int id) {
  std::lock_guard lock(mutex_);
  replies_.emplace_back(id);
  return *this;
}

ScriptedPrompter& ScriptedPrompter::AnswerText(std::string text) {
  std::lock_guard lock(mutex_);
  replies_.emplace_back(std::move(text));
  return *this;
}

// A path is queued as plain text, so AnswerText and AnswerPath are interchangeable.
ScriptedPrompter& ScriptedPrompter::AnswerPath(std::string path) { return AnswerText(std::move(path)); }

ScriptedPrompter& ScriptedPrompter::Cancel() {
  std::lock_guard lock(mutex_);
  replies_.emplace_back(Cancelled{});
  return *this;
}

ScriptedPrompter& ScriptedPrompter::TypeIntoTheField(bool typed) {
  std::lock_guard lock(mutex_);
  typedIntoTheField_ = typed;
  return *this;
}

// Returns a copy, so the caller can look through it while another thread goes on asking.
std::vector<RecordedQuestion> ScriptedPrompter::Questions() const {
  std::lock_guard lock(mutex_);
  return questions_;
}

std::vector<std::string> ScriptedPrompter::Messages() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> texts;
  for (const auto& q : questions_)
    if (q.kind == Kind::Message) texts.push_back(q.text);
  return texts;
}

std::size_t ScriptedPrompter::Unanswered() const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (const auto& q : questions_) n += q.answered ? 0 : 1;
  return n;
}

std::size_t ScriptedPrompter::Pending() const {
  std::lock_guard lock(mutex_);
  return replies_.size();
}

// Taking the reply and recording the question happen under one lock, so concurrent questions
// cannot swap replies or be recorded out of step with them. With an empty queue the question is
// still recorded, as unanswered, and the caller picks the fallback.
std::optional<ScriptedPrompter::Reply> ScriptedPrompter::Next(RecordedQuestion question) {
  std::lock_guard lock(mutex_);
  std::optional<Reply> reply;
  if (!replies_.empty()) {
    reply = std::move(replies_.front());
    replies_.pop_front();
  }
  question.answered = reply.has_value();
  questions_.push_back(std::move(question));
  return reply;
}

int ScriptedPrompter::MessageBox(const std::string& text, const std::string& caption, unsigned type) {
  return MessageBoxWithDetails(text, {}, caption, type);
}

int ScriptedPrompter::MessageBoxWithDetails(const std::string& text, const std::string& details,
                                            const std::string& caption, unsigned type) {
  RecordedQuestion q{Kind::Message, caption, text, platform::ButtonsOf(type), platform::IconOf(type),
                     platform::DefaultButtonOf(type), type};
  q.details = details;
  // Next gets a copy because the buttons and the default are needed again below.
  const auto reply = Next(q);
  // A queued text or cancel is used up here as well, but the box then returns its default button.
  if (reply && std::holds_alternative<int>(*reply)) return std::get<int>(*reply);
  // Unscripted: the default button, as a person pressing Enter would.
  int count = 0;
  const int* ids = platform::ResultIdsOf(q.buttons, &count);
  // defaultButton is an index into the ids of this button set, counted from 0, not a result id.
  return ids[q.defaultButton];
}

// A cancel, an empty queue and a reply that is a number all come back as nothing, which the
// callers pass on as a dismissed dialog.
std::optional<std::string> ScriptedPrompter::NextText(RecordedQuestion question) {
  const auto reply = Next(std::move(question));
  if (reply && std::holds_alternative<std::string>(*reply)) return std::get<std::string>(*reply);
  return std::nullopt;
}

std::optional<std::string> ScriptedPrompter::InputText(const platform::InputRequest& request) {
  RecordedQuestion question{Kind::Input, request.caption, request.prompt};
  question.initial = request.initial;
  question.maxLength = request.maxLength;
  std::optional<std::string> text = NextText(std::move(question));
  // Locked only after NextText has returned: Next takes the same mutex, which is not recursive.
  std::lock_guard lock(mutex_);
  // With a limit of 5, "abcdefg" comes back as "abcde"; a limit of 0 cuts nothing.
  if (text && typedIntoTheField_ && request.maxLength > 0 && text->size() > request.maxLength)
    text->resize(request.maxLength);
  return text;
}

namespace {

// The suggested file name goes into the question's text, the starting folder into its own field.
RecordedQuestion FileQuestion(RecordedQuestion::Kind kind, const platform::FileRequest& request) {
  RecordedQuestion question{kind, request.caption, request.initialName};
  question.folder = request.initialFolder;
  question.acceptLabel = request.acceptLabel;
  return question;
}

}  // namespace

std::optional<std::filesystem::path> ScriptedPrompter::OpenFile(const platform::FileRequest& request) {
  auto text = NextText(FileQuestion(Kind::OpenFile, request));
  if (!text) return std::nullopt;
  return std::filesystem::path(*text);
}

std::optional<std::filesystem::path> ScriptedPrompter::SaveFile(const platform::FileRequest& request) {
  auto text = NextText(FileQuestion(Kind::SaveFile, request));
  if (!text) return std::nullopt;
  return std::filesystem::path(*text);
}

std::optional<std::filesystem::path> ScriptedPrompter::ChooseFolder(const platform::FolderRequest& request) {
  // A folder question keeps its starting folder in the text; its folder field stays empty.
  auto text = NextText({Kind::Folder, request.caption, request.initialFolder.string()});
  if (!text) return std::nullopt;
  return std::filesystem::path(*text);
}

}  // namespace testsupport
