#pragma once
// Device request records: what an instruction that talks to a device outside
// the RTU family (a PLC, a protocol master or slave, a logger, a radio, free
// ASCII or user-defined messages) hands to the firmware. The generated code
// does not drive the protocol; it passes the record's address to one
// firmware service, which runs the exchange on an RTU port.
//
// One description per record form serves both code generators; where the
// two targets' firmware reads a field differently the description says so
// by target. A generator adds only its gating and its call sequence.
//
// Every byte of a record is defined: a field whose value is known only at
// run time holds zeros until the generated code stores it before the call,
// and a field a form leaves out is zero too, so a compiled file never
// carries leftovers of the compiler's memory.
//
// Most records use the item-list form: request type, the device (the cell's
// parameter 0) as a register ID or number high byte first, an item count,
// then items. An item is a length byte L and L literal bytes (a 2-byte
// literal is a word low byte first), or L = 0 and a register reference: the
// register ID high byte first and the number of bytes the firmware reads or
// writes from there.
#include <cstdint>
#include <string>
#include <vector>

#include "ladder/LadderRecords.h"

enum class RecordTarget : std::uint8_t { X86, H8s };

// A record field the generated code stores before each call.
struct RunTimeField {
  enum class Value : std::uint8_t {
    Operand,     // the operand's value
    RegisterId,  // the register ID of the register the operand names
  };
  enum class Form : std::uint8_t {
    Byte,      // the low byte
    WordBE,    // a word, high byte first
    WordLE,    // a word, low byte first
    Long24LE,  // the low three bytes of a 32-bit value, low byte first
  };
  int param = 0;   // the cell's parameter slot
  int offset = 0;  // the field's first byte in the record
  Value value = Value::Operand;
  Form form = Form::WordBE;
};

struct DeviceRecord {
  std::vector<std::uint8_t> bytes;
  std::vector<RunTimeField> runTime;
  // The firmware service (x86: offset in the service block; H8S: offset in
  // the system table) that takes the record.
  int service = 0x28;
  // Set when the cell cannot be compiled: the line that says why.
  std::string refusal;
};

inline constexpr int kDeviceRequestService = 0x28;
inline constexpr int kModbusService = 0x38;

// What a program that uses a request needs of the firmware, on one target:
// a minimum firmware version named by a feature, a bit of one of the
// compiled file's header feature words (1 to 3), or both; ORed in at every
// use.
struct DeviceGate {
  int firmware = 0;
  const char* feature = nullptr;
  int word = 0;
  int bit = 0;
  // The bit only when the target firmware is this version or later.
  int sinceTarget = 0;
  // The minimum raised without naming a feature, and the bit set, only when
  // the minimum was below `firmware`.
  bool bitWhenRaised = false;
};

struct DeviceGates {
  DeviceGate x86;     // 16-bit x86 code
  DeviceGate x86_32;  // 32-bit x86 code
  DeviceGate h8s;
};

class LadderCompilerBase;

// The gating of the cell's request on `target` of `compiler`.
void GateDeviceRequest(LadderCompilerBase& compiler, std::uint8_t code, const DeviceGate DeviceGates::*target);

// The record of an outside-device cell for `target`. False when no record
// form belongs to the cell's code, or when the cell is refused (`refusal`).
bool DescribeDeviceRequest(const FUNCTYPE& cell, RecordTarget target, DeviceRecord* record);

// Whether a record form belongs to the code: the element is a request to
// an outside device, compiled by a target's device-request handler.
bool HasDeviceRecordForm(std::uint8_t code);
// Whether the code's x86 record lies inside the code, where the call steps
// over it (the older drivers).
bool IsInlineDeviceRequest(std::uint8_t code);
