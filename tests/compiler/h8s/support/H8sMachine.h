#pragma once
// A stand-in Hitachi RTU for compiled ladder code (tests only): an
// interpreter of the H8S/2600 instruction forms the generator emits, on a
// flat big-endian memory with the RTU's areas at fixed addresses. The
// firmware's entry points (the service dispatcher and the point-address
// service) are magic addresses whose calls run C++ stubs. Writes outside the
// areas, the stack, the data segment and the network points are recorded as
// violations. The firmware's timer tick (advancing the count of a running
// timer) is a call the tests make between scans.
//
// Its decoder also writes each instruction as the binutils disassembler
// does, so that every test program can be cross-checked against it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace h8stest {

// One decoded instruction.
struct H8sInstruction {
  enum class Op {
    Invalid, Nop, MovReg, MovImm, Load, Store, Push, PostIncLoad, Add, Sub, Cmp, And, Or, Xor, AddImm, SubImm,
    CmpImm, AndImm, OrImm, XorImm, Inc, Dec, Adds, Not, Extu, Exts, Shll, Shlr, Shar2, Mulxu, Mulxs, Divxu, Divxs, Btst, Bset, Bclr, BtstReg,
    BsetReg, BclrReg, Branch, Bsr, Jsr, Jmp, Rts, Stm, Ldm
  };
  Op op = Op::Invalid;
  int length = 2;
  int size = 2;        // operand bytes: 1, 2 or 4
  int rs = 0;          // source register (byte 0-15, word 0-15, long 0-7)
  int rd = 0;          // destination register
  int base = 0;        // address register of a memory operand
  std::int32_t imm = 0;
  std::int32_t disp = 0;
  int condition = 0;   // branch condition (the opcode's low nibble)
  std::string text;    // "mnemonic\toperands", as binutils writes it
};

// Decodes the instruction at `address` of `memory` (big-endian).
H8sInstruction DecodeH8s(const std::vector<std::uint8_t>& memory, std::uint32_t address);

class H8sMachine {
 public:
  // The memory map.
  static constexpr std::uint32_t kLoadAddress = 0x010000;
  static constexpr std::uint32_t kSystemArea = 0x080000;
  static constexpr std::uint32_t kIoImage = 0x081000;
  static constexpr std::uint32_t kRegisters = 0x082000;
  static constexpr std::uint32_t kTimers = 0x084000;
  static constexpr std::uint32_t kSystemRegisters = 0x084400;
  static constexpr std::uint32_t kPorts = 0x084800;
  static constexpr std::uint32_t kLinks = 0x085000;
  static constexpr std::uint32_t kClock = 0x088000;
  static constexpr std::uint32_t kNetworkPoints = 0x090000;
  static constexpr std::uint32_t kStackTop = 0x0E0000;
  static constexpr std::uint32_t kServiceEntry = 0x0F0000;
  static constexpr std::uint32_t kPointEntry = 0x0F0100;
  static constexpr std::uint32_t kReturnToFirmware = 0x0F0200;
  // The system table's entries that take a record, at this address plus
  // their offset in the table.
  static constexpr std::uint32_t kRecordEntries = 0x0F0300;
  static constexpr std::uint32_t kMemorySize = 0x100000;

  // A firmware service: reads and sets the registers.
  using Service = std::function<void(H8sMachine&)>;

  H8sMachine();

  // Loads a compiled file; `dataStart` is the data segment's file offset.
  bool Load(const std::vector<std::uint8_t>& file, std::size_t dataStart);
  // Runs the program once, as the ladder engine calls it. False on a fault,
  // a write outside the allowed places, a run-away program or a return with
  // ER3-ER7 changed (Fault() says which).
  bool RunScan();
  bool RunScans(int count);
  // The firmware's timer tick: every running timer (status bit 15) counts one.
  void TickTimers();
  const std::string& Fault() const { return fault; }

  std::uint16_t Word(std::uint32_t address) const;
  void SetWord(std::uint32_t address, std::uint16_t value);
  // A 32-bit register value: low word at the lower address.
  std::uint32_t Value32(std::uint32_t address) const;
  void SetValue32(std::uint32_t address, std::uint32_t value);
  float Float(std::uint32_t address) const;
  void SetFloat(std::uint32_t address, float value);
  std::uint8_t Byte(std::uint32_t address) const { return memory[address]; }

  // Local register n (word), its 32-bit form from register n.
  std::uint32_t Register(int n) const { return kRegisters + 2u * static_cast<std::uint32_t>(n); }
  // Digital output module m's word (I/O image, 48 bytes per module).
  std::uint32_t ModuleWord(int module) const { return kIoImage + 48u * static_cast<std::uint32_t>(module) + 4; }
  std::uint32_t ModuleStatus(int module) const { return kIoImage + 48u * static_cast<std::uint32_t>(module) + 2; }
  std::uint32_t TimerStatus(int n) const { return kTimers + 4u * static_cast<std::uint32_t>(n); }
  // The address the point-address service gives for a descriptor.
  std::uint32_t PointAddress(int rtu, int group, int descriptor, int flag);

  void SetService(int service, Service handler) { services[service] = std::move(handler); }
  // A long as the H8S reads it (high byte first), e.g. from the stack.
  std::uint32_t Long(std::uint32_t address) const;
  int ServiceCalls(int service) const;
  // A firmware entry that takes a record (ER0 its address), by its offset
  // in the system table, and how often the program called it.
  void SetEntry(int entry, Service handler) { entries[entry] = std::move(handler); }
  int EntryCalls(int entry) const;
  std::uint32_t& Er(int n) { return er[n]; }
  std::uint16_t R(int n) const { return static_cast<std::uint16_t>(er[n] & 0xFFFF); }
  std::uint64_t Steps() const { return steps; }

 private:
  bool Step();
  bool CallStub(std::uint32_t entry);
  bool CallRecordEntry(int entry);
  // Runs a firmware stub; the firmware keeps the registers the code relies on.
  void RunKeepingFirmwareRegisters(const Service& stub);
  bool Check(std::uint32_t address, int size, bool write);
  std::uint32_t Read(std::uint32_t address, int size);
  bool Write(std::uint32_t address, int size, std::uint32_t value);
  std::uint32_t GetReg(int size, int reg) const;
  void SetReg(int size, int reg, std::uint32_t value);
  void SetNz(int size, std::uint32_t value);
  std::uint32_t Arith(int size, std::uint32_t a, std::uint32_t b, bool subtract, bool setFlags = true);
  bool ConditionHolds(int condition) const;
  void Stop(const std::string& why);

  std::vector<std::uint8_t> memory;
  std::uint32_t er[8] = {};
  std::uint32_t pc = 0;
  bool n = false, z = false, v = false, c = false;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> writable;
  std::map<int, Service> services;
  std::map<int, int> serviceCalls;
  std::map<int, Service> entries;
  std::map<int, int> entryCalls;
  std::map<std::tuple<int, int, int>, std::uint32_t> pointBlocks;
  std::string fault;
  std::uint64_t steps = 0;
  bool loaded = false;
};

}  // namespace h8stest
