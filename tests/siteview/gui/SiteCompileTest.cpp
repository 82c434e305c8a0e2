// The site window's Edit, Compile and Target Firmware Version commands in
// the real main frame, with the test generator that emits only the prologue
// and epilogue standing in for the targets' code generators (and once the
// real Hitachi generator, whose program then runs in the H8S interpreter).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <future>
#include <thread>

#include "CompiledFileReader.h"
#include "GuiTestApp.h"
#include "H8sMachine.h"
#include "H8sPrograms.h"
#include "ParameterBuilders.h"
#include "LadderProgramBuilder.h"
#include "PrologueOnlyCompiler.h"
#include "SiteWindowFixture.h"
#include "compiler/CompileTargetChoice.h"
#include "compiler/CompilerRegistry.h"
#include "compiler/h8s/LadderHitachiCompiler.h"
#include "compiler/gui/CompileTargetDlg.h"
#include "compiler/gui/LogicCompilationDlg.h"
#include "ladder/LadderLogicDocument.h"
#include "shell/CommandIds.h"
#include "shell/gui/KorvaneMDIChild.h"
#include "site/TextField.h"
#include "siteview/CompileCommand.h"

using namespace Korvane32;
using namespace compilertest;

namespace {

// The tests write a ladder file and a site file side by side, open the site window, dispatch a
// command and check the compile window's text, the .LLO file, the prompter's messages or the
// program's behaviour in the interpreter. Compiling runs on its own thread while the compile
// window holds the dispatch in a modal loop, so whatever a test does meanwhile comes from a timer
// set up before the dispatch. The registered generators, the firmware choice and the ladder hooks
// are shared by the whole process, which is why SetUp and TearDown reset them around each test.
class SiteCompile : public SiteWindowFixture {
 protected:
  QTimer watchdog;
  QElapsedTimer openSince;
  std::string sitePath = (root.path() / "pump.sdb").string();
  // The ladder goes with pump.sdb by sharing its folder and base name; both the compile and the
  // edit command arrive at this path from the site.
  std::string ladderPath = (root.path() / "pump.LL").string();

  void SetUp() override {
    // Some tests replace or remove a generator and do not put it back, so the registration is
    // repeated before each test.
    RegisterPrologueOnlyCompilers();
    CompileTargetChoice = {};
    // A compile window that nothing closes would hold the test for ever.
    watchdog.setInterval(100);
    // The timer also ticks inside the window's modal loop. The clock starts at the first tick that
    // finds a visible compile window, and after more than 30000 ms the test is marked failed and
    // the window rejected, which lets the blocked dispatch return.
    QObject::connect(&watchdog, &QTimer::timeout, [this] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<logicCompilationDlg*>(widget);
        if (!dialog || !dialog->isVisible()) continue;
        if (!openSince.isValid()) openSince.start();
        if (openSince.elapsed() > 30000) {
          ADD_FAILURE() << "compile window left open";
          dialog->reject();
        }
        // Leaving here keeps the clock running for the visible window. The invalidation below is
        // reached only when no compile window is visible, so the next one gets its full time.
        return;
      }
      openSince.invalidate();
    });
    watchdog.start();
  }
  void TearDown() override {
    CompileTargetChoice = {};
    // The hooks set by the tests capture local variables by reference, so they must not outlive
    // the test that set them.
    SetEditLadderHook(nullptr);
    SetReloadLadderHook(nullptr);
  }

  // Writes a fresh site file and opens it. In these tests type 1 is compiled by the X86 generator
  // and types 5 and 6 by the Hitachi one. The site's name stays PUMP whatever the file is called.
  korvaneSiteView& OpenSite(int rtuType, const std::string& fileName = "pump.sdb") {
    const std::filesystem::path path = root.path() / fileName;
    WriteSiteFile(path, rtuType, 4, "PUMP");
    return OpenSiteWindow(path);
  }

  // Runs Compile; the compile window is closed with `button` once the
  // compilation's last line has arrived. Returns the window's text.
  std::string Compile(korvaneSiteView& view, const char* button = "close") {
    QTimer poll;
    poll.setInterval(10);
    // Dispatch does not return before the window closes, so the click has to come from a timer
    // running in the window's own loop. Ticks before the window exists or is visible do nothing.
    QObject::connect(&poll, &QTimer::timeout, [&view, button] {
      logicCompilationDlg* dialog = view.compileDialog.get();
      if (!dialog || !dialog->isVisible()) return;
      const std::string text = dialog->Text();
      if (text.find("Code Size") != std::string::npos || text.find("ERROR") != std::string::npos)
        dialog->findChild<QPushButton*>(button)->click();
    });
    poll.start();
    view.Responses().Dispatch(CM_COMPILE);
    poll.stop();
    // The view keeps the dialog object after it closes, so its text can still be read. A compile
    // refused before a window was made gives an empty string.
    return view.compileDialog ? view.compileDialog->Text() : std::string();
  }
};

TEST_F(SiteCompile, CompilesTheSiteAndItsLadderIntoTheSitesLLO) {
  WriteProgram(ladderPath, {{RungRow({Contact(1)}, Coil(2))}});
  korvaneSiteView& view = OpenSite(1);
  // The fallback is the opposite of the expected answer, so a command that gives no answer at all
  // fails the check as well. The other IsEnabled checks work the same way.
  ASSERT_TRUE(view.Responses().IsEnabled(CM_COMPILE).value_or(false));
  const std::string text = Compile(view);
  EXPECT_NE(text.find("Ladder Logic Compiler\r\nCompiling for latest firmware version (1.30a and later)\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  " + ladderPath + "\r\n"), std::string::npos) << text;
  const CompiledFile file = ReadCompiledFile((root.path() / "pump.LLO").string());
  EXPECT_EQ(file.fileName, "pump.LLO");
  // The file holds only the low 16 bits of the address where the site's logic starts.
  EXPECT_EQ(file.codeBase, view.siteDocument->memoryConfig.logicStart & 0xFFFF);
  EXPECT_EQ(file.checksumA, ExpectedChecksumA(file.bytes, file.codeEnd));
  EXPECT_TRUE(prompter.Questions().empty());
}

TEST_F(SiteCompile, AHitachiSiteCompilesIntoCodeThatRuns) {
  // This must follow SetUp, whose prologue-only generator it replaces for the Hitachi target;
  // otherwise the program would have no rung code to run.
  RegisterHitachiCompiler();
  WriteProgram(ladderPath, {{RungRow({Contact(1), Contact(2)}, Coil(3))}});
  korvaneSiteView& view = OpenSite(6);
  ASSERT_TRUE(view.Responses().IsEnabled(CM_COMPILE).value_or(false));
  const std::string text = Compile(view);
  EXPECT_NE(text.find("Ladder Logic compiler for Hitachi processors\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Code Size : "), std::string::npos) << text;
  const CompiledFile file = ReadCompiledFile((root.path() / "pump.LLO").string());
  EXPECT_EQ(file.checksumA, ExpectedChecksumA(file.bytes, file.codeEnd));
  h8stest::H8sMachine machine;
  ASSERT_TRUE(machine.Load(file.bytes, file.dataStart));
  // Bit 0 of the counter drives contact 1 and bit 1 drives contact 2, which covers all four
  // combinations. For inputs 2 the contacts are 0 and 1 and the coil stays 0; only inputs 3 sets
  // it.
  for (int inputs = 0; inputs < 4; ++inputs) {
    machine.SetWord(machine.ModuleWord(1), inputs & 1);
    machine.SetWord(machine.ModuleWord(2), (inputs >> 1) & 1);
    ASSERT_TRUE(machine.RunScan()) << machine.Fault();
    EXPECT_EQ(machine.Word(machine.ModuleWord(3)) & 1, inputs == 3 ? 1 : 0) << "inputs " << inputs;
  }
}

// Every maths, logic, shift and program-flow element in one Hitachi program.
std::vector<Page> EveryMathsLogicAndFlowElement() {
  using namespace h8stest;
  // Long and float operands below are numbered two apart, 40, 42, 44 and so on, so that their
  // values do not overlap.
  const auto w = [](int n) { return RegisterWord(n); };
  const auto f = [](int n) { return FloatRegister(n); };
  const auto l = [](int n) { return LongRegister(n); };
  // The order of the rungs matters, because later ones use results of earlier ones. Register 1
  // counts the scans and feeds most of the others; float 44 is half of it and feeds the square
  // root and the functions after it. In scan 2 register 1 is 2, register 3 is 2 + 5 = 7 and
  // register 6 is 2 * 1000 / 10 = 200.
  const std::vector<Row> rows = {
      RungRow({}, Cell(54, {w(1)})),                         // increment
      RungRow({}, Cell(55, {w(2)})),                         // decrement
      RungRow({}, Cell(56, {w(3), w(1), IntConstant(5)})),   // add
      RungRow({}, Cell(57, {l(40), w(1), l(42)})),           // subtract, long
      RungRow({}, Cell(58, {f(44), w(1), FloatConstant(0.5f)})),  // multiply, float
      RungRow({}, Cell(59, {w(4), w(3), IntConstant(2)})),   // divide
      RungRow({}, Cell(155, {w(5), w(3), IntConstant(4)})),  // modulus
      RungRow({}, Cell(61, {w(6), w(1), IntConstant(1000), IntConstant(10)})),  // multiply/divide
      RungRow({}, Cell(60, {f(46), f(44)})),                 // square root
      RungRow({}, Cell(144, {f(48), f(44), FloatConstant(2.0f)})),  // exponential
      RungRow({}, Cell(145, {f(50), f(44)})),                // logarithm
      RungRow({}, Cell(146, {f(52), f(44)})),                // sine
      RungRow({}, Cell(147, {f(54), f(44)})),                // cosine
      RungRow({}, Cell(148, {f(56), f(44)})),                // tangent
      RungRow({}, Cell(177, {w(7), w(1)})),                  // binary to BCD
      RungRow({}, Cell(176, {w(8), w(7)})),                  // BCD to binary
      RungRow({}, Cell(122, {w(9), w(1)})),                  // invert
      RungRow({}, Cell(123, {w(10), w(1), IntConstant(0xFF)})),  // and
      RungRow({}, Cell(124, {w(11), w(1), IntConstant(0x100)})),  // or
      RungRow({}, Cell(125, {w(12), w(1), w(1)})),           // nand
      RungRow({}, Cell(126, {w(13), w(1), w(1)})),           // nor
      RungRow({}, Cell(127, {w(14), w(1), IntConstant(3)})),  // xor
      RungRow({}, Cell(162, {w(15), w(1), IntConstant(3)})),  // rol
      RungRow({}, Cell(163, {w(16), w(1), IntConstant(1)})),  // ror
      RungRow({}, WithText(Cell(64, {}), "ON")),              // jump over the next rung
      RungRow({}, Cell(54, {w(17)})),
      RungRow({WithText(Bar(), "ON:")}, BlockCall("TRIPLE", {w(18), w(1)})),
      RungRow({BlockCall("ODD", {RegisterBit(1, 0)})}, Cell(49, {RegisterBit(19, 0)})),
      RungRow({}, Output(67)),                                // end
  };
  std::vector<Page> pages;
  // Seven rungs go on a page, and the min stops the last page at the end of the rows: 29 rows make
  // four full pages and one with the end rung alone. The jump and its label, rows 25 and 27, share
  // the fourth page.
  for (std::size_t i = 0; i < rows.size(); i += 7)
    pages.emplace_back(rows.begin() + static_cast<long>(i), rows.begin() + static_cast<long>(std::min(rows.size(), i + 7)));
  // The block's page comes after the end rung, so its rungs are reached through the call. The
  // first parameter receives the second times 3: called with registers 18 and 1, it leaves 6 in
  // register 18 when register 1 holds 2.
  pages.push_back({Row{BlockStart("TRIPLE", 0, {2, 2})}, RungRow({}, Cell(58, {Param(kParamFormal, 0), Param(kParamFormal, 1), IntConstant(3)})),
                   RungRow({}, Cell(71, {IntConstant(0)}))});
  // ODD is called in the place of a contact and decides whether its rung's output is on. It is
  // given bit 0 of register 1, so bit 0 of register 19 is set in scans 1 and 3 and clear in scan
  // 2.
  pages.push_back({Row{BlockStart("ODD", 1, {1})}, RungRow({Cell(18, {Param(kParamFormal, 0)})}, Cell(71, {IntConstant(1)})),
                   RungRow({}, Cell(71, {IntConstant(2)}))});
  return pages;
}

TEST_F(SiteCompile, AHitachiSiteCompilesEveryMathsLogicAndFlowElement) {
  RegisterHitachiCompiler();
  WriteProgram(ladderPath, EveryMathsLogicAndFlowElement());
  korvaneSiteView& view = OpenSite(6);
  const std::string text = Compile(view);
  // An assertion, because everything after it needs the compiled file.
  ASSERT_NE(text.find("Code Size : "), std::string::npos) << text;
  EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
  const CompiledFile file = ReadCompiledFile((root.path() / "pump.LLO").string());
  EXPECT_EQ(file.fileName, "pump.LLO");
  EXPECT_EQ(file.checksumA, ExpectedChecksumA(file.bytes, file.codeEnd));
  h8stest::H8sMachine machine;
  ASSERT_TRUE(machine.Load(file.bytes, file.dataStart));
  const auto word = [&](int n) { return machine.Word(machine.Register(n)); };
  // Register 1 starts at 0 and gains one per scan, and the other expected values follow from it.
  // In scan 3 registers 3, 6, 15 and 18 hold 8, 300, 24 and 9, and bit 0 of register 19 is set.
  for (int scan = 1; scan <= 3; ++scan) {
    ASSERT_TRUE(machine.RunScan()) << machine.Fault();
    EXPECT_EQ(word(1), scan);
    EXPECT_EQ(word(3), scan + 5);
    EXPECT_EQ(word(6), scan * 100);
    EXPECT_EQ(word(7), scan) << "BCD of a digit";
    EXPECT_EQ(word(8), scan);
    EXPECT_EQ(word(15), scan << 3);
    EXPECT_EQ(word(17), 0) << "jumped over";
    EXPECT_EQ(word(18), 3 * scan);
    EXPECT_EQ(word(19) & 1, scan & 1);
  }
  // After three scans register 1 is 3 and float 44 is 3 * 0.5 = 1.5, whose root is in float 46.
  EXPECT_FLOAT_EQ(machine.Float(machine.Register(46)), std::sqrt(1.5f));
}

TEST_F(SiteCompile, AHitachiRefusalShowsItsTextAndCell) {
  RegisterHitachiCompiler();
  using namespace h8stest;
  // The sine's result is directed to a plain word register, which the generator refuses. The good
  // rung before it puts the bad one in row 2, so the message's row is seen to count from 1.
  WriteProgram(ladderPath, {{RungRow({}, Cell(54, {RegisterWord(1)})), RungRow({}, Cell(146, {RegisterWord(2), FloatRegister(10)}))}});
  korvaneSiteView& view = OpenSite(6);
  const std::string text = Compile(view);
  EXPECT_NE(text.find("\r\n  Trigonometry Funcs require float parameters\r\n  ERROR: Page 1 Row 2 Cannot compile output block (Col 6, Sine)\r\n"),
            std::string::npos)
      << text;
}

TEST_F(SiteCompile, RtuTypeOtherIsRefusedWithItsMessage) {
  korvaneSiteView& view = OpenSite(1);
  // Changed in the open document, after the site was loaded with a type that does have a
  // generator.
  view.siteDocument->rtuType = 10;
  ASSERT_TRUE(view.Responses().IsEnabled(CM_COMPILE).value_or(false)) << "offered, to say why it cannot";
  view.Responses().Dispatch(CM_COMPILE);
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].text,
            "RTU Type must be configured in System Parameters\nbefore compiling Ladder Logic.");
  EXPECT_EQ(prompter.Questions()[0].caption, "Compile Logic");
  EXPECT_EQ(view.compileDialog, nullptr);
  EXPECT_FALSE(std::filesystem::exists(root.path() / "pump.LLO"));
}

TEST_F(SiteCompile, CompileIsOfferedOnlyWithAGeneratorForTheSitesType) {
  korvaneSiteView& view = OpenSite(5);
  EXPECT_TRUE(view.Responses().IsEnabled(CM_COMPILE).value_or(false));
  // A null factory takes the Hitachi generator away. Type 5 loses the command at once, and type 1,
  // served by another generator, has it again without the window being reopened.
  RegisterCompiler(CompilerTarget::Hitachi, nullptr);
  EXPECT_FALSE(view.Responses().IsEnabled(CM_COMPILE).value_or(true));
  view.siteDocument->rtuType = 1;
  EXPECT_TRUE(view.Responses().IsEnabled(CM_COMPILE).value_or(false));
  app.accessLevel = 2;
  EXPECT_FALSE(view.Responses().IsEnabled(CM_COMPILE).value_or(true)) << "below level 2 only";
  EXPECT_FALSE(view.Responses().IsEnabled(CM_TARGETFIRMWARE).value_or(true));
}

TEST_F(SiteCompile, TargetChosenInOneSiteWindowServesEveryLaterCompile) {
  WriteProgram(ladderPath, {{RungRow({Contact(1)}, Coil(2))}});
  korvaneSiteView& view = OpenSite(6);
  // Queued before the dispatch, so it fires inside the dialog's modal loop, the only time the
  // dialog can be found and operated.
  QTimer::singleShot(0, [&view] {
    auto* dialog = view.findChild<CompileTargetDlg*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->Button(0)->isChecked());
    dialog->Button(3)->setChecked(true);
    dialog->CmOk();
  });
  view.Responses().Dispatch(CM_TARGETFIRMWARE);
  EXPECT_NE(Compile(view).find("Compiling for firmware versions up to 1.21d\r\n"), std::string::npos);
  WriteProgram(root.path() / "tank.LL", {{RungRow({Contact(1)}, Coil(2))}});
  // The second window never opens the firmware dialog. It still compiles for the older firmware
  // because the choice is held once for the program, not in each view.
  korvaneSiteView& other = OpenSite(6, "tank.sdb");
  EXPECT_NE(Compile(other).find("Compiling for firmware versions up to 1.21d\r\n"), std::string::npos);
}

// A generator that holds its compilation until the test lets it go.
class HeldCompiler : public PrologueOnlyCompiler {
 public:
  HeldCompiler(std::vector<std::string> files, CompileMessageCallback callback, std::shared_future<void> release,
               std::atomic<bool>& finished, bool fails = false)
      : PrologueOnlyCompiler(CompilerTarget::X86, std::move(files), std::move(callback)),
        release(std::move(release)),
        finished(finished),
        fails(fails) {}
  // The wait blocks the compile thread only, so the window goes on handling clicks. Once the
  // promise is set, every later wait returns at once.
  bool compile_file() override {
    release.wait();
    if (fails) {
      message_out("  ERROR: Page 1 Row 1 Cannot compile output block");
      return false;
    }
    return PrologueOnlyCompiler::compile_file();
  }
  // The flag is raised after the base class has finished, whether it succeeded or failed, so a
  // true value means that the compilation is over.
  int Compile(int rtuType, int targetFirmware, int codeBase) override {
    const int result = PrologueOnlyCompiler::Compile(rtuType, targetFirmware, codeBase);
    finished = true;
    return result;
  }
  std::shared_future<void> release;
  // Written by the compile thread and read by the test's thread, hence atomic. It belongs to the
  // test, which has to keep it alive for as long as the compiler exists.
  std::atomic<bool>& finished;
  bool fails;
};

// A compile that ends in an error says so in its last line and in its
// heading, and offers no download.
TEST_F(SiteCompile, AFailedCompileSaysSoAndOffersNoDownload) {
  WriteProgram(ladderPath, {{RungRow({Contact(1)}, Coil(2))}});
  korvaneSiteView& view = OpenSite(1);
  // With its ladder file gone the compile has nothing to read and ends in an error.
  std::filesystem::remove(ladderPath);
  std::vector<int> posted;
  // These handlers only note the command's id, so a download that was offered by mistake shows up
  // in the list.
  for (int id : {CM_DOWNLOADLADDER, CM_DOWNLOADCHANGES}) view.Responses().Add(id, [&posted, id] { posted.push_back(id); });
  const std::string text = Compile(view);
  QCoreApplication::processEvents();
  ASSERT_NE(view.compileDialog, nullptr);
  EXPECT_TRUE(text.ends_with(std::string("\r\n") + logicCompilationDlg::kFailedLine + "\r\n")) << text;
  logicCompilationDlg& dialog = *view.compileDialog;
  EXPECT_EQ(dialog.findChild<QLabel*>("heading")->text().toStdString(), logicCompilationDlg::kFailedLine);
  for (const char* button : {"download", "changes"}) {
    EXPECT_FALSE(dialog.findChild<QPushButton*>(button)->isEnabled()) << button;
    // Qt ignores click on a disabled button, so the list checked below stays empty.
    dialog.findChild<QPushButton*>(button)->click();
  }
  QCoreApplication::processEvents();
  EXPECT_TRUE(posted.empty());

  // Compiled well the next time: the verdict and the buttons say so.
  WriteProgram(ladderPath, {{RungRow({Contact(1)}, Coil(2))}});
  const std::string good = Compile(view);
  QCoreApplication::processEvents();
  EXPECT_TRUE(good.ends_with(std::string("\r\n") + logicCompilationDlg::kSucceededLine + "\r\n")) << good;
  EXPECT_TRUE(view.compileDialog->findChild<QPushButton*>("download")->isEnabled());
}

// Download pressed while the compiler runs, which then fails: nothing goes to the RTU.
TEST_F(SiteCompile, DownloadPressedDuringACompileThatFailsNeverRuns) {
  WriteProgram(ladderPath, {{RungRow({Contact(1)}, Coil(2))}});
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> finished{false};
  RegisterCompiler(CompilerTarget::X86, [&](std::vector<std::string> files, CompileMessageCallback callback) {
    return std::make_unique<HeldCompiler>(std::move(files), std::move(callback), released, finished, true);
  });
  korvaneSiteView& view = OpenSite(1);
  int downloads = 0;
  view.Responses().Add(CM_DOWNLOADLADDER, [&] { ++downloads; });
  std::thread releaser;
  // The click comes first and the release after it, so the button is certainly pressed while the
  // compiler is still held.
  QTimer::singleShot(0, [&] {
    view.compileDialog->findChild<QPushButton*>("download")->click();
    releaser = std::thread([&release] { release.set_value(); });
  });
  view.Responses().Dispatch(CM_COMPILE);
  releaser.join();
  ASSERT_TRUE(finished);
  // The verdict reaches the window through the event loop; a download would too.
  EXPECT_TRUE(guitest::WaitFor([&] { return !view.compileDialog->findChild<QPushButton*>("download")->isEnabled(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(downloads, 0);
}

TEST_F(SiteCompile, DownloadPressedDuringTheCompileRunsOnlyAfterItEnded) {
  WriteProgram(ladderPath, {{RungRow({Contact(1)}, Coil(2))}});
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> finished{false};
  RegisterCompiler(CompilerTarget::X86, [&](std::vector<std::string> files, CompileMessageCallback callback) {
    return std::make_unique<HeldCompiler>(std::move(files), std::move(callback), released, finished);
  });
  korvaneSiteView& view = OpenSite(1);
  std::vector<bool> finishedWhenDownloadRan;
  // Each run of the command stores the compiler's flag as it was at that moment, so the vector
  // tells both how often the download ran and whether the compile was over by then.
  view.Responses().Add(CM_DOWNLOADLADDER, [&] { finishedWhenDownloadRan.push_back(finished); });

  // The window closes at once; the compilation goes on until released.
  std::thread releaser;
  QTimer::singleShot(0, [&] {
    logicCompilationDlg* dialog = view.compileDialog.get();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton*>("download")->click();
    EXPECT_FALSE(finished);
    releaser = std::thread([&release] { release.set_value(); });
  });
  // The dispatch returns only after the compile thread has been joined, although the window closed
  // earlier. The posted download is still in the queue then and runs in the WaitFor below.
  view.Responses().Dispatch(CM_COMPILE);
  releaser.join();
  EXPECT_TRUE(finished) << "the site window joined the compile thread";
  EXPECT_TRUE(finishedWhenDownloadRan.empty()) << "the posted download waits for the event loop";
  EXPECT_TRUE(guitest::WaitFor([&] { return !finishedWhenDownloadRan.empty(); }));
  EXPECT_EQ(finishedWhenDownloadRan, std::vector<bool>{true});
}

TEST_F(SiteCompile, ModifiedLadderIsSavedFirstAndReloadedWhenTheCompileRewroteIt) {
  WriteProgram(ladderPath, {{RungRow({Contact(1)}, EventLog(0))}});
  RegisterCompiler(CompilerTarget::X86, [](std::vector<std::string> files, CompileMessageCallback callback) {
    auto compiler = std::make_unique<PrologueOnlyCompiler>(CompilerTarget::X86, std::move(files), std::move(callback));
    // Makes the test generator number the event logs, which changes the ladder and so has its file
    // written again.
    compiler->indexEventLogs = true;
    return compiler;
  });
  CompileTargetChoice.states[0] = 0;
  CompileTargetChoice.states[2] = 1;  // event logs are numbered below firmware 0x130A
  std::vector<std::string> reloaded;
  SetReloadLadderHook([&reloaded](const std::string& path) { reloaded.push_back(path); });
  korvaneSiteView& view = OpenSite(1);
  // The site's ladder window holds the file's rung, modified and not yet saved.
  LadderLogicDocument ladder;
  ladder.SetDocPath(ladderPath);
  ASSERT_EQ(ladder.LoadLadderFile(), 0);
  ladder.modified = true;
  view.siteDocument->ladderDocument = &ladder;
  // The file is removed after loading, so finding it again after the compile proves that the
  // modified document was saved.
  std::filesystem::remove(ladderPath);

  Compile(view);
  EXPECT_FALSE(ladder.modified);
  EXPECT_TRUE(std::filesystem::exists(ladderPath)) << "saved before the compile";
  EXPECT_TRUE(std::filesystem::exists(root.path() / "pump.LOG"));
  EXPECT_EQ(reloaded, std::vector<std::string>{ladderPath}) << "the compile numbered the event log and rewrote the file";

  // The event log got its number in the first compile, so this one leaves the file alone and the
  // reload hook is not called again.
  Compile(view);
  EXPECT_EQ(reloaded.size(), 1u) << "nothing rewritten the second time";
  // The ladder is a local variable and the view outlives it, so the site must let go of the
  // pointer before the test returns.
  view.siteDocument->ladderDocument = nullptr;
}

// A changed ladder that cannot be saved is not compiled from its old file:
// after the save's own message the user is told that nothing was compiled.
TEST_F(SiteCompile, ALadderThatCannotBeSavedIsNotCompiledAndTheUserIsTold) {
  WriteProgram(ladderPath, {{RungRow({Contact(1)}, Coil(2))}});
  korvaneSiteView& view = OpenSite(1);
  LadderLogicDocument ladder;
  ladder.SetDocPath(ladderPath);
  ASSERT_EQ(ladder.LoadLadderFile(), 0);
  ladder.modified = true;
  view.siteDocument->ladderDocument = &ladder;
  std::filesystem::remove(ladderPath);
  // A directory in the ladder's place makes the save fail when it opens the path for writing,
  // which gives the system's text "Is a directory" in the first message.
  std::filesystem::create_directory(ladderPath);

  Compile(view);
  EXPECT_EQ(view.compileDialog, nullptr) << "no compile window";
  EXPECT_FALSE(std::filesystem::exists(root.path() / "pump.LLO"));
  // The document stays marked as modified, so the user's changes still count as unsaved after the
  // failure.
  EXPECT_TRUE(ladder.modified);
  const auto questions = prompter.Questions();
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0].text, "Could not save the ladder file\n" + ladderPath + "\n" + "Is a directory");
  EXPECT_EQ(questions[1].text, kLadderNotSavedNotCompiled);
  EXPECT_EQ(questions[1].caption, "Compile Logic");
  EXPECT_EQ(questions[1].icon, platform::Icon::Stop);
  view.siteDocument->ladderDocument = nullptr;
}

TEST_F(SiteCompile, EditOpensTheSitesLadderAndRefusesSitesWithoutAName) {
  std::vector<std::string> opened;
  // The hook takes the place of opening a ladder window and records the path it is given.
  SetEditLadderHook([&opened](korvaneSiteView&, const std::string& path) { opened.push_back(path); });
  korvaneSiteView& view = OpenSite(1);
  ASSERT_TRUE(view.Responses().IsEnabled(CM_EDITLADDER).value_or(false));
  view.Responses().Dispatch(CM_EDITLADDER);
  EXPECT_EQ(opened, std::vector<std::string>{ladderPath});
  EXPECT_EQ(app.ladderSiteName, "PUMP");

  struct Case {
    std::string title;
    bool refused;
  };
  // "Untitled3" is refused with its number, whereas "Uploaded" is refused only as the whole title:
  // "Uploaded2" opens its ladder.
  for (const Case& c : {Case{"Untitled3", true}, Case{"Uploaded", true}, Case{"Uploaded2", false}}) {
    korvaneSiteView& other = OpenSite(1, c.title + ".sdb");
    other.siteDocument->SetTitle(c.title);
    // The prompter and the list keep entries from earlier rounds, so each case compares against
    // the counts taken just before its own command.
    const std::size_t asked = prompter.Questions().size();
    const std::size_t openedBefore = opened.size();
    other.Responses().Dispatch(CM_EDITLADDER);
    EXPECT_EQ(prompter.Questions().size(), asked + (c.refused ? 1 : 0)) << c.title;
    EXPECT_EQ(opened.size(), openedBefore + (c.refused ? 0 : 1)) << c.title;
    if (c.refused) {
      EXPECT_EQ(prompter.Questions().back().text, "Cannot open ladder file.\nSite has no valid site name.");
      EXPECT_EQ(prompter.Questions().back().caption, "Ladder Logic");
    }
  }
}

}  // namespace
