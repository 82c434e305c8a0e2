#pragma once
// How the simulated RTU answers each function code.
//
// Adding a request: write a Handler (a function of the request frame and the
// RTU state that returns the reply's function code and data, or nothing for
// no reply), put it in DefaultHandlers() under its function code, and keep
// what it needs in RtuState. Tests may replace any entry with
// Simulator::SetHandler.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "RtuState.h"
#include "SimFrame.h"

namespace rtusim {

struct Reply {
  std::uint8_t functionCode = 0;
  Bytes data;
  // Low nibble of the reply's byte 5: not zero makes it a numbered frame
  // that the PC acknowledges.
  std::uint8_t ownNumber = 0;
  bool cutConnection = false;  // no answer; the TCP connection is closed instead
  // Bytes the RTU sends of its own accord right after the reply (a frame of
  // its own, or noise); they wait on the line for the PC's next read.
  Bytes followUp{};
};

// `request` is the whole frame from byte 0, its CRC already checked.
using Handler = std::function<std::optional<Reply>(const Bytes& request, RtuState& state)>;
using HandlerTable = std::map<std::uint8_t, Handler>;

constexpr std::uint8_t kSimpleAck = 0;
constexpr std::uint8_t kNegativeAck = 1;
constexpr std::uint8_t kNoAccess = 2;
constexpr std::uint8_t kRequestStatus = 34;
constexpr std::uint8_t kStatusReply = 35;

// 34 -> 35 (status); 0 (the PC's own Simple Ack) -> no reply.
HandlerTable DefaultHandlers();

// Answers with a Simple Ack (function code 0, no data).
std::optional<Reply> AckHandler(const Bytes& request, RtuState& state);
// The status reply's data (frame bytes 7 on), long or short layout.
std::optional<Reply> StatusHandler(const Bytes& request, RtuState& state);

}  // namespace rtusim
