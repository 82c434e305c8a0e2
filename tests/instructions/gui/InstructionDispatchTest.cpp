// The instruction dialogs opened from the ladder window: every command's
// dialog, the cursor after OK, Cancel and refusals changing nothing, and
// elements placed through their dialogs surviving a save and a reload.
#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <filesystem>
#include <string>

#include "ModalScript.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "comms/KorvaneV2Comms.h"
#include "instructions/InstructionFamilies.h"
#include "instructions/gui/InstructionForm.h"
#include "ladder/LadderRecords.h"
#include "ladder/gui/LadderLogicView.h"
#include "ladder/gui/LadderViewHooks.h"
#include "platform/MessageBox.h"
#include "platform/Prompter.h"
#include "shell/gui/KorvaneApp.h"
#include "shell/gui/KorvaneMDIClient.h"
#include "shell/gui/KorvaneMainFrame.h"
#include "ladder/LadderLogicDocument.h"
#include <cstring>

using namespace Korvane32;
using testsupport::ModalScript;

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string text;
  for (int b : values) text.push_back(static_cast<char>(b));
  return text;
}

std::string EmptyProgram() { return Bytes({1, 2, 2, 2, 2, 2, 2, 1, 0}); }

class InstructionDialogs : public testing::Test {
 protected:
  InstructionDialogs()
      : xdg("XDG_DATA_HOME", (root.path() / "data").string()),
        tmp("TMPDIR", (root.path() / "tmp").string()),
        installed(prompter),
        app(argc, argv, (root.path() / "korvane.ini").string()) {
    std::filesystem::create_directories(root.path() / "tmp");
    app.accessLevel = 0;
    theComms.ipAddress[0] = '\0';
    app.docManager.SetViewFactory(DocKind::Ladder, CreateLadderView);
    RegisterLadderView();
    RegisterInstructionDialogs();
    app.InitMainWindow();
    app.MainWindow()->show();
  }
  ~InstructionDialogs() override {
    for (QMdiSubWindow* child : app.mdiClient->subWindowList()) {
      if (auto* view = qobject_cast<LadderLogicView*>(child->widget())) view->GetDocument().modified = false;
      delete child;
    }
    SetInstructionDialogRunner({});
    SetInstructionDialogFilter({});
  }

  LadderLogicView& Open(const std::string& bytes) {
    testsupport::WriteFileBytes(Path(), bytes);
    auto* view =
        qobject_cast<LadderLogicView*>(app.docManager.CreateDoc(TemplateOf(DocKind::Ladder), Path().string()));
    EXPECT_NE(view, nullptr);
    return *view;
  }
  std::filesystem::path Path() const { return root.path() / "PUMP.LL"; }
  static FUNCTYPE& Cell(LadderLogicView& view, int row, int column) {
    return view.GetDocument().stream.grid[row][column];
  }
  // Runs the command on the cell at (row, column) with one action on its dialog.
  void Edit(LadderLogicView& view, int row, int column, int command, ModalScript::Action action) {
    view.SetCursor(row, column);
    ModalScript script;
    script.Then(std::move(action));
    view.EditElement(command);
    EXPECT_TRUE(script.Done()) << "no dialog for " << command;
  }
  static ModalScript::Action TypeAndOk(std::vector<std::pair<int, QString>> fields) {
    return [fields](QDialog& dialog) {
      for (const auto& [id, text] : fields) ModalScript::Type(dialog, id, text);
      ModalScript::Ok(dialog);
    };
  }

  testsupport::TempFolder root;
  testsupport::ScopedEnv xdg;
  testsupport::ScopedEnv tmp;
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter installed;
  int argc = 1;
  char name[16] = "korvane32";
  char* argv[2] = {name, nullptr};
  korvaneApp app;
};

TEST_F(InstructionDialogs, EveryCommandOpensItsFamilysDialogUnderItsCaption) {
  LadderLogicView& view = Open(EmptyProgram());
  for (int command = 7107; command <= 7303; ++command) {
    const InstructionFamily* family = FamilyOfCommand(command);
    if (family == nullptr) continue;
    const std::string caption = family->caption ? family->caption : family->FindCommand(command)->caption;
    const int column = family->FindCommand(command)->code >= 48 && family->FindCommand(command)->code != 68 ? 5 : 0;
    view.SetCursor(0, column);
    ModalScript script;
    script.Then([](QDialog& dialog) { ModalScript::Cancel(dialog); });
    const FUNCTYPE before = Cell(view, 0, column);
    view.EditElement(command);
    ASSERT_TRUE(script.Done()) << command;
    EXPECT_EQ(script.Seen().front(), caption) << command;
    EXPECT_EQ(std::memcmp(&before, &Cell(view, 0, column), sizeof before), 0) << command;
  }
  EXPECT_FALSE(view.GetDocument().modified);
}

TEST_F(InstructionDialogs, CommandsWithoutADialogStayDisabledAndOpenNothing) {
  LadderLogicView& view = Open(EmptyProgram());
  view.SetCursor(0, 5);
  for (int command : {7166, 7167, 7189}) {
    EXPECT_FALSE(view.Responses().IsEnabled(command).value_or(false)) << command;
    view.EditElement(command);
  }
  EXPECT_TRUE(view.Responses().IsEnabled(7151).value());
  EXPECT_FALSE(view.GetDocument().modified);
}

TEST_F(InstructionDialogs, OkMovesTheCursorRightOrCompletesTheRung) {
  LadderLogicView& view = Open(EmptyProgram());
  Edit(view, 2, 0, 7133, TypeAndOk({{7901, "#R1.2"}}));
  EXPECT_EQ(view.CursorCol(), 1);
  Edit(view, 2, 3, 7132, TypeAndOk({{7901, "#R1.1"}}));
  EXPECT_EQ(view.CursorCol(), 4);
  EXPECT_EQ(Cell(view, 2, 3).code, 18);
  EXPECT_TRUE(view.GetDocument().modified);
  Edit(view, 2, 5, 7151, TypeAndOk({{7901, "#R2"}}));
  EXPECT_EQ(view.CursorCol(), 5);
  EXPECT_EQ(Cell(view, 2, 5).code, 49);
  EXPECT_EQ(Cell(view, 2, 4).code, 17);  // the rung completed with a bar
}

TEST_F(InstructionDialogs, RefusedOkThenCancelChangesNothing) {
  LadderLogicView& view = Open(EmptyProgram());
  Edit(view, 0, 0, 7132, TypeAndOk({{7901, "#R1.1"}}));
  ASSERT_TRUE(view.GetDocument().SaveLadderLogic());
  const std::string saved = testsupport::ReadFileBytes(Path());
  view.GetDocument().modified = false;
  const FUNCTYPE before = Cell(view, 0, 0);

  prompter.Answer(platform::IDOK);
  Edit(view, 0, 0, 7133, [](QDialog& dialog) {
    ModalScript::Type(dialog, 7901, "no such bit");
    ModalScript::Ok(dialog);
    ModalScript::When(dialog, [&dialog] { return dialog.isVisible(); }, [&dialog] { ModalScript::Cancel(dialog); });
  });
  QCoreApplication::processEvents();
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Invalid register bit."});
  EXPECT_EQ(std::memcmp(&before, &Cell(view, 0, 0), sizeof before), 0);
  EXPECT_FALSE(view.GetDocument().modified);
  EXPECT_EQ(view.CursorCol(), 0);
  ASSERT_TRUE(view.GetDocument().SaveLadderLogic());
  EXPECT_EQ(testsupport::ReadFileBytes(Path()), saved);
}

TEST_F(InstructionDialogs, ElementsPlacedThroughTheirDialogsAreSavedAndReloaded) {
  LadderLogicView& view = Open(EmptyProgram());
  Edit(view, 0, 0, 7132, TypeAndOk({{7900, "Run"}, {7901, "#R1.1"}}));
  Edit(view, 0, 1, 7136, TypeAndOk({{7901, "#R3"}, {7902, "5"}}));
  Edit(view, 0, 5, 7151, TypeAndOk({{7901, "#R2"}}));
  ASSERT_TRUE(view.GetDocument().SaveLadderLogic());
  const std::string file = testsupport::ReadFileBytes(Path());
  // comment record, contact on #R1.1, compare #R3 = 5, three bars, coil on #R2
  const std::string row = Bytes({4, 'R', 'u', 'n', 0, 18, 0, 14, 0, 0, 0, 0, 22, 0, 5, 0, 0, 2, 0, 11, 0, 0, 5, 0,
                                 17, 0, 17, 0, 17, 0, 49, 5, 0, 0, 1, 0, 2});
  EXPECT_NE(file.find(row), std::string::npos);

  LadderLogicDocument reloaded;
  reloaded.SetDocPath(Path());
  ASSERT_EQ(reloaded.LoadLadderFile(), 0);
  const FUNCTYPE& compare = reloaded.stream.grid[0][1];
  EXPECT_EQ(compare.code, 22);
  EXPECT_EQ(compare.param[0].kind, 5);
  EXPECT_EQ(compare.param[0].value, 2);
  EXPECT_EQ(compare.param[1].kind, 11);
  EXPECT_EQ(compare.param[1].value, 5);
  EXPECT_EQ(CellText(reloaded.stream.grid[0][0]), "Run");
  EXPECT_EQ(reloaded.stream.grid[0][5].code, 49);
}

}  // namespace
