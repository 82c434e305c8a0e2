/*
 * Fills a site document with values worked out from loop indexes, with nothing random in them.
 * FillSite first resets the document to the new-site defaults, then sets the single settings, the
 * ports with the side records their types need, the row tables and finally the pager. Its `rows`
 * argument limits just the link, monitor, phone, TMR directory and module tables; ports and pager
 * are filled whole. FillVariables is separate and adds its entries through the document's own
 * AddVariable.
 */
#include "FullSite.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "config/tables/PortTables.h"
#include "site/TextField.h"

namespace {

// Row i of kPorts sets up port i, so the order of the rows matters: the UDP choice in FillSite
// counts on row 1 being an Ethernet port.
struct PortSetup {
  std::uint8_t moduleCode;
  std::uint8_t type;
  std::uint8_t protocol;
  std::uint8_t options[4];
};
// A spread of port types, each owning its kind of side record, and protocols
// whose names depend on their option bytes.
constexpr PortSetup kPorts[kPortCount] = {
    {30, kPortTypeRs232, 0, {1, 0, 0, 0}},    {94, kPortTypeEther, 38, {2, 38, 2, 0}},
    {158, kPortTypePstn, 0, {3, 0, 5, 2}},    {222, kPortTypeTmr, 57, {1, 7, 0, 0}},
    {45, kPortTypeRadio, 129, {2, 0, 1, 0}},  {109, kPortTypeY2Ffsk, 4, {2, 0, 5, 0}},
    {59, kPortTypeGprs, 55, {0, 0, 0, 0}},    {123, kPortTypeSsRadio, 130, {2, 0, 1, 0}},
    {187, kPortTypeRs485, 2, {2, 0, 1, 0}},   {58, kPortTypeLine2Hot, 38, {4, 38, 4, 0}},
    {57, kPortTypePline, 81, {0, 0, 0, 0}},   {25, kPortTypeGprs2, 76, {0, 0, 0, 0}},
    {89, kPortTypeEther, 38, {1, 38, 0, 0}},  {29, kPortTypeImage, 0, {2, 0, 2, 0}},
    {30, kPortTypeRs232Radio, 66, {0, 0, 0, 0}}, {94, kPortTypeMvHot, 57, {1, 11, 0, 0}},
};

// Module types whose parameters the file carries in each of its ways.
constexpr std::uint8_t kModuleTypes[] = {9, 1, 19, 95, 2, 30, 59, 46, 31, 17};

// Chooses the bytes by moduleType, so the caller must set the type first. Bytes not written here
// keep what the module record already held.
void FillModuleParameters(IOModuleRecord& module, int i) {
  std::uint8_t* p = module.params;
  switch (module.moduleType) {
    case 9:
      // The cast keeps the low eight bits: module 30, byte 5 gives 210 + 65 = 275, stored as 19.
      for (int b = 0; b < 14; ++b) p[b] = static_cast<std::uint8_t>(i * 7 + b * 13);
      p[14] = static_cast<std::uint8_t>(0x30 | (i % 16));
      p[15] = static_cast<std::uint8_t>(i);
      p[16] = 0x01;
      p[17] = static_cast<std::uint8_t>(i);
      p[18] = 0;
      p[19] = static_cast<std::uint8_t>(i % 3);
      break;
    case 1:
      // Stays within 0 to 59, so module 61 starts again at 1.
      p[0] = static_cast<std::uint8_t>(i % 60);
      break;
    case 19:
      // All eight bytes are alike, with the top bit set: module 22 gets 0x80 | 4 = 0x84.
      for (int b = 0; b < 8; ++b) p[b] = static_cast<std::uint8_t>(0x80 | (i % 6) | (i % 2 ? 0x08 : 0));
      break;
    case 95:
      for (int b = 0; b < 32; ++b) p[b] = static_cast<std::uint8_t>(i + b * 5);
      break;
    default:
      // The type list has ten entries, so a type meets the same parity at each turn: 30, 46 and 17
      // get 0x80, while 2, 59 and 31 get 0.
      p[0] = i % 2 ? 0x80 : 0;
      break;
  }
}

}  // namespace

void FillSite(korvaneSiteDocument& doc, int rows) {
  doc.SetNewSiteDefaults();
  CopyField(doc.siteName, "RESERVR");
  CopyField(doc.description, "Reservoir outlet, north bank");
  doc.siteAddress = 42;
  doc.systemId = 0x5A;
  doc.rtuType = 6;
  doc.ioScanInterval = 250;
  doc.statusRegister = 4095 + 12;
  doc.dnp3BaseRegister = 4095 + 2048;
  doc.commsPriority = 2;
  doc.commsRetries = 3;
  doc.commsTimeout = 4500;
  doc.quietBeforeTx = 20;
  doc.updateRegBlocks = 0x00F0;
  doc.updateHwBlocks = 0x0A0B;
  doc.powerSaving[0] = 600;
  doc.powerSaving[1] = 30;
  doc.powerSaving[2] = 5;
  MemoryConfig& memory = doc.memoryConfig;
  memory.eventLogSize = 16;
  // Adds the flag to the start value left by SetNewSiteDefaults, so the reset has to come before
  // this.
  memory.eventLogStart |= MemoryConfig::kFlagBit;
  memory.logicSize = 64;
  memory.networkSize = 48 | MemoryConfig::kFlagBit;
  memory.imageSize = 8;
  memory.imageStart |= MemoryConfig::kFlagBit;
  memory.driversSize = 4;
  memory.sourceSize = 1;

  for (int i = 0; i < kPortCount; ++i) {
    const PortSetup& setup = kPorts[i];
    PortRecord& port = doc.ports[i];
    port.moduleCode = setup.moduleCode;
    port.slot = static_cast<std::uint8_t>(i % 3);
    port.portType = setup.type;
    // Doubles from 1200 at port 0 to 76800 at port 6, then starts again at port 7.
    port.baudRate = 1200u << (i % 7);
    port.preTxMs = static_cast<std::uint32_t>(i * 10);
    port.postTxMs = static_cast<std::uint32_t>(setup.type == kPortTypeEther ? 600 : i * 5);
    port.protocol = setup.protocol;
    std::copy(std::begin(setup.options), std::end(setup.options), port.protocolOptions);
    port.securityLevel = static_cast<std::uint8_t>(i % 6);
    // A side record sits at its port's own index and also stores that index; the two must agree,
    // here and in the TMR and Ethernet records below.
    if (PortTypeOwnsModemConfig(setup.type)) {
      PortModemConfig& modem = doc.portModemConfigs[i];
      modem.port = static_cast<std::uint8_t>(i);
      modem.value1 = 3;
      modem.value2 = 60 + i;
      modem.value3 = 120;
      modem.value4 = 0x8000u + i;
      CopyField(modem.initString, "AT&F E0 V1 S0=1 &D2");
    }
    if (setup.type == kPortTypeTmr) doc.tmrPortConfigs[i] = {static_cast<std::uint8_t>(i), 90, 15};
    if (setup.type == kPortTypeEther) {
      EthernetPortConfig& ethernet = doc.ethernetConfigs[i];
      ethernet.port = static_cast<std::uint8_t>(i);
      // The last part is 20 + i, which keeps the two Ethernet ports apart: 21 for port 1 and 32
      // for port 12.
      CopyField(ethernet.ipAddress, "192.168.10." + std::to_string(20 + i));
      CopyField(ethernet.gateway, "192.168.10.1");
      CopyField(ethernet.subnetMask, "255.255.255.0");
      ethernet.ipType = i == 1 ? kIpTypeUdp : 0;
    }
  }

  // Each table is clamped on its own, so one large `rows` fills them all without running past the
  // smaller ones.
  const int links = std::min(rows, kNetworkLinkCount);
  for (int i = 0; i < links; ++i) {
    NetworkLinkEntry& link = doc.networkLinks[i];
    link.targetRtu = static_cast<std::uint8_t>(i % 250 + 1);
    link.direct = i % 2;
    link.portOrVia = static_cast<std::uint8_t>(i % 16 + 1);
    link.retries = static_cast<std::uint8_t>(i % 9);
    link.timeoutMs = 1000 + i;
    link.systemId = 0xA0 + i % 16;
    // The low part runs from 0 to 39 and every third link adds the wake-up flag: link 42 gets 2
    // with the flag, link 43 gets 3 without it.
    link.ctcss = (i % 40) | (i % 3 == 0 ? kCtcssWakeUp : 0);
    const std::uint8_t ip[4] = {10, static_cast<std::uint8_t>(i % 256), 2, 200};
    std::copy(std::begin(ip), std::end(ip), link.ipAddress);
  }
  const int monitors = std::min(rows, kInactivityMonitorCount);
  for (int i = 0; i < monitors; ++i) doc.inactivityMonitors[i] = {i + 1, 30u + i, i % 3};
  const int phones = std::min(rows, kPhoneDirectorySize);
  for (int i = 0; i < phones; ++i) {
    PhoneDirectoryEntry& entry = doc.phoneDirectory[i];
    entry.rtu = static_cast<std::uint8_t>(i % 250 + 1);
    CopyField(entry.primary, "0755501" + std::to_string(1000 + i));
    // Entries 0, 4, 8 and so on have no second number, so empty fields are covered too.
    CopyField(entry.secondary, i % 4 ? "0755509999" : "");
  }
  const int tmrs = std::min(rows, kTmrDirectorySize);
  for (int i = 0; i < tmrs; ++i) doc.tmrDirectory[i] = {static_cast<std::uint8_t>(i + 1), 7, {0, 0}, 4000 + i};
  // The count is stored first because the loop below runs up to it.
  doc.ioModuleCount = std::min(rows, kIoModuleCapacity);
  for (int i = 0; i < doc.ioModuleCount; ++i) {
    IOModuleRecord& module = doc.ioModules[i];
    module.slot = static_cast<std::uint8_t>(i);
    module.moduleType = kModuleTypes[i % std::size(kModuleTypes)];
    module.scanPriority = static_cast<std::uint8_t>(i % 3);
    FillModuleParameters(module, i);
  }

  PagerConfig& pager = doc.pagerConfig;
  pager.pagerType = 7;
  pager.routing = 1;
  pager.via = 12;
  CopyField(pager.phone, "0412555111");
  CopyField(pager.password, "tide-gate");
  const char* groups[] = {"1,3,12", "#R5", "", "2", "10,11,12"};
  for (int s = 0; s < kPagerSequenceCount; ++s)
    for (int c = 0; c < kPagerCallsPerSequence; ++c) {
      // Shifting by s + c starts each sequence at another group: sequence 1, call 2 takes
      // groups[3], which is "2", and waits 1 + 3 + 2 = 6 minutes.
      CopyField(pager.sequences[s][c].group, groups[(s + c) % 5]);
      pager.sequences[s][c].waitMinutes = static_cast<std::uint8_t>(1 + s * 3 + c);
    }
  for (int n = 0; n < kPagerNumberCount; ++n)
    CopyField(pager.numbers[n], n % 5 ? "12345" + std::to_string(n) : "");
}

void FillVariables(korvaneSiteDocument& doc, int count) {
  static const char* kPrefixes[] = {"#R", "#A", "#D", "#NR", "#T", "#F"};
  // Used as a table of four bytes, not as text: its first character is zero, so string functions
  // would see it as empty.
  static const char* kTypes = "\0\1\2\3";
  for (int i = 0; i < count; ++i) {
    // The prefix changes fastest and the number goes up every six variables, so no two addresses
    // match. Variable 20 becomes "#D4.4": prefix 2, number 20 / 6 + 1, and a suffix because 20
    // divides by 5.
    const std::string address = std::string(kPrefixes[i % 6]) + std::to_string(i / 6 + 1) +
                                (i % 5 == 0 ? "." + std::to_string(i % 16) : "");
    // Labels count down while variables are added, so three variables arrive as VAR_3, VAR_2,
    // VAR_1, not in sorted order.
    doc.AddVariable("VAR_" + std::to_string(count - i), static_cast<std::uint8_t>(kTypes[i % 4]),
                    address, "Variable number " + std::to_string(i));
  }
}
