#pragma once
// A stand-in RTU for compiled x86 ladder code, run in the Unicorn emulator
// (tests only). It loads a compiled file, lays out the nine RTU areas, each
// guarded so that any write outside an area, the stack, the program's data
// segment or the dummy change-flag word, and any read past the end of an
// area, is recorded as a violation, offers a
// mock firmware service table (C++ hooks; the floating-point services are
// small nasm-assembled stubs), turns the floating-point emulator interrupts
// (INT 34h-3Dh) into x87 opcodes as they are met, and calls the program once
// per scan as the ladder engine does.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct uc_struct;

namespace x86test {

enum Area : int {
  kServiceBlock = 1,
  kModules = 2,
  kLocal = 3,
  kTimers = 4,
  kSystem = 5,
  kPorts = 6,
  kLinks = 7,
  kPid = 8,
  kClock = 9,
};

class X86Machine;

// One call of a mocked firmware service: its arguments (words in 16-bit
// code, dwords in 32-bit code, the first pushed last) and its results.
struct ServiceCall {
  X86Machine& machine;
  int service = 0;
  // Argument i counted from the top of the stack (0 = the last pushed).
  std::uint32_t Arg(int i) const;
  void SetAx(std::uint32_t value);  // AX (EAX in 32-bit code)
  void SetDx(std::uint32_t value);
};

class X86Machine {
 public:
  using Service = std::function<void(ServiceCall&)>;

  // 16-bit real mode, or 32-bit flat.
  explicit X86Machine(bool bits32);
  ~X86Machine();
  X86Machine(const X86Machine&) = delete;
  X86Machine& operator=(const X86Machine&) = delete;

  bool Is32Bit() const { return bits32; }
  // Loads a compiled file: 16-bit code at linear codeBase x 16, 32-bit code
  // at a fixed flat address. False when it does not fit.
  // `dataStart` is the file offset of the data segment (writable at run time).
  bool Load(const std::vector<std::uint8_t>& file, int codeBase, std::size_t dataStart);

  // Runs the program once. False on a fault, a guard violation, a run away
  // program or a return with SP, BP, SI, DI or DS changed (Fault() says which).
  bool RunScan();
  bool RunScans(int count);
  const std::string& Fault() const { return fault; }
  const std::vector<std::string>& Violations() const { return violations; }

  // Area contents (area 1-9, byte offset).
  std::uint16_t Word(int area, int offset) const;
  void SetWord(int area, int offset, std::uint16_t value);
  std::uint32_t Dword(int area, int offset) const;
  void SetDword(int area, int offset, std::uint32_t value);
  float Float(int area, int offset) const;
  void SetFloat(int area, int offset, float value);
  int AreaSize(int area) const;
  // Network registers as service 0x3C addresses them.
  std::uint16_t NetworkWord(int rtu, int block, int offset) const;
  void SetNetworkWord(int rtu, int block, int offset, std::uint16_t value);

  // Replaces or adds the mock of a firmware service (byte offset in the
  // service block). Calls of a service without a mock are faults.
  void SetService(int service, Service handler);
  // The number of calls of each service so far.
  int ServiceCalls(int service) const;

  // A byte of memory (linear address).
  std::uint8_t Byte(std::uint32_t linear) const;
  // Linear address of the loaded file's first byte.
  std::uint32_t LoadAddress() const { return loadAddress; }

  // For ServiceCall and the emulator's callbacks. ReadStack: the word
  // (16-bit) or dword (32-bit) at index slots above the stack pointer.
  std::uint32_t ReadStack(int index) const;
  void WriteRegister(int reg, std::uint32_t value);
  void HandleWrite(std::uint64_t address, int size);
  void HandleUnmapped(std::uint64_t address, int size, const char* access);
  void HandleInterrupt(std::uint32_t intno);

 private:
  struct Range {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    std::string name;
  };

  std::uint32_t AreaAddress(int area) const;
  std::uint32_t NetworkAddress(int rtu, int block, int offset) const;
  std::uint32_t Pc() const;
  void SetPc(std::uint32_t linear);
  void RewriteEmulatorInterrupt(std::uint32_t intno);
  void CallService();
  void Stop(const std::string& why);
  void LoadStubs();
  void InstallDefaultServices();
  std::uint32_t ReadMemory32(std::uint32_t address) const;
  std::uint16_t ReadMemory16(std::uint32_t address) const;
  void WriteMemory16(std::uint32_t address, std::uint16_t value);
  void WriteMemory32(std::uint32_t address, std::uint32_t value);

  uc_struct* uc = nullptr;
  bool bits32 = false;
  std::uint32_t loadAddress = 0;
  std::uint32_t codeSegment = 0;
  std::vector<Range> writable;
  std::map<int, Service> services;
  std::map<int, int> serviceCalls;
  std::vector<std::string> violations;
  std::string fault;
  bool loaded = false;
};

}  // namespace x86test
