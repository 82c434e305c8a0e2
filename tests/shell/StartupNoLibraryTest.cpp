// Start-up from a folder without the login library.
#include "StartupFixture.h"

using StartupWithoutLibrary = StartupFixture;

// Runs the whole start-up with no login library to load, and expects exit code 1, a single message
// box, and a log that holds the load error and the front-end failure ahead of the two closing
// lines.
TEST_F(StartupWithoutLibrary, LogsBothFatalLinesAndEndsWithExitCode1) {
  EXPECT_EQ(RunOwlMain(), 1);
  EXPECT_EQ(prompter.Messages(),
            std::vector<std::string>{"Could not invoke front end.\nCheck the logs for more information"});
  const std::string log = Log();
  EXPECT_NE(log.find("FATAL"), std::string::npos);
  // The error number after this text is left unchecked.
  EXPECT_NE(log.find(" - Error loading DLL. Error no = "), std::string::npos);
  EXPECT_NE(log.find("security.so"), std::string::npos) << "the loader's own text names the library";
  EXPECT_TRUE(LogHasLine("FATAL", "Failed to invoke front end - this is usually due to Borland DB dlls not being "
                                  "installed correctly."));
  EXPECT_TRUE(LogHasLine("ERROR", "Korvane 32 Failed to initialise! return code = 1"));
  ExpectLogEndsWithClosingLines();
}
