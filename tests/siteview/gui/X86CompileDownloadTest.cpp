// The whole road for a 16-bit x86 site in the real main frame: the site is
// opened, its ladder program (timers, a function block, maths, a block copy,
// copies, compares, edges) compiled by the x86 generator through the Compile
// command, and the compile window's Download sends the compiled logic to the
// simulated RTU, which ends up holding it byte for byte.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <cstring>
#include <filesystem>

#include "GuiTestApp.h"
#include "LadderProgramBuilder.h"
#include "MemoryHandlers.h"
#include "Simulator.h"
#include "SiteWindowFixture.h"
#include "compiler/CompileTargetChoice.h"
#include "compiler/CompilerRegistry.h"
#include "compiler/gui/LogicCompilationDlg.h"
#include "compiler/x86/LadderX86Compiler.h"
#include "shell/CommandIds.h"
#include "shell/gui/KorvaneMDIChild.h"
#include "site/TextField.h"

using namespace Korvane32;
using namespace compilertest;

namespace {

constexpr int kSiteAddress = 7;

PARAMETER Operand(std::uint8_t kind, std::int32_t value, std::uint8_t sub1 = 0) {
  PARAMETER p;
  p.kind = kind;
  p.value = value;
  p.sub1 = sub1;
  return p;
}

FUNCTYPE Cell(std::uint8_t code, std::initializer_list<PARAMETER> params) {
  FUNCTYPE cell = Output(code);
  int i = 0;
  for (const PARAMETER& p : params) cell.param[i++] = p;
  return cell;
}

// A program of the x86 generator's rung operations.
std::vector<Page> Program() {
  FUNCTYPE start = FunctionBlockStart("SCALE");
  start.param[0] = Operand(kParamIntConst, 2);  // no result; %1 INTEGER
  FUNCTYPE call = Cell(70, {Operand(kParamRegister, 40)});
  SetCellName(call, "SCALE");
  return {
      {RungRow({Contact(1), Cell(33, {Operand(kParamTimer, 1), Operand(kParamIntConst, 50)})}, Cell(49, {Operand(kParamRegisterBit, 2, 0)})),
       RungRow({Cell(24, {Operand(kParamRegister, 1), Operand(kParamIntConst, 100)})},
               Cell(56, {Operand(kParamLongRegister, 10), Operand(kParamRegister, 1), Operand(kParamIntConst, 7)})),
       RungRow({Cell(29, {Operand(kParamRegisterBit, 3, 2)})}, Cell(61, {Operand(kParamRegister, 20), Operand(kParamRegister, 1),
                                                                      Operand(kParamIntConst, 3), Operand(kParamIntConst, 4)})),
       RungRow({}, Cell(63, {Operand(kParamRegister, 100), Operand(kParamRegister, 1), Operand(kParamIntConst, 8)})),
       RungRow({}, call)},
      {Row{start}, RungRow({}, Cell(54, {Operand(kParamFormal, 0)})), RungRow({}, Cell(71, {Operand(kParamIntConst, 0)}))},
  };
}

class X86CompileDownload : public SiteWindowFixture {
 protected:
  X86CompileDownload() {
    link.SetIpAddress("127.0.0.1");
    link.SetTcpPort(sim.ListenTcp());
    link.SetTimeoutSeconds(1);
    link.SetReplyTimeoutMs(2000);
    link.SetPcAddress(254);
    sim.WithState([](rtusim::RtuState& s) {
      s.address = kSiteAddress;
      s.cpuBits = 0x60 | 0x0C;  // VK-40: 16-bit x86
      s.config.words[0x240C] = 64 * 64;
    });
    app.comms = &link;
    RegisterX86Compiler();
    CompileTargetChoice = {};
  }
  ~X86CompileDownload() override { app.comms = &theComms; }

  korvaneSiteView& Open() {
    korvaneSiteDocument site;
    site.SetDocPath(root.path() / "pump.sdb");
    site.SetNewSiteDefaults();
    site.rtuType = 2;
    site.siteAddress = kSiteAddress;
    site.memoryConfig.sourceSize = 0;  // no ladder source in the RTU: nothing asked after the download
    CopyField(site.siteName, "PUMP");
    EXPECT_EQ(site.SaveSite_INIFormat(), 0);
    auto* view = static_cast<korvaneSiteView*>(CreateSiteView((root.path() / "pump.sdb").string()));
    auto* child = new korvaneMDIChild(*app.mdiClient, QString(), view);
    child->show();
    app.mdiClient->setActiveSubWindow(child);
    QCoreApplication::processEvents();
    return *view;
  }

  korvaneV2Comms link;
  rtusim::Simulator sim;  // stops before the link goes
};

TEST_F(X86CompileDownload, TheCompiledProgramReachesTheRtuByteForByte) {
  WriteProgram(root.path() / "pump.LL", Program());
  korvaneSiteView& view = Open();
  std::string text;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    logicCompilationDlg* dialog = view.compileDialog.get();
    if (!dialog || !dialog->isVisible()) return;
    text = dialog->Text();
    if (text.find("Checksum") != std::string::npos) dialog->findChild<QPushButton*>("download")->click();
    if (text.find("ERROR") != std::string::npos) dialog->findChild<QPushButton*>("close")->click();
  });
  poll.start();
  ASSERT_TRUE(view.Responses().Dispatch(CM_COMPILE));
  poll.stop();
  // The RTU's partition puts the logic where the site compiled it (the
  // download runs when the event loop comes round).
  const std::uint16_t logicStart = static_cast<std::uint16_t>(view.siteDocument->memoryConfig.logicStart);
  sim.WithState([logicStart](rtusim::RtuState& s) { s.config.words[0x240B] = logicStart; });
  ASSERT_EQ(text.find("ERROR"), std::string::npos) << text;
  ASSERT_NE(text.find("Code Size"), std::string::npos) << text;
  ASSERT_TRUE(guitest::WaitFor([&] { return !prompter.Messages().empty(); }, 30000)) << text;
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Download complete."});
  const std::string file = testsupport::ReadFileBytes(root.path() / "pump.LLO");
  ASSERT_GT(file.size(), 106u);
  EXPECT_EQ(rtusim::ReadMemory(sim.State(), logicStart, 0, file.size()), rtusim::Bytes(file.begin(), file.end()));
}

}  // namespace
