// The register file commands from the main frame against the simulated RTU:
// their access levels, the groups dialog making a new file, and a download
// of that file after it was edited.
#include <QCheckBox>

#include "LiveWindowFixture.h"
#include "ModalScript.h"
#include "TempFolder.h"
#include "rtutools/gui/KorvaneReadLocalRegs.h"
#include "rtutools/gui/RtuCommandsGui.h"

using namespace Korvane32;
using testsupport::ModalScript;

namespace {

// Carries register values from the simulated RTU to a text file and, after an edit, back again.
// The groups dialog is answered by a ModalScript and the file's path by the prompter, both set up
// before the command because it runs to its end before returning. Both directions use the same
// file, so the text read by the first command is the input of the second.
class RegisterFileCommandsInstalled : public testing::Environment {
 public:
  void SetUp() override { RegisterRtuCommands(); }
};
const auto* const installed = testing::AddGlobalTestEnvironment(new RegisterFileCommandsInstalled);

class RegisterFileWindow : public LiveWindowFixture {
 protected:
  testsupport::TempFolder files;
};

}  // namespace

TEST_F(RegisterFileWindow, UploadIsOpenUpToLevelThreeAndDownloadUpToLevelOne) {
  for (int level = 0; level <= 4; ++level) {
    app.accessLevel = level;
    EXPECT_EQ(app.responses.IsEnabled(CM_READLOCALREGS), std::optional<bool>(level <= 3)) << level;
    EXPECT_EQ(app.responses.IsEnabled(CM_WRITELOCALREGS), std::optional<bool>(level <= 1)) << level;
  }
}

TEST_F(RegisterFileWindow, TheGroupsDialogMakesANewFileThatDownloadsBack) {
  sim.WithState([](rtusim::RtuState& s) {
    // These words appear in the file as #R1 and #YLLOGIDX0, one from each group the script ticks.
    s.config.words[0x1000] = 42;
    s.config.words[0x3804] = 9;
  });
  const auto path = files / "plant.reg";
  ModalScript script;
  script.Then([](QDialog& dialog) {
    Shot(dialog, "read-rtu-variables");
    auto* locals = ModalScript::Find<QCheckBox>(dialog, korvaneReadLocalRegs::kLocalRegisters);
    auto* pointers = ModalScript::Find<QCheckBox>(dialog, korvaneReadLocalRegs::kEventLogPointers);
    auto* counters = ModalScript::Find<QCheckBox>(dialog, korvaneReadLocalRegs::kCommsCounters);
    // The boxes must exist and start unticked. Otherwise the dialog is cancelled, and the checks
    // after the command fail instead of the test hanging on an open dialog.
    if (!locals || !pointers || !counters || locals->isChecked() || pointers->isChecked() || counters->isChecked())
      return ModalScript::Cancel(dialog);
    locals->setChecked(true);
    pointers->setChecked(true);
    ModalScript::Ok(dialog);
  });
  prompter.AnswerPath(path.string());
  ASSERT_TRUE(Command(CM_READLOCALREGS));
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(script.Seen(), std::vector<std::string>{"Read RTU Variables to file"});
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"RTU Variables successfully read"});
  std::string text = testsupport::ReadFileBytes(path);
  EXPECT_EQ(text.rfind(";\r\n; LOCAL REGISTERS\r\n;\r\n#R1\t42\r\n", 0), 0u);
  // An assertion, because replacing at npos below would throw.
  ASSERT_NE(text.find("#YLLOGIDX0\t9\r\n"), std::string::npos);

  // Edit two values and write the file back.
  text.replace(text.find("#R1\t42"), 6, "#R1\t43");
  // The lengths 6 and 12 cover the name, the tab and the one old value, so the line ends stay as
  // they were.
  text.replace(text.find("#YLLOGIDX0\t9"), 12, "#YLLOGIDX0\t8");
  testsupport::WriteFileBytes(path, text);
  prompter.AnswerPath(path.string());
  ASSERT_TRUE(Command(CM_WRITELOCALREGS));
  EXPECT_EQ(prompter.Messages().back(), "RTU Variables successfully written");
  sim.WithState([](rtusim::RtuState& s) {
    // Both groups must arrive: 42 became 43 and 9 became 8.
    EXPECT_EQ(s.config.words[0x1000], 43);
    EXPECT_EQ(s.config.words[0x3804], 8);
  });
}
