// What a configuration download refuses to send of a site: a value a site
// file may hold past what its item carries, named by its list, its entry and
// its field; the same value in an entry the download does not send is not
// looked at.
#include "siteview/SiteValueRanges.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "site/KorvaneSiteDocument.h"

using namespace Korvane32;

namespace {

using Site = korvaneSiteDocument;

struct RangeCase {
  const char* what;
  void (*set)(Site&);
  std::string named;  // empty: nothing named
};

TEST(SiteValueRanges, TheFirstValuePastWhatItsItemCarriesIsNamed) {
  const RangeCase cases[] = {
      {"a new site", [](Site&) {}, ""},
      {"comms priority 3", [](Site& s) { s.commsPriority = 3; }, "COMMS PRIORITY 3 is out of its range (0 to 2)."},
      {"pre Tx at its end",
       [](Site& s) {
         s.ports[0].portType = 1;
         s.ports[0].preTxMs = 65535;
       },
       ""},
      {"pre Tx past it",
       [](Site& s) {
         s.ports[0].portType = 1;
         s.ports[0].preTxMs = 65536;
       },
       "PORT LIST, Port 1, Pre Tx 65536 is out of its range (0 to 65535)."},
      {"post Tx of an unused port", [](Site& s) { s.ports[3].postTxMs = 70000; }, ""},
      {"post Tx of port 4",
       [](Site& s) {
         s.ports[3].portType = 1;
         s.ports[3].postTxMs = 70000;
       },
       "PORT LIST, Port 4, Post Tx 70000 is out of its range (0 to 65535)."},
      {"an hour's monitor at its end",
       [](Site& s) { s.inactivityMonitors[0] = InactivityMonitorEntry{2, 4294967295u / 3600, 2}; }, ""},
      {"an hour's monitor past it",
       [](Site& s) { s.inactivityMonitors[0] = InactivityMonitorEntry{2, 4294967295u / 3600 + 1, 2}; },
       "INACTIVITY MONITORS, Port 2, Time 1193047 is out of its range (0 to 1193046)."},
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
         s.commsRetries = 256;
         s.tmrDirectory[0] = TmrDirectoryEntry{9, 1, {}, 65536};
       },
       "COMMS RETRIES 256 is out of its range (0 to 255)."},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto site = std::make_unique<Site>();
    site->SetNewSiteDefaults();
    c.set(*site);
    EXPECT_EQ(SiteValueOutOfRange(*site), c.named);
  }
}

}  // namespace
