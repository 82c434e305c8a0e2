#pragma once
// The ranges the site dialogs keep their numbers in. A site file may hold a
// value outside them, which the dialogs never give: the configuration
// download holds the site's values to these same ranges before it sends
// any, so each range is kept here once for both.
#include <cstdint>

namespace Korvane32 {

struct FieldRange {
  const char* label;  // the field's name in its dialog and in the download's refusal
  long long lowest;
  long long highest;

  constexpr bool Holds(long long value) const { return value >= lowest && value <= highest; }
};

namespace FieldRanges {

inline constexpr long long kByte = 0xFF;
inline constexpr long long kWord = 0xFFFF;  // what a 16-bit item of the download carries

// ---- Site address and system parameters.
inline constexpr FieldRange kSiteAddress{"Address", 0, 249};
inline constexpr FieldRange kCommsPriority{"Comms Priority", 0, 2};  // 0 high, 1 medium, 2 low
inline constexpr FieldRange kQuietBeforeTx{"Quiet Time before Tx", 0, kWord};
inline constexpr FieldRange kCommsRetries{"Global Retries", 0, kByte};
inline constexpr FieldRange kSystemId{"System Id", 0, kByte};
inline constexpr FieldRange kCommsTimeout{"Global Timeout", 0, kWord};
inline constexpr FieldRange kIoScanInterval{"I/O Scan Interval", 0, kWord};
inline constexpr FieldRange kPowerInterval{"Power Saving Interval", 0, kWord};
inline constexpr FieldRange kWarmUpTime{"Warmup time", 0, kWord};
inline constexpr FieldRange kSampleTime{"Sample Time", 0, kWord};
inline constexpr FieldRange kUpdateRegBlocks{"Update Register Blocks", 0, kWord};
inline constexpr FieldRange kUpdateHwBlocks{"Update Hardware Blocks", 0, kWord};
// A local register by its number, #R1 to #R2048.
inline constexpr FieldRange kLocalRegister{"Register", 1, 2048};

// ---- Port configuration.
inline constexpr FieldRange kSlot{"Slot", 0, kByte};
inline constexpr FieldRange kPreTx{"Pre Tx", 0, kWord};
inline constexpr FieldRange kPostTx{"Post Tx", 0, kWord};
inline constexpr FieldRange kTnSockets{"TN sockets", 0, kWord};
inline constexpr FieldRange kEthernetTimeout{"Timeout (secs)", 0, 600};
// An Ethernet port keeps its TN sockets and time-out where other ports keep
// their transmit delays.
struct PortDelays {
  FieldRange pre;
  FieldRange post;
};
constexpr PortDelays PortDelaysOf(bool ethernet) {
  return ethernet ? PortDelays{kTnSockets, kEthernetTimeout} : PortDelays{kPreTx, kPostTx};
}

// ---- Port settings: PSTN, GPRS and GPRS2.
inline constexpr FieldRange kDialRetries{"Dial Retries", 0, kWord};
inline constexpr FieldRange kDialTimeout{"Dial Timeout", 0, kWord};
inline constexpr FieldRange kOnLineInactivity{"On Line Inactivity", 0, kWord};
inline constexpr FieldRange kHangUpAfter{"Hang Up After", 0, kWord};
// Radio and private line.
inline constexpr FieldRange kAttenuation{"Attenuation Level (dB)", 0, 15};
// The ZN-31 radio port keeps a frequency as its channel above the band's
// base, in a 16-bit word.
inline constexpr long long kZn31BaseHz = 130'000'000;
inline constexpr long long kZn31ChannelHz = 6'250;
inline constexpr long long kZn31HighestHz = kZn31BaseHz + kWord * kZn31ChannelHz;
inline constexpr FieldRange kRxFrequency{"Rx Frequency (Hz)", kZn31BaseHz, kZn31HighestHz};
inline constexpr FieldRange kTxFrequency{"Tx Frequency (Hz)", kZn31BaseHz, kZn31HighestHz};
inline constexpr FieldRange kDetectLevel{"Min Rx Detection Level (dB)", 0, kWord};
// Spread spectrum radio.
inline constexpr FieldRange kVendorId{"Vendor Id", 16, 32767};
inline constexpr FieldRange kDestination{"Destination Address", 0, 65535};
inline constexpr FieldRange kHopping{"Hopping Pattern", 0, 6};

// ---- Directories, monitors and links.
inline constexpr FieldRange kTargetRtu{"Target RTU", 0, kByte};
inline constexpr FieldRange kTmrPrefix{"TMR Prefix", 0, kByte};
inline constexpr FieldRange kTmrIdentity{"TMR Identity", 0, kWord};
inline constexpr FieldRange kTargetPort{"Target Port", 0, kByte};
inline constexpr FieldRange kNetSystemId{"System Id", 0, kByte};
inline constexpr FieldRange kPortOrVia{"Port # / Via RTU #", 0, kByte};
inline constexpr FieldRange kMessageRetries{"Message Retries", 0, kByte};
inline constexpr FieldRange kNetTimeout{"Timeout", 0, kWord};

// An inactivity monitor's time in its unit (0 seconds, 1 minutes, 2 hours;
// any other unit counts as seconds): the download sends it in seconds as a
// 32-bit number, which it must fit once multiplied.
constexpr std::uint32_t SecondsPerInactivityUnit(int units) {
  return units == 1 ? 60 : units == 2 ? 3600 : 1;
}
constexpr FieldRange InactivityTimeRange(int units) {
  return {"Inactivity Time", 0, static_cast<long long>(UINT32_MAX / SecondsPerInactivityUnit(units))};
}

// ---- Pager: with a pager type chosen, Via and every wait are at least 1.
inline constexpr FieldRange kPagerVia{"Via", 1, kByte};
inline constexpr FieldRange kPagerWait{"Wait", 1, kByte};
// Without a pager type they may also be 0.
constexpr FieldRange PagerRange(const FieldRange& range, bool paging) {
  return paging ? range : FieldRange{range.label, 0, range.highest};
}

// ---- Memory configuration: sizes in kB, at most the four digits a field holds.
inline constexpr long long kLargestSizeKb = 9999;
inline constexpr FieldRange kEventLogs{"Event Logs", 0, kLargestSizeKb};
inline constexpr FieldRange kCompiledLogic{"Compiled Logic", 0, kLargestSizeKb};
inline constexpr FieldRange kNetworkBlocks{"Network Reg Blocks", 0, kLargestSizeKb};
inline constexpr FieldRange kImageBuffer{"Image Buffer", 0, kLargestSizeKb};
inline constexpr FieldRange kFirmwareDrivers{"Firmware Drivers", 0, kLargestSizeKb};

}  // namespace FieldRanges

}  // namespace Korvane32
