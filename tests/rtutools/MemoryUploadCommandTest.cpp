// The memory upload command against the simulated RTU: its three questions,
// the dump files in the data folder, and names that would leave it.
#include <gtest/gtest.h>

#include <filesystem>

#include "CommandFixture.h"
#include "TempFolder.h"
#include "rtutools/MemoryUploadCommand.h"

using namespace Korvane32;
using rtutoolstest::CommandFixture;

namespace {

constexpr std::uint8_t kRequestFile = 71;

class MemoryUploadCommand : public CommandFixture, public testing::Test {
 protected:
  std::vector<std::string> Prompts() const {
    std::vector<std::string> prompts;
    for (const auto& q : prompter.Questions())
      if (q.kind == testsupport::RecordedQuestion::Kind::Input) prompts.push_back(q.text);
    return prompts;
  }
  testsupport::TempFolder data;
};

}  // namespace

TEST_F(MemoryUploadCommand, DumpsTheMemoryIntoTheDataFolder) {
  commstest::LogCapture log;
  prompter.AnswerText("10000").AnswerText("2").AnswerText("dump");
  CmUploadMemory(*link.link, data.path().string());

  EXPECT_EQ(Prompts(), (std::vector<std::string>{"Enter Start Address (in hex): ", "Enter memory size (in Kbytes): ",
                                                 "Enter Filename: "}));
  EXPECT_EQ(prompter.Questions()[0].caption, "Upload memory");
  EXPECT_TRUE(std::filesystem::exists(data / "dump.TXT"));
  ASSERT_TRUE(std::filesystem::exists(data / "dump.BIN"));
  EXPECT_EQ(std::filesystem::file_size(data / "dump.BIN"), 2048u);
  EXPECT_EQ(Sent(kRequestFile).size(), 16u);  // 128 bytes a block
  EXPECT_EQ(prompter.Messages(),
            std::vector<std::string>{"Successfully uploaded memory.\nData stored in File " + (data / "dump.TXT").string()});
  EXPECT_TRUE(log.Contains("INFO", "Upload memory: start=65536 size=2 file=" + (data / "dump").string()));
}

// The start address may carry "0x"; a negative size reads nothing from the
// RTU rather than wrapping into the largest size there is.
TEST_F(MemoryUploadCommand, AHexPrefixIsReadAndANegativeSizeAsksForNothing) {
  commstest::LogCapture log;
  prompter.AnswerText(" 0x10000").AnswerText("-1").AnswerText("dump");
  CmUploadMemory(*link.link, data.path().string());
  EXPECT_TRUE(log.Contains("INFO", "Upload memory: start=65536 size=-1 file=" + (data / "dump").string()));
  EXPECT_TRUE(Sent(kRequestFile).empty());
}

// A size followed by anything else is no size: nothing is asked of the RTU
// and no file is named.
TEST_F(MemoryUploadCommand, ASizeThatIsNoNumberIsRefused) {
  for (const char* size : {"2k", "1,5", "2 4"}) {
    prompter.AnswerText("10000").AnswerText(size).Answer(platform::IDOK);
    CmUploadMemory(*link.link, data.path().string());
  }
  EXPECT_TRUE(link.sim.Received().empty());
  EXPECT_TRUE(std::filesystem::is_empty(data.path()));
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>(3, "Invalid memory size."));
  EXPECT_EQ(prompter.Questions().back().icon, platform::Icon::Exclamation);
  EXPECT_EQ(Prompts().size(), 6u) << "the file name is not asked for";
}

TEST_F(MemoryUploadCommand, ANameWithAFolderIsRefused) {
  for (const char* name : {"../dump", "sub/dump", "..\\dump", "/tmp/dump"}) {
    prompter.AnswerText("0").AnswerText("1").AnswerText(name).Answer(platform::IDOK);
    CmUploadMemory(*link.link, data.path().string());
  }
  EXPECT_TRUE(link.sim.Received().empty());
  EXPECT_TRUE(std::filesystem::is_empty(data.path()));
  ASSERT_EQ(prompter.Messages().size(), 4u);
  EXPECT_EQ(prompter.Questions().back().icon, platform::Icon::Exclamation);
}

TEST_F(MemoryUploadCommand, CancelAtAnyQuestionEndsWithoutAWord) {
  prompter.Cancel();
  CmUploadMemory(*link.link, data.path().string());
  prompter.AnswerText("0").Cancel();
  CmUploadMemory(*link.link, data.path().string());
  prompter.AnswerText("0").AnswerText("1").Cancel();
  CmUploadMemory(*link.link, data.path().string());
  EXPECT_TRUE(prompter.Messages().empty());
  EXPECT_TRUE(link.sim.Received().empty());
  EXPECT_EQ(Prompts().size(), 6u);
}
