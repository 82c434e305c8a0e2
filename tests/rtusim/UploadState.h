#pragma once
// How the simulated RTU answers a configuration upload, beyond the state the
// download left: the own message number of its configuration block replies
// (not zero asks the PC for a Simple Ack).
#include <cstdint>

namespace rtusim {

struct UploadState {
  std::uint8_t blockNumber = 0;
};

}  // namespace rtusim
