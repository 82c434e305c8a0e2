// The ROM monitor's answers as the firmware downloads read them: only whole
// answers count, short or cut ones never, and the installed text may start
// at either of its two places.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtutools/RomMonitor.h"

using namespace Korvane32;

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// 28 bytes with "Download Successful" from index `at`.
std::string Installed(std::size_t at) {
  // The phrase is 19 characters long, so the overwrite keeps the answer at 28 bytes for any `at`
  // up to 9. With 4 it fills indexes 4 to 22 and leaves blanks on both sides.
  std::string answer(28, ' ');
  answer.replace(at, 19, "Download Successful");
  return answer;
}

struct AnswerCase {
  const char* what;
  std::string answer;
  bool prompt;
  bool ramCleared;
  bool installedClassic;
  bool installedCompact;
};

// Each row goes through all the readers, so it also shows that an answer meant for one is not
// taken by another.
class RomMonitorAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(RomMonitorAnswers, ReadAsTheDownloadsNeedThem) {
  const AnswerCase& c = GetParam();
  const auto bytes = Bytes(c.answer);
  EXPECT_EQ(IsMonitorPrompt(bytes), c.prompt) << c.what;
  EXPECT_EQ(IsRamClearDone(bytes), c.ramCleared) << c.what;
  EXPECT_EQ(SaysImageInstalled(bytes, false), c.installedClassic) << c.what;
  EXPECT_EQ(SaysImageInstalled(bytes, true), c.installedCompact) << c.what;
}

// The cut row still holds the whole phrase: 27 bytes with the text at indexes 4 to 22. Only its
// length can make it fail, which pins the rule that a short answer does not count even when its
// text is complete.
INSTANTIATE_TEST_SUITE_P(
    Table, RomMonitorAnswers,
    ::testing::Values(AnswerCase{"nothing arrived", "", false, false, false, false},
                      AnswerCase{"prompt", "\r\n.", true, false, false, false},
                      AnswerCase{"prompt without its dot", "\r\n>", false, false, false, false},
                      AnswerCase{"RAM fill done", "\n.", false, true, false, false},
                      AnswerCase{"dot too early for the prompt", ".\r\n", false, false, false, false},
                      AnswerCase{"compact installed", "A", false, false, false, true},
                      AnswerCase{"compact refused", "N", false, false, false, false},
                      AnswerCase{"text at the 5th byte", Installed(4), false, false, true, false},
                      AnswerCase{"text at the 6th byte", Installed(5), false, false, true, false},
                      AnswerCase{"text at the 7th byte", Installed(6), false, false, false, false},
                      AnswerCase{"answer cut short", Installed(4).substr(0, 27), false, false, false, false}));

// Index 20 exists in the 24-byte answer too, yet it must give no identity. The '0' filling differs
// from the '8', so reading a neighbouring byte would show.
TEST(RomMonitorAnswers, IdentityIsThe21stOfAWholeAnswer) {
  std::string answer(25, '0');
  answer[20] = '8';
  EXPECT_EQ(IdentityInAnswer(Bytes(answer)), std::uint8_t{'8'});
  EXPECT_EQ(IdentityInAnswer(Bytes(answer.substr(0, 24))), std::nullopt);
  EXPECT_EQ(IdentityInAnswer({}), std::nullopt);
}

}  // namespace
