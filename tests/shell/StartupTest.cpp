// Start-up and shutdown with the stub login library beside the test program.
#include <QLockFile>

#include <cerrno>
#include <cstring>

#include "StartupFixture.h"
#include "comms/KorvaneV2Comms.h"
#include "platform/MessageBox.h"

using namespace platform;
using testsupport::ReadFileBytes;
using testsupport::ScopedEnv;
using testsupport::WriteFileBytes;

namespace {
// Start-up runs either whole, through RunOwlMain, or as the single step InitApp on a TestApp,
// while environment variables tell the stub what the login gives. The outcome is read from the log
// and settings file in the fixture's data folder, from the questions the scripted prompter
// recorded, and from theComms. That link object lives outside the fixture, so its values carry
// over between tests run in one process. The text below is compared byte for byte, including the
// CR LF line ends and the blanks after "IP ADDR :".
const std::string kDefaultSettings =
    "PORT    :  TCP\r\nSPEED   :  9600\r\nTIMEOUT :  3\r\nREPEAT  :  500\r\n"
    "ADDRESS :  254\r\nRETRIES :  0\r\nIP ADDR :  \r\n";
}  // namespace

using Startup = StartupFixture;

TEST_F(Startup, FirstRunMakesTheDataFolderWritesDefaultsAndAppliesThemToTheLink) {
  ScopedEnv level("K32_STUB_LEVEL", "2");
  ScopedEnv close("K32_STUB_CLOSE_MS", "50");  // the stub closes the main window
  // Both values differ from the defaults (254 and 500), so the checks after the run pass only if
  // start-up really applied the settings to the link.
  theComms.SetPcAddress(1);
  theComms.SetRepeatMs(1);

  EXPECT_EQ(RunOwlMain(), 0);

  EXPECT_TRUE(prompter.Questions().empty());
  EXPECT_EQ(ReadFileBytes(DataFolder() / "pcport.cfg"), kDefaultSettings);
  // "PORT : TCP" in the settings corresponds to port number 0.
  EXPECT_EQ(theComms.PortNumber(), 0);
  EXPECT_EQ(theComms.PcAddress(), 254);
  EXPECT_EQ(theComms.TimeoutSeconds(), 3);
  EXPECT_EQ(theComms.RepeatMs(), 500);
  EXPECT_EQ(theComms.Retries(), 0);
  EXPECT_EQ(theComms.IpAddress(), "");
  EXPECT_FALSE(theComms.IsOpen());

  const auto lines = LogLines();
  // Stops here if the log is shorter, because the indexing below would run past the end. Four
  // lines are the two opening and the two closing ones.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_TRUE(EndsWith(lines[0], " - " + std::string(45, '-'))) << lines[0];
  EXPECT_TRUE(EndsWith(lines[1], " - Starting Korvane 32  2.5.727.232")) << lines[1];
  EXPECT_TRUE(LogHasLine("DEBUG", "Korvane Initialised"));
  ExpectLogEndsWithClosingLines();
}

TEST_F(Startup, ExistingSettingsAreUsedAsReadAndNotRewritten) {
  std::filesystem::create_directories(DataFolder());
  // There is no PORT line here, yet the port number is still expected to be 0. The other values
  // all differ from the defaults, so falling back to those would show.
  const std::string settings =
      "SPEED   :  19200\r\nTIMEOUT :  7\r\nREPEAT  :  1000\r\nADDRESS :  251\r\nRETRIES :  2\r\n"
      "IP ADDR :  127.0.0.1\r\n";
  // The file has to be in place before InitApp, which reads it.
  WriteFileBytes(DataFolder() / "pcport.cfg", settings);
  TestApp test;
  ASSERT_EQ(test.app.InitApp(), 0);
  EXPECT_EQ(ReadFileBytes(DataFolder() / "pcport.cfg"), settings);
  EXPECT_EQ(theComms.PortNumber(), 0);
  EXPECT_EQ(theComms.IpAddress(), "127.0.0.1");
  EXPECT_EQ(theComms.PcAddress(), 251);
  EXPECT_EQ(theComms.TimeoutSeconds(), 7);
  EXPECT_EQ(theComms.RepeatMs(), 1000);
  EXPECT_EQ(theComms.Retries(), 2);
}

// The parameter is the text put into K32_STUB_LEVEL, either a number or "throw".
class LoginFailure : public StartupFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(LoginFailure, EndsStartUpWithTheMessageAndExitCode1) {
  ScopedEnv level("K32_STUB_LEVEL", GetParam());
  EXPECT_EQ(RunOwlMain(), 1);
  const auto questions = prompter.Questions();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].text, "Could not invoke front end.\nCheck the logs for more information");
  EXPECT_EQ(questions[0].caption, "Initialization");
  EXPECT_EQ(questions[0].type, MB_ICONSTOP | MB_OK);
  EXPECT_FALSE(std::filesystem::exists(DataFolder() / "pcport.cfg")) << "start-up stops before the settings";
  EXPECT_TRUE(LogHasLine("ERROR", "Korvane 32 Failed to initialise! return code = 1"));
  // The wrapper also turns an exception into -1, but the FATAL line is expected for the exception
  // alone. A plain -1 or 5 returned by the library must not log it, so the comparison checks its
  // absence too.
  const bool threw = std::string(GetParam()) == "throw";
  EXPECT_EQ(LogHasLine("FATAL", "Failed to invoke front end - this is usually due to Borland DB dlls not being "
                                "installed correctly."),
            threw);
  ExpectLogEndsWithClosingLines();
}

// -1 and 5 lie just outside the accepted levels 0 to 4, one on each side.
INSTANTIATE_TEST_SUITE_P(Results, LoginFailure, ::testing::Values("-1", "5", "throw"));

TEST_F(Startup, EveryLevelFromZeroToFourIsALogin) {
  for (int level = 0; level <= 4; ++level) {
    ScopedEnv stub("K32_STUB_LEVEL", std::to_string(level));
    // Made anew in each pass and destroyed at its end, which releases the instance lock. If it
    // were still held, the next pass would ask about a running instance.
    TestApp test;
    EXPECT_EQ(test.app.InitApp(), 0) << level;
    EXPECT_EQ(test.app.GetAccessLevel(), level);
  }
  EXPECT_TRUE(prompter.Questions().empty());
}

TEST_F(Startup, LoginStringsReachTheApplicationAndTheSecondNeverTheLog) {
  ScopedEnv level("K32_STUB_LEVEL", "3");
  ScopedEnv user("K32_STUB_USER", "pat");
  ScopedEnv second("K32_STUB_SECOND", "s3cret-pin-4711");
  {
    TestApp test;
    ASSERT_EQ(test.app.InitApp(), 0);
    EXPECT_EQ(test.app.GetUserName(), "pat");
    EXPECT_EQ(test.app.GetUserCredential(), "s3cret-pin-4711");
    EXPECT_EQ(test.app.GetAccessLevel(), 3);
  }
  // Without this, an empty or unread log would let the next check pass for nothing.
  EXPECT_FALSE(Log().empty());
  // Searches for the first part only, so a shortened copy of the string would be found as well.
  EXPECT_EQ(Log().find("s3cret"), std::string::npos);
}

TEST_F(Startup, AFrontEndThatWritesNothingLeavesBothStringsEmpty) {
  ScopedEnv level("K32_STUB_LEVEL", "2");
  // With the buffers untouched by the library, the strings can be empty only if the caller cleared
  // the buffers before the login.
  ScopedEnv noWrite("K32_STUB_NO_WRITE", "1");
  TestApp test;
  ASSERT_EQ(test.app.InitApp(), 0);
  EXPECT_EQ(test.app.GetUserName(), "");
  EXPECT_EQ(test.app.GetUserCredential(), "");
}

TEST_F(Startup, SecondInstanceAnsweredNoExitsWith1) {
  std::filesystem::create_directories(DataFolder());
  // Holding the lock file from the test plays the part of the first instance. tryLock(0) does not
  // wait, so a lock that cannot be had fails the test at once.
  QLockFile running(QString::fromStdString((DataFolder() / "korvane.lock").string()));
  ASSERT_TRUE(running.tryLock(0));
  // The answer must be set before start-up asks its question.
  prompter.Answer(IDNO);

  EXPECT_EQ(RunOwlMain(), 1);

  const auto questions = prompter.Questions();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].text, "Korvane is already running.\nContinue?");
  EXPECT_EQ(questions[0].caption, "Tarnell Korvane32");
  EXPECT_EQ(questions[0].type, MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL);
  EXPECT_TRUE(LogHasLine("ERROR", "Korvane 32 Failed to initialise! return code = 1"));
  ExpectLogEndsWithClosingLines();
}

TEST_F(Startup, SecondInstanceAnsweredYesStartsAndTheFirstKeepsItsLock) {
  std::filesystem::create_directories(DataFolder());
  QLockFile running(QString::fromStdString((DataFolder() / "korvane.lock").string()));
  ASSERT_TRUE(running.tryLock(0));
  prompter.Answer(IDYES);
  {
    TestApp test;
    EXPECT_EQ(test.app.InitApp(), 0);
  }
  EXPECT_EQ(prompter.Questions().size(), 1u);
  // Checked after the second application is destroyed but while the lock is still held here, so a
  // shutdown that removed another instance's lock file would be caught.
  EXPECT_TRUE(std::filesystem::exists(DataFolder() / "korvane.lock"));
}

TEST_F(Startup, OnlyARunningInstanceIsAskedAbout) {
  {
    TestApp first;
    ASSERT_EQ(first.app.InitApp(), 0);
  }
  // The first run has ended and released its lock: no question.
  TestApp second;
  EXPECT_EQ(second.app.InitApp(), 0);
  EXPECT_TRUE(prompter.Questions().empty());
}

TEST_F(Startup, SettingsThatCannotBeWrittenAreFatal) {
  // A folder named like the settings file is refused as no regular file
  // (and said so), so the defaults are written, and cannot be put in its
  // place even by root.
  std::filesystem::create_directories(DataFolder() / "pcport.cfg");
  EXPECT_EQ(RunOwlMain(), 1);
  const auto questions = prompter.Questions();
  // The order matters: first the refusal to read the folder as settings, then the failed attempt
  // to write the defaults over it.
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0].text, "Cannot open " + (DataFolder() / "pcport.cfg").string() + ".\nIt is not a regular file.");
  EXPECT_EQ(questions[0].caption, "PC Port Settings");
  EXPECT_EQ(questions[1].text,
            "Could not write configuration file.\n" + (DataFolder() / "pcport.cfg").string() + "\n" + "Is a directory");
  EXPECT_EQ(questions[1].caption, "Fatal Error");
  EXPECT_EQ(questions[1].type, MB_ICONSTOP | MB_OK);
  EXPECT_TRUE(LogHasLine("FATAL", "Could not write configuration file."));
  EXPECT_TRUE(LogHasLine("ERROR", "Korvane 32 Failed to initialise! return code = 1"));
  ExpectLogEndsWithClosingLines();
}
