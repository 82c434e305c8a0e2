/*
 * Checks how message box flags are decoded and how a question reaches whoever answers it.
 * MessageBox and CurrentPrompter go to the prompter that a ScopedPrompter has installed for the
 * enclosing scope; with none installed, the box's default button answers. The ScriptedPrompter
 * tests queue answers first, then ask, then read back what was recorded, since an answer has to be
 * waiting before its question comes.
 */
#include <gtest/gtest.h>

#include <thread>

#include "ScriptedPrompter.h"
#include "platform/MessageBox.h"

using namespace platform;
using testsupport::ScriptedPrompter;

TEST(MessageBoxStyle, DecodesButtonsIconAndDefault) {
  struct Case {
    unsigned type;
    Buttons buttons;
    Icon icon;
    // Counted from zero, so MB_DEFBUTTON2 gives 1 and a type without a default flag gives 0.
    int defaultButton;
  } cases[] = {
      {MB_OK, Buttons::Ok, Icon::None, 0},
      {MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL, Buttons::YesNo, Icon::Question, 0},
      {MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION | MB_DEFBUTTON2, Buttons::AbortRetryIgnore, Icon::Exclamation, 1},
      {MB_YESNOCANCEL | MB_ICONSTOP | MB_DEFBUTTON3, Buttons::YesNoCancel, Icon::Stop, 2},
      {MB_OKCANCEL | MB_ICONINFORMATION, Buttons::OkCancel, Icon::Information, 0},
      {MB_RETRYCANCEL | MB_DEFBUTTON3, Buttons::RetryCancel, Icon::None, 0},  // no third button: first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(ButtonsOf(c.type), c.buttons);
    EXPECT_EQ(IconOf(c.type), c.icon);
    EXPECT_EQ(DefaultButtonOf(c.type), c.defaultButton);
  }
}

// These are the Win32 numbers, so code that passes a result on as a plain int keeps its meaning.
TEST(MessageBoxStyle, ResultIdsKeepTheirValues) {
  EXPECT_EQ(IDOK, 1);
  EXPECT_EQ(IDCANCEL, 2);
  EXPECT_EQ(IDABORT, 3);
  EXPECT_EQ(IDRETRY, 4);
  EXPECT_EQ(IDIGNORE, 5);
  EXPECT_EQ(IDYES, 6);
  EXPECT_EQ(IDNO, 7);
}

TEST(Prompter, WithoutAPrompterTheDefaultButtonAnswers) {
  // The second button of a Yes/No box is No, hence IDNO; a text request has no button to fall back
  // on and comes back empty.
  EXPECT_EQ(MessageBox("q", "c", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_FALSE(CurrentPrompter().InputText({"c", "p", "x", 0}).has_value());
}

// A prompter that only knows plain boxes shows the details after the text;
// without details a box is a plain one.
TEST(Prompter, DetailsWithoutAPlaceOfTheirOwnFollowTheText) {
  // Overrides only the MessageBox without details, so a call with details must be folded into the
  // text before it arrives here: text, a blank line, then the details.
  class Plain final : public Prompter {
   public:
    int MessageBox(const std::string& text, const std::string&, unsigned) override {
      texts.push_back(text);
      return IDOK;
    }
    std::optional<std::string> InputText(const InputRequest&) override { return std::nullopt; }
    std::optional<std::filesystem::path> OpenFile(const FileRequest&) override { return std::nullopt; }
    std::optional<std::filesystem::path> SaveFile(const FileRequest&) override { return std::nullopt; }
    std::optional<std::filesystem::path> ChooseFolder(const FolderRequest&) override { return std::nullopt; }
    std::vector<std::string> texts;
  } plain;
  ScopedPrompter installed(plain);
  EXPECT_EQ(MessageBox("Ten values\nand 2 more", "Upload", MB_OK, "one\ntwo"), IDOK);
  EXPECT_EQ(MessageBox("No details", "Upload", MB_OK, ""), IDOK);
  EXPECT_EQ(plain.texts, (std::vector<std::string>{"Ten values\nand 2 more\n\none\ntwo", "No details"}));
}

TEST(ScriptedPrompter, RecordsAMessagesDetails) {
  ScriptedPrompter prompter;
  ScopedPrompter installed(prompter);
  prompter.Answer(IDCANCEL);
  EXPECT_EQ(MessageBox("Text", "Caption", MB_OKCANCEL | MB_ICONWARNING, "every line"), IDCANCEL);
  // Nothing is scripted for this box, yet it is recorded as the second question.
  MessageBox("Plain", "Caption", MB_OK, "");
  const auto questions = prompter.Questions();
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0].text, "Text");
  EXPECT_EQ(questions[0].details, "every line");
  // MB_ICONWARNING and MB_ICONEXCLAMATION are the same flag value, so either decodes to
  // Exclamation.
  EXPECT_EQ(questions[0].icon, Icon::Exclamation);
  EXPECT_EQ(questions[1].details, "");
}

TEST(ScriptedPrompter, AnswersAWorkerThreadAndRecordsTheQuestion) {
  ScriptedPrompter prompter;
  ScopedPrompter installed(prompter);
  prompter.Answer(IDNO);

  int answer = 0;
  std::thread worker([&] {
    answer = MessageBox("Korvane is already running.\nContinue?", "Tarnell Korvane32",
                        MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL);
  });
  // The join makes the worker's write to the plain int visible here, and shows that the answer
  // needs no help from the blocked main thread.
  worker.join();

  EXPECT_EQ(answer, IDNO);
  const auto questions = prompter.Questions();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].caption, "Tarnell Korvane32");
  EXPECT_EQ(questions[0].text, "Korvane is already running.\nContinue?");
  EXPECT_EQ(questions[0].buttons, Buttons::YesNo);
  EXPECT_EQ(questions[0].icon, Icon::Question);
  EXPECT_EQ(questions[0].defaultButton, 0);
  EXPECT_TRUE(questions[0].answered);
}

TEST(ScriptedPrompter, AnswersInOrderAndFlagsUnscriptedQuestions) {
  ScriptedPrompter prompter;
  ScopedPrompter installed(prompter);
  prompter.Answer(IDRETRY).AnswerText("7").Cancel();

  EXPECT_EQ(MessageBox("fail", "Download", MB_ABORTRETRYIGNORE), IDRETRY);
  EXPECT_EQ(CurrentPrompter().InputText({"RTU", "Number", "", 3}), std::optional<std::string>("7"));
  FileRequest open;
  open.caption = "Open";
  open.filter = "*.sdb|*.sdb";
  EXPECT_FALSE(CurrentPrompter().OpenFile(open).has_value());
  // Cancel counts as a scripted answer, so the file request that returned nothing is not
  // unanswered.
  EXPECT_EQ(prompter.Unanswered(), 0u);

  // The script is used up, so the default button answers: the third of Abort, Retry, Ignore.
  EXPECT_EQ(MessageBox("again", "Download", MB_ABORTRETRYIGNORE | MB_DEFBUTTON3), IDIGNORE);
  EXPECT_EQ(prompter.Unanswered(), 1u);
  // Only message boxes are listed; the text and file requests between them leave no entry.
  EXPECT_EQ(prompter.Messages(), (std::vector<std::string>{"fail", "again"}));
}
