/*
 * Runs compiled ladder code inside Unicorn and judges each run by its memory accesses, its service
 * calls and the registers it leaves. The constructor maps memory, removes the guard pages, lists
 * the writable ranges, installs the hooks and fills the service block; Load must then succeed
 * before RunScan will start anything. During a scan the hooks lead back into HandleWrite,
 * HandleUnmapped and HandleInterrupt, which record a violation or a fault and stop the emulator,
 * or serve the interrupt and let it go on. Memory, mocks and call counts last from scan to scan,
 * while faults and violations are cleared at the start of each.
 */
#include "X86Machine.h"

#include <unicorn/unicorn.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace x86test {

namespace {

// The same linear layout in both modes, all below 1 MiB so that 16-bit code
// reaches it: the areas, the network registers, the firmware stubs; the
// stack and the code differ. Each area ends where an unmapped guard page
// begins, so that any access past its end, a read too, stops the program.
constexpr std::uint32_t kAreaBase = 0x10000;
// One stride holds an area and its guard page, so an area may take at most 0x4000 bytes; the
// largest here is 257 * 48 = 0x3030. Base, stride and guard stay multiples of 0x1000 because the
// emulator maps and unmaps whole pages.
constexpr std::uint32_t kAreaStride = 0x5000;
constexpr std::uint32_t kGuardPage = 0x1000;
constexpr std::uint32_t kAreasEnd = kAreaBase + 9 * kAreaStride;
// Each size is a multiple of 16, so each area starts on a paragraph boundary and its 16-bit far
// pointer has offset 0. Entry n - 1 belongs to area n.
constexpr int kAreaSizes[9] = {0x200, 32 * 48, 2 * 2048, 4 * 64, 0x200, 257 * 48, 257 * 48, 0x1000, 0x40};

// The guard page after area n.
constexpr std::uint32_t GuardOf(int area) { return kAreaBase + static_cast<std::uint32_t>(area) * kAreaStride - kGuardPage; }
// Four windows of 0x4000 bytes, one per RTU number 0-3; see NetworkAddress.
constexpr std::uint32_t kNetworkBase = 0xA0000;
constexpr std::uint32_t kNetworkSize = 0x10000;
constexpr std::uint32_t kStubBase = 0xF0000;
constexpr std::uint32_t kServiceStubs = kStubBase + 0x100;  // one 4-byte stub per service offset
constexpr std::uint32_t kFloatStubs = kStubBase + 0x400;
// Services whose mocks are nasm-assembled stubs (x87 work, and 16-bit long
// arithmetic): the service offset and the stub's offset in its file.
struct AssembledService {
  int service;
  int stub;
  // True when only 16-bit code gets the assembled stub; in 32-bit code the service keeps its
  // interrupt stub and needs a mock set with SetService.
  bool only16;
};
constexpr AssembledService kAssembledServices[] = {
    {0x40, 0x000, false},  // float to integer
    {0x4C, 0x040, false},  // cosine
    {0x44, 0x080, false},  // square root
    {0x48, 0x0C0, false},  // sine
    {0x50, 0x100, false},  // tangent
    {0x68, 0x140, false},  // logarithm
    {0x64, 0x180, false},  // power
    {0x6C, 0x1C0, true},   // long multiply
    {0x70, 0x200, true},   // long divide
    {0x74, 0x240, true},   // long modulus
};
constexpr std::uint8_t kServiceInterrupt = 0xF1;

constexpr std::uint32_t kMemory16 = 0x100000;
constexpr std::uint16_t kStackSegment = 0x9000;
// The initial SP is linear 0x9FFF0. Writes are allowed from kStackLow16 up to the segment's end at
// 0xA0000, and Load keeps the program below kStackLow16.
constexpr std::uint16_t kStackTop16 = 0xFFF0;
constexpr std::uint32_t kStackLow16 = 0x98000;
// FFFF:000E as a linear address, the last word of the 1 MiB. In 32-bit code the same two halves
// form the flat address 0xFFFF000E, which needs a page mapped for it alone.
constexpr std::uint32_t kDummyFlag16 = 0xFFFFE;

constexpr std::uint32_t kMemory32 = 0x200000;
constexpr std::uint32_t kCode32 = 0x100000;
constexpr std::uint32_t kStackTop32 = 0x1F0000;
constexpr std::uint32_t kStackLow32 = 0x1E0000;
constexpr std::uint32_t kDummyPage32 = 0xFFFF0000;
constexpr std::uint32_t kDummyFlag32 = 0xFFFF000E;

// Intact on return: distinctive values the program must restore.
constexpr std::uint32_t kCallerSi = 0x51A5;
constexpr std::uint32_t kCallerDi = 0xD1A5;
constexpr std::uint32_t kCallerBp = 0xB0A5;
constexpr std::uint16_t kCallerDs = 0x0DA5;

constexpr std::uint64_t kScanTimeoutMicros = 20'000'000;  // generous: CI machines are busy
// Reaching this limit or the timeout is no error to the emulator; RunScan notices it because the
// program counter is not at the return target.
constexpr std::size_t kScanInstructionLimit = 5'000'000;

std::vector<std::uint8_t> ReadStub(const char* name) {
  const std::string path = std::string(K32_X86_STUB_DIR) + "/" + name;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("missing firmware stub " + path);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteHook(uc_engine*, uc_mem_type, std::uint64_t address, int size, std::int64_t, void* self) {
  static_cast<X86Machine*>(self)->HandleWrite(address, size);
}

// Returning false tells the emulator that the access was not repaired, so emulation ends with an
// error. RunScan reports that error only if HandleUnmapped left nothing more precise.
bool UnmappedHook(uc_engine*, uc_mem_type type, std::uint64_t address, int size, std::int64_t, void* self) {
  const char* access = type == UC_MEM_FETCH_UNMAPPED ? "fetch" : type == UC_MEM_WRITE_UNMAPPED ? "write" : "read";
  static_cast<X86Machine*>(self)->HandleUnmapped(address, size, access);
  return false;
}

void InterruptHook(uc_engine*, std::uint32_t intno, void* self) {
  static_cast<X86Machine*>(self)->HandleInterrupt(intno);
}

std::string Hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

// ---- service calls ----

std::uint32_t ServiceCall::Arg(int i) const {
  // Above the return address: a far one (2 words) in 16-bit code, a near one
  // (1 dword) in 32-bit code.
  return machine.ReadStack((machine.Is32Bit() ? 1 : 2) + i);
}

void ServiceCall::SetAx(std::uint32_t value) { machine.WriteRegister(UC_X86_REG_EAX, value); }
void ServiceCall::SetDx(std::uint32_t value) { machine.WriteRegister(UC_X86_REG_EDX, value); }

// ---- set-up ----

X86Machine::X86Machine(bool wide) : bits32(wide) {
  if (uc_open(UC_ARCH_X86, bits32 ? UC_MODE_32 : UC_MODE_16, &uc) != UC_ERR_OK)
    throw std::runtime_error("cannot open the x86 emulator");
  uc_mem_map(uc, 0, bits32 ? kMemory32 : kMemory16, UC_PROT_ALL);
  if (bits32) uc_mem_map(uc, kDummyPage32, 0x1000, UC_PROT_READ | UC_PROT_WRITE);
  // Everything is mapped first and the guards are then cut out. This has to come before LoadStubs,
  // which writes the service block into area 1 right below the first guard.
  for (int area = 1; area <= 9; ++area) uc_mem_unmap(uc, GuardOf(area), kGuardPage);
  for (int area = 1; area <= 9; ++area)
    writable.push_back({AreaAddress(area), AreaAddress(area) + kAreaSizes[area - 1], "area " + std::to_string(area)});
  writable.push_back({kNetworkBase, kNetworkBase + kNetworkSize, "network registers"});
  if (bits32) {
    writable.push_back({kStackLow32, kStackTop32, "stack"});
    writable.push_back({kDummyFlag32, kDummyFlag32 + 2, "dummy change flag"});
  } else {
    writable.push_back({kStackLow16, kStackSegment * 16u + 0x10000, "stack"});
    writable.push_back({kDummyFlag16, kDummyFlag16 + 2, "dummy change flag"});
  }
  uc_hook hook;
  // A begin (1) above the end (0) makes a hook cover all addresses. The write hook sees stores by
  // emulated instructions only; uc_mem_write from the host does not pass through it, so set-up
  // code and mocks can write anywhere that is mapped.
  uc_hook_add(uc, &hook, UC_HOOK_MEM_WRITE, reinterpret_cast<void*>(WriteHook), this, 1, 0);
  uc_hook_add(uc, &hook, UC_HOOK_MEM_UNMAPPED, reinterpret_cast<void*>(UnmappedHook), this, 1, 0);
  uc_hook_add(uc, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(InterruptHook), this, 1, 0);
  LoadStubs();
  InstallDefaultServices();
}

X86Machine::~X86Machine() {
  if (uc) uc_close(uc);
}

// Areas are placed against their guard page, not at the start of their stride, so the first byte
// past the end is already unmapped. Area 1: the guard is at 0x14000, the size 0x200, so the area
// starts at 0x13E00. The space below an area stays mapped; on that side only the list of writable
// ranges applies.
std::uint32_t X86Machine::AreaAddress(int area) const {
  return GuardOf(area) - static_cast<std::uint32_t>(kAreaSizes[area - 1]);
}

int X86Machine::AreaSize(int area) const { return kAreaSizes[area - 1]; }

void X86Machine::LoadStubs() {
  // The return target of the program, then one stub per service offset:
  // int F1h, then the return (retf / ret).
  const std::uint8_t halt = 0xF4;
  uc_mem_write(uc, kStubBase, &halt, 1);
  for (int service = 0; service < kAreaSizes[0]; service += 4) {
    // Four bytes per stub, the same step as the service offsets, so a stub's address minus
    // kServiceStubs is its service: CallService depends on this. The return pops no arguments; the
    // calling program removes them.
    const std::uint8_t stub[4] = {0xCD, kServiceInterrupt, static_cast<std::uint8_t>(bits32 ? 0xC3 : 0xCB), 0xF4};
    uc_mem_write(uc, kServiceStubs + service, stub, sizeof stub);
  }
  const std::vector<std::uint8_t> floats = ReadStub(bits32 ? "x87services32.bin" : "x87services16.bin");
  uc_mem_write(uc, kFloatStubs, floats.data(), floats.size());
  // The service block: a pointer per entry to its stub.
  for (int service = 0; service < kAreaSizes[0]; service += 4) {
    std::uint32_t stub = kServiceStubs + service;
    // Service 0x44 gets 0xF0400 + 0x80 = 0xF0480, while 0x3C has no assembled stub and keeps
    // 0xF0100 + 0x3C = 0xF013C. A pointer to an assembled stub bypasses the interrupt stub and
    // with it the handler table.
    for (const AssembledService& assembled : kAssembledServices)
      if (assembled.service == service && !(assembled.only16 && bits32)) stub = kFloatStubs + assembled.stub;
    if (bits32) {
      WriteMemory32(AreaAddress(kServiceBlock) + service, stub);
    } else {
      // A far pointer is stored offset first, then segment: the stub at 0xF013C becomes F000:013C.
      WriteMemory16(AreaAddress(kServiceBlock) + service, static_cast<std::uint16_t>(stub - kStubBase));
      WriteMemory16(AreaAddress(kServiceBlock) + service + 2, static_cast<std::uint16_t>(kStubBase / 16));
    }
  }
}

// A block is 64 words, and the masks keep any input inside the RTU's own window: the block wraps
// at 128, the RTU at 4, the byte offset at 0x4000. RTU 1, block 2, offset 3: word 131, byte 0x106,
// address 0xA0000 + 0x4000 + 0x106 = 0xA4106.
std::uint32_t X86Machine::NetworkAddress(int rtu, int block, int offset) const {
  const std::uint32_t word = (static_cast<std::uint32_t>(block) & 0x7F) * 64 + static_cast<std::uint32_t>(offset);
  return kNetworkBase + ((static_cast<std::uint32_t>(rtu) & 3) << 14) + ((word * 2) & 0x3FFF);
}

void X86Machine::InstallDefaultServices() {
  // 0x3C: the address of a network register (offset, block, RTU, 4C flag).
  SetService(0x3C, [this](ServiceCall& call) {
    // The arguments come in reverse of the order pushed: Arg(0) is the flag, which is not used
    // here, then RTU, block and offset.
    const std::uint32_t address = NetworkAddress(call.Arg(1) & 0xFF, call.Arg(2) & 0xFF, call.Arg(3) & 0xFF);
    if (bits32) {
      call.SetAx(address);
    } else {
      // 16-bit code gets a far pointer in DX:AX with the smallest offset: 0xA4106 is returned as
      // A410:0006.
      call.SetAx(address & 0xF);
      call.SetDx(address >> 4);
    }
  });
  // 0x24: a network register written, for firmware up to 1.27b: value,
  // address low 6 bits, address high part, RTU (the last pushed word is 0).
  SetService(0x24, [this](ServiceCall& call) {
    // The high part of the address serves as the block and the low 6 bits as the offset, as a
    // block has 64 words: register address 131 arrives as 2 and 3.
    WriteMemory16(NetworkAddress(call.Arg(1) & 0xFF, call.Arg(2) & 0xFF, call.Arg(3) & 0x3F),
                  static_cast<std::uint16_t>(call.Arg(4)));
  });
  // 0x20: the value of a network register, for firmware below 1.28a.
  SetService(0x20, [this](ServiceCall& call) {
    call.SetAx(ReadMemory16(NetworkAddress(call.Arg(1) & 0xFF, call.Arg(2) & 0xFF, call.Arg(3) & 0xFF)));
  });
}

bool X86Machine::Load(const std::vector<std::uint8_t>& file, int codeBase, std::size_t dataStart) {
  if (bits32) {
    loadAddress = kCode32;
    // The file must end at or below the stack's lowest writable address, which leaves 0xE0000
    // bytes.
    if (file.size() > kStackLow32 - kCode32) return false;
  } else {
    loadAddress = static_cast<std::uint32_t>(codeBase) * 16;
    codeSegment = static_cast<std::uint32_t>(codeBase);
    // The program has to lie between the end of the areas (0x3D000) and the stack (0x98000), so
    // the lowest usable codeBase is 0x3D00. At codeBase 0x4000 there is room for 0x58000 bytes.
    if (loadAddress < kAreasEnd || loadAddress + file.size() > kStackLow16) return false;
  }
  // dataStart equal to the file size is accepted and gives an empty data segment.
  if (dataStart > file.size()) return false;
  uc_mem_write(uc, loadAddress, file.data(), file.size());
  // The program's own data segment is writable; its code is not.
  writable.push_back({loadAddress + static_cast<std::uint32_t>(dataStart),
                      loadAddress + static_cast<std::uint32_t>(file.size()), "data segment"});
  loaded = true;
  return true;
}

// ---- memory ----

std::uint16_t X86Machine::ReadMemory16(std::uint32_t address) const {
  std::uint8_t b[2] = {};
  uc_mem_read(uc, address, b, 2);
  // Put together byte by byte, low byte first, so the host's own byte order does not matter.
  return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

std::uint8_t X86Machine::Byte(std::uint32_t linear) const {
  std::uint8_t b = 0;
  uc_mem_read(uc, linear, &b, 1);
  return b;
}

std::uint32_t X86Machine::ReadMemory32(std::uint32_t address) const {
  return ReadMemory16(address) | static_cast<std::uint32_t>(ReadMemory16(address + 2)) << 16;
}

void X86Machine::WriteMemory16(std::uint32_t address, std::uint16_t value) {
  const std::uint8_t b[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
  uc_mem_write(uc, address, b, 2);
}

void X86Machine::WriteMemory32(std::uint32_t address, std::uint32_t value) {
  WriteMemory16(address, static_cast<std::uint16_t>(value));
  WriteMemory16(address + 2, static_cast<std::uint16_t>(value >> 16));
}

std::uint16_t X86Machine::Word(int area, int offset) const { return ReadMemory16(AreaAddress(area) + offset); }
void X86Machine::SetWord(int area, int offset, std::uint16_t value) { WriteMemory16(AreaAddress(area) + offset, value); }
std::uint32_t X86Machine::Dword(int area, int offset) const { return ReadMemory32(AreaAddress(area) + offset); }
void X86Machine::SetDword(int area, int offset, std::uint32_t value) { WriteMemory32(AreaAddress(area) + offset, value); }

float X86Machine::Float(int area, int offset) const {
  const std::uint32_t bits = Dword(area, offset);
  float value;
  // Copies the bit pattern unchanged; the area holds the float as a little-endian dword.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void X86Machine::SetFloat(int area, int offset, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  SetDword(area, offset, bits);
}

std::uint16_t X86Machine::NetworkWord(int rtu, int block, int offset) const {
  return ReadMemory16(NetworkAddress(rtu, block, offset));
}

void X86Machine::SetNetworkWord(int rtu, int block, int offset, std::uint16_t value) {
  WriteMemory16(NetworkAddress(rtu, block, offset), value);
}

// ---- registers ----

std::uint32_t X86Machine::Pc() const {
  if (bits32) {
    std::uint32_t eip = 0;
    uc_reg_read(uc, UC_X86_REG_EIP, &eip);
    return eip;
  }
  std::uint16_t ip = 0;
  std::uint16_t cs = 0;
  uc_reg_read(uc, UC_X86_REG_IP, &ip);
  uc_reg_read(uc, UC_X86_REG_CS, &cs);
  return cs * 16u + ip;
}

// In 16-bit code CS is kept and only IP changes, so the target must lie within 64 KiB of the
// current segment's start. With CS = 4000h, linear 0x40123 gives IP = 0123h.
void X86Machine::SetPc(std::uint32_t linear) {
  if (bits32) {
    uc_reg_write(uc, UC_X86_REG_EIP, &linear);
    return;
  }
  std::uint16_t cs = 0;
  uc_reg_read(uc, UC_X86_REG_CS, &cs);
  const std::uint16_t ip = static_cast<std::uint16_t>(linear - cs * 16u);
  uc_reg_write(uc, UC_X86_REG_IP, &ip);
}

std::uint32_t X86Machine::ReadStack(int index) const {
  if (bits32) {
    std::uint32_t esp = 0;
    uc_reg_read(uc, UC_X86_REG_ESP, &esp);
    return ReadMemory32(esp + 4 * static_cast<std::uint32_t>(index));
  }
  std::uint16_t sp = 0;
  std::uint16_t ss = 0;
  uc_reg_read(uc, UC_X86_REG_SP, &sp);
  uc_reg_read(uc, UC_X86_REG_SS, &ss);
  // The cast wraps the offset at 64 KiB as the processor does: SP = FFFEh with index 1 reads
  // SS:0000.
  return ReadMemory16(ss * 16u + static_cast<std::uint16_t>(sp + 2 * index));
}

void X86Machine::WriteRegister(int reg, std::uint32_t value) {
  if (bits32) {
    uc_reg_write(uc, reg, &value);
    return;
  }
  // The 16-bit names make the emulator read the two bytes of `word` and leave the upper register
  // half alone. Other register ids pass through as they are, so in 16-bit mode they must name
  // 16-bit registers.
  const int narrow = reg == UC_X86_REG_EAX ? UC_X86_REG_AX : reg == UC_X86_REG_EDX ? UC_X86_REG_DX : reg;
  const std::uint16_t word = static_cast<std::uint16_t>(value);
  uc_reg_write(uc, narrow, &word);
}

// ---- services ----

void X86Machine::SetService(int service, Service handler) { services[service] = std::move(handler); }

// Counts run over the machine's whole life, since RunScan does not reset them. Services that go
// straight to an assembled stub are not counted.
int X86Machine::ServiceCalls(int service) const {
  const auto it = serviceCalls.find(service);
  return it == serviceCalls.end() ? 0 : it->second;
}

void X86Machine::CallService() {
  // The program counter is already past the two-byte INT. At 0xF013E the stub is 0xF013C, hence
  // service 0x3C.
  const std::uint32_t stub = Pc() - 2;
  const int service = static_cast<int>(stub - kServiceStubs);
  // Counted before the lookup, so a call that finds no mock is included.
  ++serviceCalls[service];
  const auto it = services.find(service);
  if (it == services.end()) {
    Stop("firmware service " + Hex(static_cast<std::uint32_t>(service)) + " has no mock");
    return;
  }
  ServiceCall call{*this, service};
  it->second(call);
}

// ---- guards and interrupts ----

void X86Machine::HandleWrite(std::uint64_t address, int size) {
  // A write must fit wholly inside one range. Two bytes at 0x13FFF start in area 1 but end at
  // 0x14001, past its end at 0x14000, and are a violation.
  for (const Range& range : writable)
    if (address >= range.begin && address + static_cast<std::uint64_t>(size) <= range.end) return;
  std::string where = "write of " + std::to_string(size) + " bytes at " + Hex(address) + " from " + Hex(Pc());
  const Range* below = nullptr;
  for (const Range& range : writable)
    if (range.begin <= address && (!below || range.begin > below->begin)) below = &range;
  if (below) where += " (past the end of " + below->name + ")";
  violations.push_back(where);
  uc_emu_stop(uc);
}

void X86Machine::HandleUnmapped(std::uint64_t address, int size, const char* access) {
  for (int area = 1; area <= 9; ++area) {
    const std::uint64_t guard = GuardOf(area);
    // Passes over guards that the access does not touch; an access starting inside the area and
    // running into the guard still counts.
    if (address + static_cast<std::uint64_t>(size) <= guard || address >= guard + kGuardPage) continue;
    // Touching a guard page is a violation and names the area; other unmapped addresses fall
    // through to Stop and become a fault.
    const std::string where = std::string(access) + " of " + std::to_string(size) + " bytes at " + Hex(address) +
                              " from " + Hex(Pc()) + " (past the end of area " + std::to_string(area) + ")";
    // The write guard may have seen the same store first.
    if (violations.empty() || violations.back().find(Hex(address)) == std::string::npos) violations.push_back(where);
    uc_emu_stop(uc);
    return;
  }
  Stop(std::string(access) + " of unmapped memory at " + Hex(address));
}

void X86Machine::Stop(const std::string& why) {
  // The first reason is kept, as later callbacks in the same scan may only be consequences of it.
  if (fault.empty()) fault = why;
  uc_emu_stop(uc);
}

// The floating-point emulator interrupts, rewritten in place as the
// emulator library does: INT 34h-3Bh + operands -> FWAIT, D8h-DFh + the
// same operands; INT 3Ch, b -> FWAIT, segment override (bits 7-6 of b:
// 00 DS, 01 SS, 10 CS, 11 ES), b | C0h; INT 3Dh -> FWAIT, NOP.
void X86Machine::RewriteEmulatorInterrupt(std::uint32_t intno) {
  const std::uint32_t at = Pc() - 2;
  std::uint8_t bytes[3] = {};
  uc_mem_read(uc, at, bytes, 3);
  // Patching goes ahead only if the bytes before the program counter really are this INT;
  // otherwise the scan ends with a fault.
  if (bytes[0] != 0xCD || bytes[1] != intno) {
    Stop("interrupt " + Hex(intno) + " not found at " + Hex(at));
    return;
  }
  // The starting value is already the INT 3Dh result, FWAIT and NOP; the branches below change it
  // for the others. The replacement is as long as what it overwrites, so no code moves and jump
  // targets stay valid.
  std::uint8_t patch[3] = {0x9B, 0x90, 0};
  int length = 2;
  if (intno <= 0x3B) {
    // CD 35 becomes 9B D9, and the operand bytes that follow are left as they are.
    patch[1] = static_cast<std::uint8_t>(0xD8 + (intno - 0x34));
  } else if (intno == 0x3C) {
    static constexpr std::uint8_t kSegment[4] = {0x3E, 0x36, 0x2E, 0x26};
    // With b = 9Dh the top bits are 10, so the prefix is 2Eh (CS) and the opcode 9Dh | C0h = DDh:
    // CD 3C 9D becomes 9B 2E DD.
    patch[1] = kSegment[bytes[2] >> 6];
    patch[2] = static_cast<std::uint8_t>(bytes[2] | 0xC0);
    length = 3;
  }
  uc_mem_write(uc, at, patch, static_cast<std::size_t>(length));
  // The emulator keeps translated code; without dropping it the old INT could run again instead of
  // the patched bytes.
  uc_ctl_remove_cache(uc, at, at + 4);
  // Steps back so that the new instruction runs now. The patch stays in memory, so later passes
  // meet the x87 opcode directly.
  SetPc(at);
}

void X86Machine::HandleInterrupt(std::uint32_t intno) {
  // The emulator interrupts are accepted in 16-bit code only; in 32-bit code the same numbers are
  // a fault.
  if (!bits32 && intno >= 0x34 && intno <= 0x3D) {
    RewriteEmulatorInterrupt(intno);
  } else if (intno == kServiceInterrupt) {
    CallService();
  } else {
    Stop("unexpected interrupt " + Hex(intno) + " at " + Hex(Pc()));
  }
}

// ---- scans ----

bool X86Machine::RunScan() {
  if (!loaded) {
    fault = "nothing loaded";
    return false;
  }
  fault.clear();
  violations.clear();
  const std::uint32_t si = kCallerSi;
  const std::uint32_t di = kCallerDi;
  const std::uint32_t bp = kCallerBp;
  std::uint32_t start = loadAddress;
  std::uint32_t stackAfter = 0;
  if (bits32) {
    std::uint32_t esp = kStackTop32;
    // Pushed from 9 down to 1, so that area 1 lies next to the return address as the first
    // argument.
    for (int area = 9; area >= 1; --area) {
      esp -= 4;
      WriteMemory32(esp, AreaAddress(area));
    }
    // The stack pointer expected after the return: the return address popped, the nine pointers
    // still there. From 0x1F0000 that is 0x1EFFDC.
    stackAfter = esp;
    esp -= 4;
    WriteMemory32(esp, kStubBase);  // return address: the halt
    uc_reg_write(uc, UC_X86_REG_ESP, &esp);
    uc_reg_write(uc, UC_X86_REG_ESI, &si);
    uc_reg_write(uc, UC_X86_REG_EDI, &di);
    uc_reg_write(uc, UC_X86_REG_EBP, &bp);
  } else {
    std::uint16_t sp = kStackTop16;
    const std::uint32_t ssBase = kStackSegment * 16u;
    for (int area = 9; area >= 1; --area) {
      const std::uint32_t linear = AreaAddress(area);
      sp -= 2;
      // Segment first, offset second, so the offset ends up at the lower address as a far pointer
      // needs. Area 1 becomes 13E0:0000.
      WriteMemory16(ssBase + sp, static_cast<std::uint16_t>(linear >> 4));
      sp -= 2;
      WriteMemory16(ssBase + sp, static_cast<std::uint16_t>(linear & 0xF));
    }
    // Nine far pointers take 36 bytes, so SP is expected to be FFCCh after the far return.
    stackAfter = sp;
    sp -= 2;
    WriteMemory16(ssBase + sp, static_cast<std::uint16_t>(kStubBase >> 4));
    sp -= 2;
    WriteMemory16(ssBase + sp, 0);
    const std::uint16_t ss = kStackSegment;
    const std::uint16_t cs = static_cast<std::uint16_t>(codeSegment);
    const std::uint16_t ds = kCallerDs;
    const std::uint16_t zero = 0;
    const std::uint16_t si16 = static_cast<std::uint16_t>(si);
    const std::uint16_t di16 = static_cast<std::uint16_t>(di);
    const std::uint16_t bp16 = static_cast<std::uint16_t>(bp);
    uc_reg_write(uc, UC_X86_REG_SS, &ss);
    uc_reg_write(uc, UC_X86_REG_SP, &sp);
    uc_reg_write(uc, UC_X86_REG_CS, &cs);
    uc_reg_write(uc, UC_X86_REG_DS, &ds);
    uc_reg_write(uc, UC_X86_REG_ES, &zero);
    uc_reg_write(uc, UC_X86_REG_SI, &si16);
    uc_reg_write(uc, UC_X86_REG_DI, &di16);
    uc_reg_write(uc, UC_X86_REG_BP, &bp16);
    // The start address is linear and execution begins at CS:0000, the first byte of the file; CS
    // has to be set before the emulator starts.
    start = codeSegment * 16;
  }
  // Emulation ends on reaching kStubBase, the pushed return address.
  const uc_err err = uc_emu_start(uc, start, kStubBase, kScanTimeoutMicros, kScanInstructionLimit);
  // The emulator's own error is used only when no hook has given a reason, since a stop by a hook
  // may also come back as an error.
  if (err != UC_ERR_OK && fault.empty() && violations.empty()) fault = std::string("emulator: ") + uc_strerror(err);
  if (!fault.empty() || !violations.empty()) return false;
  if (Pc() != kStubBase) {
    fault = "the program did not return (stopped at " + Hex(Pc()) + ")";
    return false;
  }
  // The callee leaves its arguments; everything else as it was.
  std::uint32_t sp = 0, siNow = 0, diNow = 0, bpNow = 0, ds = kCallerDs;
  // DS is read back in 16-bit code only; in 32-bit code `ds` keeps its starting value and the
  // comparison below always holds for it.
  if (bits32) {
    uc_reg_read(uc, UC_X86_REG_ESP, &sp);
    uc_reg_read(uc, UC_X86_REG_ESI, &siNow);
    uc_reg_read(uc, UC_X86_REG_EDI, &diNow);
    uc_reg_read(uc, UC_X86_REG_EBP, &bpNow);
  } else {
    std::uint16_t v = 0;
    uc_reg_read(uc, UC_X86_REG_SP, &v), sp = v;
    uc_reg_read(uc, UC_X86_REG_SI, &v), siNow = v;
    uc_reg_read(uc, UC_X86_REG_DI, &v), diNow = v;
    uc_reg_read(uc, UC_X86_REG_BP, &v), bpNow = v;
    uc_reg_read(uc, UC_X86_REG_DS, &v), ds = v;
  }
  // A program that removed its own arguments would come back with SP = FFF0h instead of FFCCh and
  // fail here.
  if (sp != stackAfter || siNow != si || diNow != di || bpNow != bp || ds != kCallerDs) {
    fault = "registers not restored: sp " + Hex(sp) + " si " + Hex(siNow) + " di " + Hex(diNow) + " bp " + Hex(bpNow) +
            " ds " + Hex(ds);
    return false;
  }
  return true;
}

bool X86Machine::RunScans(int count) {
  // Stops at the first scan that fails, so Fault and Violations still describe that one.
  for (int i = 0; i < count; ++i)
    if (!RunScan()) return false;
  return true;
}

}  // namespace x86test
