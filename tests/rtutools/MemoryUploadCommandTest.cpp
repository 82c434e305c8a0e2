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

// The start address is the whole hexadecimal text and the size the whole
// decimal one, within the 4 GB a start address names: anything else is
// refused with its range before the RTU is asked for anything, never read
// as 0, cut, clamped or wrapped.
TEST_F(MemoryUploadCommand, TheStartAndSizeAreTheWholeTextOrRefused) {
  const std::string startRange = "Enter a hexadecimal number from 0 to FFFFFC00.";
  const std::string sizeRange = "Enter a number from 1 to 4194240.";  // from 0x10000 on
  struct Case {
    const char* start;
    const char* size;  // null: not asked
    std::string message;
  } cases[] = {
      {" 0x10000", nullptr, "Not a hexadecimal number. " + startRange},
      {"1,5", nullptr, "Not a hexadecimal number. " + startRange},
      {"-1", nullptr, "Not a hexadecimal number. " + startRange},
      {"", nullptr, "Not a hexadecimal number. " + startRange},
      {"FFFFFC01", nullptr, "Out of range. " + startRange},
      {"100000000", nullptr, "Out of range. " + startRange},
      {"10000", "2k", "Not a number. " + sizeRange},
      {"10000", "1,5", "Not a number. " + sizeRange},
      {"10000", "2 4", "Not a number. " + sizeRange},
      {"10000", "", "Not a number. " + sizeRange},
      {"10000", "0", "Out of range. " + sizeRange},
      {"10000", "-1", "Out of range. " + sizeRange},
      {"10000", "4194241", "Out of range. " + sizeRange},
      {"10000", "4294967297", "Out of range. " + sizeRange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " / " + (c.size ? c.size : "-"));
    const std::size_t asked = Prompts().size();
    prompter.AnswerText(c.start);
    if (c.size) prompter.AnswerText(c.size);
    prompter.Answer(platform::IDOK);
    CmUploadMemory(*link.link, data.path().string());
    EXPECT_EQ(Prompts().size(), asked + (c.size ? 2 : 1)) << "the file name is not asked for";
    EXPECT_EQ(prompter.Messages().back(), c.message);
    EXPECT_EQ(prompter.Questions().back().icon, platform::Icon::Exclamation);
  }
  EXPECT_TRUE(link.sim.Received().empty());
  EXPECT_TRUE(std::filesystem::is_empty(data.path()));
}

// Past the memory the RTU's type can address (1 MB on an x86 RTU, 4 GB of
// pages on a VK-51) the upload is refused before any block is read.
TEST_F(MemoryUploadCommand, ARangePastTheRtusMemoryIsRefused) {
  prompter.AnswerText("FFC00").AnswerText("2").AnswerText("dump").Answer(platform::IDOK);
  CmUploadMemory(*link.link, data.path().string());
  EXPECT_TRUE(Sent(kRequestFile).empty());
  EXPECT_EQ(prompter.Messages().back(),
            "The memory size is too large: from start address FFC00 the RTU's memory holds 1 KB.");
  EXPECT_TRUE(std::filesystem::is_empty(data.path()));

  prompter.AnswerText("FFC00").AnswerText("1").AnswerText("dump");
  CmUploadMemory(*link.link, data.path().string());
  EXPECT_EQ(Sent(kRequestFile).size(), 8u);

  link.sim.WithState([](rtusim::RtuState& s) { s.cpuBits = 0x40 | 0x0C; });  // VK-51: paged memory
  prompter.AnswerText("FFC00").AnswerText("2").AnswerText("dump2");
  CmUploadMemory(*link.link, data.path().string());
  EXPECT_EQ(Sent(kRequestFile).size(), 8u + 16u);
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

// An empty name would make hidden dump files, one of blanks files named
// "   .BIN"; neither is a name and nothing is asked of the RTU.
TEST_F(MemoryUploadCommand, AnEmptyOrBlankNameSaysSoAndWritesNothing) {
  for (const char* name : {"", "   ", " ", "\t "}) {
    SCOPED_TRACE(std::string("'") + name + "'");
    const std::size_t told = prompter.Messages().size();
    prompter.AnswerText("0").AnswerText("1").AnswerText(name).Answer(platform::IDOK);
    CmUploadMemory(*link.link, data.path().string());
    EXPECT_TRUE(link.sim.Received().empty());
    EXPECT_TRUE(std::filesystem::is_empty(data.path()));
    ASSERT_EQ(prompter.Messages().size(), told + 1);
    EXPECT_EQ(prompter.Messages().back(), "No file name was entered.\nNothing was uploaded.");
    EXPECT_EQ(prompter.Questions().back().icon, platform::Icon::Exclamation);
  }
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
