// The compile driver: the start, the three phases and the finishing of the
// compiled logic file. Both targets run it; they differ in a few lines, the
// x86 size check and event-log index, and the form of the data pointer.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "compiler/CompiledLogicFile.h"
#include "compiler/LadderCompilerBase.h"
#include "shell/FileSizeLimits.h"
#include "shell/ProgramLogger.h"
#include "shell/ReadWholeFile.h"
#include "site/TextField.h"
#include "shell/SystemReason.h"

namespace {

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// A failed fopen gives an empty FilePtr, which callers test before use; unique_ptr does not run
// its deleter on null, so fclose is never handed a null stream.
FilePtr OpenFile(const std::string& path, const char* mode) { return FilePtr(std::fopen(path.c_str(), mode), std::fclose); }

// Leaves the position at the end of the file, so a caller that writes elsewhere must seek first.
// On a stream being written, the seek also pushes buffered bytes out.
long FileLength(std::FILE* file) {
  std::fseek(file, 0, SEEK_END);
  return std::ftell(file);
}

// Writes in chunks of up to 16 bytes: a count of 21 goes out as 16 and then 5. A count of 0 writes
// nothing and succeeds.
bool WriteZeros(std::FILE* file, std::size_t count) {
  static const std::uint8_t zeros[16] = {};
  while (count > 0) {
    const std::size_t chunk = std::min(count, sizeof zeros);
    if (std::fwrite(zeros, 1, chunk, file) != chunk) return false;
    count -= chunk;
  }
  return true;
}

constexpr int kLargeLogicFirmware = 0x134D;
constexpr std::size_t kLongPathShown = 45;

// The hex digits of a version spell it out, three digits and then the letter: 0x121D is 1.21d and
// 0x129F is 1.29f. Plain integer comparison therefore orders versions. A value that matches none
// of the cases is announced as the latest firmware.
const char* TargetLine(int targetFirmware) {
  switch (targetFirmware) {
    case 0x121D: return "Compiling for firmware versions up to 1.21d";
    case 0x127B: return "Compiling for firmware versions 1.21e to 1.27b";
    case 0x129F: return "Compiling for firmware versions 1.28a to 1.29f";
    default: return "Compiling for latest firmware version (1.30a and later)";
  }
}

}  // namespace

// Returns 0 on success and 1 on failure, after the step that failed has reported it. The order is
// fixed: both phases fill the buffers, AppendCodeAndData puts them in the work file, linking and
// the header patch that file, and FinishFile computes what depends on its final bytes.
int LadderCompilerBase::Compile(int rtu, int target, int base) {
  state.rtuType = rtu;
  state.targetFirmware = target;
  state.codeBase = base;
  // Whatever ends the compile, an uncommitted work file goes with it.
  struct WorkFileRelease {
    // A reference to the member, not a copy, because the writer does not exist yet at this point;
    // CreateOutputFile makes it later.
    std::unique_ptr<SafeFileWriter>& output;
    ~WorkFileRelease() { output.reset(); }
  } release{output};
  // Inputs are checked before the output is created, so an unreadable file ends the compile before
  // a work file is made.
  if (!AllocateBuffers() || !CheckFilesOpen() || !CreateOutputFile()) return 1;
  ResetForCompile();
  SendBannerLines();
  // Must follow ResetForCompile, which rewinds the code cursor and nulls the slot. The slot filled
  // in here is where FinishFile later stores the data segment's position.
  emit_prologue(&state.dataPointerSlot);
  const bool x86 = Target() == CompilerTarget::X86;
  if (x86) message_out("");
  if (!RunPhase1() || !RunPhase2()) return 1;
  // Every refused cell has had its line; none of the program is written.
  if (state.refusedCells > 0) return 1;

  std::size_t codeEnd = 0;
  std::size_t dataStartAt = 0;
  std::size_t fileEnd = 0;
  if (!AppendCodeAndData(codeEnd, dataStartAt, fileEnd)) return 1;
  if (x86) {
    // The 2 bytes are checksum B's place after the code: a codeEnd of 0xFFFD still fits, 0xFFFE
    // makes 0x10000 and needs the newer firmware. A minimum that is already as high keeps its own
    // feature name. This has to precede write_header, which copies both fields into the file.
    if (codeEnd + 2 > 0xFFFF && state.minFirmware < kLargeLogicFirmware) {
      state.minFirmware = kLargeLogicFirmware;
      CopyField(state.minFeature, "Logic > 64k");
    }
    write_log_index();
    message_out("");
  }

  message_out("Phase 3 : Linking Logic");
  if (!link_program() || !write_header()) return 1;
  if (!FinishFile(codeEnd, dataStartAt, fileEnd)) return 1;
  state.streamTruncated = 0;
  return 0;
}

// Prepares the same buffers and state as Compile but opens no files, creates no output and emits
// no prologue, so generation starts at offset 0 of an empty code buffer.
bool LadderCompilerBase::BeginFragment(int rtu, int target, int base) {
  state.rtuType = rtu;
  state.targetFirmware = target;
  state.codeBase = base;
  if (!AllocateBuffers()) return false;
  ResetForCompile();
  return true;
}

bool LadderCompilerBase::AllocateBuffers() {
  try {
    codeBuffer.assign(kCodeBufferSize, 0);
  } catch (const std::bad_alloc&) {
    message_out("ERROR:\nCannot allocate memory for compiled code segment");
    return false;
  }
  try {
    dataBuffer.assign(kDataBufferSize, 0);  // no uninitialised byte reaches the file
  } catch (const std::bad_alloc&) {
    message_out("ERROR:\nCannot allocate memory for compiled data segment");
    return false;
  }
  // Taken only after both assigns, which may move the storage. These raw pointers, and the cursors
  // derived from them, hold only as long as neither vector is resized.
  state.codeStart = state.codeCursor = codeBuffer.data();
  state.dataStart = state.dataCursor = dataBuffer.data();
  return true;
}

bool LadderCompilerBase::CheckFilesOpen() {
  for (std::size_t i = 0; i < fileNames.size(); ++i) {
    // The site file first, then the ladder files, each under its kind's bound.
    const std::uintmax_t limit = i == 0 ? FileSizeLimits::kSiteFile : FileSizeLimits::kLadderFile;
    OutsideFileFault fault = OutsideFileFault::kNone;
    // The result is only tested here; the phases load each ladder file again by name. The first
    // file that fails ends the check.
    if (OpenOutsideFile(fileNames[i], limit, &fault)) continue;
    if (IsRefusal(fault))
      ReportRefusedFile(fileNames[i], fault, limit);
    else
      Report("ERROR: cannot open file %s for reading", fileNames[i].c_str());
    return false;
  }
  return true;
}

bool LadderCompilerBase::CreateOutputFile() {
  const std::string& site = fileNames.empty() ? std::string() : fileNames[0];
  // Drops the last four characters whatever they are, without looking for a dot: "plant.abc"
  // becomes "plant.LLO". A name shorter than four characters is kept whole, so "ab" becomes
  // "ab.LLO".
  outputName = site.substr(0, site.size() >= 4 ? site.size() - 4 : site.size()) + ".LLO";
  // A folder or device of that name is never replaced.
  std::error_code ec;
  // If the path cannot be examined, exists returns false and the writer is still tried; its own
  // Error() then decides.
  const bool replaceable = !std::filesystem::exists(outputName, ec) || std::filesystem::is_regular_file(outputName, ec);
  if (!fileNames.empty() && replaceable) output = std::make_unique<SafeFileWriter>(outputName);
  if (!output || output->Error() != 0) {
    Report("ERROR opening compiler output file %s", outputName.c_str());
    if (output) message_out(SystemReason(output->Error()).c_str());
    output.reset();
    return false;
  }
  // Later steps open the work file by this name, while messages show outputName, the name the user
  // knows.
  workName = output->TemporaryPath().string();
  return true;
}

// Needs AllocateBuffers to have run, since it rewinds the cursors to the buffer starts. It does
// not clear the buffers themselves; the allocation has already zeroed them.
void LadderCompilerBase::ResetForCompile() {
  state.codeCursor = state.codeStart;
  state.dataCursor = state.dataStart;
  // Counts in 16-byte units from the code base; flush_code moves it on by the size of each chunk
  // it writes out.
  state.paragraph = state.codeBase;
  state.dataOffset = 0;
  state.jumpRefCount = 0;
  state.userJumpCount = 0;
  state.compilerJumpCount = 0;
  state.libraryCount = 0;
  // If this is still set after the last file, RunPhase2 emits the epilogue itself.
  state.mainOpen = 1;
  state.inFunctionBlock = 0;
  // The widest possible range, 0 to 0xFFFF, so that requirements met during the compile can only
  // narrow it.
  state.minFirmware = 0;
  state.maxFirmware = 0xFFFF;
  state.featureFlagsA = state.featureFlagsB = state.featureFlagsC = 0;
  std::memset(state.minFeature, 0, sizeof state.minFeature);
  std::memset(state.maxFeature, 0, sizeof state.maxFeature);
  std::memset(state.timerUse, 0, sizeof state.timerUse);
  state.timerUseCells.clear();
  state.dataPointerSlot = nullptr;
  state.codeFullReported = state.dataFullReported = state.compilerJumpsFull = false;
  state.refusedCells = 0;
  state.rewrittenFiles.clear();
}

void LadderCompilerBase::SendBannerLines() {
  if (Target() == CompilerTarget::Hitachi)
    message_out("Ladder Logic compiler for Hitachi processors");
  else
    message_out(state.rtuType == 3 ? "32-bit Ladder Logic Compiler (for VK-51)" : "Ladder Logic Compiler");
  message_out(TargetLine(state.targetFirmware));
}

// False ends the phase. A corrupted file does not: after the warning, the part that was loaded is
// compiled.
bool LadderCompilerBase::LoadForPhase(const std::string& path) {
  switch (load_ladder_file(path.c_str())) {
    case 1: message_out("Error allocating memory for ladder."); return false;
    case 2: message_out("WARNING: Ladder Logic file corrupted. Logic has been truncated."); return true;
    case 3: return false;  // refused, and reported
    default: return true;
  }
}

bool LadderCompilerBase::RunPhase1() {
  const bool x86 = Target() == CompilerTarget::X86;
  message_out("Phase 1 : Continuity Check, Pre-Compiling Logic");
  // Starts at 1 because entry 0 is the site file, which holds no ladder logic to compile.
  for (int i = 1; i < state.fileCount; ++i) {
    if (x86) Report("  %s", fileNames[i].c_str());
    if (!LoadForPhase(fileNames[i])) return false;
    // The steps run in this order and stop at the first failure. The result is kept in a variable
    // so that the loaded file is freed on failure too.
    const bool passed = check_continuity() && NumberEventLogsOfFile() && precompile_file();
    free_ladder_file();
    if (!passed) return false;
  }
  if (x86) message_out("");
  return true;
}

// Loads each file a second time, after phase 1 has gone through all of them. A refused cell does
// not end the phase by itself; Compile looks at the count afterwards, so one run can report
// several.
bool LadderCompilerBase::RunPhase2() {
  message_out("Phase 2 : Compiling Logic");
  for (int i = 1; i < state.fileCount; ++i) {
    const std::string& path = fileNames[i];
    KLOG_DEBUG("File = " << path);
    // A path of exactly 45 characters is still shown whole; from 46 on only the file name is.
    if (path.size() > kLongPathShown)
      message_out(std::string(CompiledLogicFile::FileNamePart(path)));
    else
      Report("  %s", path.c_str());
    if (!LoadForPhase(path)) return false;
    const bool compiled = compile_file();
    free_ladder_file();
    if (!compiled) return false;
  }
  if (state.mainOpen) emit_epilogue();
  if (state.inFunctionBlock) {
    message_out("  ERROR: Function Block unterminated. Needs RETURN statement");
    return false;
  }
  return true;
}

bool LadderCompilerBase::AppendCodeAndData(std::size_t& codeEnd, std::size_t& dataStartAt, std::size_t& fileEnd) {
  errno = 0;
  // Append mode keeps the chunks flush_code has already written in front of this last one.
  FilePtr file = OpenFile(workName, "ab");
  if (!file) {
    ReportWriteFailure("ERROR: Cannot write compiled ladder file !", errno);
    return false;
  }
  // Only the code since the last flush. Its size is enough to work out the padding below because
  // pad_code has left the earlier chunks at a multiple of 16.
  const std::size_t code = CodeSize();
  bool written = std::fwrite(state.codeStart, 1, code, file.get()) == code;
  codeEnd = static_cast<std::size_t>(FileLength(file.get()));
  // Checksum B's place, then zeros up to the data segment's paragraph.
  written = written && WriteZeros(file.get(), 2 + (16 - (code + 2) % 16) % 16);
  dataStartAt = static_cast<std::size_t>(FileLength(file.get()));
  written = written && std::fwrite(state.dataStart, 1, DataSize(), file.get()) == DataSize();
  fileEnd = static_cast<std::size_t>(FileLength(file.get()));
  // A write the seeks flushed out fails there: the error indicator keeps it.
  written = std::fflush(file.get()) == 0 && !std::ferror(file.get()) && written;
  if (!written) {
    ReportWriteFailure("ERROR: Cannot write compiled ladder file !", errno);
    return false;
  }
  return true;
}

// Only what the compile itself has gathered; write_header adds the file name, total length and
// compile time.
CompiledLogicFile::HeaderFields LadderCompilerBase::GatheredHeaderFields() const {
  CompiledLogicFile::HeaderFields fields;
  fields.minFirmware = state.minFirmware;
  fields.maxFirmware = state.maxFirmware;
  fields.featureFlagsA = state.featureFlagsA;
  fields.featureFlagsB = state.featureFlagsB;
  fields.featureFlagsC = state.featureFlagsC;
  fields.minFeature = FieldText(state.minFeature);
  fields.maxFeature = FieldText(state.maxFeature);
  fields.codeBase = state.codeBase;
  return fields;
}

bool LadderCompilerBase::write_header() {
  errno = 0;
  // Opened for update, because "wb" would empty the file and "ab" would ignore the seek and write
  // at the end.
  FilePtr file = OpenFile(workName, "r+b");
  if (!file) {
    ReportWriteFailure("ERROR writing compiled ladder file !", errno);
    return false;
  }
  CompiledLogicFile::HeaderFields fields = GatheredHeaderFields();
  std::string name = site_file_name_part();
  name = name.substr(0, name.size() >= 4 ? name.size() - 4 : name.size()) + ".LLO";
  fields.fileName = name;
  // Code and data are both in the file by now, so this is the full length. The position is left at
  // the end, hence the seek before the write.
  fields.totalLength = static_cast<std::uint64_t>(FileLength(file.get()));
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  fields.compileTime = static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
  const std::vector<std::uint8_t> bytes = CompiledLogicFile::FormatHeaderFields(fields);
  const bool written = std::fseek(file.get(), CompiledLogicFile::kHeaderFieldsAt, SEEK_SET) == 0 &&
                       std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() &&
                       std::fflush(file.get()) == 0 && !std::ferror(file.get());
  if (!written) ReportWriteFailure("ERROR writing compiled ladder file !", errno);
  return written;
}

// Works on a copy of the whole file in memory, then writes it back and commits. The three
// arguments are the offsets AppendCodeAndData measured, so nothing between the two may change the
// file's length.
bool LadderCompilerBase::FinishFile(std::size_t codeEnd, std::size_t dataStartAt, std::size_t fileEnd) {
  std::vector<std::uint8_t> bytes;
  {
    std::ifstream in(workName, std::ios::binary);
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  errno = 0;
  FilePtr file = OpenFile(workName, "r+b");
  // A file that could not be read leaves bytes empty and fails the length test too. A length
  // mismatch has no system error behind it, so 0 is passed and no reason line appears.
  if (!file || bytes.size() != fileEnd) {
    ReportWriteFailure("ERROR writing compiled ladder file !", file ? 0 : errno);
    return false;
  }
  using CompiledLogicFile::DataPointerForm;
  const CompiledLogicFile::Layout layout{codeEnd, dataStartAt, fileEnd};
  const bool x86 = Target() == CompilerTarget::X86;
  // RTU type 3 is the 32-bit x86 target and takes a byte offset; the other x86 types take a count
  // of 16-byte paragraphs, which is why the data must start on a multiple of 16.
  const DataPointerForm form = !x86         ? DataPointerForm::BigEndianOffset
                               : state.rtuType == 3 ? DataPointerForm::LittleEndianOffset
                                              : DataPointerForm::Paragraphs;
  if (state.dataPointerSlot) {
    // The prologue lies in the first chunk, whose file offsets are its buffer offsets.
    const std::size_t slot = static_cast<std::size_t>(state.dataPointerSlot - state.codeStart);
    CompiledLogicFile::StoreDataPointer(bytes, slot, form, layout);
  }
  CompiledLogicFile::StoreLengths(bytes, layout);
  // Comes last so that the data pointer and the lengths are already in place when the sums are
  // taken.
  const std::uint32_t checksum = CompiledLogicFile::StoreChecksums(bytes, layout);
  if (x86) {
    message_out("");
    // Shows the upper half only: a result of 0x12345678 prints as 1234.
    Report("Checksum: %04X", static_cast<unsigned>(checksum >> 16) & 0xFFFF);
  }
  errno = 0;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  // Closing flushes the last bytes, so its failure counts as a failed write. release() hands the
  // stream over, or the FilePtr would close it again; the close stands first in the expression so
  // that it happens even after a short write.
  written = std::fclose(file.release()) == 0 && written;
  // Only now does the whole file take the .LLO's place.
  const int error = written ? output->Commit() : errno;
  if (!written || error != 0) {
    ReportWriteFailure("ERROR writing compiled ladder file !", error);
    if (error != 0) KLOG_ERROR("Compiled logic file " << outputName << " not replaced: " << SystemReason(error));
    return false;
  }
  // Swapping with an empty vector gives the memory back, which clear() would not. The pointers
  // into it are nulled with it, so AllocateBuffers must run before any more code is generated.
  std::vector<std::uint8_t>().swap(codeBuffer);
  std::vector<std::uint8_t>().swap(dataBuffer);
  state.codeStart = state.codeCursor = state.dataStart = state.dataCursor = nullptr;
  return true;
}

// Appends the code buffer to the work file as one padded chunk and empties it for more code. On
// failure the cursor and paragraph stay as they were.
bool LadderCompilerBase::flush_code() {
  errno = 0;
  FilePtr file = OpenFile(workName, "ab");
  const std::size_t size = CodeSize();
  if (!file || std::fwrite(state.codeStart, 1, size, file.get()) != size) {
    ReportWriteFailure("ERROR writing compiled ladder file !", errno);
    return false;
  }
  const int padded = pad_code(file.get(), static_cast<int>(size));
  if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
    ReportWriteFailure("ERROR writing compiled ladder file !", errno);
    return false;
  }
  // 0x123 bytes of code are padded to 0x130, which moves the paragraph on by 0x13. The division is
  // exact because of the padding.
  state.paragraph += padded / 16;
  // Clears the whole buffer, so bytes the next chunk skips over are zero and not remains of this
  // one.
  std::memset(state.codeStart, 0, codeBuffer.size());
  state.codeCursor = state.codeStart;
  return true;
}

// Returns the padded size, not the number of bytes added. A failed write ends the loop early with
// a smaller count; flush_code finds that through the stream's error indicator.
int LadderCompilerBase::pad_code(std::FILE* file, int flushed) {
  const bool nops = Target() == CompilerTarget::X86 && state.rtuType == 3;
  // 0x90 is the one-byte x86 NOP, so in 32-bit code execution can run through the gap into the
  // next chunk.
  const std::uint8_t fill = nops ? 0x90 : 0x00;
  int padded = flushed;
  while (padded % 16 != 0) {
    if (std::fputc(fill, file) == EOF) break;
    ++padded;
  }
  return padded;
}

// Names the .LLO file, not the temporary one. An error of 0 means no system reason is known, and
// that line is left out.
void LadderCompilerBase::ReportWriteFailure(const char* line, int error) {
  message_out(line);
  message_out(outputName);
  if (error != 0) message_out(SystemReason(error).c_str());
}
