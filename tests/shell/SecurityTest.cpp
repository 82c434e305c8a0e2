// The login library wrapper against the stub library beside the test program.
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "shell/Security.h"

using testsupport::ReadFileBytes;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

// Each test sets the environment variables the stub reads when it is called, then makes one or
// more calls through the wrapper and checks the return value and whatever the library wrote.
TEST(Security, FrontEndFillsBothBuffersAndReturnsTheLevel) {
  ScopedEnv level("K32_STUB_LEVEL", "1");
  ScopedEnv user("K32_STUB_USER", "a-sixteen-chars!");
  ScopedEnv second("K32_STUB_SECOND", "pin");
  Korvane32::Security security;
  ASSERT_TRUE(security.IsLoaded());
  // The stub copies up to 16 characters and then writes a terminator at index 16, so each buffer
  // needs 17 bytes. The user name here is exactly 16 characters long, the longest that arrives
  // whole.
  char name[17] = {}, credential[17] = {};
  EXPECT_EQ(security.InvokeFrontEnd(name, credential), 1);
  EXPECT_STREQ(name, "a-sixteen-chars!");
  EXPECT_STREQ(credential, "pin");
}

TEST(Security, AnExceptionFromTheLibraryGivesMinusOne) {
  TempFolder data;
  ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
  ScopedEnv level("K32_STUB_LEVEL", "throw");
  Korvane32::Security security;
  char name[17] = {}, credential[17] = {};
  EXPECT_EQ(security.InvokeFrontEnd(name, credential), -1);
}

TEST(Security, ListGeneratorsPassThePathAndTheResult) {
  TempFolder folder;
  const auto log = folder / "calls.txt";
  ScopedEnv listLog("K32_STUB_LIST_LOG", log.string());
  Korvane32::Security security;
  EXPECT_EQ(security.GenerateSecurityList("/x/security.drv"), 0);
  {
    // Set after the first call, so that one gets the default 0 and only the second gets 3.
    ScopedEnv failing("K32_STUB_LIST_RESULT", "3");
    EXPECT_EQ(security.GenerateSecurityLPList("/x/security.dhi"), 3);
  }
  EXPECT_EQ(ReadFileBytes(log), "list /x/security.drv\nlp /x/security.dhi\n");
}
