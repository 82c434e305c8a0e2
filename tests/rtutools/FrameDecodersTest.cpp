// The analyser's frame headers: the protocol and DNP3 decoders' texts for
// hand-built frames, and random frames of every length, which must never
// make a decoder read past the frame (run under the sanitizers).
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "comms/RtuFrame.h"
#include "rtutools/FrameDecoders.h"

using namespace Korvane32;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A protocol frame with its length byte and CRC filled in.
Bytes ProtocolFrame(Bytes frame) {
  // Filled in before the CRC because the CRC covers it. The byte counts the whole finished frame
  // less one: 7 bytes here plus 2 of CRC make 9, so it holds 8. The frame passed in needs at least
  // three bytes.
  frame[2] = static_cast<std::uint8_t>(frame.size() + 1);
  // The first byte stays out of the CRC, and the CRC is appended high byte first.
  const std::uint16_t crc = Crc16(frame.data() + 1, static_cast<int>(frame.size()) - 1);
  frame.push_back(static_cast<std::uint8_t>(crc >> 8));
  frame.push_back(static_cast<std::uint8_t>(crc));
  return frame;
}

std::string Decode(const Bytes& frame) {
  return DecodeFrameHeader(frame.data(), static_cast<int>(frame.size()));
}

const Bytes kStatusRequest = ProtocolFrame({0xAE, 1, 0, 254, 0, 0x03, 34});
// A decoder remark comes after this line end, so the expected texts below are this header with the
// remark joined on.
const std::string kStatusHeader =
    "TN2 Message, Dest 1, Src 254, Via 0, Command# 34 Request RTU Status\r\n";

TEST(FrameDecoders, StatusRequestGetsItsHeaderAndNoRemark) {
  EXPECT_EQ(Decode(kStatusRequest), "init:  " + kStatusHeader);
}

TEST(FrameDecoders, ProtocolRemarksAndDirections) {
  struct Case {
    const char* what;
    Bytes frame;
    std::string expected;
  };
  Bytes badCrc = kStatusRequest;
  // One changed bit in the low CRC byte leaves the length right, so the CRC remark stands alone.
  badCrc.back() ^= 1;
  Bytes reply = ProtocolFrame({0xAE, 254, 0, 1, 0, 0x30, 0});
  // The sixth byte carries two hex digits: 0x03 is read as "init", 0x30 as "reply". With both set
  // the frame still reads as "init", with neither it gets no direction, and both cases draw the
  // message number remark.
  Bytes twoDigits = ProtocolFrame({0xAE, 1, 0, 254, 0, 0x33, 34});
  Bytes zeroNumber = ProtocolFrame({0xAE, 1, 0, 254, 0, 0x00, 34});
  // Length byte 13 announces 14 bytes but only 12 are given. The expected remark names the length
  // alone, with no word about the CRC.
  Bytes shortAe = {0xAE, 1, 13, 254, 0, 0x03, 34, 0, 0, 0, 0, 0};
  // Byte 0 lies outside the CRC, so changing it keeps the frame valid. Such a frame is decoded
  // while its length fits; with the bad length below it yields an empty text, whereas one starting
  // with 0xAE still gets its header.
  Bytes otherSystemId = kStatusRequest;
  otherSystemId[0] = 0x55;
  Bytes otherIdBadLength = shortAe;
  otherIdBadLength[0] = 0x55;
  Bytes unknownCode = ProtocolFrame({0xAE, 1, 0, 254, 0, 0x02, 250});
  const Case cases[] = {
      {"bad CRC", badCrc, "init:  " + kStatusHeader + ": CRC error "},
      {"reply", reply,
       "reply: TN2 Message, Dest 254, Src 1, Via 0, Command# 0 Simple Ack\r\n"},
      {"both digits", twoDigits, "init:  " + kStatusHeader + ": Invalid message number "},
      {"number 0", zeroNumber, kStatusHeader + ": Invalid message number "},
      {"length byte 13 in 12 bytes", shortAe, "init:  " + kStatusHeader + ": Invalid Length 14, msg 12"},
      {"other system id, valid", otherSystemId, "init:  " + kStatusHeader},
      {"other system id, bad length", otherIdBadLength, ""},
      {"unknown code", unknownCode,
       "init:  TN2 Message, Dest 1, Src 254, Via 0, Command# 250 Unknown Function Code\r\n"},
      {"not a frame", Bytes{0x12, 0x34}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.frame), c.expected) << c.what;
}

TEST(FrameDecoders, Dnp3LinkFramesAreNamedByTheirControlByte) {
  // Addresses are sent low byte first: 01 00 is destination 1 and 0A 00 is source 10.
  const Bytes resetLink = {0x05, 0x64, 0x05, 0xC0, 0x01, 0x00, 0x0A, 0x00, 0xE0, 0x8C};
  EXPECT_EQ(Decode(resetLink), "DNP3 Msg Frame, Dest 1, Src 10, Seq# 0: reset of remote link\r\n");
  // Bit 0x40 of the control byte picks commands over replies and the low four bits pick the name,
  // so 0x41 is command 1 and 0x01 is reply 1.
  struct Case {
    int control;
    const char* name;
  } cases[] = {
      {0x41, "reset of user process"}, {0xC9, "request link status"},
      {0x45, "unknown data link layer command"}, {0x00, "ACK - positive acknowledge"},
      {0x01, "NACK - link busy"}, {0x0B, "status of link"}, {0x02, "unknown data link layer reply"},
  };
  for (const auto& c : cases) {
    Bytes frame = resetLink;
    frame[3] = static_cast<std::uint8_t>(c.control);
    EXPECT_EQ(Decode(frame), std::string("DNP3 Msg Frame, Dest 1, Src 10, Seq# 0: ") + c.name + "\r\n")
        << c.control;
  }
}

TEST(FrameDecoders, Dnp3UserDataShowsTransportAndApplication) {
  // The transport byte 0xC1 has both the first and the last bit set, with sequence number 1 in its
  // low six bits. In the application byte 0xE2, bit 0x20 asks for a confirm and the low five bits
  // give message number 2.
  Bytes frame = {0x05, 0x64, 0x0A, 0x44, 0x02, 0x01, 0x03, 0x00, 0, 0, 0xC1, 0xE2, 0x81, 0, 0};
  EXPECT_EQ(Decode(frame),
            "DNP3 Msg Frame, Dest 258, Src 3, Seq# 1: (single frame), MsgNum 2Confirm Req , "
            "Cmd# 129: Response\r\n");
  // 0x45 keeps only the first bit, with sequence 5; 0x1F shows the highest message number, 31,
  // with no confirm asked for.
  frame[10] = 0x45;
  frame[11] = 0x1F;
  frame[12] = 6;
  EXPECT_EQ(Decode(frame),
            "DNP3 Msg Frame, Dest 258, Src 3, Seq# 5: (first frame), MsgNum 31, Cmd# 6: "
            "Direct Operate (No Ac\nk)\r\n");
  // Without the first bit the application bytes are still in the buffer but must not be named,
  // since a later fragment carries no application header.
  frame[10] = 0x82;
  EXPECT_EQ(Decode(frame), "DNP3 Msg Frame, Dest 258, Src 3, Seq# 2: (last frame)\r\n");
  frame[10] = 0x03;
  EXPECT_EQ(Decode(frame), "DNP3 Msg Frame, Dest 258, Src 3, Seq# 3: \r\n");
}

TEST(FrameDecoders, Dnp3FunctionNames) {
  EXPECT_EQ(Dnp3FunctionName(0), "Confirm");
  EXPECT_EQ(Dnp3FunctionName(12), "Freeze With TIme (No Ac\nk)");
  // 23 is the last request code with a name and 24 the first without; the named replies lie apart
  // from them, from 129 on.
  EXPECT_EQ(Dnp3FunctionName(23), "Delay Measurement");
  EXPECT_EQ(Dnp3FunctionName(24), "Unknown Function");
  EXPECT_EQ(Dnp3FunctionName(130), "Unsolicited Message");
  EXPECT_EQ(Dnp3FunctionName(255), "Unknown Function");
}

// Each frame lives in a buffer of exactly its size, so a read past its end
// is caught by the address sanitizer.
TEST(FrameDecoders, RandomFramesOfEveryLengthAreSafe) {
  // The fixed seed gives the same frames on every run, so a failure can be repeated.
  std::mt19937 random(1234);
  for (int round = 0; round < 20000; ++round) {
    const int count = static_cast<int>(random() % 40);
    auto frame = std::make_unique<std::uint8_t[]>(count > 0 ? count : 1);
    for (int i = 0; i < count; ++i) frame[i] = static_cast<std::uint8_t>(random());
    // Purely random bytes would seldom get past the start bytes, so a third of the rounds begin
    // like a protocol frame, a third like a DNP3 frame, and the rest stay random.
    if (count > 0 && round % 3 == 0) frame[0] = 0xAE;
    if (count > 1 && round % 3 == 1) frame[0] = 0x05, frame[1] = 0x64;
    // A matching length lets some frames reach the deeper decoding. As 3 and 5 share no factor,
    // this falls on all three kinds of start.
    if (count > 2 && round % 5 == 0) frame[2] = static_cast<std::uint8_t>(count - 1);
    // The texts are thrown away, as only the reads matter. Both decoders are also called directly,
    // so they meet frames that do not begin the way they expect.
    DecodeFrameHeader(frame.get(), count);
    DecodeRtuProtocolHeader(frame.get(), count);
    DecodeDnp3Header(frame.get(), count);
  }
  EXPECT_EQ(DecodeFrameHeader(nullptr, 0), "");
  EXPECT_EQ(DecodeFrameHeader(nullptr, -5), "");
}

}  // namespace
