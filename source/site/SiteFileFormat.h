#pragma once
// Texts the INI site file's writer and reader share.
#include <cstdint>

inline constexpr const char* kSiteFileLineEnd = "\r\n";
inline constexpr const char* kSystemParametersHeader = "[SYSTEM PARAMETERS]";
inline constexpr const char* kCommsParametersHeader = "[COMMS PARAMETERS]";
inline constexpr const char* kPowerSavingHeader = "[POWERSAVING PARAMETERS]";
inline constexpr const char* kMemoryConfigHeader = "[MEMORY CONFIG]";
inline constexpr const char* kPortListHeader = "[PORT LIST]";
// Written with a blank where the opening bracket would be; read with any one
// character there, and only inside the port list.
inline constexpr const char* kEthernetConfigHeader = " PORT LIST - ETHERNET CONFIG]";
inline constexpr const char* kEthernetConfigTail = "PORT LIST - ETHERNET CONFIG]";
inline constexpr const char* kPstnConfigHeader = "[PORT LIST - PSTN CONFIG]";
inline constexpr const char* kTmrConfigHeader = "[PORT LIST - TMR CONFIG]";
inline constexpr const char* kNetworkListHeader = "[NETWORK LIST]";
inline constexpr const char* kIoModulesHeader = "[I/O MODULES]";
inline constexpr const char* kPhoneDirectoryHeader = "[PHONE DIRECTORY]";
inline constexpr const char* kTmrDirectoryHeader = "[TMR DIRECTORY]";
inline constexpr const char* kInactivityMonitorsHeader = "[INACTIVITY MONITORS]";
inline constexpr const char* kPagerConfigHeader = "[PAGER CONFIG]";
inline constexpr const char* kPagerSequencesHeader = "[PAGER SEQUENCES]";
inline constexpr const char* kPagerSequencesColumns = "Grp1\tWait1\tGrp2\tWait2\tGrp3\tWait3";

// A port list line that is no row: it says the list counts ports from 0 even
// though port 0 is not in it. Readers that do not know it pass over it.
inline constexpr const char* kPortsFromZeroMarker = "Ports counted from 0";

inline constexpr const char* kUdpText = "UDP\\IP";
inline constexpr const char* kTcpText = "TCP\\IP";
inline constexpr const char* kDirectRoute = "Direct,  port ";
inline constexpr const char* kIndirectRoute = "Indirect, via ";

// Module parameter bits the file names.
inline constexpr std::uint8_t kModuleFailSafe = 0x80;
inline constexpr std::uint8_t kQa40RangeMask = 0x07;
inline constexpr std::uint8_t kQa40LiveZero = 0x08;
inline constexpr std::uint8_t kQa40Set = 0x80;

// The QA-40 range names of the site file: 1 "0-20mA" to 5 "1.25V", else "none".
inline const char* Qa40RangeName(int range) {
  constexpr const char* kNames[] = {"none", "0-20mA", "10V", "5V", "2.5V", "1.25V"};
  return range >= 1 && range <= 5 ? kNames[range] : kNames[0];
}
