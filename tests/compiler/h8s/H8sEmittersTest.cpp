// The Hitachi emitters: golden bytes, their disassembly, and what they do
// when run.
#include <gtest/gtest.h>

#include "H8sPrograms.h"

namespace h8stest {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Compares the decoder's listing with objdump's, from the entry offset to the end of the
// fragment's code. The ASSERT ends this helper alone: the calling test goes on after a failure, so
// its later steps can't count on the listings having matched.
void ExpectDisassemblyAgrees(const Fragment& fragment) {
  const Listings listings = Disassemble(fragment.file, LadderHitachiCompiler::kEntryOffset, fragment.codeEnd);
  // Two empty listings would compare equal, so an objdump that printed nothing has to fail here
  // first.
  ASSERT_FALSE(listings.objdump.empty()) << "h8300-hms-objdump gave nothing";
  EXPECT_EQ(listings.decoder, listings.objdump);
}

TEST(H8sEmitters, PrologueJumpsToTheEntryAndLeavesTheDataPointerSlotAt120) {
  LadderHitachiCompiler compiler({}, nullptr);
  ASSERT_TRUE(compiler.BeginFragment(0, 0, 0));
  std::uint8_t* slot = nullptr;
  compiler.emit_prologue(&slot);
  const Bytes code(compiler.Code().begin(), compiler.Code().end());
  ASSERT_EQ(code.size(), 130u);
  // The jump's displacement counts from the byte after its four: 4 + 0x66 = 106, where the saving
  // of registers starts. The fifth byte is already the first of the zeros that fill the gap.
  EXPECT_EQ(Bytes(code.begin(), code.begin() + 5), (Bytes{0x58, 0x00, 0x00, 0x66, 0x00}));
  EXPECT_EQ(Bytes(code.begin() + 5, code.begin() + 106), Bytes(101, 0));
  // BSR with displacement 0 calls the next instruction, at 118, and so pushes that instruction's
  // run-time address, which is then popped into ER3. Adding ER0 turns it into the data pointer
  // wherever the code is loaded, so the immediate in ER0 has to be the distance from 118 to the
  // data.
  EXPECT_EQ(Bytes(code.begin() + 106, code.end()),
            (Bytes{0x01, 0x30, 0x6D, 0xF0, 0x01, 0x20, 0x6D, 0xF4, 0x0F, 0xF6, 0x55, 0x00, 0x7A, 0x00, 0, 0, 0, 0, 0x01,
                   0x00, 0x6D, 0x73, 0x0A, 0x83}));
  // The MOV.L starts at 118 and its opcode takes two bytes, so its 32-bit immediate, still zero
  // here, lies at 120.
  EXPECT_EQ(slot - compiler.Code().data(), 120);
  EXPECT_EQ(Mnemonics(Bytes(code.begin() + 106, code.end())),
            (std::vector<std::string>{"stm.l", "stm.l", "mov.l", "bsr", "mov.l", "mov.l", "add.l"}));
}

TEST(H8sEmitters, AnEmptyProgramRunsAndReturnsWithTheRegistersKept) {
  const Fragment fragment = BuildFragment([](LadderHitachiCompiler&) { return true; });
  ASSERT_TRUE(fragment.built);
  ExpectDisassemblyAgrees(fragment);
  auto machine = LoadMachine(fragment.file, fragment.dataStart);
  EXPECT_TRUE(machine->RunScans(2)) << machine->Fault();
}

TEST(H8sEmitters, FloatConstantLoadsAsItsBitsHighByteFirst) {
  PARAMETER constant = FloatConstant(1.5f);
  const Fragment fragment = BuildFragment([&](LadderHitachiCompiler& c) { return c.emit_load_value(&constant); });
  ASSERT_TRUE(fragment.built);
  // 1.5f is 0x3FC00000, which follows the opcode 7A 00 as a 32-bit immediate for ER0.
  EXPECT_EQ(fragment.Body(), (Bytes{0x7A, 0x00, 0x3F, 0xC0, 0x00, 0x00}));
  EXPECT_EQ(Mnemonics(fragment.Body()), std::vector<std::string>{"mov.l"});
}

TEST(H8sEmitters, IndirectRegisterSubtractsOneAndItsOffsetThenMasksAndDoubles) {
  PARAMETER indirect = RegisterWord(kIndirectIndex | 5);
  // 130 is 128 + 2 and comes out below as SUB.W #2; read as a two's complement byte it would be
  // -126.
  indirect.sub2 = 130;  // offset -2
  PARAMETER target = RegisterWord(100);
  const Fragment fragment = BuildFragment([&](LadderHitachiCompiler& c) {
    c.emit_load_area(&indirect);
    return !c.EmitFailed();
  });
  ASSERT_TRUE(fragment.built);
  // ER0 is pushed first and popped last, so a value already loaded there survives the address
  // calculation. ER2 takes the register area's address from ER6 + 0x20, past 28 bytes of saved
  // registers and the return address. Register 5 lies at byte 10. If it holds 10, R0 becomes 9,
  // then 7, stays 7 under the mask and doubles to 14, so ER2 ends at register 7. The mask keeps
  // the index within 0 to 2047 even when the subtractions wrap: 0 gives 0xFFFD, then 0x7FD.
  EXPECT_EQ(fragment.Body(), (Bytes{0x01, 0x00, 0x6D, 0xF0, 0x01, 0x00, 0x6F, 0x62, 0x00, 0x20, 0x6F, 0x20, 0x00,
                                    0x0A, 0x1B, 0x50, 0x79, 0x30, 0x00, 0x02, 0x79, 0x60, 0x07, 0xFF, 0x09, 0x00,
                                    0x17, 0x70, 0x0A, 0x82, 0x01, 0x00, 0x6D, 0x70}));
  EXPECT_EQ(Mnemonics(fragment.Body()), (std::vector<std::string>{"mov.l", "mov.l", "mov.w", "dec.w", "sub.w", "and.w",
                                                                   "add.w", "extu.l", "add.l", "mov.l"}));
  ExpectDisassemblyAgrees(fragment);

  // Register 5 names register 10 (counted from 1): the operand is the
  // register two before it, index 7.
  const Fragment copy = BuildFragment([&](LadderHitachiCompiler& c) {
    return c.emit_load_value(&indirect) && c.emit_store_value(&target);
  });
  auto machine = LoadMachine(copy.file, copy.dataStart);
  machine->SetWord(machine->Register(5), 10);
  machine->SetWord(machine->Register(7), 0xBEEF);
  ASSERT_TRUE(machine->RunScan()) << machine->Fault();
  EXPECT_EQ(machine->Word(machine->Register(100)), 0xBEEF);
}

TEST(H8sEmitters, FormalParameterThreeIsReadAtItsFourOffsetsFromTheStack) {
  PARAMETER formal;
  formal.kind = kParamFormal;
  formal.value = 2;
  const Fragment fragment = BuildFragment([&](LadderHitachiCompiler& c) {
    c.emit_load_area(&formal);
    return c.emit_bit_mask(&formal) && c.emit_load_register_number(&formal) && c.emit_load_module_number(&formal);
  });
  ASSERT_TRUE(fragment.built);
  // Offsets count from ER7. The area is a longword at 40; the other three are the low words of
  // longwords at 44, 48 and 52, hence 46, 50 and 54 on this big-endian machine.
  EXPECT_EQ(fragment.Body(), (Bytes{0x01, 0x00, 0x6F, 0x72, 0x00, 40, 0x6F, 0x70, 0x00, 46, 0x6F, 0x70, 0x00, 50, 0x6F,
                                    0x70, 0x00, 54}));
  EXPECT_EQ(Mnemonics(fragment.Body()), (std::vector<std::string>{"mov.l", "mov.w", "mov.w", "mov.w"}));
  ExpectDisassemblyAgrees(fragment);
}

TEST(H8sEmitters, FormalParameterAfterPushedArgumentsIsAddressedPastThem) {
  // Forwarding %3 as an argument: its register number and bit mask are read
  // after one and two longwords were pushed.
  PARAMETER formal;
  formal.kind = kParamFormal;
  formal.value = 2;
  const Fragment fragment = BuildFragment([&](LadderHitachiCompiler& c) { return c.emit_push_fb_argument(&formal); });
  ASSERT_TRUE(fragment.built);
  // The four longwords are pushed in reverse, module number first and area last, so they end up in
  // memory in the order the previous test reads them. Each push lowers ER7 by 4, so the offsets
  // grow by 4, 8 and 12: the register number, at 50 before the first push, is then read at 54.
  EXPECT_EQ(fragment.Body(),
            (Bytes{0x6F, 0x70, 0x00, 54, 0x01, 0x00, 0x6D, 0xF0, 0x6F, 0x70, 0x00, 50 + 4, 0x01, 0x00, 0x6D, 0xF0, 0x6F,
                   0x70, 0x00, 46 + 8, 0x01, 0x00, 0x6D, 0xF0, 0x01, 0x00, 0x6F, 0x72, 0x00, 40 + 12, 0x7A, 0x12, 0, 0, 0,
                   0, 0x01, 0x00, 0x6D, 0xF2}));
}

TEST(H8sEmitters, ThirtyTwoBitValueIsStoredLowWordFirst) {
  PARAMETER constant = LongConstant(0x12345678);
  PARAMETER target = LongRegister(10);
  const Fragment fragment = BuildFragment([&](LadderHitachiCompiler& c) {
    return c.emit_load_value(&constant) && c.emit_store_value(&target);
  });
  ASSERT_TRUE(fragment.built);
  ExpectDisassemblyAgrees(fragment);
  auto machine = LoadMachine(fragment.file, fragment.dataStart);
  ASSERT_TRUE(machine->RunScan()) << machine->Fault();
  // The H8S is big-endian, so one plain longword store would leave 0x1234 in register 10; the
  // words have to be exchanged on the way.
  EXPECT_EQ(machine->Word(machine->Register(10)), 0x5678);
  EXPECT_EQ(machine->Word(machine->Register(11)), 0x1234);
}

TEST(H8sEmitters, SettingAnOutputBitTestsItMarksTheOutputThenSetsTheBit) {
  PARAMETER output = OutputBit(3, 9);
  // The constant bit number counts from 0, so bit 9 is bit 1 of R0H and 0x0200 in the word. BTST
  // sets Z for a clear bit, and BEQ then jumps over the 16 bytes of marking.
  const Fragment fragment = BuildFragment([&](LadderHitachiCompiler& c) { return c.emit_write_bit(true, &output); });
  ASSERT_TRUE(fragment.built);
  ExpectDisassemblyAgrees(fragment);
  const Bytes body = fragment.Body();
  // load word, BTST #1,R0H, BEQ over the marking, the marking, then the write.
  const Bytes head = {0x01, 0x00, 0x6F, 0x62, 0x00, 0x14, 0x6F, 0x20, 0x00, 148, 0x73, 0x10, 0x47, 16};
  EXPECT_EQ(Bytes(body.begin(), body.begin() + static_cast<long>(head.size())), head);
  // The write loads the word afresh, sets the one bit with BSET and stores the whole word back, so
  // the other 15 bits keep their values.
  const Bytes tail = {0x6F, 0x20, 0x00, 148, 0x70, 0x10, 0x6F, 0xA0, 0x00, 148};
  EXPECT_EQ(Bytes(body.end() - static_cast<long>(tail.size()), body.end()), tail);

  auto machine = LoadMachine(fragment.file, fragment.dataStart);
  ASSERT_TRUE(machine->RunScan()) << machine->Fault();
  EXPECT_EQ(machine->Word(machine->ModuleWord(3)), 0x0200);
  EXPECT_EQ(machine->Word(machine->ModuleStatus(3)) & 1, 0) << "not marked: the bit was clear";
  // The second scan has to run on the same machine: the first left the bit set, so BTST now finds
  // it set and the marking runs.
  ASSERT_TRUE(machine->RunScan()) << machine->Fault();
  EXPECT_EQ(machine->Word(machine->ModuleStatus(3)) & 1, 1) << "marked: the bit already had the value";
}

TEST(H8sEmitters, DataWordsPast32KiBUseTheFullDisplacement) {
  // @(d:16,ER3) would sign-extend 0x9000 and reach below the data segment.
  const Fragment fragment = BuildFragment([&](LadderHitachiCompiler& c) {
    // A signed 16-bit displacement ends at 0x7FFF, so 0x7FFE gets the four-byte form and the other
    // three offsets the eight-byte form.
    c.emit_load_data_word(0x9000);
    c.emit_store_data_word(0x9002);
    c.emit_store_data_byte(0x7FFE);
    c.emit_store_data_byte(0x9004);
    return !c.EmitFailed();
  }, [](LadderHitachiCompiler& c) {
    // The data has to reach past 0x9004, the last byte touched, for the offsets to fall inside the
    // loaded file.
    const std::vector<std::uint8_t> zeros(0x9010, 0);
    c.EmitData(zeros.data(), zeros.size());
  });
  ASSERT_TRUE(fragment.built);
  EXPECT_EQ(fragment.Body(), (Bytes{0x78, 0x30, 0x6B, 0x20, 0x00, 0x00, 0x90, 0x00, 0x78, 0x30, 0x6B, 0xA0, 0x00,
                                    0x00, 0x90, 0x02, 0x6E, 0xB8, 0x7F, 0xFE, 0x78, 0x30, 0x6A, 0xA8, 0x00, 0x00,
                                    0x90, 0x04}));
  ExpectDisassemblyAgrees(fragment);
  // The fragment is const, so the test value goes into a copy. The later stores take what the load
  // left in R0: the word 0xABCD, and for the byte R0L, 0xCD.
  std::vector<std::uint8_t> file = fragment.file;
  file[fragment.dataStart + 0x9000] = 0xAB;
  file[fragment.dataStart + 0x9001] = 0xCD;
  auto machine = LoadMachine(file, fragment.dataStart);
  ASSERT_TRUE(machine->RunScan()) << machine->Fault();
  const std::uint32_t data = H8sMachine::kLoadAddress + static_cast<std::uint32_t>(fragment.dataStart);
  EXPECT_EQ(machine->Word(data + 0x9002), 0xABCD);
  EXPECT_EQ(machine->Byte(data + 0x9004), 0xCD);
}

TEST(H8sEmitters, AnInputBitNumberedByARegisterReadsItsOwnModule) {
  // The number in the register counts from 1, unlike a constant bit number: 1 picks mask 0x0001
  // and 16 picks 0x8000.
  PARAMETER input = InputBit(kIndirectBit | 2, 4);  // module 2, bit number in register 4
  PARAMETER copy = RegisterBit(20, 0);
  const Fragment fragment = BuildFragment([&](LadderHitachiCompiler& c) {
    return c.emit_test_bit(&input) && c.emit_set_bit_from_flag(&copy);
  });
  ASSERT_TRUE(fragment.built);
  ExpectDisassemblyAgrees(fragment);
  for (int bit = 1; bit <= 16; ++bit) {
    auto machine = LoadMachine(fragment.file, fragment.dataStart);
    machine->SetWord(machine->Register(4), static_cast<std::uint16_t>(bit));
    machine->SetWord(machine->ModuleWord(2), static_cast<std::uint16_t>(1u << (bit - 1)));
    ASSERT_TRUE(machine->RunScan()) << machine->Fault();
    EXPECT_EQ(machine->Word(machine->Register(20)), 1) << "bit register " << bit;
    // The complement sets the fifteen other bits, so reading a neighbour, or testing the whole
    // word, would give 1 here.
    machine->SetWord(machine->ModuleWord(2), static_cast<std::uint16_t>(~(1u << (bit - 1))));
    ASSERT_TRUE(machine->RunScan()) << machine->Fault();
    EXPECT_EQ(machine->Word(machine->Register(20)), 0) << "bit register " << bit;
  }
}

TEST(H8sEmitters, RefusedOperandFormsSayWhy) {
  struct Case {
    PARAMETER p;
    const char* message;
  };
  PARAMETER indirectAnalog;
  indirectAnalog.kind = 1;
  indirectAnalog.value = kIndirectIndex;
  const Case cases[] = {
      {IntConstant(3), "x1 variable not supported by Hitachi compiler"},
      {LongConstant(3), "x2 variable not supported by Hitachi compiler"},
  };
  for (const Case& c : cases) {
    PARAMETER p = c.p;
    const Fragment fragment = BuildFragment([&](LadderHitachiCompiler& compiler) {
      // The lambda returns true whatever happens, so the refusal is judged by the message and by
      // the empty body.
      compiler.emit_load_area(&p);
      return true;
    });
    EXPECT_EQ(fragment.lines, std::vector<std::string>{c.message});
    EXPECT_TRUE(fragment.Body().empty());
  }
  PARAMETER indexedModule = InputBit(kIndirectIndex | 2, 1);
  // An indirect index on the module is refused, whereas the indirect bit number of the previous
  // test is accepted.
  const Fragment module = BuildFragment([&](LadderHitachiCompiler& c) { return c.emit_test_bit(&indexedModule); });
  EXPECT_FALSE(module.built);
  EXPECT_EQ(module.lines, std::vector<std::string>{"ERROR. Indirect variable not supported by Hitachi compiler"});
  const Fragment refused = BuildFragment([&](LadderHitachiCompiler& c) { return c.emit_load_register_number(&indirectAnalog); });
  EXPECT_FALSE(refused.built);
  EXPECT_EQ(refused.lines, std::vector<std::string>{"ERROR 2. Indirect variable not supported by Hitachi compiler"});
}

}  // namespace
}  // namespace h8stest
