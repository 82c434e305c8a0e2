/*
 * Polls an RTU for its status and turns each reply into the texts of the status window. StartPoll
 * builds the request, and its callback hands a reply to ShowReply unless it repeats the last one
 * shown. ShowReply writes the fields common to all replies first, then picks the short or the long
 * layout by the frame's length. The layouts reuse the same data bytes with different meanings, so
 * a byte must be read through the function for its own layout. The texts persist between replies:
 * whatever a reply does not write keeps its earlier value.
 */
#include "monitor/RtuStatusPoller.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "comms/RtuStatus.h"
#include "monitor/RequestPolls.h"

namespace Korvane32 {

namespace {

// The reply's data byte k (frame byte 7 + k); 0 past the frame's data.
std::uint8_t Data(const std::uint8_t* reply, int k) {
  return ReplyDataByte(reply, kMaxFrameSize, 7 + k);
}
std::uint16_t DataWord(const std::uint8_t* reply, int k) {
  return ReplyDataWord(reply, kMaxFrameSize, 7 + k);
}

std::string Number(int value) { return std::to_string(value); }

const char* EnabledText(bool on) { return on ? "Enabled" : "Disabled"; }

// The high byte of the status word goes first and the low byte, which in long replies also carries
// the processor code, second.
std::string RamText(std::uint16_t s) {
  return std::to_string(StatusRamKb(static_cast<std::uint8_t>(s >> 8), static_cast<std::uint8_t>(s))) + " kB";
}

// The general layout's flag names, the RAM fault last; the window shows the first three.
std::vector<std::string> FlagNames(std::uint16_t flags, std::uint16_t s) {
  // Bit 15 of `s` is the RAM fault, which is not among the system flags in `flags`, so it is
  // appended here.
  std::vector<std::string> names = SystemFlagNames(flags, CpuKind(static_cast<std::uint8_t>(s)));
  if (s & 0x8000) names.emplace_back("RAM Fault");
  return names;
}

// Driver names in the window's order: data bytes 16, 15, 18, 17, 20, 19,
// each from bit 0, with "GPRS2" (bit 5 of byte 19) taken after bit 7.
std::vector<std::string> GeneralDriverNames(const std::uint8_t* reply) {
  std::vector<std::string> names;
  for (int word = 1; word <= 3; ++word) {
    // Words 1, 2 and 3 start at data bytes 15, 17 and 19.
    std::vector<std::string> part = DriverNames(word, DataWord(reply, 13 + 2 * word), false);
    if (word == 3) {
      const auto gprs2 = std::find(part.begin(), part.end(), "GPRS2");
      // Moves the one name to the end and keeps the order of the rest: A, GPRS2, B, C becomes A,
      // B, C, GPRS2.
      if (gprs2 != part.end()) std::rotate(gprs2, gprs2 + 1, part.end());
    }
    names.insert(names.end(), part.begin(), part.end());
  }
  return names;
}

}  // namespace

// The older labels are set at once, so that the group has captions before the first reply tells
// which layout applies.
RtuStatusPoller::RtuStatusPoller(LinkPoller& poller, IPollTimer& timer)
    : PollingWindow(poller, timer, kPollTimer, Form::kReArmed) {
  LabelParameters(false);
}

PollJob RtuStatusPoller::StartPoll() {
  // As RequestRtuStatus: nothing but a status reply from the RTU asked is an answer.
  return RequestPoll(RtuStatusRequest(comms.RtuAddress(), comms.PcAddress()),
                     [this](bool answered, const std::uint8_t* reply) {
                       // A failed poll keeps the texts; the next tick tries again.
                       if (answered && !shownReply.Repeats(reply)) ShowReply(reply);
                     });
}

// Called directly, this shows the frame even when it repeats the last one, and `revision` goes up
// each time. A length that is neither the short one nor at least the long one updates the common
// fields only.
void RtuStatusPoller::ShowReply(const std::uint8_t* reply) {
  ++revision;
  ShowCommon(reply);
  const int lengthByte = FrameLength(reply);
  if (lengthByte == kShortStatusLength) {
    ShowShortLayout(reply);
  } else if (lengthByte >= kLongStatusLength) {
    ShowLongLayout(reply);
  }
}

void RtuStatusPoller::ShowCommon(const std::uint8_t* reply) {
  texts[kStatusAddress] = Number(FrameSource(reply));
  texts[kStatusFirmware] = FirmwareVersionText(Data(reply, 0), Data(reply, 1));
  char text[48];
  // The year byte counts from 1900: data bytes 2 to 4 holding 124, 3 and 15 give "15/03/2024".
  // Even bytes of 255 give only 12 characters, well within the buffer.
  std::snprintf(text, sizeof text, "%02u/%02u/%04d", unsigned{Data(reply, 4)}, unsigned{Data(reply, 3)},
                Data(reply, 2) + 1900);
  texts[kStatusDate] = text;
  std::snprintf(text, sizeof text, "%02u:%02u:%02u.%02u", unsigned{Data(reply, 5)}, unsigned{Data(reply, 6)},
                unsigned{Data(reply, 7)}, unsigned{Data(reply, 8)});
  texts[kStatusTime] = text;
  texts[kStatusRamSize] = RamText(DataWord(reply, 9));
}

void RtuStatusPoller::LabelParameters(bool general) {
  const ParameterLabelling& labels = general ? kGeneralParameterLabels : kCommunicationParameterLabels;
  // The loop runs to the count inclusive because entry 0 is the group's title; the four field
  // labels follow it under consecutive ids.
  for (int i = 0; i <= kStatusParameterCount; ++i) texts[kStatusParameterGroup + i] = labels[i];
}

// Byte 9 holds the processing bits here, but at other positions than in the long layout: I/O is
// 0x08 and logic 0x02, against 0x04 and 0x08 there.
void RtuStatusPoller::ShowShortLayout(const std::uint8_t* reply) {
  LabelParameters(false);
  const std::uint8_t bits = Data(reply, 9);
  texts[kStatusIoProcessing] = EnabledText(bits & 0x08);
  texts[kStatusLogicProcessing] = EnabledText(bits & 0x02);
  texts[kStatusProcessor] = (bits & 0x01) ? "TJX" : "CPU";
  texts[kStatusNetblocks] = Number(DataWord(reply, 10));
  texts[kStatusParameter1] = Number(Data(reply, 12));
  texts[kStatusParameter1 + 1] = Number(Data(reply, 13));
  texts[kStatusParameter1 + 2] = Number(DataWord(reply, 14));
  texts[kStatusParameter1 + 3] = Number(DataWord(reply, 16));
}

void RtuStatusPoller::ShowLongLayout(const std::uint8_t* reply) {
  const std::uint16_t s = DataWord(reply, 9);
  // Program mode overrides both processing bits, so it has to be tested before them.
  if (s & 0x10) {
    texts[kStatusIoProcessing] = texts[kStatusLogicProcessing] = "Program Mode";
  } else {
    texts[kStatusIoProcessing] = EnabledText(s & 0x04);
    texts[kStatusLogicProcessing] = EnabledText(s & 0x08);
  }
  // A processor code without a name leaves the field as it was.
  if (const std::string cpu = CpuName(static_cast<std::uint8_t>(s)); !cpu.empty()) texts[kStatusProcessor] = cpu;
  texts[kStatusNetblocks] = Number(DataWord(reply, 11));

  // Firmware version and processor kind together decide how the bytes from 13 on are read, and the
  // labels must switch with them.
  const int version = FirmwareVersionWord(Data(reply, 0), Data(reply, 1));
  const bool general = UsesCurrentReading(version, CpuKind(static_cast<std::uint8_t>(s)));
  LabelParameters(general);
  if (general) {
    texts[kStatusParameter1] = Number(DataWord(reply, 21));
    const std::vector<std::string> flags = FlagNames(DataWord(reply, 13), s);
    for (int i = 1; i < kStatusParameterCount; ++i) {
      const auto index = static_cast<std::size_t>(i - 1);
      // Flag fields without a name are blanked, so a flag that has cleared disappears. With two
      // flags set, fields 2 and 3 show them and field 4 is empty.
      texts[kStatusParameter1 + i] = index < flags.size() ? flags[index] : std::string();
    }
    ShowDrivers(GeneralDriverNames(reply));
  } else {
    texts[kStatusParameter1] = Number(Data(reply, 14));
    texts[kStatusParameter1 + 1] = Number(Data(reply, 16));
    texts[kStatusParameter1 + 2] = Number(DataWord(reply, 17));
    texts[kStatusParameter1 + 3] = Number(DataWord(reply, 19));
    ShowDrivers(DriverNames(1, DataWord(reply, 21), true));
  }
}

void RtuStatusPoller::ShowDrivers(const std::vector<std::string>& names) {
  // Fields after the last name keep their earlier text.
  const std::size_t shown = std::min<std::size_t>(names.size(), kStatusDriverCount);
  for (std::size_t i = 0; i < shown; ++i) texts[kStatusDriver1 + static_cast<int>(i)] = names[i];
}

}  // namespace Korvane32
