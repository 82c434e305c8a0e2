#pragma once
// What the simulated RTU shows the register windows beyond its own
// registers (those are RtuState::config.words, which Set Multi Data writes):
// the registers of the network RTUs it reaches, and how it answers a block.
#include <cstdint>
#include <map>

namespace rtusim {

struct RegisterState {
  // By network RTU number, then by register address.
  std::map<int, std::map<std::uint16_t, std::uint16_t>> network;
  // Words in a register block reply (Get Data Blocks), normally 64.
  int wordsPerBlock = 64;
  // The own message number of a register block reply; not zero asks for a Simple Ack.
  std::uint8_t blockNumber = 0;
  // Every word of a register block reply is the time of the read: tenths of
  // a second of the wall clock, modulo 65536, so that a value shown tells
  // how old it is.
  bool clockWords = false;
};

}  // namespace rtusim
