/*
 * Holds the numbers of a site against the ranges in FieldRanges and turns each one outside its
 * range into a line of text. SiteValuesOutOfRange starts with the lines of the system parameters
 * and passes the same vector through the Check functions, which append to it, so the order of
 * those calls is the order of the lines. The other two functions on a whole site build on that
 * list: one takes its first line, the other logs it and shows it in a message box. The site itself
 * is only read.
 */
#include "siteview/SiteValueRanges.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "config/tables/PortTables.h"
#include "site/KorvaneSiteDocument.h"
#include "platform/MessageBox.h"
#include "shell/ProgramLogger.h"
#include "siteview/RtuParameterItems.h"
#include "siteview/UnkeptSiteValues.h"

namespace Korvane32 {

namespace {

using Lines = std::vector<std::string>;

// One entry of a list: its values are named "LIST, Entry n, Field".
class Entry {
 public:
  // Keeps a reference to the caller's vector, so an Entry must not outlive it. List "PORT LIST",
  // kind "Port" and number 3 give the prefix "PORT LIST, Port 3, ", to which Check adds the label
  // of the range.
  Entry(Lines& lines, const char* list, const char* kind, int number)
      : lines(lines), where(std::string(list) + ", " + kind + " " + std::to_string(number) + ", ") {}
  // Takes a long long so that signed fields and unsigned 32-bit words alike arrive with their
  // value unchanged.
  void Check(long long value, const FieldRange& range) {
    if (!range.Holds(value)) lines.push_back(OutOfRangeLine(where + range.label, value, range));
  }

 private:
  Lines& lines;
  std::string where;
};

void CheckPorts(const korvaneSiteDocument& site, Lines& lines) {
  for (int i = 0; i < kPortCount; ++i) {
    const PortRecord& port = site.ports[i];
    // An unused port is skipped whole, so delays still standing in its record raise no line.
    if (port.portType == kPortUnused) continue;
    const FieldRanges::PortDelays delays = FieldRanges::PortDelaysOf(port.portType == kPortTypeEther);
    Entry entry(lines, "PORT LIST", "Port", i + 1);
    entry.Check(port.preTxMs, delays.pre);
    entry.Check(port.postTxMs, delays.post);
  }
}

void CheckMonitors(const korvaneSiteDocument& site, Lines& lines) {
  for (const InactivityMonitorEntry& monitor : site.inactivityMonitors) {
    // Port 0 marks a free entry. The port is stored counting from 1 here, so it is named as it
    // stands, unlike the modem and TMR records below, which count from 0.
    if (monitor.port == 0) continue;
    Entry entry(lines, "INACTIVITY MONITORS", "Port", monitor.port);
    entry.Check(monitor.port, FieldRanges::kTargetPort);
    // The limits of the time depend on the units chosen with it, so the two must be read together.
    entry.Check(monitor.time, FieldRanges::InactivityTimeRange(monitor.units));
  }
}

void CheckNetworkLinks(const korvaneSiteDocument& site, Lines& lines) {
  for (const NetworkLinkEntry& link : site.networkLinks) {
    if (link.targetRtu == 0) continue;
    Entry entry(lines, "NETWORK LIST", "RTU", link.targetRtu);
    entry.Check(link.systemId, FieldRanges::kNetSystemId);
    entry.Check(link.timeoutMs, FieldRanges::kNetTimeout);
  }
}

// A ZN-31 radio port keeps its frequencies as channels above the band's base.
long long Hertz(std::uint32_t channel) {
  // The channel is widened to 64 bits before the multiplication, so a channel far too high comes
  // out as a frequency far too high and does not wrap round in 32 bits.
  return FieldRanges::kZn31BaseHz + static_cast<long long>(channel) * FieldRanges::kZn31ChannelHz;
}

// The fields of a modem record by the settings dialog of its port's type;
// a type with none is held to what the items carry.
void CheckModem(const PortModemConfig& modem, std::uint8_t portType, Entry& entry) {
  using namespace FieldRanges;
  // The same four words mean different things by port type: value1 is an attenuation on a radio or
  // Pline port, a number of retries on a dialling one and a detect level on a Y2Ffsk one.
  switch (portType) {
    case kPortTypeRadio: case kPortTypePline:
      entry.Check(modem.value1, kAttenuation);
      return;
    case kPortTypePstn: case kPortTypeGprs: case kPortTypeGprs2:
      entry.Check(modem.value1, kDialRetries);
      entry.Check(modem.value2, kDialTimeout);
      entry.Check(modem.value3, kOnLineInactivity);
      entry.Check(modem.value4, kHangUpAfter);
      return;
    case kPortTypeY2Ffsk:
      // The channels are turned into hertz first, so the range and the message both speak of
      // frequencies.
      entry.Check(Hertz(modem.value3), kRxFrequency);
      entry.Check(Hertz(modem.value2), kTxFrequency);
      entry.Check(modem.value1, kDetectLevel);
      return;
    case kPortTypeSsRadio:
      entry.Check(modem.value2, kVendorId);
      entry.Check(modem.value3, kDestination);
      entry.Check(modem.value4, kHopping);
      return;
    default: break;
  }
  int n = 0;
  // The range borrows its label from `field`, which therefore has to live until Check has
  // returned.
  for (const std::uint32_t value : {modem.value1, modem.value2, modem.value3, modem.value4}) {
    const std::string field = "value " + std::to_string(++n);
    entry.Check(value, {field.c_str(), 0, kWord});
  }
}

void CheckModems(const korvaneSiteDocument& site, Lines& lines) {
  for (const PortModemConfig& modem : site.portModemConfigs) {
    if (modem.port == kSideRecordUnused) continue;
    Entry entry(lines, "MODEM SETTINGS", "Port", modem.port + 1);
    // The bound is tested before the port is used as an index. A record naming a port the site
    // does not have counts as unused and falls to the plain word check.
    CheckModem(modem, modem.port < kPortCount ? site.ports[modem.port].portType : kPortUnused, entry);
  }
}

void CheckTmr(const korvaneSiteDocument& site, Lines& lines) {
  for (const TmrPortConfig& port : site.tmrPortConfigs) {
    if (port.port == kSideRecordUnused) continue;
    Entry entry(lines, "TMR CONFIGURATION", "Port", port.port + 1);
    entry.Check(port.inactivity, FieldRanges::kOnLineInactivity);
    entry.Check(port.hangUp, FieldRanges::kHangUpAfter);
  }
  for (const TmrDirectoryEntry& directory : site.tmrDirectory) {
    if (directory.rtu == 0) continue;
    Entry(lines, "TMR DIRECTORY", "RTU", directory.rtu).Check(directory.identity, FieldRanges::kTmrIdentity);
  }
}

// With a pager type chosen the pager's route (the RTU 250 network entry) and
// every wait are at least 1.
void CheckPager(const korvaneSiteDocument& site, Lines& lines) {
  const PagerConfig& pager = site.pagerConfig;
  if (pager.pagerType == 0) return;
  // Only the first network entry for the pager's RTU is looked at; without such an entry the route
  // gives no line.
  for (const NetworkLinkEntry& link : site.networkLinks)
    if (link.targetRtu == kPagerRtu) {
      Entry(lines, "PAGER", "RTU", kPagerRtu).Check(link.portOrVia, FieldRanges::kPagerVia);
      break;
    }
  for (int sequence = 0; sequence < kPagerSequenceCount; ++sequence) {
    Entry entry(lines, "PAGER", "Sequence", sequence + 1);
    // The calls of one sequence share its name, so a line tells the sequence but not which call.
    for (const PagerCall& call : pager.sequences[sequence]) entry.Check(call.waitMinutes, FieldRanges::kPagerWait);
  }
}

void CheckMemory(const korvaneSiteDocument& site, Lines& lines) {
  const MemoryConfig& memory = site.memoryConfig;
  // The pairs hold references to the ranges, not copies. networkSize is masked because the word
  // also carries a flag, and a set flag would make a good size look out of range.
  const std::pair<std::int32_t, const FieldRange&> sizes[] = {
      {memory.eventLogSize, FieldRanges::kEventLogs},
      {memory.logicSize, FieldRanges::kCompiledLogic},
      {memory.networkSize & MemoryConfig::kSizeMask, FieldRanges::kNetworkBlocks},
      {memory.imageSize, FieldRanges::kImageBuffer},
      {memory.driversSize, FieldRanges::kFirmwareDrivers},
  };
  for (const auto& [size, range] : sizes)
    if (!range.Holds(size)) lines.push_back(OutOfRangeLine(std::string("MEMORY, ") + range.label, size, range));
}

}  // namespace

std::string OutOfRangeLine(std::string_view name, long long value, const FieldRange& range) {
  return std::string(name) + " " + std::to_string(value) + " is out of its range (" + std::to_string(range.lowest) +
         " to " + std::to_string(range.highest) + ").";
}

std::vector<std::string> SiteValuesOutOfRange(const korvaneSiteDocument& site) {
  // The first line found is the one a download stops with, so moving a call here changes which
  // value the user is told of.
  Lines lines = SystemValuesOutOfRange(site);
  CheckMemory(site, lines);
  CheckPorts(site, lines);
  CheckMonitors(site, lines);
  CheckNetworkLinks(site, lines);
  CheckModems(site, lines);
  CheckTmr(site, lines);
  CheckPager(site, lines);
  return lines;
}

std::string SiteValueOutOfRange(const korvaneSiteDocument& site) {
  const Lines lines = SiteValuesOutOfRange(site);
  return lines.empty() ? std::string() : lines.front();
}

void TellValuesOutOfRange(const korvaneSiteDocument& site) {
  const Lines lines = SiteValuesOutOfRange(site);
  if (lines.empty()) return;
  // The box may name only the first lines and leave the full list to its details; the log below
  // gets every line.
  const UnkeptValuesBox box =
      LinesInBox("The site holds values out of their ranges:", lines,
                 "They are kept as they are; a configuration download sends nothing until they are mended.");
  for (const std::string& line : lines) KLOG_WARN("Open site: " << line);
  platform::MessageBox(box.text, site.GetTitle(), platform::MB_OK | platform::MB_ICONWARNING, box.details);
}

}  // namespace Korvane32
