#pragma once
// How the simulated RTU goes about dialling a network RTU.
#include <cstdint>
#include <vector>

namespace rtusim {

// One step of a dial's course, played from the start at every dial.
struct DialStep {
  enum class Kind {
    kRegister,  // the dialled station's status register takes `value` for the next status read
    kFrame,     // a dial frame with status code `value`, sent of its own accord
    kBadCrc,    // the same frame with its CRC spoiled
    kGarbage,   // ten bytes of noise that start like a frame
  };
  Kind kind = Kind::kRegister;
  std::uint8_t value = 0;
};

struct DialState {
  bool refuse = false;       // Negative Ack to the dial request
  std::vector<int> dialled;  // the network RTUs asked for, in order
  // After the reply to the dial request and after each reply to a status
  // read of the dialled station, the course's next step plays: a register
  // value waits for the next read; a frame or noise goes out right behind
  // the reply. When the course has run out the register keeps its value.
  std::vector<DialStep> course{{DialStep::Kind::kRegister, 0x80},
                               {DialStep::Kind::kRegister, 0x10},
                               {DialStep::Kind::kRegister, 0x10},
                               {DialStep::Kind::kRegister, 0x14}};
  std::size_t next = 0;  // the course's next step
};

}  // namespace rtusim
