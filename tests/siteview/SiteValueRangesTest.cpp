// What a configuration download refuses to send of a site: a value a site
// file may hold past the range its dialog keeps it in, or past what its item
// carries, named by its list, its entry and its field; the same value in an
// entry the download does not send is not looked at.
#include "siteview/SiteValueRanges.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "config/tables/PortTables.h"
#include "site/KorvaneSiteDocument.h"

using namespace Korvane32;

namespace {

using Site = korvaneSiteDocument;

// Port 3 of type `type` with its modem record, every value in its range.
void ModemPort(Site& s, std::uint8_t type, PortModemConfig modem) {
  // Ports are stored from 0 and printed from 1, so index 2 is the one the messages call Port 3.
  // The type passed in decides which names and ranges the modem values are held to.
  s.ports[2].portType = type;
  s.ports[2].moduleCode = 123;
  // The record arrives by value, so the 0 that the tables put first is replaced here with the
  // stored port number and the caller's own record is untouched.
  modem.port = 2;
  s.portModemConfigs[2] = modem;
}
constexpr PortModemConfig kSsRadio{0, 0, 13106, 65535, 0, "AT"};
constexpr PortModemConfig kY2Radio{0, 120, 100, 100, 0, ""};
constexpr PortModemConfig kPstn{0, 2, 45, 45, 45, "AT"};

// A pager type with RTU 250 reached through `via` and every wait 1.
void Paging(Site& s, std::uint8_t via) {
  // A pager type is what brings the via and the waits into the check; without one both may be 0,
  // as a row further down shows.
  s.pagerConfig.pagerType = 1;
  // With paging on, a wait of 0 is out of range. All waits become 1, the lowest value allowed, so
  // a case that then spoils one value gets a message about that value and no other.
  for (auto& sequence : s.pagerConfig.sequences)
    for (PagerCall& call : sequence) call.waitMinutes = 1;
  // kPagerRtu is the address the messages print as RTU 250. The third value is the via, the fifth
  // the timeout and the sixth the system id; the last two are in range here, which leaves the via
  // to decide.
  s.networkLinks[0] = NetworkLinkEntry{kPagerRtu, 0, via, 0, 0, 0xAE, 0, {}};
}

// One row of the tables below. The change is a plain function pointer, so its lambda can capture
// nothing and has to take everything it needs from the site it is given.
struct RangeCase {
  const char* what;
  void (*set)(Site&);
  std::string named;  // empty: nothing named
};

void Check(std::span<const RangeCase> cases);

TEST(SiteValueRanges, TheFirstValuePastWhatItsItemCarriesIsNamed) {
  // The hour rows find their limit from seconds held in 32 bits: 4294967295 / 3600 is 1193046 in
  // whole numbers. 1193046 * 3600 = 4294965600 still fits, while 1193047 * 3600 = 4294969200 does
  // not. A network entry whose RTU is 0 counts as empty, so its timeout of -1 is not named.
  const RangeCase cases[] = {
      {"a new site", [](Site&) {}, ""},
      {"comms priority 3", [](Site& s) { s.commsPriority = 3; }, "COMMS PRIORITY 3 is out of its range (0 to 2)."},
      {"pre Tx at its end",
       [](Site& s) {
         // Without a port type the port counts as unused and its times are skipped, and this row
         // would then pass whatever the limit was.
         s.ports[0].portType = 1;
         s.ports[0].preTxMs = 65535;
       },
       ""},
      {"pre Tx past it",
       [](Site& s) {
         s.ports[0].portType = 1;
         // 65536 is the first value that needs a seventeenth bit, so a 16-bit word cannot carry
         // it.
         s.ports[0].preTxMs = 65536;
       },
       "PORT LIST, Port 1, Pre Tx 65536 is out of its range (0 to 65535)."},
      {"post Tx of an unused port", [](Site& s) { s.ports[3].postTxMs = 70000; }, ""},
      {"post Tx of port 4",
       [](Site& s) {
         // The row before has the same 70000 on the same port without a type and names nothing;
         // the port being in use is the whole difference.
         s.ports[3].portType = 1;
         s.ports[3].postTxMs = 70000;
       },
       "PORT LIST, Port 4, Post Tx 70000 is out of its range (0 to 65535)."},
      {"an hour's monitor at its end",
       [](Site& s) { s.inactivityMonitors[0] = InactivityMonitorEntry{2, 4294967295u / 3600, 2}; }, ""},
      {"an hour's monitor past it",
       [](Site& s) { s.inactivityMonitors[0] = InactivityMonitorEntry{2, 4294967295u / 3600 + 1, 2}; },
       "INACTIVITY MONITORS, Port 2, Inactivity Time 1193047 is out of its range (0 to 1193046)."},
      {"network timeout past a word",
       [](Site& s) { s.networkLinks[5] = NetworkLinkEntry{40, 1, 2, 3, 65536, 0xAE, 0, {}}; },
       "NETWORK LIST, RTU 40, Timeout 65536 is out of its range (0 to 65535)."},
      {"network timeout below 0",
       [](Site& s) { s.networkLinks[5] = NetworkLinkEntry{40, 1, 2, 3, -1, 0xAE, 0, {}}; },
       "NETWORK LIST, RTU 40, Timeout -1 is out of its range (0 to 65535)."},
      {"an empty network entry", [](Site& s) { s.networkLinks[5] = NetworkLinkEntry{0, 1, 2, 3, -1, 0xAE, 0, {}}; },
       ""},
      {"a modem value past a word",
       [](Site& s) { s.portModemConfigs[2] = PortModemConfig{2, 3, 60, 65536, 30, "AT"}; },
       "MODEM SETTINGS, Port 3, value 3 65536 is out of its range (0 to 65535)."},
      {"TMR hang-up past a word", [](Site& s) { s.tmrPortConfigs[1] = TmrPortConfig{1, 30, 100000}; },
       "TMR CONFIGURATION, Port 2, Hang Up After 100000 is out of its range (0 to 65535)."},
      {"TMR identity past a word",
       [](Site& s) { s.tmrDirectory[0] = TmrDirectoryEntry{9, 1, {}, 65536}; },
       "TMR DIRECTORY, RTU 9, TMR Identity 65536 is out of its range (0 to 65535)."},
      {"the system value comes first",
       [](Site& s) {
         // 256 is one more than a byte holds. Both values here are out of range, and the single
         // message shows that system values are checked ahead of the TMR directory.
         s.commsRetries = 256;
         s.tmrDirectory[0] = TmrDirectoryEntry{9, 1, {}, 65536};
       },
       "COMMS RETRIES 256 is out of its range (0 to 255)."},
  };
  Check(cases);
}

// The ranges the settings dialogs keep narrower than the items: each end is
// sent, one past it named.
TEST(SiteValueRanges, AValueInsideItsItemButPastItsDialogsRangeIsNamed) {
  // The last number of a PortRecord is a timeout on an Ethernet port and the post Tx time on a
  // serial one, so 601 is refused on the first and sent on the second. Modem values change meaning
  // with the port type too: 7 in the fifth place is a bad hopping pattern on a kPortTypeSsRadio
  // port but passes on a PSTN port. The ZN-31 rows store channel numbers while the message gives
  // hertz: 130000000 + 6250 * 65535 = 539593750, and channel 65536 gives 539600000.
  const RangeCase cases[] = {
      {"Ethernet time-out 600", [](Site& s) { s.ports[1] = PortRecord{94, 0, kPortTypeEther, 0, 5, 600}; }, ""},
      {"Ethernet time-out 601", [](Site& s) { s.ports[1] = PortRecord{94, 0, kPortTypeEther, 0, 5, 601}; },
       "PORT LIST, Port 2, Timeout (secs) 601 is out of its range (0 to 600)."},
      {"Ethernet TN sockets past a word",
       [](Site& s) { s.ports[1] = PortRecord{94, 0, kPortTypeEther, 0, 65536, 0}; },
       "PORT LIST, Port 2, TN sockets 65536 is out of its range (0 to 65535)."},
      {"serial post Tx 601", [](Site& s) { s.ports[1] = PortRecord{94, 0, kPortTypeRs232, 9600, 0, 601}; }, ""},
      {"vendor id 16", [](Site& s) { ModemPort(s, kPortTypeSsRadio, {0, 0, 16, 65535, 0, "AT"}); }, ""},
      {"vendor id 32767", [](Site& s) { ModemPort(s, kPortTypeSsRadio, {0, 0, 32767, 65535, 0, "AT"}); }, ""},
      {"vendor id 15", [](Site& s) { ModemPort(s, kPortTypeSsRadio, {0, 0, 15, 65535, 0, "AT"}); },
       "MODEM SETTINGS, Port 3, Vendor Id 15 is out of its range (16 to 32767)."},
      {"vendor id 32768", [](Site& s) { ModemPort(s, kPortTypeSsRadio, {0, 0, 32768, 65535, 0, "AT"}); },
       "MODEM SETTINGS, Port 3, Vendor Id 32768 is out of its range (16 to 32767)."},
      {"destination 65536", [](Site& s) { ModemPort(s, kPortTypeSsRadio, {0, 0, 13106, 65536, 0, "AT"}); },
       "MODEM SETTINGS, Port 3, Destination Address 65536 is out of its range (0 to 65535)."},
      {"hopping 6", [](Site& s) { ModemPort(s, kPortTypeSsRadio, {0, 0, 13106, 65535, 6, "AT"}); }, ""},
      {"hopping 7", [](Site& s) { ModemPort(s, kPortTypeSsRadio, {0, 0, 13106, 65535, 7, "AT"}); },
       "MODEM SETTINGS, Port 3, Hopping Pattern 7 is out of its range (0 to 6)."},
      {"the same hopping on a PSTN port", [](Site& s) { ModemPort(s, kPortTypePstn, {0, 2, 45, 45, 7, "AT"}); }, ""},
      {"attenuation 15", [](Site& s) { ModemPort(s, kPortTypePline, {0, 15, 0, 0, 0, ""}); }, ""},
      {"attenuation 16 on a radio port", [](Site& s) { ModemPort(s, kPortTypeRadio, {0, 16, 0, 0, 0, ""}); },
       "MODEM SETTINGS, Port 3, Attenuation Level (dB) 16 is out of its range (0 to 15)."},
      {"dial timeout past a word", [](Site& s) { ModemPort(s, kPortTypeGprs, {0, 2, 65536, 45, 45, ""}); },
       "MODEM SETTINGS, Port 3, Dial Timeout 65536 is out of its range (0 to 65535)."},
      {"ZN-31 channels at their ends", [](Site& s) { ModemPort(s, kPortTypeY2Ffsk, {0, 120, 0, 65535, 0, ""}); }, ""},
      {"ZN-31 Rx channel one past",
       [](Site& s) { ModemPort(s, kPortTypeY2Ffsk, {0, 120, 100, 65536, 0, ""}); },
       "MODEM SETTINGS, Port 3, Rx Frequency (Hz) 539600000 is out of its range (130000000 to 539593750)."},
      {"ZN-31 Tx channel one past",
       [](Site& s) { ModemPort(s, kPortTypeY2Ffsk, {0, 120, 65536, 100, 0, ""}); },
       "MODEM SETTINGS, Port 3, Tx Frequency (Hz) 539600000 is out of its range (130000000 to 539593750)."},
      {"network Sys ID FF", [](Site& s) { s.networkLinks[5] = NetworkLinkEntry{40, 1, 2, 3, 100, 0xFF, 0, {}}; }, ""},
      {"network Sys ID 100",
       [](Site& s) { s.networkLinks[5] = NetworkLinkEntry{40, 1, 2, 3, 100, 0x100, 0, {}}; },
       "NETWORK LIST, RTU 40, System Id 256 is out of its range (0 to 255)."},
      {"a monitor's port past a byte", [](Site& s) { s.inactivityMonitors[0] = InactivityMonitorEntry{256, 10, 0}; },
       "INACTIVITY MONITORS, Port 256, Target Port 256 is out of its range (0 to 255)."},
      {"paging via 1 and every wait 1", [](Site& s) { Paging(s, 1); }, ""},
      {"paging via 0", [](Site& s) { Paging(s, 0); },
       "PAGER, RTU 250, Via 0 is out of its range (1 to 255)."},
      {"paging with a wait 0",
       [](Site& s) {
         // This has to come first: it sets all waits to 1 and would undo the 0 below.
         Paging(s, 1);
         // Sequences are printed from 1, so index 1 is named as Sequence 2. The message does not
         // tell which call within the sequence holds the 0.
         s.pagerConfig.sequences[1][2].waitMinutes = 0;
       },
       "PAGER, Sequence 2, Wait 0 is out of its range (1 to 255)."},
      {"no pager type, via and waits 0", [](Site& s) { s.networkLinks[0] = NetworkLinkEntry{kPagerRtu, 0, 0, 0, 0, 0xAE, 0, {}}; },
       ""},
      {"event logs 9999 kB", [](Site& s) { s.memoryConfig.eventLogSize = 9999; }, ""},
      {"event logs 10000 kB", [](Site& s) { s.memoryConfig.eventLogSize = 10000; },
       "MEMORY, Event Logs 10000 is out of its range (0 to 9999)."},
      {"network blocks past it, the speed bit apart",
       [](Site& s) { s.memoryConfig.networkSize = MemoryConfig::kFlagBit | 10000; },
       "MEMORY, Network Reg Blocks 10000 is out of its range (0 to 9999)."},
  };
  // In the last row kFlagBit is set together with 10000. The flag is left out of the comparison
  // and of the message, which shows a plain 10000.
  Check(cases);
}

// Opening a site names every value out of its range, not only the first.
TEST(SiteValueRanges, EveryValueOutOfItsRangeIsListed) {
  auto site = std::make_unique<Site>();
  site->SetNewSiteDefaults();
  site->commsPriority = 3;
  site->ports[1] = PortRecord{94, 0, kPortTypeEther, 0, 5, 601};
  // Two of this record's values are wrong, 15 and 7. The destination 65535 is the end of its range
  // and must stay out of the list.
  ModemPort(*site, kPortTypeSsRadio, {0, 0, 15, 65535, 7, "AT"});
  // Comparing the whole vector also fixes the order: the system value, the port list, then the
  // modem settings, with the vendor id ahead of the hopping pattern inside one record. A missing
  // or an additional entry fails.
  EXPECT_EQ(SiteValuesOutOfRange(*site),
            (std::vector<std::string>{"COMMS PRIORITY 3 is out of its range (0 to 2).",
                                      "PORT LIST, Port 2, Timeout (secs) 601 is out of its range (0 to 600).",
                                      "MODEM SETTINGS, Port 3, Vendor Id 15 is out of its range (16 to 32767).",
                                      "MODEM SETTINGS, Port 3, Hopping Pattern 7 is out of its range (0 to 6)."}));
}

// Runs the rows independently: a failed expectation does not stop the loop, and the trace puts the
// row's description into the failure text.
void Check(std::span<const RangeCase> cases) {
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh site for each row keeps one row's change from reaching the next. The defaults go in
    // before the change, and the row named "a new site" shows that they cause no message
    // themselves.
    auto site = std::make_unique<Site>();
    site->SetNewSiteDefaults();
    c.set(*site);
    EXPECT_EQ(SiteValueOutOfRange(*site), c.named);
  }
}

}  // namespace
