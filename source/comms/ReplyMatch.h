#pragma once
// Which frame answers a request. Message numbers run 1 to 15 and repeat, so a
// reply queued from an earlier request can carry the number of the one now
// waiting; the number alone does not make a frame this request's answer.
// A frame with the right number and a good CRC answers the request only when
//  - it comes from the RTU the request went to (unless the request went to
//    the RTU on the PC's own link, address 0, or was routed through another
//    RTU, whose answer may name either station);
//  - it is a Negative Ack or No access, or the reply this request asks for:
//    its function code, what it echoes of the request, and its data length.
//    Requests whose callers tell the RTU's own refusal apart (commands), or
//    take any reply, also take one under a code that no request gets.
// Every request the program sends has its reply form. A request of another
// code takes only a Negative Ack, No access or a code no request gets: its
// replies look like those of its own code and of those requests alone.
#include <cstdint>
#include <vector>

namespace Korvane32 {

enum class ReplyVerdict {
  kAnswers,
  kForeignSource,  // from another RTU than the one asked
  kWrongCode,      // another kind of reply
  kWrongEcho,      // echoes another request (address, item)
  kWrongLength,    // carries more or less data than the request asks for
};

// `request`: frame bytes 1 onward as handed to the exchange, `len` of them
// (CRC excluded). `reply`: a whole frame from byte 0 whose CRC checked.
ReplyVerdict JudgeReply(const std::uint8_t* request, int len, const std::uint8_t* reply);

// Whether one frame could answer both requests (as above, `len`/`otherLen`
// bytes each): they go to the same RTU (or one may be answered by any) and
// their replies may share a function code and echo the same things.
bool RepliesMayMatch(const std::uint8_t* request, int len, const std::uint8_t* other, int otherLen);
// The same of two requests kept as their bytes.
bool RepliesMayMatch(const std::vector<std::uint8_t>& request, const std::vector<std::uint8_t>& other);
// Whether `request` asks for data its reply does not tell apart from another
// request's (a block read, a status or file read): any reply of its form, or
// of a form sharing its reply code, could be taken for it.
bool RepliesTellNothingApart(const std::uint8_t* request, int len);
// Whether the reply to some request of `request`'s function to its RTU,
// whatever it asks, could answer `other`.
bool FunctionRepliesMayMatch(const std::vector<std::uint8_t>& request, const std::vector<std::uint8_t>& other);

}  // namespace Korvane32
