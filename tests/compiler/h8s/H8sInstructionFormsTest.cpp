// Every H8S instruction form of the Hitachi generator: its exact bytes, one
// line per form, and h8300-hms-objdump's reading of them.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "H8sPrograms.h"
#include "compiler/h8s/H8sInstructionForms.h"

namespace {

using namespace h8s;

// One row of a table: an encoder's result next to the bytes and the text it must match. The form
// is built together with the row, so the encoders have run before ExpectForms checks the first
// one.
struct FormCase {
  // The source text of the call, which names the row in a failure message.
  const char* call;
  Instruction form;
  // Must have the layout Hex produces, capital digits and no blank at the end, since the two are
  // compared as strings.
  const char* bytes;  // hexadecimal, blank-separated
  // Has to follow objdump's own spelling: immediates in hexadecimal, branch distances in decimal,
  // and a push written as a mov to @-er7.
  const char* text;   // objdump, branch targets left out
};

// Writes the size bytes of an instruction as text, so that 0x46, 0x04 becomes "46 04". An
// instruction of size 0 gives an empty string.
std::string Hex(const Instruction& in) {
  std::string text;
  // Room for two digits, a blank and the terminating zero.
  char cell[4];
  for (int i = 0; i < in.size; ++i) {
    std::snprintf(cell, sizeof cell, "%02X ", in.bytes[static_cast<std::size_t>(i)]);
    text += cell;
  }
  // Drops the blank after the last byte; pop_back on an empty string is undefined, hence the
  // condition.
  if (!text.empty()) text.pop_back();
  return text;
}

// objdump's text of each instruction in `code`, in order, without the
// offset and branch targets.
std::vector<std::string> Objdump(const std::vector<std::uint8_t>& code) {
  // Two alternatives, both cut out by regex_replace: the offset at the start of a line and the
  // absolute target in brackets after a branch. "0: bne .+4 (0x6)" becomes "bne .+4". Both depend
  // on where the form stands in the listing, so leaving them in would tie a row's text to the rows
  // before it.
  const std::regex decoration(R"(^[0-9a-f]+: | \(0x[0-9a-f]+\))");
  std::vector<std::string> texts;
  for (const std::string& line : h8stest::Disassemble(code, 0, code.size()).objdump)
    texts.push_back(std::regex_replace(line, decoration, ""));
  return texts;
}

// Each form's bytes, and objdump's reading of them all in one listing.
void ExpectForms(const std::vector<FormCase>& cases) {
  // The forms are joined back to back and read by objdump in one run. That reading also checks
  // their lengths: a form with a byte too many or too few can throw off the instructions after it.
  std::vector<std::uint8_t> code;
  for (const FormCase& c : cases) {
    EXPECT_EQ(Hex(c.form), c.bytes) << c.call;
    code.insert(code.end(), c.form.bytes.begin(), c.form.bytes.begin() + c.form.size);
  }
  const std::vector<std::string> texts = Objdump(code);
  // The loop below pairs row i with text i. ASSERT stops here on a different count, including an
  // objdump that gave nothing; otherwise texts[i] could run past the end.
  ASSERT_EQ(texts.size(), cases.size()) << "h8300-hms-objdump read another number of instructions";
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(texts[i], cases[i].text) << cases[i].call;
}

// Operands are given source first. In the two-register forms both share a byte, source in the high
// half and destination in the low: MovB(R0L, R1H) is 0C 81. E0 as a word register and R0L as a
// byte register both have number 8, so the opcode decides what is meant: 19 88 is sub.w e0,e0 and
// 18 88 is sub.b r0l,r0l. Branch distances count from the next instruction in two's complement, so
// -10 is F6.
TEST(H8sInstructionForms, EachFormHasItsBytesAndObjdumpsReading) {
  // A store sets the top bit of the byte that holds the registers: 6F 20 loads, 6F A0 stores. The
  // far forms are tried at 0x8000, the first displacement a signed 16-bit field can't hold. StmL
  // and LdmL take the lowest register and a count and encode the count less one, so 4 gives 30.
  // StmL then encodes the lowest register, but LdmL the highest, 4 + 3 - 1 = 6, because the
  // register pushed last is popped first.
  const std::vector<FormCase> cases = {
      {"Bcc(kNe, 4)", Bcc(kNe, 4), "46 04", "bne .+4"},
      {"Bcc(kEq, 4)", Bcc(kEq, 4), "47 04", "beq .+4"},
      {"Bcc(kHi, 4)", Bcc(kHi, 4), "42 04", "bhi .+4"},
      {"Bcc(kLs, 4)", Bcc(kLs, 4), "43 04", "bls .+4"},
      {"Bcc(kCc, 4)", Bcc(kCc, 4), "44 04", "bcc .+4"},
      {"Bcc(kCs, 4)", Bcc(kCs, 4), "45 04", "bcs .+4"},
      {"Bcc16(kMi, 4)", Bcc16(kMi, 4), "58 B0 00 04", "bmi .+4"},
      {"Bra(-10)", Bra(-10), "40 F6", "bra .-10"},
      {"Bra16(0x66)", Bra16(0x66), "58 00 00 66", "bra .+102"},
      {"Bsr(2)", Bsr(2), "55 02", "bsr .+2"},
      {"Jsr(ER4)", Jsr(ER4), "5D 40", "jsr @er4"},
      {"Jmp(ER4)", Jmp(ER4), "59 40", "jmp @er4"},
      {"Rts()", Rts(), "54 70", "rts"},
      {"MovB(R0L, R1H)", MovB(R0L, R1H), "0C 81", "mov.b r0l,r1h"},
      {"MovW(R0, R5)", MovW(R0, R5), "0D 05", "mov.w r0,r5"},
      {"MovL(ER0, ER5)", MovL(ER0, ER5), "0F 85", "mov.l er0,er5"},
      {"AddW(R1, R0)", AddW(R1, R0), "09 10", "add.w r1,r0"},
      {"AddL(ER0, ER3)", AddL(ER0, ER3), "0A 83", "add.l er0,er3"},
      {"SubW(R0, R0)", SubW(R0, R0), "19 00", "sub.w r0,r0"},
      {"SubW(E0, E0)", SubW(E0, E0), "19 88", "sub.w e0,e0"},
      {"SubB(R0L, R0L)", SubB(R0L, R0L), "18 88", "sub.b r0l,r0l"},
      {"SubL(ER5, ER0)", SubL(ER5, ER0), "1A D0", "sub.l er5,er0"},
      {"AddL(ER5, ER0)", AddL(ER5, ER0), "0A D0", "add.l er5,er0"},
      {"AddW(E0, R1)", AddW(E0, R1), "09 81", "add.w e0,r1"},
      {"MovW(E0, R0)", MovW(E0, R0), "0D 80", "mov.w e0,r0"},
      {"MovL(ER0, ER1)", MovL(ER0, ER1), "0F 81", "mov.l er0,er1"},
      {"MovL(ER7, ER4)", MovL(ER7, ER4), "0F F4", "mov.l er7,er4"},
      {"CmpW(R5, R0)", CmpW(R5, R0), "1D 50", "cmp.w r5,r0"},
      {"CmpL(ER5, ER0)", CmpL(ER5, ER0), "1F D0", "cmp.l er5,er0"},
      {"AndW(R5, R0)", AndW(R5, R0), "66 50", "and.w r5,r0"},
      {"OrW(R0, R0)", OrW(R0, R0), "64 00", "or.w r0,r0"},
      {"XorW(R5, R0)", XorW(R5, R0), "65 50", "xor.w r5,r0"},
      {"OrW(E0, R1)", OrW(E0, R1), "64 81", "or.w e0,r1"},
      {"OrB(R0L, R0H)", OrB(R0L, R0H), "14 80", "or.b r0l,r0h"},
      {"MulxuW(R1, ER0)", MulxuW(R1, ER0), "52 10", "mulxu.w r1,er0"},
      {"MulxsW(R1, ER0)", MulxsW(R1, ER0), "01 C0 52 10", "mulxs.w r1,er0"},
      {"MulxsW(R0, ER5)", MulxsW(R0, ER5), "01 C0 52 05", "mulxs.w r0,er5"},
      {"MulxuW(R5, ER1)", MulxuW(R5, ER1), "52 51", "mulxu.w r5,er1"},
      {"DivxsW(R5, ER0)", DivxsW(R5, ER0), "01 D0 53 50", "divxs.w r5,er0"},
      {"DivxsW(R0, ER5)", DivxsW(R0, ER5), "01 D0 53 05", "divxs.w r0,er5"},
      {"DivxuW(R5, ER0)", DivxuW(R5, ER0), "53 50", "divxu.w r5,er0"},
      {"DivxuB(R5L, R0)", DivxuB(R5L, R0), "51 D0", "divxu.b r5l,r0"},
      {"ExtuW(R0)", ExtuW(R0), "17 50", "extu.w r0"},
      {"ExtuL(ER0)", ExtuL(ER0), "17 70", "extu.l er0"},
      {"ExtsL(ER0)", ExtsL(ER0), "17 F0", "exts.l er0"},
      {"NotW(R0)", NotW(R0), "17 10", "not.w r0"},
      {"DecB(R0L)", DecB(R0L), "1A 08", "dec.b r0l"},
      {"DecW1(R5)", DecW1(R5), "1B 55", "dec.w #1,r5"},
      {"DecW1(R0)", DecW1(R0), "1B 50", "dec.w #1,r0"},
      {"DecL1(ER0)", DecL1(ER0), "1B 70", "dec.l #1,er0"},
      {"IncL1(ER0)", IncL1(ER0), "0B 70", "inc.l #1,er0"},
      {"AddsL(2, ER1)", AddsL(2, ER1), "0B 81", "adds #2,er1"},
      {"AddsL(4, ER1)", AddsL(4, ER1), "0B 91", "adds #4,er1"},
      {"ShllW(R0)", ShllW(R0), "10 10", "shll.w r0"},
      {"SharW2(R0)", SharW2(R0), "11 D0", "shar.w #2,r0"},
      {"ShlrW(R0)", ShlrW(R0), "11 10", "shlr.w r0"},
      {"ShllB2(R0L)", ShllB2(R0L), "10 48", "shll.b #2,r0l"},
      {"ShllW2(E0)", ShllW2(E0), "10 58", "shll.w #2,e0"},
      {"ShllL2(ER0)", ShllL2(ER0), "10 70", "shll.l #2,er0"},
      {"MovBImm(0x12, R0L)", MovBImm(0x12, R0L), "F8 12", "mov.b #0x12,r0l"},
      {"AddBImm(0x40, R0L)", AddBImm(0x40, R0L), "88 40", "add.b #0x40,r0l"},
      {"AndBImm(0x3F, R0H)", AndBImm(0x3F, R0H), "E0 3F", "and.b #0x3f,r0h"},
      {"OrBImm(0xC0, R0H)", OrBImm(0xC0, R0H), "C0 C0", "or.b #0xc0,r0h"},
      {"MovWImm(0x1234, R0)", MovWImm(0x1234, R0), "79 00 12 34", "mov.w #0x1234,r0"},
      {"MovWImm(10, R5)", MovWImm(10, R5), "79 05 00 0A", "mov.w #0xa,r5"},
      {"MovWImm(1, R0)", MovWImm(1, R0), "79 00 00 01", "mov.w #0x1,r0"},
      {"AddWImm(5, R0)", AddWImm(5, R0), "79 10 00 05", "add.w #0x5,r0"},
      {"SubWImm(2, R0)", SubWImm(2, R0), "79 30 00 02", "sub.w #0x2,r0"},
      {"CmpWImm(0x100, R5)", CmpWImm(0x100, R5), "79 25 01 00", "cmp.w #0x100,r5"},
      {"AndWImm(0x07FF, R0)", AndWImm(0x07FF, R0), "79 60 07 FF", "and.w #0x7ff,r0"},
      {"MovLImm(0x3FC00000, ER0)", MovLImm(0x3FC00000, ER0), "7A 00 3F C0 00 00", "mov.l #0x3fc00000,er0"},
      {"AddLImm(0x2E, ER1)", AddLImm(0x2E, ER1), "7A 11 00 00 00 2E", "add.l #0x2e,er1"},
      {"AddLImm(0x20, ER7)", AddLImm(0x20, ER7), "7A 17 00 00 00 20", "add.l #0x20,er7"},
      {"BsetImm(7, R0H)", BsetImm(7, R0H), "70 70", "bset #0x7,r0h"},
      {"BclrImm(6, R0H)", BclrImm(6, R0H), "72 60", "bclr #0x6,r0h"},
      {"BtstImm(2, R0L)", BtstImm(2, R0L), "73 28", "btst #0x2,r0l"},
      {"BsetReg(R5L, R0L)", BsetReg(R5L, R0L), "60 D8", "bset r5l,r0l"},
      {"BclrReg(R5L, R0H)", BclrReg(R5L, R0H), "62 D0", "bclr r5l,r0h"},
      {"BtstReg(R0L, R5L)", BtstReg(R0L, R5L), "63 8D", "btst r0l,r5l"},
      {"LoadB(ER2, 0x10, R0L)", LoadB(ER2, 0x10, R0L), "6E 28 00 10", "mov.b @(0x10:16,er2),r0l"},
      {"StoreB(R0L, ER3, 0x10)", StoreB(R0L, ER3, 0x10), "6E B8 00 10", "mov.b r0l,@(0x10:16,er3)"},
      {"StoreBFar(R0L, ER3, 0x8000)", StoreBFar(R0L, ER3, 0x8000), "78 30 6A A8 00 00 80 00", "mov.b r0l,@(0x8000:32,er3)"},
      {"LoadW(ER2, 0x14, R0)", LoadW(ER2, 0x14, R0), "6F 20 00 14", "mov.w @(0x14:16,er2),r0"},
      {"StoreW(E0, ER2, 0x16)", StoreW(E0, ER2, 0x16), "6F A8 00 16", "mov.w e0,@(0x16:16,er2)"},
      {"LoadWFar(ER3, 0x8000, R0)", LoadWFar(ER3, 0x8000, R0), "78 30 6B 20 00 00 80 00", "mov.w @(0x8000:32,er3),r0"},
      {"StoreWFar(R0, ER3, 0x8000)", StoreWFar(R0, ER3, 0x8000), "78 30 6B A0 00 00 80 00", "mov.w r0,@(0x8000:32,er3)"},
      {"LoadL(ER6, 24, ER2)", LoadL(ER6, 24, ER2), "01 00 6F 62 00 18", "mov.l @(0x18:16,er6),er2"},
      {"StoreL(ER2, ER3, 0x108)", StoreL(ER2, ER3, 0x108), "01 00 6F B2 01 08", "mov.l er2,@(0x108:16,er3)"},
      {"LoadL(ER2, 108, ER4)", LoadL(ER2, 108, ER4), "01 00 6F 24 00 6C", "mov.l @(0x6c:16,er2),er4"},
      {"LoadWAt(ER2, R1)", LoadWAt(ER2, R1), "69 21", "mov.w @er2,r1"},
      {"StoreWAt(R0, ER2)", StoreWAt(R0, ER2), "69 A0", "mov.w r0,@er2"},
      {"StoreLAt(ER0, ER1)", StoreLAt(ER0, ER1), "01 00 69 90", "mov.l er0,@er1"},
      {"LoadWInc(ER2, R0)", LoadWInc(ER2, R0), "6D 20", "mov.w @er2+,r0"},
      {"LoadLInc(ER2, ER0)", LoadLInc(ER2, ER0), "01 00 6D 20", "mov.l @er2+,er0"},
      {"PushW(R5)", PushW(R5), "6D F5", "mov.w r5,@-er7"},
      {"PopW(R5)", PopW(R5), "6D 75", "mov.w @er7+,r5"},
      {"PushL(ER0)", PushL(ER0), "01 00 6D F0", "mov.l er0,@-er7"},
      {"PushL(ER4)", PushL(ER4), "01 00 6D F4", "mov.l er4,@-er7"},
      {"PopL(ER4)", PopL(ER4), "01 00 6D 74", "mov.l @er7+,er4"},
      {"PopL(ER3)", PopL(ER3), "01 00 6D 73", "mov.l @er7+,er3"},
      {"StmL(ER0, 4)", StmL(ER0, 4), "01 30 6D F0", "stm.l er0-er3,@-sp"},
      {"StmL(ER4, 3)", StmL(ER4, 3), "01 20 6D F4", "stm.l er4-er6,@-sp"},
      {"LdmL(ER4, 3)", LdmL(ER4, 3), "01 20 6D 76", "ldm.l @sp+,er4-er6"},
      {"LdmL(ER0, 2)", LdmL(ER0, 2), "01 10 6D 71", "ldm.l @sp+,er0-er1"},
  };
  // The whole table goes through one listing, so a row with wrong bytes can also upset the text of
  // rows below it; the byte message then points to the cause.
  ExpectForms(cases);
}

// Forms that suit loops over bytes: a read that advances its pointer, stores through a pointer,
// and steps that count. ADDS leaves the flags alone, whereas INC and DEC set them, so moving a
// pointer with ADDS doesn't disturb a condition waiting for its branch.
TEST(H8sInstructionForms, ByteCopyAndCountingForms) {
  // AddsL encodes its step in the high half of the second byte: 0 for a step of 1 here, 8 for 2
  // and 9 for 4 in the table above. ShllW2 gives 50 for R0 where it gave 58 for E0, the register
  // number making the difference.
  ExpectForms({
      {"LoadBInc(ER1, R0L)", LoadBInc(ER1, R0L), "6C 18", "mov.b @er1+,r0l"},
      {"StoreBAt(R0L, ER2)", StoreBAt(R0L, ER2), "68 A8", "mov.b r0l,@er2"},
      {"StoreBAt(R0H, ER2)", StoreBAt(R0H, ER2), "68 A0", "mov.b r0h,@er2"},
      {"AddsL(1, ER2)", AddsL(1, ER2), "0B 02", "adds #1,er2"},
      {"IncW1(R0)", IncW1(R0), "0B 50", "inc.w #1,r0"},
      {"DecL1(ER2)", DecL1(ER2), "1B 72", "dec.l #1,er2"},
      {"ShlrW(R1)", ShlrW(R1), "11 11", "shlr.w r1"},
      {"ShllW2(R0)", ShllW2(R0), "10 50", "shll.w #2,r0"},
  });
}

}  // namespace
