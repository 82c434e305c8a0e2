// The compile driver run with a generator that emits only the prologue and
// epilogue: its lines, its refusals and the compiled file it writes, read
// back field by field with an independent reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CompiledFileReader.h"
#include "FullDisk.h"
#include "LadderProgramBuilder.h"
#include "PrologueOnlyCompiler.h"
#include "TempFolder.h"

namespace {

using namespace compilertest;
using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

// The result starts at -1, a value the tests never expect, so it can't pass for a finished run.
// The file is read from disk after the compile whatever the result was, so after a failed run it
// holds what is then found under pump.LLO.
struct CompileRun {
  int result = -1;
  Lines lines;
  CompiledFile file;
  std::vector<std::pair<int, int>> blocks;  // seen in phase 2
};

// The defaults describe a Hitachi compile for the latest firmware, so a test sets just the fields
// it is about. setUp runs once, after construction and before the compile starts; onLine runs in
// the middle of the compile and may query or change the compiler.
struct Options {
  CompilerTarget target = CompilerTarget::Hitachi;
  int rtuType = 5;
  int firmware = 0x143A;
  int codeBase = 0x4100;
  std::function<void(PrologueOnlyCompiler&)> setUp;
  // Called with every line as it is sent.
  std::function<void(PrologueOnlyCompiler&, const std::string&)> onLine;
};

// How phase 2 names a file: whole with two blanks, or its name alone when
// the path is longer than 45 characters.
std::string Shown(const std::string& path) {
  return path.size() > 45 ? std::filesystem::path(path).filename().string() : "  " + path;
}

// Each test gets its own folder with a site file and a one-rung ladder, and no pump.LLO yet. The
// folder must stay declared first, because the two path members are initialised from it.
class CompileDriver : public ::testing::Test {
 protected:
  testsupport::TempFolder folder;
  std::string site = (folder / "pump.sdb").string();
  std::string ladder = (folder / "pump.LL").string();

  void SetUp() override {
    testsupport::WriteFileBytes(site, "[SYSTEM PARAMETERS]\r\n");
    WriteProgram(ladder, {{RungRow({Contact(1)}, Coil(2))}});
  }

  // Runs one compile with a fresh compiler object, so nothing but the files on disk carries over
  // between two calls in a test. The output is expected beside the site file as pump.LLO, so the
  // first entry of the list has to be this fixture's site.
  CompileRun Compile(const std::vector<std::string>& files, const Options& options = {}) {
    CompileRun run;
    // The line callback has to exist before the compiler it refers to, so it captures this pointer
    // and finds the object through it later. The pointer is set right after construction; onLine
    // may not be needed before that, as it would be handed a null object.
    PrologueOnlyCompiler* self = nullptr;
    PrologueOnlyCompiler compiler(options.target, files, [&](const std::string& line) {
      run.lines.push_back(line);
      if (options.onLine) options.onLine(*self, line);
    });
    self = &compiler;
    if (options.setUp) options.setUp(compiler);
    run.result = compiler.Compile(options.rtuType, options.firmware, options.codeBase);
    run.file = ReadCompiledFile((folder / "pump.LLO").string());
    run.blocks = compiler.blocks;
    return run;
  }
};

// Every header field, the layout, the padding and both checksums of a
// finished file.
void ExpectSoundFile(const CompiledFile& f, std::size_t codeBytes, std::size_t dataBytes) {
  const Bytes& b = f.bytes;
  // The checks below index the bytes directly, so a short or absent file has to end the helper
  // here. The assertion returns from this helper alone; the calling test carries on after it.
  ASSERT_GE(b.size(), 120u);
  EXPECT_EQ(f.fileName, "pump.LLO");
  EXPECT_EQ(f.version, "2.5");
  EXPECT_EQ(f.lengthText, std::to_string(b.size()));
  // The stored time is compared with the clock at the moment of the check, with two minutes
  // allowed either way.
  EXPECT_NEAR(static_cast<double>(f.compileTime), static_cast<double>(std::time(nullptr)), 120.0);
  EXPECT_TRUE(f.tailIsZero);
  EXPECT_EQ(f.codeEnd, codeBytes);
  EXPECT_EQ(f.dataLength, dataBytes);
  EXPECT_EQ(f.dataStart % 16, 0u);
  // Checksum B takes two bytes after the code, and the sum is then rounded up to 16. For 140 bytes
  // of code, 140 + 2 + 15 = 157 gives 9 paragraphs, so the data starts at 144.
  EXPECT_EQ(f.dataStart, (codeBytes + 2 + 15) / 16 * 16);
  for (std::size_t i = f.codeEnd + 2; i < f.dataStart; ++i) EXPECT_EQ(b[i], 0) << "padding at " << i;
  // Both expected values are computed from the bytes just read back, so they hold for whatever
  // time stamp the file carries. Checksum A is kept in the header, checksum B directly behind the
  // code.
  EXPECT_EQ(f.checksumA, ExpectedChecksumA(b, f.codeEnd));
  EXPECT_EQ(Bytes(b.begin() + f.codeEnd, b.begin() + f.codeEnd + 2), ExpectedChecksumB(b, f.codeEnd));
}

TEST_F(CompileDriver, SiteFileAloneGivesHeaderPrologueEpilogueAndChecksum) {
  const CompileRun run = Compile({site});
  ASSERT_EQ(run.result, 0);
  const CompiledFile& f = run.file;
  // Prologue up to 130, epilogue of 10 bytes, nothing else.
  ExpectSoundFile(f, 140, 0);
  EXPECT_EQ(Bytes(f.bytes.begin(), f.bytes.begin() + 5), (Bytes{0x58, 0x00, 0x00, 0x66, 0x00}));
  EXPECT_EQ(Bytes(f.bytes.begin() + 130, f.bytes.begin() + 140), HitachiEpilogue());
  // With no ladder file nothing narrows the firmware range, so it stays fully open from 0 to
  // 0xFFFF and neither limit has a feature name.
  EXPECT_EQ(f.minFirmware, 0);
  EXPECT_EQ(f.maxFirmware, 0xFFFF);
  EXPECT_EQ(f.featureA | f.featureB | f.featureC, 0);
  EXPECT_EQ(f.minFeature, "");
  EXPECT_EQ(f.maxFeature, "");
  EXPECT_EQ(f.codeBase, 0x4100);
  // Hitachi data pointer: big-endian D - 118 at offset 120.
  const std::uint32_t pointer = f.bytes[120] << 24 | f.bytes[121] << 16 | f.bytes[122] << 8 | f.bytes[123];
  // The code ends at 140, so the data starts at 144 and the stored pointer is 144 - 118 = 26, even
  // though the data segment is empty.
  EXPECT_EQ(pointer, f.dataStart - 118);
  // The reported code size is the data start, 144 here, so it counts checksum B and the padding
  // besides the 140 bytes of code. The site file gets no line of its own in either phase.
  EXPECT_EQ(run.lines, (Lines{"Ladder Logic compiler for Hitachi processors",
                              "Compiling for latest firmware version (1.30a and later)",
                              "Phase 1 : Continuity Check, Pre-Compiling Logic", "Phase 2 : Compiling Logic",
                              "Phase 3 : Linking Logic", "Code Size : " + std::to_string(f.dataStart) + " bytes"}));
}

TEST_F(CompileDriver, X86LinesNameEachFileAndShowTheChecksum) {
  Options options;
  options.target = CompilerTarget::X86;
  options.rtuType = 1;
  options.firmware = 0x127B;
  const CompileRun run = Compile({site, ladder}, options);
  ASSERT_EQ(run.result, 0);
  // Ten characters of text, four hex digits and the terminator take 15 of the 16 bytes.
  char checksum[16];
  std::snprintf(checksum, sizeof checksum, "Checksum: %04X", run.file.checksumA);
  // Phase 1 shows the whole path, while phase 2 may shorten it, so the expected line goes through
  // Shown: the length of the temporary folder's path decides which form appears. The blank lines
  // and the closing checksum line are part of the x86 output.
  EXPECT_EQ(run.lines, (Lines{"Ladder Logic Compiler", "Compiling for firmware versions 1.21e to 1.27b", "",
                              "Phase 1 : Continuity Check, Pre-Compiling Logic", "  " + ladder, "",
                              "Phase 2 : Compiling Logic", Shown(ladder), "", "Phase 3 : Linking Logic",
                              "Code Size : " + std::to_string(run.file.dataStart) + " bytes", "", checksum}));
}

TEST_F(CompileDriver, BannerAndTargetLines) {
  struct Case {
    CompilerTarget target;
    int rtuType;
    int firmware;
    std::string banner;
    std::string targetLine;
  };
  // The cases show that the type matters as well as the firmware. On x86, type 3 changes the
  // banner. On Hitachi, type 5 with 0x121D is limited to 1.21d, while type 6 with the older 0x1234
  // still gets the line for the latest firmware.
  const Case cases[] = {
      {CompilerTarget::X86, 3, 0x143A, "32-bit Ladder Logic Compiler (for VK-51)",
       "Compiling for latest firmware version (1.30a and later)"},
      {CompilerTarget::X86, 9, 0x129F, "Ladder Logic Compiler", "Compiling for firmware versions 1.28a to 1.29f"},
      {CompilerTarget::Hitachi, 5, 0x121D, "Ladder Logic compiler for Hitachi processors",
       "Compiling for firmware versions up to 1.21d"},
      {CompilerTarget::Hitachi, 6, 0x1234, "Ladder Logic compiler for Hitachi processors",
       "Compiling for latest firmware version (1.30a and later)"},
  };
  for (const Case& c : cases) {
    Options options;
    options.target = c.target;
    options.rtuType = c.rtuType;
    options.firmware = c.firmware;
    const CompileRun run = Compile({site}, options);
    // Stops before the two index accesses below if the compile sent fewer lines.
    ASSERT_GE(run.lines.size(), 2u);
    EXPECT_EQ(run.lines[0], c.banner);
    EXPECT_EQ(run.lines[1], c.targetLine);
  }
}

TEST_F(CompileDriver, DataPointerOfBothX86Models) {
  Options options;
  options.target = CompilerTarget::X86;
  options.rtuType = 1;
  // Forty bytes of data give the pointer a real segment to point at and let the length check see
  // something other than zero.
  options.setUp = [](PrologueOnlyCompiler& c) { c.fillerData = 40; };
  CompileRun run = Compile({site, ladder}, options);
  ASSERT_EQ(run.result, 0);
  // 16-bit: the data segment's paragraph from the file's start, low byte first.
  EXPECT_EQ(run.file.bytes[106] | run.file.bytes[107] << 8, static_cast<int>(run.file.dataStart / 16));
  // The prologue ends at 108 and the epilogue adds 2, so the code ends at 110. Adding 2 and
  // rounding up puts the data at 112, and the pointer checked above is paragraph 7.
  ExpectSoundFile(run.file, 105 + 3 + 2, 40);

  options.rtuType = 3;
  options.codeBase = 0x1234;  // the site window passes 0 for this type; the driver keeps what it is given
  run = Compile({site, ladder}, options);
  ASSERT_EQ(run.result, 0);
  const std::uint32_t pointer =
      run.file.bytes[106] | run.file.bytes[107] << 8 | run.file.bytes[108] << 16 | run.file.bytes[109] << 24;
  // The 32-bit prologue is two bytes longer because its pointer takes four bytes from offset 106.
  // The code ends at 112, the data starts at 128, and the pointer holds 128 - 106 + 2 = 24.
  EXPECT_EQ(pointer, run.file.dataStart - 106 + 2);
  ExpectSoundFile(run.file, 105 + 5 + 2, 40);
}

TEST_F(CompileDriver, DataSegmentStartsOnAParagraphAlsoAfterCodeOfAnExactMultiple) {
  // Hitachi: 130 bytes of prologue, filler, 10 of epilogue. 140 + 4 = 144 is
  // a multiple of 16, so checksum B is followed by 14 zero bytes.
  Options options;
  // The four filler bytes bring the code to the exact multiple. The 33 data bytes are two
  // paragraphs and one byte, so the data length can't be mistaken for a rounded one.
  options.setUp = [](PrologueOnlyCompiler& c) {
    c.fillerCode = 4;
    c.fillerData = 33;
  };
  const CompileRun run = Compile({site, ladder}, options);
  ASSERT_EQ(run.result, 0);
  ExpectSoundFile(run.file, 144, 33);
  // 144 + 2 + 15 = 161 gives 10 paragraphs. Checksum B needs room even when the code itself ends
  // on a boundary, so the data can't start at 144.
  EXPECT_EQ(run.file.dataStart, 160u);
  // The filler data counts up from 1, so a segment that is shifted by a byte, or replaced by zero
  // padding, shows at once.
  for (std::size_t i = 0; i < 33; ++i) EXPECT_EQ(run.file.bytes[160 + i], i + 1);
}

TEST_F(CompileDriver, FlushedChunksArePaddedAndCountedInParagraphs) {
  struct Case {
    CompilerTarget target;
    int rtuType;
    std::uint8_t pad;
  };
  for (const Case& c : {Case{CompilerTarget::Hitachi, 5, 0x00}, Case{CompilerTarget::X86, 1, 0x00},
                        Case{CompilerTarget::X86, 3, 0x90}}) {
    // Zero can't match the expected value, which is above 0x200, so the check also fails if the
    // phase 3 line is never sent.
    int paragraphAfter = 0;
    Options options;
    options.target = c.target;
    options.rtuType = c.rtuType;
    options.codeBase = 0x200;
    options.setUp = [](PrologueOnlyCompiler& compiler) {
      compiler.fillerCode = 3;
      compiler.flushAfterFiller = true;
    };
    // The paragraph is sampled while the phase 3 line is being sent. At that point the flushed
    // logic has been counted and the epilogue has not yet moved it on.
    options.onLine = [&paragraphAfter](PrologueOnlyCompiler& compiler, const std::string& line) {
      if (line == "Phase 3 : Linking Logic") paragraphAfter = compiler.Paragraph();
    };
    const CompileRun run = Compile({site, ladder}, options);
    ASSERT_EQ(run.result, 0);
    const std::size_t prologue = c.target == CompilerTarget::Hitachi ? 130 : (c.rtuType == 3 ? 110 : 108);
    // Hitachi has 130 + 3 = 133 bytes, padded to 144; x86 type 1 has 111, padded to 112; x86 type
    // 3 has 113, padded to 128. The three cases thus cover padding of 11, 1 and 15 bytes.
    const std::size_t chunk = (prologue + 3 + 15) / 16 * 16;
    // For Hitachi the first chunk is 144 / 16 = 9 paragraphs, so the counter stands at 0x209.
    EXPECT_EQ(paragraphAfter, 0x200 + static_cast<int>(chunk / 16));
    for (std::size_t i = prologue + 3; i < chunk; ++i) EXPECT_EQ(run.file.bytes[i], c.pad) << i;
    // The epilogue is the second chunk, at (paragraph - codeBase) x 16.
    const Bytes epilogue = c.target == CompilerTarget::Hitachi ? HitachiEpilogue() : X86Epilogue();
    EXPECT_EQ(Bytes(run.file.bytes.begin() + chunk, run.file.bytes.begin() + chunk + epilogue.size()), epilogue);
    // The padding of the first chunk belongs to the code, so the code end is the padded length
    // plus the epilogue.
    ExpectSoundFile(run.file, chunk + epilogue.size(), 0);
  }
}

TEST_F(CompileDriver, MissingLibraryIsRefusedBeforeAnyOutputFileExists) {
  // The lib folder is not created, so opening this file must fail.
  const std::string library = (folder / "lib" / "fb.lib").string();
  const CompileRun run = Compile({site, ladder, library});
  EXPECT_EQ(run.result, 1);
  // The error is the whole output: the library is checked before even the banner is sent.
  EXPECT_EQ(run.lines, (Lines{"ERROR: cannot open file " + library + " for reading"}));
  EXPECT_FALSE(std::filesystem::exists(folder / "pump.LLO"));
}

TEST_F(CompileDriver, OutputThatCannotBeCreatedIsReported) {
  // A folder that already has the output's name keeps a file of that name from being created,
  // without relying on access rights.
  std::filesystem::create_directory(folder / "pump.LLO");
  const CompileRun run = Compile({site});
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.lines, (Lines{"ERROR opening compiler output file " + (folder / "pump.LLO").string()}));
}

// Collecting into a set makes the comparison independent of the order in which the folder is
// listed. Subfolders are not entered.
std::set<std::string> FileNames(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The last good file survives a compile that fails on the ladder, one that
// runs out of disk while it writes, and one whose finished file does not
// fit; no work file is left behind.
TEST_F(CompileDriver, AFailedCompileLeavesThePreviousFileByteIdentical) {
  // The code is large and flushed early, and data follows it, so one set of options can run out of
  // room both while a chunk is written and after the code.
  Options big;
  big.target = CompilerTarget::X86;
  big.rtuType = 1;
  big.setUp = [](PrologueOnlyCompiler& c) {
    c.fillerCode = 70000;
    c.fillerData = 3000;
    c.flushAfterFiller = true;
  };
  ASSERT_EQ(Compile({site, ladder}, big).result, 0);
  // These bytes and the folder listing below are the state that each failing case has to leave
  // untouched.
  const std::string good = testsupport::ReadFileBytes(folder / "pump.LLO");
  const std::set<std::string> files = FileNames(folder.path());
  ASSERT_EQ(files, (std::set<std::string>{"pump.LLO", "pump.LL", "pump.sdb"}));

  // Replacing setUp also drops the filler, so this compile fails on the open function block and
  // not on size.
  Options ladderError = big;
  ladderError.setUp = [](PrologueOnlyCompiler& c) { c.leaveFunctionBlockOpen = true; };
  struct Case {
    const char* name;
    Options options;
    std::size_t room;  // bytes a file may grow to; 0 for no limit
    std::vector<std::string> lastLines;
  };
  // A limit of 4096 is passed inside the 70000 bytes of flushed code. A limit 100 bytes short of
  // the good file falls within its last 3000 bytes, which are data, so the code has already been
  // written by then. The two stages report different texts.
  const Case cases[] = {
      {"a ladder error", ladderError, 0, {"  ERROR: Function Block unterminated. Needs RETURN statement"}},
      {"the disk full in a flushed chunk", big, 4096,
       {"ERROR writing compiled ladder file !", (folder / "pump.LLO").string(), std::strerror(EFBIG)}},
      {"the disk full after the code", big, good.size() - 100,
       {"ERROR: Cannot write compiled ladder file !", (folder / "pump.LLO").string(), std::strerror(EFBIG)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompileRun run;
    {
      // The limit lasts only for this block, so it is lifted before the results are checked. The
      // case without a limit leaves the optional empty.
      std::optional<testsupport::FullDisk> disk;
      if (c.room != 0) disk.emplace(c.room);
      run = Compile({site, ladder}, c.options);
    }
    EXPECT_EQ(run.result, 1);
    // The iterator arithmetic below would reach before the first line if fewer lines had been
    // sent.
    ASSERT_GE(run.lines.size(), c.lastLines.size());
    EXPECT_EQ(std::vector<std::string>(run.lines.end() - static_cast<std::ptrdiff_t>(c.lastLines.size()), run.lines.end()),
              c.lastLines)
        << ::testing::PrintToString(run.lines);
    // Comparing inside EXPECT_TRUE keeps a failure from printing more than 70000 bytes of each
    // file.
    EXPECT_TRUE(testsupport::ReadFileBytes(folder / "pump.LLO") == good) << "the last good file";
    EXPECT_EQ(FileNames(folder.path()), files);
  }
}

// Two compiles of one site at once: both succeed, and the file is always
// one compile's whole output, never the two run together.
TEST_F(CompileDriver, TwoCompilesAtOnceLeaveOneWholeFile) {
  Options options;
  options.target = CompilerTarget::X86;
  options.rtuType = 3;
  options.codeBase = 0;
  options.setUp = [](PrologueOnlyCompiler& c) {
    c.fillerCode = 50000;
    c.fillerData = 2000;
    c.flushAfterFiller = true;
  };
  // One undisturbed compile supplies the lengths that the parallel rounds are measured against.
  const CompileRun alone = Compile({site, ladder}, options);
  ASSERT_EQ(alone.result, 0);
  for (int round = 0; round < 5; ++round) {
    int results[2] = {-1, -1};
    // Each thread builds its own compiler; they share the output path in the folder and options
    // that neither changes. Only the result is used from each run, because the file a thread reads
    // back may come from the other one.
    std::thread first([&] { results[0] = Compile({site, ladder}, options).result; });
    std::thread second([&] { results[1] = Compile({site, ladder}, options).result; });
    first.join();
    second.join();
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], 0);
    const CompiledFile file = ReadCompiledFile((folder / "pump.LLO").string());
    // Lengths are compared and not whole contents, because the compile time in the header can
    // differ and checksum B covers it. Two outputs run together would show as a wrong length or a
    // wrong checksum.
    EXPECT_EQ(file.bytes.size(), alone.file.bytes.size()) << "round " << round;
    ExpectSoundFile(file, alone.file.codeEnd, alone.file.dataLength);
  }
  // Checked once after the last round, so a work file left behind by any of the ten parallel
  // compiles would still be here.
  EXPECT_EQ(FileNames(folder.path()), (std::set<std::string>{"pump.LLO", "pump.LL", "pump.sdb"}));
}

TEST_F(CompileDriver, UnterminatedFunctionBlockStopsWithoutHeader) {
  Options options;
  options.setUp = [](PrologueOnlyCompiler& c) { c.leaveFunctionBlockOpen = true; };
  const CompileRun run = Compile({site, ladder}, options);
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.lines.back(), "  ERROR: Function Block unterminated. Needs RETURN statement");
  EXPECT_TRUE(run.file.bytes.empty()) << "code without header never becomes the compiled file";
}

TEST_F(CompileDriver, TruncatedFilesAreReportedAndCompiledAsFarAsSound) {
  const std::string second = (folder / "second.LL").string();
  for (const std::string& path : {ladder, second}) {
    // The two programs share their first rung, so the place to damage is found from the length of
    // the shorter one: two bytes before its end is where the second row begins in the longer one.
    Bytes bytes = ProgramBytes({{RungRow({Contact(1)}, Coil(2)), RungRow({Contact(3)}, Coil(4))}});
    const Bytes rung = ProgramBytes({{RungRow({Contact(1)}, Coil(2))}});
    bytes[rung.size() - 2] = 0xFF;  // the second row's first record: no element has code 255
    testsupport::WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
  }
  const CompileRun run = Compile({site, ladder, second});
  // Damage of this kind is a warning, so the compile still succeeds with what came before it.
  EXPECT_EQ(run.result, 0);
  const std::string warning = "WARNING: Ladder Logic file corrupted. Logic has been truncated.";
  EXPECT_EQ(std::count(run.lines.begin(), run.lines.end(), warning), 4) << "two files, two phases";
  EXPECT_EQ(run.blocks, (std::vector<std::pair<int, int>>{{0, 0}, {0, 0}})) << "the first rung of each file";
}

TEST_F(CompileDriver, LongPathsAreShownByTheirFileNameInPhase2) {
  // The test needs a path of exactly 45 characters, and the fixture's folder could already be
  // longer than that. mkdtemp replaces the X characters in place, so this has to be a writable
  // array.
  char shortFolder[] = "/tmp/k32cXXXXXX";
  ASSERT_NE(mkdtemp(shortFolder), nullptr);
  const std::filesystem::path base = shortFolder;
  // The folder's path has 15 characters. With the separator, 45 - 15 - 1 = 29 letters make the
  // short path exactly 45 and the long one 46, one on each side of the limit.
  const std::string shortName(45 - base.string().size() - 1, 'a');
  const std::string longName = shortName + "b";
  const std::string shortPath = (base / shortName).string();
  const std::string longPath = (base / longName).string();
  ASSERT_EQ(shortPath.size(), 45u);
  WriteProgram(shortPath, {});
  WriteProgram(longPath, {});
  const CompileRun run = Compile({site, shortPath, longPath});
  ASSERT_EQ(run.result, 0);
  const auto phase2 = std::find(run.lines.begin(), run.lines.end(), "Phase 2 : Compiling Logic");
  ASSERT_NE(phase2, run.lines.end());
  EXPECT_EQ(*(phase2 + 1), "  " + shortPath);
  EXPECT_EQ(*(phase2 + 2), longName);
  // This folder lies outside the fixture's, so the test removes it itself.
  std::filesystem::remove_all(base);
}

TEST_F(CompileDriver, X86CodeBeyond64kNeedsFirmware134D) {
  struct Case {
    int earlierMinimum;
    const char* earlierFeature;
    int expectedMinimum;
    std::string expectedFeature;
  };
  // In the second case the ladder has already asked for 0x1400. The lower 0x134D must then replace
  // neither the number nor the feature name stored with it.
  for (const Case& c : {Case{0, "", 0x134D, "Logic > 64k"}, Case{0x1400, "Late feature", 0x1400, "Late feature"}}) {
    Options options;
    options.target = CompilerTarget::X86;
    options.rtuType = 1;
    options.setUp = [](PrologueOnlyCompiler& compiler) {
      compiler.fillerCode = 30000;
      compiler.flushAfterFiller = true;
    };
    // The higher minimum is set as phase 2 begins, before enough code has been produced to pass
    // 64k.
    options.onLine = [&c](PrologueOnlyCompiler& compiler, const std::string& line) {
      if (c.earlierMinimum && line == "Phase 2 : Compiling Logic")
        compiler.RaiseMinFirmware(c.earlierMinimum, c.earlierFeature);
    };
    const std::string second = (folder / "second.LL").string();
    const std::string third = (folder / "third.LL").string();
    WriteProgram(second, {});
    WriteProgram(third, {});
    // The filler is emitted for each ladder file, so three files give over 90000 bytes, while one
    // or two would stay below 65536.
    const CompileRun run = Compile({site, ladder, second, third}, options);
    ASSERT_EQ(run.result, 0);
    EXPECT_GT(run.file.codeLength, 0xFFFFu);
    EXPECT_EQ(run.file.minFirmware, c.expectedMinimum);
    EXPECT_EQ(run.file.minFeature, c.expectedFeature);
    // The code end is taken from the file itself, so this call is about the layout, the padding
    // and the checksums of a file beyond 64k.
    ExpectSoundFile(run.file, run.file.codeEnd, 0);
  }
}

TEST_F(CompileDriver, X86BelowFirmware130ANumbersEventLogsAndRewritesTheLadder) {
  struct Case {
    int rtuType;
    int firmware;
    bool numbered;
  };
  // 0x1309 and 0x130A sit on either side of the limit. Type 9 stays unnumbered even with the old
  // 0x121D, so the firmware alone does not decide.
  for (const Case& c : {Case{1, 0x127B, true}, Case{1, 0x1309, true}, Case{1, 0x130A, false}, Case{9, 0x121D, false}}) {
    // Files from the round before would make the checks for their absence fail. Removing a file
    // that does not exist is no error.
    std::filesystem::remove(folder / "pump.LOG");
    std::filesystem::remove(folder / "pump.BAK");
    // The ladder is written anew each round because a numbering round changes it on disk.
    WriteProgram(ladder, {{RungRow({Contact(1)}, EventLog(0)), RungRow({Contact(2)}, EventLog(0, 173))}});
    const std::string before = testsupport::ReadFileBytes(ladder);
    Options options;
    options.target = CompilerTarget::X86;
    options.rtuType = c.rtuType;
    options.firmware = c.firmware;
    options.setUp = [](PrologueOnlyCompiler& compiler) { compiler.indexEventLogs = true; };
    const CompileRun run = Compile({site, ladder}, options);
    ASSERT_EQ(run.result, 0);
    const std::string after = testsupport::ReadFileBytes(ladder);
    if (!c.numbered) {
      EXPECT_EQ(after, before) << std::hex << c.firmware;
      EXPECT_FALSE(std::filesystem::exists(folder / "pump.LOG"));
      continue;
    }
    EXPECT_EQ(testsupport::ReadFileBytes(folder / "pump.BAK"), before);
    // The zeros become 1 and 2 in the order of the rungs, and the second argument, 173, has to
    // survive the rewrite.
    const Bytes numbered = ProgramBytes({{RungRow({Contact(1)}, EventLog(1)), RungRow({Contact(2)}, EventLog(2, 173))}});
    EXPECT_EQ(after, std::string(numbered.begin(), numbered.end()));
    // The index holds entries up to event log 2 (entry 0 unused).
    const std::string index = testsupport::ReadFileBytes(folder / "pump.LOG");
    // Four bytes of header and three entries of 20 bytes make 64.
    ASSERT_EQ(index.size(), 4u + 3 * 20);
    // The expected header is built from a list of characters because a string literal would end at
    // its first zero byte.
    EXPECT_EQ(index.substr(0, 4), std::string({1, 0, 3, 0}));
  }
}

TEST_F(CompileDriver, X86With251EventLogsStops) {
  std::vector<Page> pages(36, Page(7, RungRow({Contact(1)}, EventLog(0))));
  WriteProgram(ladder, pages);  // 252 event logs
  Options options;
  options.target = CompilerTarget::X86;
  options.rtuType = 1;
  // This firmware and type 1 fall in the range where event logs are numbered, which is where their
  // count matters.
  options.firmware = 0x121D;
  const CompileRun run = Compile({site, ladder}, options);
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.lines.back(), "  Too many event logs, try reset log file !");
}

}  // namespace
