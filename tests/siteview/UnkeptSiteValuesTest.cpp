// What a site file cannot keep of a site, found value by value: sites with
// values drawn at random, now one value changed, now all of them, are saved
// and opened again. Whatever an open gives back differently has been named,
// and once the site has taken what its file keeps, a save and an open give
// back every value.
#include "siteview/UnkeptSiteValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "TempFolder.h"
#include "site/KorvaneSiteDocument.h"
#include "site/SiteFileReading.h"
#include "site/TextField.h"
#include "siteview/DownloadModuleBlocks.h"

using namespace Korvane32;

namespace {

using Site = korvaneSiteDocument;

// Draws values for a site's fields; each field is drawn only with the chance
// given, so that a site can differ from another in a single value.
class Draw {
 public:
  Draw(unsigned seed, double chance) : random(seed), chance(chance) {}

  template <typename T>
  void Number(T& field, long long low, long long high) {
    if (!Hit()) return;
    field = static_cast<T>(std::uniform_int_distribution<long long>(low, high)(random));
  }
  // Small values most of the time, the whole range of the field now and then.
  template <typename T>
  void Number(T& field) {
    if (Coin()) {
      Number(field, 0, 300);
    } else {
      Number(field, static_cast<long long>(std::numeric_limits<T>::min()),
             static_cast<long long>(std::numeric_limits<T>::max()));
    }
  }
  // Plain characters with those a file line has trouble with among them.
  template <std::size_t N>
  void Text(char (&field)[N]) {
    if (!Hit()) return;
    static constexpr char kCharacters[] = "a1 9.#R,-=[]\t\xe9";
    static constexpr char kLineEnds[] = "\r\n";
    std::string text;
    const int length = std::uniform_int_distribution<int>(0, static_cast<int>(N) - 1)(random);
    for (int i = 0; i < length; ++i) {
      const bool lineEnd = std::uniform_int_distribution<int>(0, 40)(random) == 0;
      text += lineEnd ? kLineEnds[Below(2)] : kCharacters[Below(sizeof kCharacters - 1)];
    }
    CopyField(field, text);
  }
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
  bool Coin() { return Below(2) == 0; }

 private:
  bool Hit() { return std::uniform_real_distribution<double>(0, 1)(random) < chance; }

  std::mt19937 random;
  double chance;
};

void DrawPorts(Draw& d, Site& site) {
  for (int i = 0; i < kPortCount; ++i) {
    PortRecord& port = site.ports[i];
    d.Number(port.portType, 0, 30);
    if (d.Coin()) d.Number(port.portType, kPortUnused, kPortUnused);
    d.Number(port.moduleCode);
    d.Number(port.slot);
    d.Number(port.baudRate);
    d.Number(port.preTxMs);
    d.Number(port.postTxMs);
    d.Number(port.protocol, 0, 40);
    for (std::uint8_t& option : port.protocolOptions) d.Number(option, 0, 12);
    d.Number(port.securityLevel, 0, 9);
    EthernetPortConfig& ethernet = site.ethernetConfigs[i];
    const int ethernetPort = d.Coin() ? i : kSideRecordUnused;
    d.Number(ethernet.port, ethernetPort, ethernetPort);
    d.Text(ethernet.ipAddress);
    d.Text(ethernet.gateway);
    d.Text(ethernet.subnetMask);
    d.Number(ethernet.ipType, 0, 5);
    PortModemConfig& modem = site.portModemConfigs[i];
    const int modemPort = d.Coin() ? i : kSideRecordUnused;
    d.Number(modem.port, modemPort, modemPort);
    d.Number(modem.value1);
    d.Number(modem.value2);
    d.Number(modem.value3);
    d.Number(modem.value4);
    d.Text(modem.initString);
    TmrPortConfig& tmr = site.tmrPortConfigs[i];
    const int tmrPort = d.Coin() ? i : kSideRecordUnused;
    d.Number(tmr.port, tmrPort, tmrPort);
    d.Number(tmr.inactivity);
    d.Number(tmr.hangUp);
  }
}

void DrawLists(Draw& d, Site& site) {
  for (int n = 0; n < 12; ++n) {
    NetworkLinkEntry& link = site.networkLinks[d.Below(kNetworkLinkCount)];
    d.Number(link.targetRtu);
    d.Number(link.direct, 0, 9);
    d.Number(link.portOrVia);
    d.Number(link.retries);
    d.Number(link.timeoutMs);
    d.Number(link.systemId, 0, 0x1FFFF);
    d.Number(link.ctcss, 0, 0x3FF);
    for (std::uint8_t& octet : link.ipAddress) d.Number(octet);
  }
  for (InactivityMonitorEntry& monitor : site.inactivityMonitors) {
    d.Number(monitor.port, 0, 20);
    d.Number(monitor.time);
    d.Number(monitor.units, 0, 4);
  }
  for (int n = 0; n < 8; ++n) {
    PhoneDirectoryEntry& entry = site.phoneDirectory[d.Below(kPhoneDirectorySize)];
    d.Number(entry.rtu);
    d.Text(entry.primary);
    d.Text(entry.secondary);
  }
  for (int n = 0; n < 4; ++n) {
    TmrDirectoryEntry& entry = site.tmrDirectory[d.Below(kTmrDirectorySize)];
    d.Number(entry.rtu);
    d.Number(entry.prefix);
    d.Number(entry.identity);
  }
  static constexpr int kTypes[] = {0, 1, 7, 9, 10, 19, 29, 30, 95, 200};
  d.Number(site.ioModuleCount, 0, 8);
  for (int i = 0; i < 8; ++i) {
    IOModuleRecord& module = site.ioModules[i];
    d.Number(module.slot, 0, 70);
    const int type = kTypes[d.Below(static_cast<int>(std::size(kTypes)))];
    d.Number(module.moduleType, type, type);
    d.Number(module.scanPriority, 0, 5);
    for (std::uint8_t& p : module.params) d.Number(p);
  }
}

void DrawRest(Draw& d, Site& site) {
  d.Text(site.siteName);
  d.Text(site.description);
  d.Number(site.siteAddress, -5, 300);
  d.Number(site.systemId, 0, 0x1FFFF);
  for (int* field : {&site.commsPriority, &site.commsRetries, &site.commsTimeout, &site.quietBeforeTx,
                     &site.updateRegBlocks, &site.updateHwBlocks, &site.statusRegister, &site.dnp3BaseRegister})
    d.Number(*field);
  d.Number(site.rtuType, 0, 12);
  d.Number(site.ioScanInterval);
  for (unsigned& value : site.powerSaving) d.Number(value);
  for (int w = 0; w < MemoryConfig::kWordCount; ++w) d.Number(site.memoryConfig.Word(w));
  PagerConfig& pager = site.pagerConfig;
  d.Number(pager.pagerType, 0, 12);
  d.Number(pager.routing);
  d.Number(pager.via);
  d.Text(pager.phone);
  d.Text(pager.password);
  for (auto& number : pager.numbers) d.Text(number);
  for (auto& sequence : pager.sequences)
    for (PagerCall& call : sequence) {
      d.Text(call.group);
      d.Number(call.waitMinutes);
    }
}

void DrawSite(Draw& d, Site& site) {
  DrawPorts(d, site);
  DrawLists(d, site);
  DrawRest(d, site);
}

// ---- The values a site file has a place for, compared one by one. ----
class Differences {
 public:
  template <typename T>
  void Value(const std::string& name, const T& a, const T& b) {
    if (!(a == b)) names.push_back(name);
  }
  template <std::size_t N>
  void Text(const std::string& name, const char (&a)[N], const char (&b)[N]) {
    if (FieldText(a) != FieldText(b)) names.push_back(name);
  }
  std::vector<std::string> names;
};

// The entries in use of a list, in order.
template <typename Entry, std::size_t N, typename InUse>
std::vector<const Entry*> InUseEntries(const Entry (&entries)[N], InUse inUse) {
  std::vector<const Entry*> used;
  for (const Entry& entry : entries)
    if (inUse(entry)) used.push_back(&entry);
  return used;
}

void CompareTop(Differences& d, const Site& a, const Site& b) {
  d.Text("siteName", a.siteName, b.siteName);
  d.Text("description", a.description, b.description);
  for (const auto member : {&Site::siteAddress, &Site::systemId, &Site::commsPriority, &Site::commsRetries,
                            &Site::commsTimeout, &Site::quietBeforeTx, &Site::updateRegBlocks, &Site::updateHwBlocks,
                            &Site::statusRegister, &Site::dnp3BaseRegister, &Site::rtuType})
    d.Value("a system value", a.*member, b.*member);
  d.Value("ioScanInterval", a.ioScanInterval, b.ioScanInterval);
  for (int i = 0; i < 3; ++i) d.Value("powerSaving", a.powerSaving[i], b.powerSaving[i]);
  const MemoryConfig& m = a.memoryConfig;
  const MemoryConfig& n = b.memoryConfig;
  const auto flag = [](std::int32_t word) { return (word & MemoryConfig::kFlagBit) != 0; };
  d.Value("eventLogSize", m.eventLogSize, n.eventLogSize);
  d.Value("eventLogStart flag", flag(m.eventLogStart), flag(n.eventLogStart));
  d.Value("logicSize", m.logicSize, n.logicSize);
  d.Value("networkSize", m.networkSize, n.networkSize);
  d.Value("imageSize", m.imageSize, n.imageSize);
  d.Value("imageStart flag", flag(m.imageStart), flag(n.imageStart));
  d.Value("driversSize", m.driversSize, n.driversSize);
  d.Value("source files", m.sourceSize != 0, n.sourceSize != 0);
}

void ComparePorts(Differences& d, const Site& a, const Site& b) {
  for (int i = 0; i < kPortCount; ++i) {
    const PortRecord& p = a.ports[i];
    const PortRecord& q = b.ports[i];
    const std::string port = "port " + std::to_string(i) + " ";
    d.Value(port + "type", p.portType, q.portType);
    if (p.portType == kPortUnused || q.portType == kPortUnused) continue;
    d.Value(port + "module", p.moduleCode, q.moduleCode);
    d.Value(port + "slot", p.slot, q.slot);
    d.Value(port + "baud", p.baudRate, q.baudRate);
    d.Value(port + "pre", p.preTxMs, q.preTxMs);
    d.Value(port + "post", p.postTxMs, q.postTxMs);
    d.Value(port + "protocol", p.protocol, q.protocol);
    for (int o = 0; o < 4; ++o) d.Value(port + "option", p.protocolOptions[o], q.protocolOptions[o]);
    d.Value(port + "access", p.securityLevel, q.securityLevel);
    const EthernetPortConfig& e = a.ethernetConfigs[i];
    const EthernetPortConfig& f = b.ethernetConfigs[i];
    d.Value(port + "ethernet", e.port, f.port);
    if (e.port == kSideRecordUnused || f.port == kSideRecordUnused) continue;
    d.Text(port + "ip", e.ipAddress, f.ipAddress);
    d.Text(port + "gateway", e.gateway, f.gateway);
    d.Text(port + "mask", e.subnetMask, f.subnetMask);
    d.Value(port + "ip type", e.ipType, f.ipType);
  }
  for (int i = 0; i < kPortCount; ++i) {
    const PortModemConfig& m = a.portModemConfigs[i];
    const PortModemConfig& n = b.portModemConfigs[i];
    d.Value("modem port", m.port, n.port);
    if (m.port == kSideRecordUnused || n.port == kSideRecordUnused) continue;
    for (const auto value : {&PortModemConfig::value1, &PortModemConfig::value2, &PortModemConfig::value3,
                             &PortModemConfig::value4})
      d.Value("modem value", m.*value, n.*value);
    d.Text("init string", m.initString, n.initString);
    const TmrPortConfig& t = a.tmrPortConfigs[i];
    const TmrPortConfig& u = b.tmrPortConfigs[i];
    d.Value("tmr port", t.port, u.port);
    if (t.port == kSideRecordUnused || u.port == kSideRecordUnused) continue;
    d.Value("tmr inactivity", t.inactivity, u.inactivity);
    d.Value("tmr hang up", t.hangUp, u.hangUp);
  }
}

void CompareLists(Differences& d, const Site& a, const Site& b) {
  const auto links = [](const Site& s) {
    return InUseEntries(s.networkLinks, [](const NetworkLinkEntry& l) { return l.targetRtu != 0; });
  };
  const auto la = links(a);
  const auto lb = links(b);
  d.Value("links", la.size(), lb.size());
  for (std::size_t i = 0; i < std::min(la.size(), lb.size()); ++i) {
    const NetworkLinkEntry& l = *la[i];
    const NetworkLinkEntry& m = *lb[i];
    d.Value("link", std::tie(l.targetRtu, l.direct, l.portOrVia, l.retries, l.timeoutMs, l.systemId, l.ctcss),
            std::tie(m.targetRtu, m.direct, m.portOrVia, m.retries, m.timeoutMs, m.systemId, m.ctcss));
    d.Value("link ip", std::equal(l.ipAddress, l.ipAddress + 4, m.ipAddress), true);
  }
  const auto monitors = [](const Site& s) {
    return InUseEntries(s.inactivityMonitors, [](const InactivityMonitorEntry& e) { return e.port != 0; });
  };
  const auto ma = monitors(a);
  const auto mb = monitors(b);
  d.Value("monitors", ma.size(), mb.size());
  for (std::size_t i = 0; i < std::min(ma.size(), mb.size()); ++i)
    d.Value("monitor", std::tie(ma[i]->port, ma[i]->time, ma[i]->units), std::tie(mb[i]->port, mb[i]->time, mb[i]->units));
  const auto phones = [](const Site& s) {
    return InUseEntries(s.phoneDirectory, [](const PhoneDirectoryEntry& e) { return e.rtu != 0; });
  };
  const auto pa = phones(a);
  const auto pb = phones(b);
  d.Value("phones", pa.size(), pb.size());
  for (std::size_t i = 0; i < std::min(pa.size(), pb.size()); ++i) {
    d.Value("phone rtu", pa[i]->rtu, pb[i]->rtu);
    d.Text("primary", pa[i]->primary, pb[i]->primary);
    d.Text("secondary", pa[i]->secondary, pb[i]->secondary);
  }
  const auto tmrs = [](const Site& s) {
    return InUseEntries(s.tmrDirectory, [](const TmrDirectoryEntry& e) { return e.rtu != 0; });
  };
  const auto ta = tmrs(a);
  const auto tb = tmrs(b);
  d.Value("tmr entries", ta.size(), tb.size());
  for (std::size_t i = 0; i < std::min(ta.size(), tb.size()); ++i)
    d.Value("tmr entry", std::tie(ta[i]->rtu, ta[i]->prefix, ta[i]->identity),
            std::tie(tb[i]->rtu, tb[i]->prefix, tb[i]->identity));
}

void CompareModulesAndPager(Differences& d, const Site& a, const Site& b) {
  d.Value("module count", a.ioModuleCount, b.ioModuleCount);
  for (int i = 0; i < std::min(a.ioModuleCount, b.ioModuleCount); ++i) {
    const IOModuleRecord& m = a.ioModules[i];
    const IOModuleRecord& n = b.ioModules[i];
    d.Value("module", std::tie(m.slot, m.moduleType, m.scanPriority), std::tie(n.slot, n.moduleType, n.scanPriority));
    // The bytes a download sends.
    if (HasParameterWords(m.moduleType))
      d.Value("module parameters", std::equal(m.params, m.params + 20, n.params), true);
  }
  const PagerConfig& p = a.pagerConfig;
  const PagerConfig& q = b.pagerConfig;
  // Without a pager there are no pager settings to keep.
  d.Value("pager type", p.pagerType, q.pagerType);
  if (p.pagerType == 0 || q.pagerType == 0) return;
  d.Value("pager", std::tie(p.routing, p.via), std::tie(q.routing, q.via));
  d.Text("pager phone", p.phone, q.phone);
  d.Text("pager password", p.password, q.password);
  for (int n = 0; n < kPagerNumberCount; ++n) d.Text("pager number", p.numbers[n], q.numbers[n]);
  for (int s = 0; s < kPagerSequenceCount; ++s)
    for (int c = 0; c < kPagerCallsPerSequence; ++c) {
      d.Text("pager group", p.sequences[s][c].group, q.sequences[s][c].group);
      d.Value("pager wait", p.sequences[s][c].waitMinutes, q.sequences[s][c].waitMinutes);
    }
}

std::vector<std::string> FileValuesThatDiffer(const Site& a, const Site& b) {
  Differences d;
  CompareTop(d, a, b);
  ComparePorts(d, a, b);
  CompareLists(d, a, b);
  CompareModulesAndPager(d, a, b);
  return d.names;
}

// A new site with `draw` applied, its side settings of other kinds of port
// dropped (an open drops them, and they are never named).
std::unique_ptr<Site> DrawnSite(Draw& draw, const Site* from = nullptr) {
  auto site = from ? std::make_unique<Site>(*from) : std::make_unique<Site>();
  if (!from) site->SetNewSiteDefaults();
  DrawSite(draw, *site);
  SiteFileReading::DropSideRecordsOfOtherPorts(*site);
  return site;
}

class UnkeptSiteValues : public ::testing::Test {
 protected:
  // Checks the site: what is named is what a save and an open change, and
  // after taking what its file keeps it is saved and opened unchanged.
  void Check(const Site& site, const std::string& trace) {
    SCOPED_TRACE(trace);
    const std::vector<UnkeptValue> named = ValuesTheSiteFileCannotKeep(site);
    auto taken = std::make_unique<Site>(site);
    TakeWhatTheSiteFileKeeps(*taken);
    const std::vector<std::string> changed = FileValuesThatDiffer(site, *taken);
    EXPECT_EQ(named.empty(), changed.empty()) << (changed.empty() ? "" : changed[0]) << " / "
                                              << (named.empty() ? "" : UnkeptValueLine(named[0]));
    ++(named.empty() ? keptWhole : told);
    const std::vector<UnkeptValue> left = ValuesTheSiteFileCannotKeep(*taken);
    EXPECT_TRUE(left.empty()) << UnkeptValuesText("left:", left, "");
    taken->SetDocPath(folder / "Site.sdb");
    ASSERT_EQ(taken->SaveSiteFiles(), 0);
    auto reopened = std::make_unique<Site>();
    reopened->Open(folder / "Site.sdb");
    const std::vector<std::string> reopenedDiffer = FileValuesThatDiffer(*taken, *reopened);
    EXPECT_TRUE(reopenedDiffer.empty()) << reopenedDiffer[0];
    EXPECT_EQ(reopened->FormatSite_INIFormat(), taken->FormatSite_INIFormat());
  }

  testsupport::TempFolder folder;
  int keptWhole = 0;
  int told = 0;
};

// Sites that differ from a site the file keeps whole in one value or two:
// every value of the site is, many times, the one that differs.
TEST_F(UnkeptSiteValues, EachValueAReopenChangesAloneIsNamed) {
  Draw base(1, 1.0);
  auto kept = DrawnSite(base);
  TakeWhatTheSiteFileKeeps(*kept);
  // About 950 values are drawn for a site: one or two differ on average.
  for (unsigned seed = 1; seed <= 200; ++seed) {
    Draw one(seed, 0.0016);
    Check(*DrawnSite(one, kept.get()), "seed " + std::to_string(seed));
  }
  // Both kinds were met: values the file keeps and values it cannot.
  EXPECT_GT(keptWhole, 20);
  EXPECT_GT(told, 20);
}

// Sites with every value drawn, line ends and tabs in their texts.
TEST_F(UnkeptSiteValues, SitesDrawnWholeAreNamedAndThenKept) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    Draw all(seed, 1.0);
    Check(*DrawnSite(all), "seed " + std::to_string(seed));
  }
}

}  // namespace
