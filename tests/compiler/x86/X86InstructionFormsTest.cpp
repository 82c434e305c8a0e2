// Every instruction form and operand sequence the x86 generator emits: its
// exact bytes, one line per case, and ndisasm's reading of them.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "HexText.h"
#include "ParameterBuilders.h"
#include "X86Programs.h"

namespace {

using testsupport::Hex;

using namespace x86test;
using Bytes = std::vector<std::uint8_t>;

// What one run of an emitter leaves behind, copied so that it outlives the compiler. The tests
// compare code byte for byte, look at data when a form puts constants there, and read lines for
// refusals. The firmware bounds and feature names come from the gathered header fields, so a test
// can see which operand moved a bound.
struct Emitted {
  Bytes code;
  Bytes data;
  std::vector<std::string> lines;
  bool result = false;
  int minFirmware = 0;
  int maxFirmware = 0;
  std::string minFeature;
  std::string maxFeature;
};

// Runs `emit` on a fresh compiler with empty buffers and gives what it wrote.
Emitted Emit(bool bits32, int firmware, const std::function<bool(LadderX86Compiler&)>& emit) {
  Emitted out;
  // The callback holds a reference to out, so out is declared before the compiler and is destroyed
  // after it.
  LadderX86Compiler compiler({}, [&](const std::string& line) { out.lines.push_back(line); });
  // Mode 3 gives 32-bit code and mode 1 gives 16-bit code. The fragment is begun before the
  // emitter runs, and a failure here is reported without stopping the emitter.
  EXPECT_TRUE(compiler.BeginFragment(bits32 ? 3 : 1, firmware, 0));
  out.result = emit(compiler);
  out.code.assign(compiler.Code().begin(), compiler.Code().end());
  out.data.assign(compiler.Data().begin(), compiler.Data().end());
  // Read only after the emitter has run, because emitting or resolving an operand is what moves
  // the firmware bounds.
  const CompiledLogicFile::HeaderFields header = compiler.GatheredHeaderFields();
  out.minFirmware = header.minFirmware;
  out.maxFirmware = header.maxFirmware;
  out.minFeature = header.minFeature;
  out.maxFeature = header.maxFeature;
  return out;
}

// One row of the instruction table: an emitter for one mode, with the bytes and the reading
// expected of it. The same name may occur twice, once per mode, which is why failure messages add
// the mode.
struct Form {
  const char* name;
  bool bits32;
  std::function<bool(LadderX86Compiler&)> emit;
  const char* bytes;  // hexadecimal, blank-separated
  const char* text;   // ndisasm, instructions joined by "; "
};

// Data emitted before the form, as earlier cells of a program leave it.
void TakeData(LadderX86Compiler& c, int count) {
  // The zeros only move the end of the data buffer, so that a wrong base shows up. After
  // TakeData(c, 0x20), emit_store_data_byte(1) has to address 0x20 + 1 = 0x21; with an empty
  // buffer a missing base would go unnoticed.
  const std::vector<std::uint8_t> earlier(static_cast<std::size_t>(count), 0);
  c.EmitData(earlier.data(), earlier.size());
}

// Adapts emitters without a result to the bool that Emit expects. For rows wrapped in this, a true
// result says only that the emitter returned, and the bytes carry the whole check. Emitters that
// can refuse are returned directly instead, so that their own result is tested.
bool Do(const std::function<void()>& f) {
  f();
  return true;
}

// Builds the table for both modes, interleaved; the test picks out one mode at a time. The rows
// pin the displacement widths too. In 16-bit code emit_load_ax omits a displacement of 0 but
// spends a full word on 0x10, while the 32-bit rows carry four displacement bytes even for 0. Word
// operations in 32-bit code need the 66 prefix, without which they would touch four bytes.
std::vector<Form> Forms() {
  using C = LadderX86Compiler;
  // The 16-bit floating-point rows use the 8087 emulator interrupts, where CD 34 to CD 3B replace
  // the opcodes D8 to DF. So CD 3B 46 FE corresponds to DF 46 FE, a fild word from [bp-0x2], just
  // as the 32-bit row has DF 45 FE. ndisasm sees an ordinary interrupt and reads the operand bytes
  // as separate instructions, hence the odd "inc si; db 0xfe". Those texts are the expected
  // reading and not a description of what runs.
  return {
      {"load service block", false, [](C& c) { return Do([&] { c.emit_load_system_area(); }); }, "C4 5E 06", "les bx,[bp+0x6]"},
      {"load service block", true, [](C& c) { return Do([&] { c.emit_load_system_area(); }); }, "8B 5D 08", "mov ebx,[ebp+0x8]"},
      {"area 9 base", false, [](C& c) { return Do([&] { c.emit_load_area(c.AreaFrameOffset(9)); }); }, "C4 5E 26", "les bx,[bp+0x26]"},
      {"area 9 base", true, [](C& c) { return Do([&] { c.emit_load_area(c.AreaFrameOffset(9)); }); }, "8B 5D 28", "mov ebx,[ebp+0x28]"},
      {"call service 0", false, [](C& c) { return Do([&] { c.emit_call_service(0); }); }, "C4 5E 06 26 FF 1F", "les bx,[bp+0x6]; call far [es:bx]"},
      {"call service 0x40", false, [](C& c) { return Do([&] { c.emit_call_service(0x40); }); }, "C4 5E 06 26 FF 5F 40", "les bx,[bp+0x6]; call far [es:bx+0x40]"},
      {"call service 0", true, [](C& c) { return Do([&] { c.emit_call_service(0); }); }, "8B 5D 08 FF 13", "mov ebx,[ebp+0x8]; call [ebx]"},
      {"call service 0x40", true, [](C& c) { return Do([&] { c.emit_call_service(0x40); }); }, "8B 5D 08 FF 53 40", "mov ebx,[ebp+0x8]; call [ebx+0x40]"},
      {"load ax at 0", false, [](C& c) { return Do([&] { c.emit_load_ax(0); }); }, "26 8B 07", "mov ax,[es:bx]"},
      {"load ax at 0x10", false, [](C& c) { return Do([&] { c.emit_load_ax(0x10); }); }, "26 8B 87 10 00", "mov ax,[es:bx+0x10]"},
      {"load ax at 0, widened", true, [](C& c) { return Do([&] { c.emit_load_ax(0); }); }, "0F B7 83 00 00 00 00", "movzx eax,word [ebx+0x0]"},
      {"load eax at 0", true, [](C& c) { return Do([&] { c.emit_load_eax(0); }); }, "8B 83 00 00 00 00", "mov eax,[ebx+0x0]"},
      {"load dx at 0", false, [](C& c) { return Do([&] { c.emit_load_dx(0); }); }, "26 8B 17", "mov dx,[es:bx]"},
      {"load dx at 0x12", false, [](C& c) { return Do([&] { c.emit_load_dx(0x12); }); }, "26 8B 97 12 00", "mov dx,[es:bx+0x12]"},
      {"load byte", false, [](C& c) { return Do([&] { c.emit_load_byte(5); }); }, "26 8A 87 05 00 B4 00", "mov al,[es:bx+0x5]; mov ah,0x0"},
      {"load byte", true, [](C& c) { return Do([&] { c.emit_load_byte(5); }); }, "8A 83 05 00 00 00 B4 00", "mov al,[ebx+0x5]; mov ah,0x0"},
      {"store ax", false, [](C& c) { return Do([&] { c.emit_store_ax(0x200); }); }, "26 89 87 00 02", "mov [es:bx+0x200],ax"},
      {"store ax", true, [](C& c) { return Do([&] { c.emit_store_ax(0x200); }); }, "66 89 83 00 02 00 00", "mov [ebx+0x200],ax"},
      {"mov word imm", false, [](C& c) { return Do([&] { c.emit_mov_mem_imm16(4, 0x1234); }); }, "26 C7 87 04 00 34 12", "mov word [es:bx+0x4],0x1234"},
      {"mov word imm", true, [](C& c) { return Do([&] { c.emit_mov_mem_imm16(4, 0x1234); }); }, "66 C7 83 04 00 00 00 34 12", "mov word [ebx+0x4],0x1234"},
      {"mov byte imm", false, [](C& c) { return Do([&] { c.emit_mov_mem_imm8(4, 0x7F); }); }, "26 C6 87 04 00 7F", "mov byte [es:bx+0x4],0x7f"},
      {"mov byte imm", true, [](C& c) { return Do([&] { c.emit_mov_mem_imm8(4, 0x7F); }); }, "C6 83 04 00 00 00 7F", "mov byte [ebx+0x4],0x7f"},
      {"test word imm", false, [](C& c) { return Do([&] { c.emit_test_mem_imm16(2, 0x40); }); }, "26 F7 87 02 00 40 00", "test word [es:bx+0x2],0x40"},
      {"test word imm", true, [](C& c) { return Do([&] { c.emit_test_mem_imm16(2, 0x40); }); }, "66 F7 83 02 00 00 00 40 00", "test word [ebx+0x2],0x40"},
      {"and word imm", false, [](C& c) { return Do([&] { c.emit_and_mem_imm16(2, 0xFFFE); }); }, "26 81 A7 02 00 FE FF", "and word [es:bx+0x2],0xfffe"},
      {"and word imm", true, [](C& c) { return Do([&] { c.emit_and_mem_imm16(2, 0xFFFE); }); }, "66 81 A3 02 00 00 00 FE FF", "and word [ebx+0x2],0xfffe"},
      {"or word imm", false, [](C& c) { return Do([&] { c.emit_or_mem_imm16(2, 1); }); }, "26 81 8F 02 00 01 00", "or word [es:bx+0x2],0x1"},
      {"or word imm", true, [](C& c) { return Do([&] { c.emit_or_mem_imm16(2, 1); }); }, "66 81 8B 02 00 00 00 01 00", "or word [ebx+0x2],0x1"},
      {"test ax imm", false, [](C& c) { return Do([&] { c.emit_test_ax_imm(0x8000); }); }, "A9 00 80", "test ax,0x8000"},
      {"test eax imm", true, [](C& c) { return Do([&] { c.emit_test_ax_imm(0x8000); }); }, "A9 00 80 00 00", "test eax,0x8000"},
      {"cmp ax mem", false, [](C& c) { return Do([&] { c.emit_cmp_ax_mem(6); }); }, "26 3B 87 06 00", "cmp ax,[es:bx+0x6]"},
      {"cmp ax mem", true, [](C& c) { return Do([&] { c.emit_cmp_ax_mem(6); }); }, "66 3B 83 06 00 00 00", "cmp ax,[ebx+0x6]"},
      {"store data byte", false, [](C& c) { return Do([&] { TakeData(c, 0x20); c.emit_store_data_byte(1); }); }, "C4 5E F8 26 88 87 21 00", "les bx,[bp-0x8]; mov [es:bx+0x21],al"},
      {"store data byte", true, [](C& c) { return Do([&] { TakeData(c, 0x20); c.emit_store_data_byte(1); }); }, "8B 5D F8 88 83 21 00 00 00", "mov ebx,[ebp-0x8]; mov [ebx+0x21],al"},
      {"store data word", false, [](C& c) { return Do([&] { TakeData(c, 0x20); c.emit_store_data_word(0); }); }, "C4 5E F8 26 89 87 20 00", "les bx,[bp-0x8]; mov [es:bx+0x20],ax"},
      {"store data word", true, [](C& c) { return Do([&] { TakeData(c, 0x20); c.emit_store_data_word(0); }); }, "8B 5D F8 66 89 83 20 00 00 00", "mov ebx,[ebp-0x8]; mov [ebx+0x20],ax"},
      {"push data address", false, [](C& c) { return Do([&] { TakeData(c, 0x30); c.emit_push_data_address(); }); }, "C4 5E F8 06 B8 30 00 50", "les bx,[bp-0x8]; push es; mov ax,0x30; push ax"},
      {"push data address", true, [](C& c) { return Do([&] { TakeData(c, 0x30); c.emit_push_data_address(); }); }, "8B 5D F8 81 C3 30 00 00 00 53", "mov ebx,[ebp-0x8]; add ebx,0x30; push ebx"},
      {"jz", false, [](C& c) { return Do([&] { c.emit_beq(3); }); }, "74 03", "jz 0x5"},
      {"jnz", true, [](C& c) { return Do([&] { c.emit_bne(5); }); }, "75 05", "jnz 0x7"},
      {"epilogue", false, [](C& c) { return Do([&] { c.emit_epilogue(); }); }, "5F 5E 58 58 58 58 5D CB", "pop di; pop si; pop ax; pop ax; pop ax; pop ax; pop bp; retf"},
      {"epilogue", true, [](C& c) { return Do([&] { c.emit_epilogue(); }); }, "5F 5E 58 58 5D C3", "pop edi; pop esi; pop eax; pop eax; pop ebp; ret"},
      {"int to float", false, [](C& c) { return c.emit_int_to_float(); }, "89 46 FE CD 3B 46 FE", "mov [bp-0x2],ax; int 0x3b; inc si; db 0xfe"},
      {"int to float", true, [](C& c) { return c.emit_int_to_float(); }, "66 89 45 FE DF 45 FE", "mov [ebp-0x2],ax; fild word [ebp-0x2]"},
      {"long to float", true, [](C& c) { return c.emit_long_to_float(); }, "89 45 FC DB 45 FC", "mov [ebp-0x4],eax; fild dword [ebp-0x4]"},
      {"long to float", false, [](C& c) { return c.emit_long_to_float(); }, "89 46 FC 89 56 FE CD 37 46 FC", "mov [bp-0x4],ax; mov [bp-0x2],dx; int 0x37; inc si; cld"},
      {"extend to long", false, [](C& c) { return c.emit_extend_long(); }, "99", "cwd"},
      {"extend to long", true, [](C& c) { return c.emit_extend_long(); }, "25 FF FF 00 00", "and eax,0xffff"},
      {"float to int", false, [](C& c) { return c.emit_float_to_long(); }, "C4 5E 06 26 FF 5F 40", "les bx,[bp+0x6]; call far [es:bx+0x40]"},
      {"float to int", true, [](C& c) { return c.emit_float_to_long(); }, "8B 5D 08 FF 53 40", "mov ebx,[ebp+0x8]; call [ebx+0x40]"},
      {"store double call", false, [](C& c) { return Do([&] { c.emit_service_call(0); }); },
       "83 EC 08 CD 3C 5D 5C F8 C4 5E 06 26 FF 5F 4C 83 C4 08",
       "sub sp,byte +0x8; int 0x3c; pop bp; pop sp; clc; les bx,[bp+0x6]; call far [es:bx+0x4c]; add sp,byte +0x8"},
  };
}

// Each form is emitted by its own compiler and its bytes are compared at once. The bytes are then
// strung together for a single disassembly per mode, and the resulting lines are dealt back to
// their forms by offset.
TEST(X86InstructionForms, EachFormHasItsBytesAndDisassembly) {
  for (bool bits32 : {false, true}) {
    // One ndisasm run per mode, resynchronised at the start of each form.
    Bytes all;
    // These offsets serve twice: as resynchronisation points for ndisasm and as the bounds of each
    // form's slice. Without resynchronising, a form that ends in misread operand bytes could
    // swallow the start of the next one and spoil its text.
    std::vector<std::uint32_t> starts;
    std::vector<const Form*> forms;
    // Kept in a local for the whole pass, since forms holds pointers into it. Resizing it, or
    // looping over a temporary Forms() instead, would leave those pointers dangling.
    std::vector<Form> table = Forms();
    for (const Form& form : table) {
      if (form.bits32 != bits32) continue;
      // The latest firmware is used so that firmware checks refuse no row; float to int in 16-bit
      // code, for one, is refused on 0x127B.
      const Emitted out = Emit(bits32, kLatestFirmware, form.emit);
      EXPECT_TRUE(out.result) << form.name;
      EXPECT_EQ(Hex(out.code), form.bytes) << form.name << (bits32 ? " (32-bit)" : " (16-bit)");
      // Taken before the append, so it is the form's first byte. The first 16-bit form has 3
      // bytes, which gives the starts 0 and 3 for the first two forms.
      starts.push_back(static_cast<std::uint32_t>(all.size()));
      all.insert(all.end(), out.code.begin(), out.code.end());
      forms.push_back(&form);
    }
    const std::vector<DisassembledLine> lines = Disassemble(all, bits32, {}, starts);
    for (std::size_t i = 0; i < forms.size(); ++i) {
      // A form ends where the next begins, and the last one ends with the buffer.
      const std::uint32_t end = i + 1 < starts.size() ? starts[i + 1] : static_cast<std::uint32_t>(all.size());
      std::vector<DisassembledLine> own;
      for (const DisassembledLine& line : lines)
        if (line.offset >= starts[i] && line.offset < end) own.push_back(line);
      // Branch targets are printed relative to the whole buffer.
      std::string text = JoinText(own);
      // The table gives the target as if the form stood at offset 0: 74 03 is two bytes long and
      // skips three, so "jz 0x5". At offset s in the joined buffer ndisasm prints s + 5, so for
      // branches only the bytes are compared.
      if (std::string(forms[i]->name) == "jz" || std::string(forms[i]->name) == "jnz") continue;
      EXPECT_EQ(text, forms[i]->text) << forms[i]->name << (bits32 ? " (32-bit)" : " (16-bit)");
    }
  }
}

// store_operand chooses among three encodings: no displacement for 0, a signed byte up to 0x7F,
// and the full width beyond that. Register offsets are even, so 0x7E is the last that fits a byte
// and 0x80 the first that does not; taken as a signed byte, 0x80 would mean -128.
TEST(X86InstructionForms, DisplacementsTakeTheShortestFormWhereTheOperationsAllowIt) {
  struct Case {
    int d;
    bool bits32;
    const char* bytes;
  };
  // store_operand of local register d/2: mov [bx+d],ax after the area base.
  for (const Case& k : {Case{0, false, "C4 5E 0E 26 89 07"}, Case{0x7E, false, "C4 5E 0E 26 89 47 7E"},
                        Case{0x80, false, "C4 5E 0E 26 89 87 80 00"}, Case{0, true, "8B 5D 10 66 89 03"},
                        Case{0x7E, true, "8B 5D 10 66 89 43 7E"}, Case{0x80, true, "8B 5D 10 66 89 83 80 00 00 00"}}) {
    // Local registers are words, so the index is half the byte offset: 0x7E is register 63.
    PARAMETER reg = Param(kParamRegister, k.d / 2);
    const Emitted out = Emit(k.bits32, kLatestFirmware, [&](LadderX86Compiler& c) { return c.store_operand(&reg); });
    EXPECT_TRUE(out.result);
    EXPECT_EQ(Hex(out.code), k.bytes) << k.d << (k.bits32 ? " (32-bit)" : " (16-bit)");
  }
}

// Checks the three parts of the prologue: the frame setup with its jump, the space left for the
// header, and the entry code that stores the data pointer. The later forms depend on this stack
// layout, so a change here has to be matched by the data forms and the epilogue.
TEST(X86InstructionForms, PrologueLeavesTheHeaderAndGivesThePatchedImmediate) {
  for (bool bits32 : {false, true}) {
    std::ptrdiff_t slot = -1;
    const Emitted out = Emit(bits32, kLatestFirmware, [&](LadderX86Compiler& c) {
      std::uint8_t* at = nullptr;
      c.emit_prologue(&at);
      // The pointer leads into the buffer of a compiler that lives only inside Emit, so it is
      // turned into an offset before the lambda returns.
      slot = at - c.Code().data();
      return true;
    });
    // The size is 5 bytes of setup, 100 of header and the entry code: 18 bytes in 32-bit code, 15
    // in 16-bit code. It is asserted because the iterators below would otherwise run past the end.
    ASSERT_EQ(out.code.size(), bits32 ? 123u : 120u);
    // EB 64 jumps over 0x64 = 100 bytes, exactly the zeroed header space, so execution resumes at
    // offset 105.
    EXPECT_EQ(Hex(Bytes(out.code.begin(), out.code.begin() + 5)), "55 8B EC EB 64");
    EXPECT_EQ(Bytes(out.code.begin() + 5, out.code.begin() + 105), Bytes(100, 0));
    const Bytes entry(out.code.begin() + 105, out.code.end());
    if (bits32) {
      // The call to the next instruction pushes that instruction's address and pop eax fetches it,
      // so the code finds its own position wherever it is loaded. Adding the patched immediate
      // gives the data address. Its push lands at [ebp-0x8], where the data forms load ebx from.
      // The first push reserves the four scratch bytes at [ebp-0x4] that the float conversions
      // use.
      EXPECT_EQ(Hex(entry), "50 E8 00 00 00 00 58 05 00 00 00 00 50 56 57 66 89 E6");
      // The immediate follows 1 + 5 + 1 + 1 = 8 bytes of entry code, and 105 + 8 = 113.
      EXPECT_EQ(slot, 113);
      EXPECT_EQ(JoinText(Disassemble(entry, true)),
                "push eax; call 0x6; pop eax; add eax,0x0; push eax; push esi; push edi; mov si,sp");
    } else {
      // The data pointer is a far one here. cs plus the patched immediate goes to [bp-0x6] as the
      // segment and a zero to [bp-0x8] as the offset, so that les bx,[bp-0x8] loads both. The two
      // pushes before it reserve the scratch words at [bp-0x4] and [bp-0x2]. Four words in all lie
      // below the saved bp, which the four pop ax of the 16-bit epilogue remove.
      EXPECT_EQ(Hex(entry), "50 50 8C C8 05 00 00 50 31 C0 50 56 57 89 E6");
      // Five bytes of entry code precede the immediate: 105 + 5 = 110.
      EXPECT_EQ(slot, 110);
      EXPECT_EQ(JoinText(Disassemble(entry, false)),
                "push ax; push ax; mov ax,cs; add ax,0x0; push ax; xor ax,ax; push ax; push si; push di; mov si,sp");
    }
  }
}

// ---- operands ----

TEST(X86Operands, IntegerConstantAddressInCodeOrData) {
  // 1234 is 0x04D2, stored low byte first as D2 04.
  PARAMETER constant = Param(kParamIntConst, 1234);
  const Emitted real = Emit(false, kLatestFirmware, [&](LadderX86Compiler& c) { return Do([&] { c.emit_load_area(&constant); }); });
  // In 16-bit code the constant sits in the code itself. push cs and pop es set the segment, then
  // the call jumps over the two constant bytes and pushes their address as its return address,
  // which pop bx takes. es:bx then points at the constant, and the data buffer stays empty.
  EXPECT_EQ(Hex(real.code), "0E 07 E8 02 00 D2 04 5B");
  EXPECT_TRUE(real.data.empty());
  const Emitted flat = Emit(true, kLatestFirmware, [&](LadderX86Compiler& c) {
    // Six bytes already in use make the constant land at data offset 6, which the add ebx,6 below
    // must match.
    TakeData(c, 6);
    return Do([&] { c.emit_load_area(&constant); });
  });
  EXPECT_EQ(Hex(flat.code), "8B 5D F8 81 C3 06 00 00 00");
  EXPECT_EQ(Hex(Bytes(flat.data.begin() + 6, flat.data.end())), "D2 04");
}

// operand_offset turns an operand into a byte offset within its area, and as a side effect narrows
// the range of firmware the program may run on. Both are checked together, because an offset that
// depends on the firmware's layout is right only within that range.
TEST(X86Operands, OffsetsAndTheirFirmwareGating) {
  struct Case {
    const char* name;
    PARAMETER p;
    int firmware;
    int offset;
    int minFirmware;
    int maxFirmware;
    const char* feature;  // the raised or lowered one
  };
  // Analog input 5.3 shows the layout change: 5 * 36 + 4 + 2 * 3 = 190 caps the firmware at
  // 0x121D, while 5 * 48 + 4 + 2 * 3 = 250 requires at least 0x121E. Registers 1023 and 1500 lie
  // on either side of the 1024-register limit, and only the second raises the minimum. Timer 20 on
  // 0x127B gives offset 0 and moves no bound; loading it there is refused, as the next test shows.
  const Case cases[] = {
      {"AI 5.3, 36-byte modules", Param(kParamAnalogIn, 5, 3), 0x121D, 190, 0, 0x121D, "Func Indexing"},
      {"AI 5.3, 48-byte modules", Param(kParamAnalogIn, 5, 3), 0x143A, 250, 0x121E, 0xFFFF, "Func Indexing"},
      {"local 1500", Param(kParamRegister, 1500), 0x143A, 3000, 0x130F, 0xFFFF, "Reg max 1024"},
      {"local 1023", Param(kParamRegister, 1023), 0x143A, 2046, 0, 0xFFFF, ""},
      {"timer 20, old firmware", Param(kParamTimer, 20), 0x127B, 0, 0, 0xFFFF, ""},
      {"timer 20", Param(kParamTimer, 20), 0x129F, 82, 0x128A, 0xFFFF, "TimerReg max 16"},
      {"system register 7", Param(kParamSystemRegister, 0, 0, 7), 0x143A, 14, 0, 0xFFFF, ""},
      {"port 2 field 3", Param(kParamPortRegister, 2, 0, 3), 0x143A, 102, 0, 0xFFFF, ""},
      {"clock tick", Param(kParamClockTick, 0, 2), 0x143A, 16, 0x127A, 0xFFFF, "Timer Tick regs"},
      {"clock word 4", Param(kParamClockRegister, 0, 4), 0x143A, 8, 0, 0xFFFF, ""},
      {"module 2 type byte 1", Param(kParamModuleInfo, 2, 0, 1), 0x143A, 97, 0x121E, 0xFFFF, "Func Indexing"},
  };
  for (const Case& k : cases) {
    PARAMETER p = k.p;
    // Starts at a value no row expects, so an offset that was never set cannot pass for 0.
    int offset = -1;
    const Emitted out = Emit(false, k.firmware, [&](LadderX86Compiler& c) {
      offset = c.operand_offset(&p);
      return true;
    });
    EXPECT_EQ(offset, k.offset) << k.name;
    EXPECT_EQ(out.minFirmware, k.minFirmware) << k.name;
    EXPECT_EQ(out.maxFirmware, k.maxFirmware) << k.name;
    // Each row moves at most one bound. A maximum below 0xFFFF means the upper one moved, so its
    // feature name is compared; otherwise the name for the minimum is, which is empty if nothing
    // moved.
    EXPECT_EQ(k.maxFirmware != 0xFFFF ? out.maxFeature : out.minFeature, k.feature) << k.name;
  }
}

TEST(X86Operands, OperandsOutsideTheirAreasAreRefusedWithThePlace) {
  struct Case {
    PARAMETER p;
    int firmware;
    const char* message;
  };
  // The indexes lie just past a limit or on the wrong side of a firmware change: 2048 after 2047,
  // port 257 after 256, and timer 20 on a firmware where it does not yet exist. Exactly one line
  // is expected per refusal, so a second message for the same operand fails the test too.
  const Case cases[] = {
      {Param(kParamRegister, 2048), 0x143A, "  ERROR: Page 1 Row 1 Col 1 Register index beyond 2047"},
      {Param(kParamTimer, 20), 0x127B, "  ERROR: Page 1 Row 1 Col 1 Timer register beyond the firmware's timers"},
      {Param(kParamTimer, 64), 0x143A, "  ERROR: Page 1 Row 1 Col 1 Timer register beyond the firmware's timers"},
      {Param(kParamPortRegister, 257), 0x143A, "  ERROR: Page 1 Row 1 Col 1 Port or link number beyond 256"},
      {Param(kParamPortRegister, 1 | kIndirectIndex), 0x143A, "  ERROR: Page 1 Row 1 Col 1 Port registers cannot be indexed"},
  };
  for (const Case& k : cases) {
    PARAMETER p = k.p;
    const Emitted out = Emit(false, k.firmware, [&](LadderX86Compiler& c) { return c.load_operand(&p); });
    EXPECT_FALSE(out.result) << k.message;
    EXPECT_EQ(out.lines, std::vector<std::string>{k.message});
  }
}

TEST(X86Operands, NetworkRegisterCallsService3CWithOffsetBlockRtuAndFlag) {
  // #NR100 on RTU 3: offset 36, block 0x41, RTU 3, flag 0.
  PARAMETER network = Param(kParamNetRegister, 100, 0, 3);
  // A network register has no fixed place in an area, so code is emitted that asks the service for
  // its address. ax is saved around the call because it may hold a value about to be stored. The
  // four arguments are pushed as words and removed with add sp,8. The result in dx:ax is then
  // moved to es:bx, and d must be 0 because that address already points at the register itself.
  const Emitted real = Emit(false, 0x143A, [&](LadderX86Compiler& c) {
    int d = -1;
    return c.resolve_operand(&network, &d) && d == 0;
  });
  EXPECT_TRUE(real.result);
  EXPECT_EQ(Hex(real.code), "50 B8 00 00 B0 24 50 B0 41 50 B0 03 50 B0 00 50 C4 5E 06 26 FF 5F 3C 83 C4 08 8E C2 93 58");
  EXPECT_EQ(real.minFirmware, 0x128A);
  EXPECT_EQ(real.minFeature, "Netwk Reg func");
  // The 32-bit call pushes four dwords, hence add esp,0x10, and its flat result needs only mov
  // ebx,eax. Clearing eax once is enough, as each later mov al changes just the low byte.
  const Emitted flat = Emit(true, 0x143A, [&](LadderX86Compiler& c) {
    int d = -1;
    return c.resolve_operand(&network, &d);
  });
  EXPECT_EQ(Hex(flat.code), "50 B8 00 00 00 00 B0 24 50 B0 41 50 B0 03 50 B0 00 50 8B 5D 08 FF 53 3C 83 C4 10 8B D8 58");
  EXPECT_EQ(JoinText(Disassemble(flat.code, true)),
            "push eax; mov eax,0x0; mov al,0x24; push eax; mov al,0x41; push eax; mov al,0x3; push eax; mov al,0x0; "
            "push eax; mov ebx,[ebp+0x8]; call [ebx+0x3c]; add esp,byte +0x10; mov ebx,eax; pop eax");
}

TEST(X86Operands, NetworkOperandsOnOldFirmware) {
  PARAMETER direct = Param(kParamNetAnalog, 5, 2, 7);
  const Emitted old = Emit(false, 0x127B, [&](LadderX86Compiler& c) { return c.load_operand(&direct); });
  EXPECT_TRUE(old.result);
  // Service 0x20 with offset 16*(5&3)+2 = 18, block 1, RTU 7, flag 0.
  EXPECT_EQ(Hex(old.code), "C4 5E 06 B0 12 50 B0 01 50 B0 07 50 B0 00 50 26 FF 5F 20 83 C4 08");
  // An RTU number that is itself indirect cannot be passed on this firmware, so the load is
  // refused with a line.
  PARAMETER indirectRtu = Param(kParamNetAnalog, 5 | kIndirectRtu, 2, 7);
  const Emitted refused = Emit(false, 0x127B, [&](LadderX86Compiler& c) { return c.load_operand(&indirectRtu); });
  EXPECT_FALSE(refused.result);
  EXPECT_EQ(refused.lines, std::vector<std::string>{"  ERROR: Indirect Addressing not allowed for this RTU firmware."});
  int d = 0;
  // Resolving asks for an address, which this firmware cannot give for a network operand. It fails
  // quietly, with neither code nor a message, although load_operand accepts the same operand.
  const Emitted noAddress = Emit(false, 0x127B, [&](LadderX86Compiler& c) { return c.resolve_operand(&direct, &d); });
  EXPECT_FALSE(noAddress.result);
  EXPECT_TRUE(noAddress.code.empty());
  EXPECT_TRUE(noAddress.lines.empty());
}

TEST(X86Operands, IndirectLocalRegisterOffsetSign) {
  struct Case {
    std::uint8_t sub2;
    const char* adjust;
  };
  // sub2 holds a sign in bit 7 and a magnitude below it: 0x85 subtracts 5, 0x05 adds 5, and 0
  // emits no adjustment at all.
  for (const Case& k : {Case{0x85, "2D 05 00 "}, Case{0x05, "05 05 00 "}, Case{0x00, ""}}) {
    PARAMETER p = Param(kParamRegister, 9 | kIndirectIndex, 0, k.sub2);
    const Emitted out = Emit(false, 0x143A, [&](LadderX86Compiler& c) { return Do([&] { c.emit_load_area(&p); }); });
    // Register 9, at byte 18 = 0x12, holds an index counted from 1, hence the dec ax. If it holds
    // 10 and the offset is +5, the index is 9 + 5 = 14 and the byte offset 28. The mask 0x7FF
    // keeps the result within registers 0 to 2047, so an index of 0 without offset wraps to 2047.
    // ax is saved and restored around all this.
    EXPECT_EQ(Hex(out.code), std::string("50 C4 5E 0E 26 8B 87 12 00 48 ") + k.adjust + "25 FF 07 03 C0 01 D8 93 58")
        << int(k.sub2);
    EXPECT_EQ(out.minFeature, "Indirect Reg");
  }
}

TEST(X86Operands, MarkChangedOnlyForKindsWithAChangeFlag) {
  PARAMETER local = Param(kParamRegister, 4);
  PARAMETER analogOut = Param(kParamAnalogOut, 1, 2);
  PARAMETER formal = Param(kParamFormal, 1);
  // A local register has no change flag, so nothing is emitted for it.
  EXPECT_TRUE(Emit(false, 0x143A, [&](LadderX86Compiler& c) { return c.emit_mark_written(&local); }).code.empty());
  // Module 1 starts at 48 and its flag word lies 2 bytes in, at 50 = 0x32. Channel 2 has the mask
  // 1 << 2 = 4.
  EXPECT_EQ(Hex(Emit(false, 0x143A, [&](LadderX86Compiler& c) { return c.emit_mark_written(&analogOut); }).code),
            "C4 5E 0A 26 81 8F 32 00 04 00");
  // For a formal the flag is not known until the block is called, so its address and mask are read
  // from the caller's arguments through si, which the prologue set to the stack pointer.
  EXPECT_EQ(Hex(Emit(false, 0x143A, [&](LadderX86Compiler& c) { return c.emit_mark_written(&formal); }).code),
            "36 C4 9C 18 00 36 8B 84 1C 00 26 09 07");
  EXPECT_EQ(Hex(Emit(true, 0x143A, [&](LadderX86Compiler& c) { return c.emit_mark_written(&formal); }).code),
            "8B 9E 20 00 00 00 8B 86 24 00 00 00 66 09 03");
}

TEST(X86Operands, ParamRefOfARegisterAndOfAFormal) {
  PARAMETER reg = Param(kParamRegister, 4);
  // The last pair pushed is the register's own far address: the area base plus 2 * 4 = 8.
  EXPECT_EQ(Hex(Emit(false, 0x143A, [&](LadderX86Compiler& c) { return c.emit_push_fb_argument(&reg); }).code),
            "B0 00 50 B8 04 10 50 B8 01 00 50 B8 FF FF 8E C0 BB 0E 00 06 53 C4 5E 0E 83 C3 08 06 53");
  PARAMETER formal = Param(kParamFormal, 0);
  // A formal passed on to another block has its five dwords copied from the caller's frame. They
  // are pushed from 0x18 down to 0x08, because the stack grows downwards and the copy must keep
  // their order in memory.
  EXPECT_EQ(Hex(Emit(true, 0x143A, [&](LadderX86Compiler& c) { return c.emit_push_fb_argument(&formal); }).code),
            "8B 9E 18 00 00 00 53 8B 9E 14 00 00 00 53 8B 9E 10 00 00 00 53 8B 9E 0C 00 00 00 53 8B 9E 08 00 00 00 53");
  PARAMETER unknown = Param(19, 0);
  const Emitted refused = Emit(false, 0x143A, [&](LadderX86Compiler& c) { return c.emit_push_fb_argument(&unknown); });
  EXPECT_FALSE(refused.result);
  EXPECT_EQ(refused.lines, std::vector<std::string>{"  Error: Register ID not allowed"});
}

TEST(X86Operands, FloatToIntNeedsFirmware128aIn16BitCode) {
  // In 16-bit code a firmware below 0x128A makes the conversion fail outright, whereas the 32-bit
  // call below answers the same firmware by raising the gathered minimum.
  const Emitted old = Emit(false, 0x127B, [](LadderX86Compiler& c) { return c.emit_float_to_long(); });
  EXPECT_FALSE(old.result);
  EXPECT_EQ(old.lines, std::vector<std::string>{"  Float-to-Integer func requires firmware 1.28a or later"});
  const Emitted flat = Emit(true, 0x127B, [](LadderX86Compiler& c) { return c.emit_float_to_long(); });
  EXPECT_EQ(flat.minFirmware, 0x141B);
  EXPECT_EQ(flat.minFeature, "Float-Int func");
}

TEST(X86Operands, FloatConstantAndFloatRegisterLoads) {
  PARAMETER constant;
  constant.kind = kParamFloatConst;
  constant.SetFloatConstant(1.0f);  // 0x3F800000
  // The constant is written to the scratch dword in two halves, 0x0000 at [bp-0x4] and 0x3F80 at
  // [bp-0x2], and loaded from there as a float.
  EXPECT_EQ(Hex(Emit(false, 0x143A, [&](LadderX86Compiler& c) { return c.emit_load_float(&constant); }).code),
            "C7 46 FC 00 00 C7 46 FE 80 3F CD 35 46 FC");
  EXPECT_EQ(Hex(Emit(true, 0x143A, [&](LadderX86Compiler& c) { return c.emit_load_float(&constant); }).code),
            "66 C7 45 FC 00 00 66 C7 45 FE 80 3F D9 45 FC");
  // Float registers are numbered in words of the local register area, so number 3 starts at byte
  // 6, the place of local register 3, and takes up two words.
  PARAMETER floatRegister = Param(kParamFloatRegister, 3);
  EXPECT_EQ(Hex(Emit(false, 0x143A, [&](LadderX86Compiler& c) { return c.emit_store_float(&floatRegister); }).code),
            "C4 5E 0E CD 3C D9 9F 06 00");
  EXPECT_EQ(Hex(Emit(true, 0x143A, [&](LadderX86Compiler& c) { return c.emit_load_float(&floatRegister); }).code),
            "8B 5D 10 D9 83 06 00 00 00");
  PARAMETER bit = Param(kParamRegisterBit, 3, 1);
  EXPECT_FALSE(Emit(false, 0x143A, [&](LadderX86Compiler& c) { return c.emit_load_float(&bit); }).result);
}

}  // namespace
