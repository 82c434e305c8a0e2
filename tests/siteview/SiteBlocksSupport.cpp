/*
 * Fills a site's port, modem, TMR, Ethernet, monitor, network, directory and pager tables with
 * known values, then compares a simulated RTU with that site. FillBlockAreas has to run before the
 * site is sent to the RTU, and ExpectRtuHoldsBlockAreas then reads the result through one helper
 * for each area. Ports and network links are read as single words at computed addresses, the other
 * areas from the RTU's data blocks and records. The filled values include table gaps, empty texts
 * and numbers at or above the 16-bit limit, and the expected values are worked out here from the
 * site.
 */
#include "SiteBlocksSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "config/tables/CtcssToneTable.h"
#include "config/tables/PagerTables.h"
#include "config/tables/PortTables.h"
#include "site/TextField.h"

namespace blocktest {

namespace {

// The delays, options and level are derived from the index, so data stored under the wrong port
// shows up: port 9 gets delays 19 and 29, options 9 to 18 and level 3. The brace assignment resets
// the members it does not name, so options and level have to be set after it.
void SetPort(korvaneSiteDocument& site, int index, std::uint8_t moduleCode, std::uint8_t slot,
             std::uint8_t type, std::uint32_t baud, std::uint8_t protocol) {
  PortRecord& port = site.ports[index];
  port = {moduleCode, slot, type, baud, 10u + index, 20u + index, protocol};
  for (int o = 0; o < 10; ++o) port.protocolOptions[o] = static_cast<std::uint8_t>(index + o);
  port.securityLevel = static_cast<std::uint8_t>(index % 6);
}

void FillPorts(korvaneSiteDocument& site) {
  // Clearing all types first drops whatever ports the caller's site used. Only the ports passed to
  // SetPort below are then in use, which leaves port 8 as a gap.
  for (PortRecord& port : site.ports) port.portType = kPortUnused;
  SetPort(site, 0, 30, 0, kPortTypeRs232, 9600, 0);
  SetPort(site, 1, 94, 0, kPortTypeRadio, 1200, 38);
  // 115200 does not fit a 16-bit word, so 65535 is expected back, and the type is expected back as
  // kPortTypeRadio.
  SetPort(site, 2, 158, 0, kPortTypeY2Fsk, 115200, 129);
  SetPort(site, 3, 45, 1, kPortTypePstn, 19200, 0);
  SetPort(site, 4, 59, 2, kPortTypeSsRadio, 9600, 2);
  SetPort(site, 5, 123, 3, kPortTypeTmr, 4800, 0);
  // 0x12345 is 74565. Limiting it gives 65535, while dropping the high bits would give 0x2345, or
  // 9029, so the check can tell the two apart.
  SetPort(site, 6, 187, 3, kPortTypeEther, 0x12345, 57);
  SetPort(site, 7, 25, 4, kPortTypeTmr, 300, 0);
  SetPort(site, 9, 89, 4, kPortTypeEther, 38400, 0);
  site.ports[12].protocol = 11;  // an unused port's leftovers are not sent
}

void FillSideRecords(korvaneSiteDocument& site) {
  // These records name their port by zero-based index, so 0 is a real port and an unused record
  // needs its own marker.
  for (int i = 0; i < kPortCount; ++i) {
    site.portModemConfigs[i].port = kSideRecordUnused;
    site.tmrPortConfigs[i].port = kSideRecordUnused;
    site.ethernetConfigs[i].port = kSideRecordUnused;
  }
  site.portModemConfigs[3] = {3, 3, 45, 120, 0xFFFF};  // a download refuses what its word cannot carry
  CopyField(site.portModemConfigs[3].initString, "ATZ&F");
  // Port 4 is a kPortTypeSsRadio port, so 300, 10 and 2 are also expected inside its modem string:
  // ATSID12c,DTa,HP2,WR.
  site.portModemConfigs[4] = {4, 0, 300, 10, 2};
  CopyField(site.portModemConfigs[4].initString, "ATS");
  site.tmrPortConfigs[5] = {5, 600, 45};
  site.tmrPortConfigs[7] = {7, 65535, 30};
  const char* texts[2][3] = {{"192.168.1.20", "192.168.1.254", "255.255.255.0"},
                             {"10.0.0.9", "", "255.0.0.0"}};
  // Each record sits at the index of its own port, 6 and 9, which FillPorts makes Ethernet ports.
  // The second has an empty gateway.
  for (int k = 0; k < 2; ++k) {
    EthernetPortConfig& config = site.ethernetConfigs[k == 0 ? 6 : 9];
    config.port = static_cast<std::uint8_t>(k == 0 ? 6 : 9);
    CopyField(config.ipAddress, texts[k][0]);
    CopyField(config.gateway, texts[k][1]);
    CopyField(config.subnetMask, texts[k][2]);
    config.ipType = k;
  }
}

void FillNetwork(korvaneSiteDocument& site) {
  // An entry holds a port, a time and a unit: 30 seconds, 5 minutes (300 seconds) and 2 hours
  // (7200 seconds). The ports run 2, 4, 3, so the check depends on table order and not on port
  // order.
  site.inactivityMonitors[0] = {2, 30, 0};
  site.inactivityMonitors[2] = {4, 5, 1};
  site.inactivityMonitors[3] = {3, 2, 2};
  const std::uint8_t targets[] = {5, 9, 12, 100, 200, 250};
  // Links take every third entry, 0 to 15. Odd ones are direct through port 2, even ones go by way
  // of RTU 9. For i = 3 this gives target 100, direct, 4 retries, 4000 ms, system 0xA3 and tone
  // 21, with the wake-up flag added.
  for (int i = 0; i < 6; ++i) {
    NetworkLinkEntry& link = site.networkLinks[3 * i];
    link = {targets[i], static_cast<std::uint8_t>(i % 2), static_cast<std::uint8_t>(i % 2 ? 2 : 9),
            static_cast<std::uint8_t>(i + 1), 1000 * (i + 1), 0xA0 + i, (7 * i) % 40, {10, 1, 2, targets[i]}};
    if (i == 3) link.ctcss |= kCtcssWakeUp;
  }
}

void FillDirectories(korvaneSiteDocument& site) {
  const char* numbers[][2] = {{"0299991234", "0299995678"}, {"5551", ""}, {"12345678901234567890123456789", "9"},
                              {"44", "55"}, {"0800123", ""}};
  // Entries are packed from index 0 because ExpectPhoneDirectory stops at the first entry whose
  // RTU is 0.
  for (int i = 0; i < 5; ++i) {
    PhoneDirectoryEntry& entry = site.phoneDirectory[i];
    entry.rtu = static_cast<std::uint8_t>(i == 4 ? kPagerRtu : 20 + i);
    CopyField(entry.primary, numbers[i][0]);
    CopyField(entry.secondary, numbers[i][1]);
  }
  // Here gaps are allowed: entries 0, 5 and 29 are expected as the RTU's records 0, 1 and 2.
  site.tmrDirectory[0] = {21, 3, {}, 0x1234};
  site.tmrDirectory[5] = {22, 0, {}, 7};
  site.tmrDirectory[29] = {249, 255, {}, 0xFFFF};
}

void FillPager(korvaneSiteDocument& site) {
  PagerConfig& pager = site.pagerConfig;
  pager.pagerType = 7;
  // The numbers are digits only (4000, 4037, 4074 and so on), since ExpectPager converts them to
  // integers for the old form.
  for (int i = 0; i < kPagerNumberCount; ++i) {
    char number[15];
    std::snprintf(number, sizeof number, "%d", 4000 + 37 * i);
    CopyField(pager.numbers[i], number);
  }
  const char* groups[] = {"1,3,12", "#R5", "2", "", "#R1024", "4,5", "12", "1", "#R1", "6,7,8", "", "9", "10", "11", "1,2"};
  // The flat list is cut into calls of three: sequence 1, call 1 takes element 4, "#R1024", and
  // waits 5 minutes.
  for (int s = 0; s < kPagerSequenceCount; ++s) {
    for (int c = 0; c < kPagerCallsPerSequence; ++c) {
      CopyField(pager.sequences[s][c].group, groups[3 * s + c]);
      pager.sequences[s][c].waitMinutes = static_cast<std::uint8_t>(1 + 3 * s + c);
    }
  }
  CopyField(pager.password, "secret1");
}

// A missing word fails the test but does not stop it. The failure is recorded apart from the
// returned 0, so a missing word is noticed even where 0 is the expected value.
std::uint16_t Word(const rtusim::ConfigBlocks& rtu, int address) {
  const auto found = rtu.words.find(static_cast<std::uint16_t>(address));
  if (found == rtu.words.end()) {
    ADD_FAILURE() << "the RTU holds no word 0x" << std::hex << address;
    return 0;
  }
  return found->second;
}

std::string Dotted(const std::array<std::uint8_t, 4>& bytes) {
  return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." + std::to_string(bytes[2]) + "." +
         std::to_string(bytes[3]);
}

// An empty address text travels as 0.0.0.0.
std::string DottedOrEmpty(const char* text) { return *text ? text : "0.0.0.0"; }

void ExpectPorts(const rtusim::ConfigBlocks& rtu, const korvaneSiteDocument& site) {
  for (int k = 0; k < kPortCount; ++k) {
    SCOPED_TRACE("port " + std::to_string(k + 1));
    const PortRecord& port = site.ports[k];
    // Each port owns 32 words, so port index 9 starts at 0x2920.
    const int base = 0x2800 + 32 * k;
    if (port.portType == kPortUnused) {
      // An unused port must still send its type word, as 0xFF, but no protocol word. Port 12 was
      // given a leftover protocol to prove that.
      EXPECT_EQ(Word(rtu, base + 2), 0xFF);
      EXPECT_FALSE(rtu.words.contains(static_cast<std::uint16_t>(base + 7)));
      continue;
    }
    EXPECT_EQ(Word(rtu, base), port.moduleCode);
    EXPECT_EQ(Word(rtu, base + 1), port.slot);
    EXPECT_EQ(Word(rtu, base + 2), port.portType == kPortTypeY2Fsk ? static_cast<int>(kPortTypeRadio) : port.portType);
    EXPECT_EQ(Word(rtu, base + 3), std::min<std::uint32_t>(port.baudRate, 65535));
    EXPECT_EQ(Word(rtu, base + 4), port.preTxMs & 0xFFFF);
    EXPECT_EQ(Word(rtu, base + 5), port.postTxMs & 0xFFFF);
    EXPECT_EQ(Word(rtu, base + 7), port.protocol);
    for (int o = 0; o < 10; ++o) EXPECT_EQ(Word(rtu, base + 8 + o), port.protocolOptions[o]);
    EXPECT_EQ(Word(rtu, base + 23), port.securityLevel);
  }
}

void ExpectMonitors(const rtusim::ConfigBlocks& rtu, const korvaneSiteDocument& site) {
  std::vector<std::uint16_t> expected;
  const std::uint32_t perUnit[] = {1, 60, 3600};
  for (const InactivityMonitorEntry& monitor : site.inactivityMonitors) {
    if (monitor.port == 0) continue;
    // The unit is used as an index, so it must be 0, 1 or 2. An entry of 2 hours becomes 7200
    // seconds and the words 3, 0, 0x1C20 and five zeros.
    const std::uint32_t seconds = monitor.time * perUnit[monitor.units];
    const std::uint16_t words[] = {static_cast<std::uint16_t>(monitor.port), static_cast<std::uint16_t>(seconds >> 16),
                                   static_cast<std::uint16_t>(seconds), 0, 0, 0, 0, 0};
    expected.insert(expected.end(), std::begin(words), std::end(words));
  }
  ASSERT_TRUE(rtu.dataBlocks.contains(0x88));
  EXPECT_EQ(rtu.dataBlocks.at(0x88), expected);
}

void ExpectNetwork(const rtusim::ConfigBlocks& rtu, const korvaneSiteDocument& site) {
  // All 256 targets are visited, so a route left over for an unlinked target is found too. Target
  // 0 marks an unused entry and must not match one. Target 250 has its route words at 0x37D0.
  for (int t = 0; t < 256; ++t) {
    const NetworkLinkEntry* link = nullptr;
    for (const NetworkLinkEntry& entry : site.networkLinks)
      if (entry.targetRtu == t && t != 0) link = &entry;
    const int route = 0x3000 + 8 * t;
    const int radio = 0x3800 + 8 * t;
    if (!link) {
      EXPECT_EQ(Word(rtu, route + 1), 0) << "target " << t;
      continue;
    }
    SCOPED_TRACE("target " + std::to_string(t));
    EXPECT_EQ(Word(rtu, route), link->direct);
    EXPECT_EQ(Word(rtu, route + 1), link->portOrVia);
    EXPECT_EQ(Word(rtu, route + 2), link->timeoutMs & 0xFFFF);
    EXPECT_EQ(Word(rtu, route + 7), link->systemId & 0xFFFF);
    EXPECT_EQ(Word(rtu, radio), link->retries);
    // The low byte holds a tone code, which is turned back into a table row, and the high byte is
    // 1 when wake-up is set.
    const std::uint16_t ctcss = Word(rtu, radio + 3);
    EXPECT_EQ(CtcssRowOfCode(static_cast<std::uint8_t>(ctcss)), link->ctcss & kCtcssToneMask);
    EXPECT_EQ((ctcss >> 8) == 1, (link->ctcss & kCtcssWakeUp) != 0);
    const std::uint16_t low = Word(rtu, radio + 5), high = Word(rtu, radio + 6);
    EXPECT_EQ(Dotted({static_cast<std::uint8_t>(low), static_cast<std::uint8_t>(low >> 8),
                      static_cast<std::uint8_t>(high), static_cast<std::uint8_t>(high >> 8)}),
              Dotted({link->ipAddress[0], link->ipAddress[1], link->ipAddress[2], link->ipAddress[3]}));
  }
}

void ExpectModems(const rtusim::ConfigBlocks& rtu, const korvaneSiteDocument& site) {
  std::size_t used = 0;
  for (const PortModemConfig& modem : site.portModemConfigs) {
    if (modem.port == kSideRecordUnused) continue;
    ++used;
    SCOPED_TRACE("modem of port " + std::to_string(modem.port + 1));
    ASSERT_TRUE(rtu.pstn.contains(modem.port));
    const rtusim::PstnSettings& held = rtu.pstn.at(modem.port);
    EXPECT_EQ(held.values[0], modem.value1 & 0xFFFF);
    EXPECT_EQ(held.values[1], modem.value2 & 0xFFFF);
    EXPECT_EQ(held.values[2], modem.value3 & 0xFFFF);
    EXPECT_EQ(held.values[3], modem.value4 & 0xFFFF);
    std::string expected(FieldText(modem.initString));
    // For this port type the settings are appended in hexadecimal to the init string, and an empty
    // init string is expected as a plain AT without settings.
    if (site.ports[modem.port].portType == kPortTypeSsRadio) {
      char settings[64];
      std::snprintf(settings, sizeof settings, "ID%x,DT%x,HP%x,WR", modem.value2, modem.value3, modem.value4);
      expected = expected.empty() ? "AT" : expected + settings;
    }
    EXPECT_EQ(held.modemString, expected);
  }
  // Equal counts rule out records for ports the site does not list.
  EXPECT_EQ(rtu.pstn.size(), used);
}

void ExpectPhoneDirectory(const rtusim::ConfigBlocks& rtu, const korvaneSiteDocument& site, Forms forms) {
  std::vector<rtusim::PhoneNumbers> held;
  if (forms == Forms::kNew) {
    for (const auto& [index, entry] : rtu.phoneDirectory) {
      // In the new form entries are indexed, and the indexes must run 0, 1, 2 without a gap.
      EXPECT_EQ(index, static_cast<int>(held.size()));
      held.push_back(entry);
    }
  } else {
    held = rtu.phoneNumbers;
  }
  std::vector<rtusim::PhoneNumbers> expected;
  for (const PhoneDirectoryEntry& entry : site.phoneDirectory) {
    if (entry.rtu == 0) break;
    expected.push_back({entry.rtu, std::string(FieldText(entry.primary)), std::string(FieldText(entry.secondary))});
  }
  ASSERT_EQ(held.size(), expected.size());
  for (std::size_t i = 0; i < held.size(); ++i) {
    EXPECT_EQ(held[i].rtu, expected[i].rtu);
    EXPECT_EQ(held[i].primary, expected[i].primary);
    EXPECT_EQ(held[i].secondary, expected[i].secondary);
  }
}

void ExpectTmr(const rtusim::ConfigBlocks& rtu, const korvaneSiteDocument& site) {
  std::vector<const TmrPortConfig*> ports;
  for (const TmrPortConfig& port : site.tmrPortConfigs)
    if (port.port != kSideRecordUnused) ports.push_back(&port);
  // No more than two TMR port records are expected, taken in table order.
  ASSERT_EQ(rtu.tmrPorts.size(), std::min<std::size_t>(ports.size(), 2));
  for (std::size_t i = 0; i < rtu.tmrPorts.size(); ++i) {
    EXPECT_EQ(rtu.tmrPorts[i].port, ports[i]->port);
    EXPECT_EQ(rtu.tmrPorts[i].inactivity, ports[i]->inactivity & 0xFFFF);
    EXPECT_EQ(rtu.tmrPorts[i].hangUp, ports[i]->hangUp & 0xFFFF);
  }
  std::vector<const TmrDirectoryEntry*> entries;
  for (const TmrDirectoryEntry& entry : site.tmrDirectory)
    if (entry.rtu != 0) entries.push_back(&entry);
  ASSERT_EQ(rtu.tmrDirectory.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(rtu.tmrDirectory[i].rtu, entries[i]->rtu);
    EXPECT_EQ(rtu.tmrDirectory[i].prefix, entries[i]->prefix);
    EXPECT_EQ(rtu.tmrDirectory[i].identity, entries[i]->identity & 0xFFFF);
  }
}

void ExpectEthernet(const rtusim::ConfigBlocks& rtu, const korvaneSiteDocument& site) {
  std::size_t used = 0;
  for (const EthernetPortConfig& config : site.ethernetConfigs) {
    if (config.port == kSideRecordUnused) continue;
    ++used;
    ASSERT_TRUE(rtu.ethernet.contains(config.port));
    const rtusim::EthernetSettings& held = rtu.ethernet.at(config.port);
    EXPECT_EQ(Dotted(held.ipAddress), DottedOrEmpty(config.ipAddress));
    EXPECT_EQ(Dotted(held.gateway), DottedOrEmpty(config.gateway));
    EXPECT_EQ(Dotted(held.subnetMask), DottedOrEmpty(config.subnetMask));
    EXPECT_EQ(held.ipType, config.ipType);
  }
  EXPECT_EQ(rtu.ethernet.size(), used);
}

void ExpectPager(const rtusim::ConfigBlocks& rtu, const korvaneSiteDocument& site, Forms forms) {
  ASSERT_TRUE(rtu.pager);
  const rtusim::PagerSettings& held = *rtu.pager;
  const PagerConfig& pager = site.pagerConfig;
  EXPECT_EQ(held.newForm, forms == Forms::kNew);
  EXPECT_EQ(held.pagerType, pager.pagerType);
  for (int i = 0; i < kPagerNumberCount; ++i) {
    const std::string number(FieldText(pager.numbers[i]));
    if (forms == Forms::kNew)
      EXPECT_EQ(held.numberTexts.at(i), number);
    else
      EXPECT_EQ(held.numberValues.at(i), std::stoul(number));
  }
  for (int step = 0; step < rtusim::kPagerSteps; ++step) {
    // Steps are numbered across sequences, so step 4 is call 1 of sequence 1. The RTU's group is
    // formatted back to text, so the site's groups must be written exactly as FormatPagerGroup
    // writes them.
    const PagerCall& call = pager.sequences[step / 3][step % 3];
    char text[14];
    FormatPagerGroup(held.groups[step], text);
    EXPECT_STREQ(text, call.group) << "step " << step;
    EXPECT_EQ(held.waits[step], call.waitMinutes);
  }
  EXPECT_EQ(held.password, FieldText(pager.password));
}

}  // namespace

void FillBlockAreas(korvaneSiteDocument& site) {
  FillPorts(site);
  FillSideRecords(site);
  FillNetwork(site);
  FillDirectories(site);
  FillPager(site);
}

void ExpectRtuHoldsBlockAreas(const rtusim::ConfigBlocks& rtu, const korvaneSiteDocument& site,
                              Forms forms, bool withEthernet) {
  ExpectPorts(rtu, site);
  ExpectMonitors(rtu, site);
  ExpectNetwork(rtu, site);
  ExpectModems(rtu, site);
  ExpectPhoneDirectory(rtu, site, forms);
  ExpectTmr(rtu, site);
  if (withEthernet) {
    ExpectEthernet(rtu, site);
  } else {
    // Without Ethernet the RTU must hold no such settings at all, although the site has two filled
    // records.
    EXPECT_TRUE(rtu.ethernet.empty());
  }
  ExpectPager(rtu, site, forms);
}

}  // namespace blocktest
