// Image capture, string copy, the report printer and the pager message. The
// image functions, the report and the pager describe their request in a
// record the firmware reads (device request service 0x28, pager 0x34); the string copy moves its text
// from the data segment into registers with a copy loop of its own.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <string>
#include <vector>

#include "compiler/RtuRecords.h"
#include "compiler/x86/LadderX86Compiler.h"
#include "ladder/ElementCodes.h"
#include "ladder/ParameterText.h"
#include "shell/FileSizeLimits.h"
#include "shell/ReadWholeFile.h"

using namespace x86;

namespace {

constexpr int kServiceDeviceRequest = 0x28;
constexpr int kServicePager = 0x34;
constexpr int kImageFeature = 0x4000;  // second header feature word
constexpr int kPagerFeature = 0x0400;  // first header feature word
constexpr int kPagerFirmware32 = 0x141D;
constexpr std::size_t kPagerTextLimit = 99;
constexpr int kStringCopyRegisters = 2048;

std::uint8_t Lo(int v) { return static_cast<std::uint8_t>(v & 0xFF); }
std::uint8_t Hi(int v) { return static_cast<std::uint8_t>((v >> 8) & 0xFF); }

// The cell's name as a string, never past its field.
std::string NameOf(const FUNCTYPE& cell) { return std::string(cell.name, strnlen(cell.name, sizeof cell.name)); }

}  // namespace

// ---- image capture ----

// A record in the data segment: its address pushed, the record appended and
// the device-request service called.
bool LadderX86Compiler::ImageRecordInData(int row, int command, int ids) {
  FUNCTYPE& cell = OutputCell(row);
  for (int i = 0; i < ids; ++i) {
    PARAMETER* p = &cell.param[i];
    if (rtu_records::IsIndexedRegister(*p) && !StoreRegisterIdBE(p, rtu_records::kImageReferences + 2 * i))
      return false;
  }
  const std::vector<std::uint8_t> record = rtu_records::ImageRequest(cell, command, ids);
  emit_push_data_address();
  if (!EmitData(record.data(), record.size())) return false;
  return CallRecordService(kServiceDeviceRequest) && !EmitFailed();
}

bool LadderX86Compiler::compile_capture_image(int row) {
  SetFeatureBits(kFeatureWordB, kImageFeature);
  return ImageRecordInData(row, 1, 1);
}

bool LadderX86Compiler::compile_config_image(int row) {
  SetFeatureBits(kFeatureWordB, kImageFeature);
  return ImageRecordInData(row, 2, 4);
}

bool LadderX86Compiler::compile_image_stats(int row) {
  return ImageRecordInData(row, 3, OutputCell(row).code == LadderFuncCode::ImageStats7 ? 7 : 6);
}

// The record lies in the code: push cs; call over it leaves its offset on
// the stack, so the far address is pushed (16-bit code only: the rows of
// the image receive and transmit refuse 32-bit code). The last parameter
// (the index pointer) must be a local register; that refusal has no line of
// its own.
bool LadderX86Compiler::ImageRecordInCode(int row, int command, int ids) {
  const FUNCTYPE& cell = OutputCell(row);
  if (cell.param[ids - 1].kind != kParamRegister) return false;
  for (int i = 0; i < ids; ++i) {
    // The record lies in the code, where no run-time store reaches it.
    if (rtu_records::IsIndexedRegister(cell.param[i])) {
      RefuseCell("Indexed register not allowed in this function");
      return false;
    }
  }
  const std::vector<std::uint8_t> record = rtu_records::ImageRequest(cell, command, ids);
  return PushRecordInCode(record.data(), record.size()) && CallRecordService(kServiceDeviceRequest);
}

bool LadderX86Compiler::compile_rx_image(int row) { return ImageRecordInCode(row, 4, 3); }

bool LadderX86Compiler::compile_tx_image(int row) { return ImageRecordInCode(row, 5, 2); }

// ---- string copy ----

bool LadderX86Compiler::compile_string_copy(int row) {
  FUNCTYPE& cell = OutputCell(row);
  PARAMETER* dest = &cell.param[0];
  if (dest->kind != kParamRegister) {
    message_out("  Error: destination must be local register");
    return false;
  }
  const bool swap = cell.param[1].value != 0;
  const std::string text = NameOf(cell);
  // The text and its NUL fill registers from the destination on, swapped or
  // not: the last lies size / 2 registers further on.
  const int lastRegister = (dest->value & kIndexMask) + static_cast<int>(text.size() / 2);
  if ((dest->value & kIndirectIndex) == 0 && lastRegister >= kStringCopyRegisters) {
    RefuseCell("String Copy text runs past register 2047");
    return false;
  }
  const int d = DataOffset();
  if (!EmitData(reinterpret_cast<const std::uint8_t*>(text.c_str()), text.size() + 1)) return false;
  // A destination named by a register at run time takes the text only when
  // it ends within the registers; otherwise nothing is copied.
  std::uint8_t* pastTheArea = nullptr;
  if ((dest->value & kIndirectIndex) != 0) {
    if (!LoadIndirectRegisterIndex(dest)) return false;
    // cmp ax,last first register; ja over the copy
    PutWordForm(CmpAxImm(Bits16, kStringCopyRegisters - 1 - static_cast<int>(text.size() / 2)));
    pastTheArea = StartShortBranch(ShortJumpOpcode(kA));
  }
  int offset = 0;
  if (!Is32Bit()) {
    // DS:SI the text, ES:DI the first destination register.
    Put({PushSeg(DS), Push(SI), Push(DI)});
    emit_load_data_segment();
    Put({AddRegImm(Bits16, BX, d), MovRegSeg(AX, ES), MovSegReg(DS, AX), MovRegRegAlt(SI, BX)});
    if (!resolve_operand(dest, &offset)) return false;
    Put({AddRegImm(Bits16, BX, offset), MovRegRegAlt(DI, BX), Cld()});
    if (swap)
      Put({Lodsb(), Inc(DI), Stosb(), OrReg8Reg8(AL, AL), Jcc(kE, 9),  // the high byte, then
           Lodsb(), Dec(DI), Dec(DI), Stosb(), Inc(DI), OrReg8Reg8(AL, AL), Jcc(kNe, -16)});  // the low one
    else
      Put({Lodsb(), Stosb(), OrReg8Reg8(AL, AL), Jcc(kNe, -6)});
    Put({Pop(DI), Pop(SI), PopSeg(DS)});
    return (!pastTheArea || LandShortBranch(pastTheArea)) && !EmitFailed();
  }
  // EAX the text, EBX the first destination register, DL the character.
  emit_load_data_segment();
  Put({AddRegImm(Bits32, BX, d), Push(BX)});
  if (!resolve_operand(dest, &offset)) return false;
  Put({AddRegImm(Bits32, BX, offset), Pop(AX), XorRegRegAlt(DX, DX)});
  const Mem text32{Bits32, AX, 0, Disp::kShortest};
  const Mem register32{Bits32, BX, 0, Disp::kShortest};
  if (swap)
    Put({MovReg8Mem(DL, text32), Inc(AX), Inc(BX), MovMemReg8(register32, DL), Inc(BX),  // the high byte, then
         OrRegRegAlt(DX, DX), Jcc(kE, 0x0D),
         MovReg8Mem(DL, text32), Inc(AX), Dec(BX), Dec(BX), MovMemReg8(register32, DL),  // the low one
         Inc(BX), Inc(BX), OrRegRegAlt(DX, DX), Jcc(kNe, -24)});
  else
    Put({MovReg8Mem(DL, text32), MovMemReg8(register32, DL), Inc(AX), Inc(BX), OrRegRegAlt(DX, DX), Jcc(kNe, -10)});
  return (!pastTheArea || LandShortBranch(pastTheArea)) && !EmitFailed();
}

// ---- pager message ----

bool LadderX86Compiler::compile_pager(int row) {
  FUNCTYPE& cell = OutputCell(row);
  PARAMETER* ack = &cell.param[0];
  if (Is32Bit())
    RaiseMinFirmware(kPagerFirmware32, "Paging func");
  else
    SetFeatureBits(kFeatureWordA, kPagerFeature);
  if (!is_writable(ack) || type_check(ack, kTypeBit) != kTypeBit) {
    message_out("  Pager Func: invalid acknowledge bit");
    return false;
  }

  // The message: "Site: <site file without its extension> " when asked for,
  // then the message lines; the whole cut to what the firmware takes.
  std::string text;
  if (ack->sub2 & 0x40) {
    std::string site = site_file_name_part();
    site.resize(site.size() > 4 ? site.size() - 4 : 0);
    text = "Site: " + site + " ";
  }
  const std::string name = NameOf(cell);
  text += name;
  if (text.size() > kPagerTextLimit) text.resize(kPagerTextLimit);

  // The acknowledge bit is set now; a bit that was clear also marks its
  // word as written (bit 0 of the word before it), as a coil does.
  const int d = operand_offset(ack);
  const int mask = (1 << (ack->sub1 & 15)) & 0xFFFF;
  emit_load_area(ack);
  if (ack->kind == kParamRegisterBit) {
    emit_or_mem_imm16(d, mask);
  } else {
    emit_test_mem_imm16(d, mask);
    std::uint8_t* over = StartShortBranch(ShortJumpOpcode(kNe));
    emit_or_mem_imm16(d, mask);
    emit_or_mem_imm16(d - 2, 1);
    if (!LandShortBranch(over)) return false;
  }

  // A first message line that names a local register sends that register's
  // text: the firmware gets its address in the record.
  const int D = DataOffset();
  PARAMETER source{};
  const bool fromRegister = GetParameter(&source, std::string_view(name.substr(0, name.find('\n'))), 0, nullptr) &&
                            source.kind == kParamRegister;
  if (fromRegister) {
    int offset = 0;
    if (!resolve_operand(&source, &offset)) return false;
    // The register's address into the record at D+7 (offset, then segment).
    Put({AddRegImm(CodeBits(), BX, offset)});
    if (!Is32Bit()) Put({MovRegSeg(AX, ES)});
    Put({MovRegReg(DX, BX)});
    emit_load_data_segment();
    Put({MovMemReg(AtBx(D + 7), DX)});
    if (!Is32Bit()) Put({MovMemReg(AtBx(D + 9), AX)});
  }

  const int number = ack->value & 0xFFFF;
  std::vector<std::uint8_t> record = {
      static_cast<std::uint8_t>(ack->kind == kParamRegisterBit ? 0x10 + Hi(number) : 0x08), Lo(number), ack->sub1,
      static_cast<std::uint8_t>(ack->sub2 & 0x0F), static_cast<std::uint8_t>((ack->sub2 >> 7) & 1)};
  if (fromRegister) record.insert(record.end(), {0x0A, 0x00, 0x00, 0x00, 0x00, 0x00});
  record.insert(record.end(), text.begin(), text.end());
  record.push_back(0);
  if (fromRegister) record.push_back(0);
  emit_push_data_address();
  if (!EmitData(record.data(), record.size())) return false;
  return CallRecordService(kServicePager) && !EmitFailed();
}

// ---- report printer ----

namespace {

constexpr int kReportFeature = 0x1000;  // second header feature word
constexpr std::uint8_t kReportRequest = 0x23;
constexpr std::size_t kReportAreaSize = 30000;
constexpr std::size_t kReportIdLimit = 1000;
constexpr std::string_view kVariablesMarker = "VARIABLES";

// The report file read as text: a carriage return before a line feed is
// dropped, as the files are written with both.
class ReportReader {
 public:
  explicit ReportReader(std::FILE* file) : file_(file) {}
  // The next character, or EOF.
  int Get() {
    int c = std::fgetc(file_);
    if (c == '\r') {
      const int next = std::fgetc(file_);
      if (next == '\n') return '\n';
      if (next != EOF) std::ungetc(next, file_);
    }
    return c;
  }
  // The rest of the line without its end; false at the end of the file
  // with nothing read.
  bool Line(std::string* line) {
    line->clear();
    int c = Get();
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = Get()) line->push_back(static_cast<char>(c));
    return true;
  }
  void SkipLine() {
    for (int c = Get(); c != EOF && c != '\n'; c = Get()) {
    }
  }

 private:
  std::FILE* file_;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

}  // namespace

// 16-bit code only: the report printer's row refuses 32-bit code.
bool LadderX86Compiler::compile_report_printer(int row) {
  FUNCTYPE& cell = OutputCell(row);
  SetFeatureBits(kFeatureWordB, kReportFeature);

  // The report file lies beside the site file; its name is a plain file
  // name, so the cell cannot reach into another folder.
  const std::string name = NameOf(cell);
  const std::string site = FileNames().empty() ? std::string() : FileNames()[0];
  const std::size_t folderEnd = site.find_last_of(":\\/");
  const std::string path = (folderEnd == std::string::npos ? std::string() : site.substr(0, folderEnd + 1)) + name;
  OutsideFilePtr file;
  OutsideFileFault fault = OutsideFileFault::kCannotOpen;
  if (!name.empty() && name.find_first_of(":\\/") == std::string::npos && name != "." && name != "..")
    file = OpenOutsideFile(path, FileSizeLimits::kReportFile, &fault);
  if (!file) {
    message_out("  Cannot open Report Printer file");
    if (IsRefusal(fault)) message_out("  " + RefusalReason(fault, FileSizeLimits::kReportFile));
    return false;
  }
  ReportReader reader(file.get());

  // The text: everything after the first line up to the marker.
  reader.SkipLine();
  std::string text;
  bool marker = false;
  for (int c = reader.Get(); c != EOF; c = reader.Get()) {
    text.push_back(static_cast<char>(c));
    if (text.size() >= kVariablesMarker.size() &&
        std::string_view(text).substr(text.size() - kVariablesMarker.size()) == kVariablesMarker) {
      marker = true;
      break;
    }
    if (text.size() >= kReportAreaSize) {
      message_out("  ERROR: Report File Text size too big (30k limit)");
      return false;
    }
  }
  if (marker) {
    text.resize(text.size() - kVariablesMarker.size());
    reader.SkipLine();
  }

  // The variable lines: an ID (and a bit's mask) each, and its format words.
  std::vector<int> ids;
  std::string formats;
  std::string line;
  while (marker && reader.Line(&line) && !line.empty() && line.rfind("END", 0) != 0) {
    std::size_t wordEnd = 0;
    while (wordEnd < line.size() && !IsBlank(line[wordEnd])) ++wordEnd;
    PARAMETER variable{};
    if (wordEnd == 0 || !GetParameter(&variable, std::string_view(line).substr(0, wordEnd), 0, nullptr)) {
      message_out("  Invalid variable in Report File");
      return false;
    }
    const bool bit = type_check(&variable, kTypeBit) == kTypeBit;
    if (ids.size() + (bit ? 2 : 1) > kReportIdLimit) {
      message_out("  ERROR: Report File has too many variables (1000 limit)");
      return false;
    }
    ids.push_back(register_number(&variable));
    if (bit) ids.push_back(1 << (variable.sub1 & 15));
    std::size_t formatStart = wordEnd;
    if (formatStart < line.size()) ++formatStart;  // the white space after the variable
    const std::string_view format = std::string_view(line).substr(formatStart);
    const std::vector<std::string> words = Words(format);
    const bool choice = format.rfind("%b", 0) == 0 || format.rfind("%a", 0) == 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (choice && i + 1 == words.size()) formats.push_back('\0');
      formats += words[i];
      formats.push_back('\0');
    }
    if (choice && words.empty()) formats.push_back('\0');
    if (formats.size() >= kReportAreaSize) {
      message_out("  ERROR: Report File formatting size too big (30k limit)");
      return false;
    }
  }
  file.reset();

  const int D = DataOffset();
  const int T = static_cast<int>(text.size()) + 1;
  const int F = static_cast<int>(formats.size());
  // The record's three far pointers: text, formats and IDs.
  emit_load_data_segment();
  Put({MovRegRegAlt(AX, BX), AddAxImm(Bits16, D + 14), MovMemReg(AtBx(D + 2), AX),  // the text
       AddAxImm(Bits16, T), MovMemReg(AtBx(D + 6), AX),                              // the formats
       AddAxImm(Bits16, F), MovMemReg(AtBx(D + 10), AX), MovRegSeg(AX, ES)});        // the IDs
  for (int at : {4, 8, 12}) Put({MovMemReg(AtBx(D + at), AX)});
  // A port from a register is stored into the record at run time.
  PARAMETER* port = &cell.param[0];
  const bool constantPort = port->kind == kParamIntConst;
  if (!constantPort) {
    if (!load_operand(port)) return false;
    emit_load_data_segment();
    Put({MovMemReg8(AtBx(D + 1), AL)});
  }

  std::vector<std::uint8_t> record(14, 0);
  record[0] = kReportRequest;
  record[1] = constantPort ? Lo(port->value) : 0;
  record.insert(record.end(), text.begin(), text.end());
  record.push_back(0);
  record.insert(record.end(), formats.begin(), formats.end());
  for (int id : ids) {
    record.push_back(Lo(id));
    record.push_back(Hi(id));
  }
  emit_push_data_address();
  if (!EmitData(record.data(), record.size())) return false;
  return CallRecordService(kServiceDeviceRequest) && !EmitFailed();
}
