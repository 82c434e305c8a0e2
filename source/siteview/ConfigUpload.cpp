/*
 * Reads an RTU's configuration and writes it straight into the site, step by step. The command
 * asks for the RTU and takes its status, which settles firmware, type and options for the steps'
 * own version checks; UploadSteps then runs them in an order later steps rely on. Requests share
 * one `reply` buffer, so each step decodes its reply before the next request goes out. There is no
 * rollback: after Abort the site keeps what was read so far, while a read ignored in Run is
 * remembered for the closing message.
 */
#include "siteview/ConfigUpload.h"

#include <algorithm>
#include <string_view>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "comms/FunctionCode.h"
#include "comms/KorvaneV2Comms.h"
#include "comms/RtuStatus.h"
#include "comms/TransferGuard.h"
#include "config/ConfigDialogModel.h"
#include "config/tables/CtcssToneTable.h"
#include "config/tables/PagerTables.h"
#include "platform/EventPump.h"
#include "platform/MessageBox.h"
#include "platform/Prompter.h"
#include "shell/ProgramLogger.h"
#include "site/KorvaneSiteDocument.h"
#include "site/SiteFileReading.h"
#include "site/TextField.h"
#include "siteview/DownloadDirectoryBlocks.h"
#include "siteview/RtuParameterItems.h"
#include "shell/TypedNumber.h"
#include "siteview/UnkeptSiteValues.h"

namespace Korvane32 {

namespace {

constexpr int kCurrentStatusFirmware = 0x29B;
// 879 is 0x36F, or 1.36f in the notation of ConfigDownloadContext. The test is "greater than", so
// 1.36f itself still counts as having the old table.
constexpr int kNewModuleTableFirmware = 879;
// 604 is 0x25C, or 1.25c. Below it the phone directory and the modem settings are cleared but not
// asked for.
constexpr int kDirectoryFirmware = 604;
// 927 is 0x39F, or 1.39f. The limit holds for RTU type 2; type 9 is asked at any version.
constexpr int kEthernetRequestFirmware = 927;
constexpr std::uint16_t kPagingOption = 0x0400;
constexpr int kAckWaitMs = 200;
constexpr int kMaxRtuNumber = 255;
constexpr std::uint8_t kPortTypeSsRadio = 21;

// First block numbers of the tables; a step adds its block index. The module table runs from 0x28
// to 0x2F on older firmware and to 0x37 on newer, the network table from 0xC0 to 0xDF.
constexpr std::uint8_t kModuleBlocks = 0x28;
constexpr std::uint8_t kPortBlocks = 0xA0;
constexpr std::uint8_t kNetworkBlocks = 0xC0;
constexpr std::uint8_t kInactivityBlock = 0x88;
constexpr std::uint16_t kNetworkRadioTable = 0x3800;

constexpr UploadFailure kParametersFailure{"Comms failure uploading RTU parameters.",
                                           "UploadConfig: Comms failure uploading RTU parameters."};
constexpr UploadFailure kOldModulesFailure{"Comms failure uploading IO Module config.",
                                           "Upload Config: Comms failure uploading IO Module config."};
constexpr UploadFailure kModulesFailure{"Comms failure uploading I/O Module config.",
                                        "Upload Config: Comms failure uploading I/O Module config."};
constexpr UploadFailure kPortsFailure{"Comms failure uploading port parameters.",
                                      "Upload Config: Comms failure uploading port parameters."};
constexpr UploadFailure kNetworkFailure{"Comms failure uploading network parameters.",
                                        "Upload Config: Comms failure uploading network parameters."};
constexpr UploadFailure kNetworkDetailsFailure{"Comms failure uploading network retry number.",
                                               "UploadConfig: Comms failure uploading network retry number."};
constexpr UploadFailure kInactivityFailure{"Comms failure uploading inactivity monitor.",
                                           "UploadConfig: Comms failure uploading inactivity monitor."};
constexpr char kMemoryFailure[] = "Could not upload memory configuration parameters.";
constexpr UploadFailure kPhoneFailure{"Comms failure uploading phone directory.",
                                      "UploadConfig: Comms failure uploading phone directory."};
constexpr UploadFailure kPstnFailure{"Comms failure uploading PSTN parameters.",
                                     "Upload Config: Comms failure uploading PSTN parameters."};
constexpr UploadFailure kEthernetFailure{"Comms failure uploading Ethernet parameters.",
                                         "Upload Config: Comms failure uploading Ethernet parameters."};
constexpr UploadFailure kType6EthernetFailure{"Comms failure uploading Ethernet parameters.",
                                              "UploadConfig: Comms failure uploading Ethernet parameters."};
constexpr UploadFailure kPagerFailure{"Comms failure uploading pager configuration.",
                                      "UploadConfig: Comms failure uploading pager configuration."};

// A reply frame read within the bytes it carries: data bytes end before the CRC.
class ReplyReader {
 public:
  // `end` is the index just past the last data byte: a FrameLength of 20 gives 19, where the two
  // CRC bytes begin.
  explicit ReplyReader(const std::uint8_t* frame) : frame(frame), end(FrameLength(frame) + 1 - 2) {}
  // A count of 0 at `end` itself passes, so a reply with an empty list is still well formed.
  bool Has(int at, int count) const { return at >= 0 && count >= 0 && at + count <= end; }
  // Past the data this gives 0, so a decoder may read fields that a short reply leaves out.
  std::uint8_t Byte(int at) const { return Has(at, 1) ? frame[at] : 0; }
  // High byte first; a word cut off after its first byte gets a low byte of 0.
  std::uint16_t Word(int at) const { return static_cast<std::uint16_t>(Byte(at) << 8 | Byte(at + 1)); }
  // The NUL-ended text at `at` (to the end of the data when it has no NUL);
  // `at` moves past its NUL.
  std::string Text(int& at) const {
    std::string text;
    while (at < end && frame[at] != 0) text.push_back(static_cast<char>(frame[at++]));
    // Moves on even when no NUL was found, so `at` then lies past the data and later reads give
    // empty texts or zeros.
    ++at;
    return text;
  }
  int End() const { return end; }

 private:
  const std::uint8_t* frame;
  int end;
};

// Byte 7 counts items of four bytes from byte 8 on, an address word and a value word: 14 items
// need bytes 8 to 63.
bool MultiDataFits(const std::uint8_t* frame) {
  const ReplyReader in(frame);
  return in.Has(8, 4 * in.Byte(7));
}

// Byte 9 counts words from byte 10 on: 64 words need bytes 10 to 137.
bool DataBlockFits(const std::uint8_t* frame) {
  const ReplyReader in(frame);
  return in.Has(10, 2 * in.Byte(9));
}

// Demands no more than the port number at byte 9; settings missing after it read as 0 or empty.
bool PortDeviceFits(const std::uint8_t* frame) { return ReplyReader(frame).Has(9, 1); }

// Byte 8 counts records of 14 bytes, which start at byte 9.
bool EthernetFits(const std::uint8_t* frame) {
  const ReplyReader in(frame);
  return in.Has(9, 14 * in.Byte(8));
}

// Demands the RTU number alone; either phone text may be missing and then reads as empty.
bool DirectoryFits(const std::uint8_t* frame) { return ReplyReader(frame).Has(9, 1); }

// Needs byte 7, the form of the numbers, and byte 8, the pager type.
bool PagerFits(const std::uint8_t* frame) { return ReplyReader(frame).Has(7, 2); }

// Cuts the text to size - 1 characters and fills the rest with zeros, so the field always ends in
// NUL and keeps nothing of a longer old text. `size` must be at least 1, or size - 1 would wrap
// round.
void CopyText(char* field, std::size_t size, const std::string& text) {
  const std::size_t count = std::min(text.size(), size - 1);
  std::memcpy(field, text.data(), count);
  std::memset(field + count, 0, size - count);
}

std::string DottedAddress(const std::uint8_t* bytes) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
  return text;
}

// Picks the largest unit that gives at least 1 and drops the remainder: 59 stays 59 seconds, 90
// becomes 1 minute and 7200 becomes 2 hours.
void StoreMonitorTime(InactivityMonitorEntry& monitor, std::uint32_t seconds) {
  if (seconds < 60) {
    monitor.time = seconds;
    monitor.units = 0;
  } else if (seconds < 3600) {
    monitor.time = seconds / 60;
    monitor.units = 1;
  } else {
    monitor.time = seconds / 3600;
    monitor.units = 2;
  }
}

std::int32_t CtcssFromWord(std::uint16_t value) {
  // The low byte is the tone's code and bit 0x100 the wake-up flag, added on top of the table row.
  // A code the table lacks gives row 0.
  const std::int32_t row = CtcssRowOfCode(static_cast<std::uint8_t>(value)).value_or(0);
  return row + ((value & 0x100) ? kCtcssWakeUp : 0);
}

}  // namespace

ConfigUpload::ConfigUpload(korvaneSiteDocument& site, korvaneV2Comms& comms)
    : converse([&comms](std::uint8_t* request, int len, std::uint8_t* reply) {
        return comms.ConverseWait(request, len, reply, 0);
      }),
      wait(LinkPause(comms)),
      site(site),
      comms(comms) {}

// Must run before the steps, which choose their requests by these values. The site's type is
// overwritten at once, whatever becomes of the upload.
void ConfigUpload::TakeStatus(const std::uint8_t* status) {
  constexpr int kStatusBufferSize = 256;
  firmware = FirmwareVersionWord(status[7], status[8]);
  const int kind = RtuTypeOfCpuKind(CpuKind(ReplyDataByte(status, kStatusBufferSize, 17)));
  rtuType = kind < 0 ? kRtuTypeOther : kind;
  // The place of the first option word depends on the firmware, so the version has to be decoded
  // first.
  optionWord1 = ReplyDataWord(status, kStatusBufferSize, firmware >= kCurrentStatusFirmware ? 22 : 28);
  site.rtuType = rtuType;
}

// Takes a reply as good only when the exchange succeeded, the function code is the expected one
// and `wellFormed`, if given, finds the data its count bytes promise. Decoders therefore use those
// counts without checking them again. Anything else brings the question, and Retry goes round the
// loop.
ConfigUpload::Outcome ConfigUpload::Run(RtuRequest& request, const UploadFailure& failure, int expectedReply,
                                        WellFormed wellFormed) {
  for (;;) {
    if (converse(request.Frame(), request.Length(), reply) && FrameCode(reply) == expectedReply &&
        (!wellFormed || wellFormed(reply)))
      return Outcome::kDone;
    const int answer = platform::MessageBox(
        failure.message, kUploadCaption,
        platform::MB_ABORTRETRYIGNORE | platform::MB_ICONERROR | platform::MB_TASKMODAL);
    if (answer == platform::IDABORT) {
      // Log line and idle picture are dealt with here, so a step has nothing to do on kAborted but
      // return false.
      KLOG_WARN(failure.abortLog);
      comms.gadgetNotifier.Notify(kGadgetIdle);
      return Outcome::kAborted;
    }
    if (answer == platform::IDIGNORE) {
      // The message serves as the key: ten ignored blocks of the network table leave one entry in
      // the list.
      if (std::find(ignored.begin(), ignored.end(), failure.message) == ignored.end()) ignored.push_back(failure.message);
      return Outcome::kIgnored;
    }
  }
}

// Reads one table block into `reply`. `rtuByte` is 0 for the module, port and network tables and
// the site address for the inactivity block.
ConfigUpload::Outcome ConfigUpload::RunBlock(std::uint8_t rtuByte, std::uint8_t block, const UploadFailure& failure) {
  RtuRequest request(Route(), comms.PcAddress(), GetDataBlocks::kCode);
  request.Add8(0x01);
  request.Add8(rtuByte);
  request.Add8(block);
  const Outcome outcome = Run(request, failure, SendDataBlock::kCode, DataBlockFits);
  if (outcome != Outcome::kDone) return outcome;
  // A reply with a number of its own is acknowledged under that number, and the pause keeps the
  // next request from following at once; number 0 gets no acknowledgement.
  if (const int own = OwnNumber(reply); own != 0) {
    comms.SendSimpleAck(destination, 0, own);
    wait(kAckWaitMs);
  }
  return outcome;
}

bool ConfigUpload::UploadSteps() {
  using Step = bool (ConfigUpload::*)();
  // The order matters. The parameters bring the site address that the inactivity request carries,
  // and they clear the Ethernet records that a later step fills; the network list decides which
  // links the details step asks about.
  static constexpr Step kSteps[] = {
      &ConfigUpload::UploadParameters,      &ConfigUpload::UploadIoModules,
      &ConfigUpload::UploadPorts,           &ConfigUpload::UploadNetworkList,
      &ConfigUpload::UploadNetworkDetails,  &ConfigUpload::UploadInactivityMonitors,
  };
  // The port table must be in before the PSTN step, which treats the init string by port type.
  static constexpr Step kLaterSteps[] = {
      &ConfigUpload::UploadPhoneDirectory, &ConfigUpload::UploadPstnSettings,
      &ConfigUpload::UploadEthernetSettings, &ConfigUpload::UploadPager,
  };
  for (const Step step : kSteps)
    if (!(this->*step)()) return false;
  // Stands outside the tables because it takes the partition and the RTU type as arguments.
  if (!UploadMemoryConfig(site.memoryConfig, site.rtuType)) return false;
  for (const Step step : kLaterSteps)
    if (!(this->*step)()) return false;
  return true;
}

// Step 1: the system items, read by position.
bool ConfigUpload::UploadParameters() {
  // The order of this list is the order of the values below: value(0) is item 0x00, value(6) is
  // item 0x19 and value(13) is item 0x3B. Inserting an item shifts all that follow.
  std::vector<std::uint16_t> items;
  for (const std::uint8_t item : {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x19, 0x1B, 0x1C, 0x1D, 0x33, 0x34, 0x35, 0x3B})
    items.push_back(ParameterItem(item));
  // The Ethernet items go at the end, so positions 0 to 13 mean the same with and without them.
  const bool ethernet = EthernetItemsApply(rtuType, firmware);
  if (ethernet)
    for (const std::uint8_t item : {0x41, 0x42, 0x4B, 0x4C, 0x4D, 0x4E}) items.push_back(ParameterItem(item));
  RtuRequest request = BuildGetMultiData(Route(), comms.PcAddress(), items);
  const Outcome outcome = Run(request, kParametersFailure, SendMultiData::kCode, MultiDataFits);
  if (outcome == Outcome::kAborted) return false;
  // Placed after the abort check: Abort leaves the old name and Ethernet records, while Ignore
  // still renames the site and clears them.
  CopyText(site.siteName, sizeof site.siteName, "UPLOADED");
  for (EthernetPortConfig& port : site.ethernetConfigs) port.port = kSideRecordUnused;
  const ReplyReader in(reply);
  // The values are taken by position, so a reply with fewer items than asked for is passed over
  // whole.
  if (outcome == Outcome::kIgnored || in.Byte(7) < items.size()) return true;
  // Items start at byte 8 and the value follows a two-byte address: position 6 is read at byte 34.
  const auto value = [&in](int position) { return in.Word(10 + 4 * position); };
  site.siteAddress = SiteFileReading::SiteAddressInRange(value(0));
  site.commsPriority = value(1);
  site.commsRetries = value(2);
  site.commsTimeout = value(3);
  site.quietBeforeTx = value(4);
  site.systemId = value(5);
  site.ioScanInterval = value(6);
  for (int i = 0; i < 3; ++i) site.powerSaving[i] = value(7 + i);
  site.updateRegBlocks = value(10);
  site.updateHwBlocks = value(11);
  site.statusRegister = value(12);
  site.dnp3BaseRegister = value(13);
  if (!ethernet) return true;
  // These items describe the record at index 1. For types that answer the Ethernet request, step
  // 10 may write the same record again.
  EthernetPortConfig& port2 = site.ethernetConfigs[1];
  port2.port = 1;
  CopyText(port2.ipAddress, sizeof port2.ipAddress, IpAddressFromItems(value(14), value(15)));
  CopyText(port2.gateway, sizeof port2.gateway, IpAddressFromItems(value(16), value(17)));
  CopyText(port2.subnetMask, sizeof port2.subnetMask, IpAddressFromItems(value(18), value(19)));
  port2.ipType = 0;
  return true;
}

// Step 2: the module table, one entry per slot; empty slots take no record.
bool ConfigUpload::UploadIoModules() {
  site.ioModuleCount = 0;
  for (IOModuleRecord& module : site.ioModules) {
    module.moduleType = 0;
    std::fill(std::begin(module.params), std::end(module.params), 0);
  }
  const bool newTable = firmware > kNewModuleTableFirmware;
  // Both layouts cover 64 slots in blocks of 128 bytes: 16 blocks of four 32-byte entries, or 8
  // blocks of eight 16-byte entries.
  const int blocks = newTable ? 16 : 8;
  const int entrySize = newTable ? 32 : 16;
  const UploadFailure& failure = newTable ? kModulesFailure : kOldModulesFailure;
  int count = 0;
  for (int b = 0; b < blocks; ++b) {
    const Outcome outcome = RunBlock(0, static_cast<std::uint8_t>(kModuleBlocks + b), failure);
    if (outcome == Outcome::kAborted) return false;
    if (outcome == Outcome::kIgnored) continue;
    const ReplyReader in(reply);
    const int bytes = 2 * in.Byte(9);
    // An entry the block carries only in part is left out, and reading stops when the site's
    // module records are full.
    for (int o = 0; o + entrySize <= bytes && count < kIoModuleCapacity; o += entrySize) {
      const int at = 10 + o;
      if (in.Byte(at) == 0) continue;
      IOModuleRecord& module = site.ioModules[count++];
      // The slot comes from the position, not from the count, so gaps keep their numbers: block 3
      // at offset 64 is slot 14 in the new table and slot 28 in the old one.
      module.slot = static_cast<std::uint8_t>((newTable ? 4 : 8) * b + o / entrySize);
      module.moduleType = in.Byte(at);
      // The entry's remaining 30 bytes. The old table gives no parameters here, so they stay at
      // the zeros set above.
      if (newTable)
        for (int i = 0; i < 30; ++i) module.params[i] = in.Byte(at + 2 + i);
    }
    // Set after each block, so an Abort in a later one leaves a count that matches the records
    // already filled.
    site.ioModuleCount = count;
  }
  return true;
}

// Step 3: the port table, two ports of 32 words in each block.
bool ConfigUpload::UploadPorts() {
  // No step reads a description from the RTU, so the old site's text is dropped here.
  site.description[0] = 0;
  // Ports whose block is ignored or cut short keep these defaults.
  for (PortRecord& port : site.ports) {
    port.moduleCode = 0;
    port.portType = kPortUnused;
    port.baudRate = 9600;
    port.preTxMs = 0;
    port.postTxMs = 0;
    port.protocol = 0;
    port.protocolOptions[0] = 0;
    port.securityLevel = 0;
  }
  for (int b = 0; b < kPortCount / 2; ++b) {
    const Outcome outcome = RunBlock(0, static_cast<std::uint8_t>(kPortBlocks + b), kPortsFailure);
    if (outcome == Outcome::kAborted) return false;
    if (outcome == Outcome::kIgnored) continue;
    const ReplyReader in(reply);
    // 56 words reach as far as field 23 of the second port (32 + 23 = 55), the last field used.
    const int words = std::min<int>(in.Byte(9), 56);
    for (int w = 0; w < words; ++w) {
      // Words 0 to 31 belong to port 2b and the rest to port 2b + 1: in block 1, word 40 is field
      // 8 of port 3.
      PortRecord& port = site.ports[2 * b + (w < 32 ? 0 : 1)];
      const std::uint16_t value = in.Word(10 + 2 * w);
      const auto low = static_cast<std::uint8_t>(value);
      const int field = w % 32;
      switch (field) {
        case 0: port.moduleCode = low; break;
        case 1: port.slot = low; break;
        case 2: port.portType = low; break;
        // 115200 does not fit into 16 bits; the RTU sends 0xFFFF for it.
        case 3: port.baudRate = value == 0xFFFF ? 115200 : value; break;
        case 4: port.preTxMs = value; break;
        case 5: port.postTxMs = value; break;
        case 7: port.protocol = low; break;
        case 23: port.securityLevel = low; break;
        default:
          // Fields 8 to 17 are protocol options 0 to 9; the fields not named here are skipped.
          if (field >= 8 && field <= 17) port.protocolOptions[field - 8] = low;
          break;
      }
    }
  }
  return true;
}

// Step 4: the network table, eight words per RTU address; entries with a
// port or via RTU fill the records in order.
bool ConfigUpload::UploadNetworkList() {
  for (NetworkLinkEntry& link : site.networkLinks) {
    // Target 0 marks a free record; the details step passes over it.
    link.targetRtu = 0;
    std::fill(std::begin(link.ipAddress), std::end(link.ipAddress), 0);
  }
  int next = 0;
  for (int b = 0; b < 32; ++b) {
    const Outcome outcome = RunBlock(0, static_cast<std::uint8_t>(kNetworkBlocks + b), kNetworkFailure);
    if (outcome == Outcome::kAborted) return false;
    if (outcome == Outcome::kIgnored) continue;
    const ReplyReader in(reply);
    const int entries = in.Byte(9) / 8;
    // The site holds fewer links than the table can have addresses, so entries past
    // kNetworkLinkCount are dropped.
    for (int e = 0; e < entries && next < kNetworkLinkCount; ++e) {
      const int at = 10 + 16 * e;
      if ((in.Word(at + 2) & 0xFF) == 0) continue;
      NetworkLinkEntry& link = site.networkLinks[next++];
      // The RTU address is not in the entry but follows from its place: entry 3 of block 2 is RTU
      // 19.
      link.targetRtu = static_cast<std::uint8_t>(8 * b + e);
      link.direct = static_cast<std::uint8_t>(in.Word(at));
      link.portOrVia = static_cast<std::uint8_t>(in.Word(at + 2));
      link.timeoutMs = in.Word(at + 4);
      link.systemId = in.Word(at + 14);
    }
  }
  return true;
}

// Step 5: retries, CTCSS tone and IP address of each stored link, eight
// records to a request.
bool ConfigUpload::UploadNetworkDetails() {
  // Eight links with four items each keep a request to 32 items. The inner loop always takes eight
  // records, so kNetworkLinkCount must be a multiple of eight or the last group would run past the
  // array.
  for (int group = 0; group < kNetworkLinkCount; group += 8) {
    std::vector<NetworkLinkEntry*> links;
    std::vector<std::uint16_t> items;
    for (int r = group; r < group + 8; ++r) {
      NetworkLinkEntry& link = site.networkLinks[r];
      if (link.targetRtu == 0) continue;
      // `links` and `items` grow together, so the k-th group of four values in the reply belongs
      // to links[k].
      links.push_back(&link);
      // Each RTU address has eight words in this table: RTU 12 starts at 0x3860, and the items
      // asked for are 0x3860, 0x3863, 0x3865 and 0x3866.
      for (const int f : {0, 3, 5, 6}) items.push_back(static_cast<std::uint16_t>(kNetworkRadioTable + 8 * link.targetRtu + f));
    }
    // A group of free records costs no exchange.
    if (links.empty()) continue;
    RtuRequest request = BuildGetMultiData(Route(), comms.PcAddress(), items);
    const Outcome outcome = Run(request, kNetworkDetailsFailure, SendMultiData::kCode, MultiDataFits);
    if (outcome == Outcome::kAborted) return false;
    if (outcome == Outcome::kIgnored) continue;
    const ReplyReader in(reply);
    // An incomplete last group of four is left out, and values beyond the links asked for are not
    // read.
    const std::size_t fours = std::min<std::size_t>(in.Byte(7) / 4, links.size());
    for (std::size_t k = 0; k < fours; ++k) {
      const auto value = [&](int i) { return in.Word(10 + 16 * static_cast<int>(k) + 4 * i); };
      NetworkLinkEntry& link = *links[k];
      link.retries = static_cast<std::uint8_t>(value(0));
      link.ctcss = CtcssFromWord(value(1));
      // The address comes low byte first: the word 0xA8C0 gives 192 and then 168.
      link.ipAddress[0] = static_cast<std::uint8_t>(value(2));
      link.ipAddress[1] = static_cast<std::uint8_t>(value(2) >> 8);
      link.ipAddress[2] = static_cast<std::uint8_t>(value(3));
      link.ipAddress[3] = static_cast<std::uint8_t>(value(3) >> 8);
    }
  }
  return true;
}

// Step 6: up to four monitors of eight words: port and a time in seconds.
bool ConfigUpload::UploadInactivityMonitors() {
  // Port 0 marks a monitor as unused, which is how all four stay when the read is ignored.
  for (InactivityMonitorEntry& monitor : site.inactivityMonitors) monitor.port = 0;
  // Uses the address step 1 stored; if that read was ignored, this is still the site's earlier
  // address.
  const Outcome outcome =
      RunBlock(static_cast<std::uint8_t>(site.siteAddress), kInactivityBlock, kInactivityFailure);
  if (outcome == Outcome::kAborted) return false;
  if (outcome == Outcome::kIgnored) return true;
  const ReplyReader in(reply);
  const int monitors = std::min(in.Byte(9) / 8, kInactivityMonitorCount);
  for (int i = 0; i < monitors; ++i) {
    const int at = 10 + 16 * i;
    InactivityMonitorEntry& monitor = site.inactivityMonitors[i];
    monitor.port = in.Word(at);
    // High word first: 0x0001 and 0x5180 make 86400 seconds, stored as 24 hours.
    StoreMonitorTime(monitor, std::uint32_t{in.Word(at + 2)} << 16 | in.Word(at + 4));
  }
  return true;
}

// Has its own loop instead of Run. Retry is offered for a failed exchange only; a reply with
// another code or with short data gets an OK message and ends the upload.
bool ConfigUpload::UploadMemoryConfig(MemoryConfig& memory, int type) {
  // Cleared before the request, so a word the reply does not bring stays 0, and Abort leaves the
  // partition empty too.
  for (int word = 0; word < MemoryConfig::kWordCount; ++word) memory.Word(word) = 0;
  std::vector<std::uint16_t> items;
  for (const std::uint8_t item : MemoryConfig::kItems) items.push_back(ParameterItem(item));
  RtuRequest request = BuildGetMultiData(Route(), comms.PcAddress(), items);
  while (!converse(request.Frame(), request.Length(), reply)) {
    const int answer = platform::MessageBox(
        kMemoryFailure, kUploadCaption, platform::MB_ABORTRETRYIGNORE | platform::MB_ICONERROR | platform::MB_TASKMODAL);
    if (answer == platform::IDABORT) {
      comms.gadgetNotifier.Notify(kGadgetIdle);
      return false;
    }
    if (answer == platform::IDIGNORE) return true;  // no reply: the partition stays cleared
  }
  if (FrameCode(reply) != SendMultiData::kCode || !MultiDataFits(reply)) {
    platform::MessageBox(kMemoryFailure, kUploadCaption, platform::MB_OK | platform::MB_ICONERROR | platform::MB_TASKMODAL);
    return false;
  }
  for (const MultiDataItem& item : ParseMultiDataReply(reply, sizeof reply)) {
    // Unlike step 1, values are matched by item address, so their order and number may vary; items
    // of another page or unknown to kItems are passed over.
    if (item.address >> 8 != kParameterItemPage) continue;
    const std::uint8_t number = static_cast<std::uint8_t>(item.address);
    const auto* found = std::find(std::begin(MemoryConfig::kItems), std::end(MemoryConfig::kItems), number);
    if (found == std::end(MemoryConfig::kItems)) continue;
    // The index in kItems is the word's number in the partition, so the two must keep the same
    // order.
    const int word = static_cast<int>(found - std::begin(MemoryConfig::kItems));
    // The conversion also sees the partition as filled so far, so the items are taken in the order
    // of the reply.
    memory.Word(word) = MemoryWordFromItem(word, item.value, type, memory);
  }
  return true;
}

// Step 8: the 256 entries of the phone directory.
bool ConfigUpload::UploadPhoneDirectory() {
  // Comes before the version check: with older firmware the site ends up with an empty directory,
  // not its former one.
  for (PhoneDirectoryEntry& entry : site.phoneDirectory) entry = PhoneDirectoryEntry{};
  if (firmware < kDirectoryFirmware) return true;
  for (int i = 0; i < kPhoneDirectorySize; ++i) {
    RtuRequest request(Route(), comms.PcAddress(), RequestRTUdatadevice::kCode);
    request.Add8(0x04);
    request.Add8(static_cast<std::uint32_t>(i));
    const Outcome outcome = Run(request, kPhoneFailure, SendRTUdatadevice::kCode, DirectoryFits);
    if (outcome == Outcome::kAborted) return false;
    if (outcome == Outcome::kIgnored) continue;
    const ReplyReader in(reply);
    PhoneDirectoryEntry& entry = site.phoneDirectory[i];
    entry.rtu = in.Byte(9);
    int at = 10;
    // The two texts lie one after the other and Text moves `at`, so the primary number must be
    // read first.
    CopyText(entry.primary, sizeof entry.primary, in.Text(at));
    CopyText(entry.secondary, sizeof entry.secondary, in.Text(at));
    // Each entry takes its own exchange; this lets the windows handle their messages in between.
    platform::DispatchPendingMessages();
  }
  return true;
}

// Step 9: modem and radio settings of each port.
bool ConfigUpload::UploadPstnSettings() {
  for (PortModemConfig& modem : site.portModemConfigs) modem.port = kSideRecordUnused;
  if (firmware < kDirectoryFirmware) return true;
  for (int k = 0; k < kPortCount; ++k) {
    RtuRequest request(Route(), comms.PcAddress(), Requestportdatadevice::kCode);
    request.Add8(0x04);
    request.Add8(0x01);
    request.Add8(static_cast<std::uint32_t>(k));
    const Outcome outcome = Run(request, kPstnFailure, SendPortDataDevice::kCode, PortDeviceFits);
    if (outcome == Outcome::kAborted) return false;
    if (outcome == Outcome::kIgnored) continue;
    const ReplyReader in(reply);
    // The record is chosen by the port number in the reply, not by `k`; a number past the table is
    // dropped before it is used as an index.
    const int p = in.Byte(9);
    if (in.Byte(8) != 1 || p >= kPortCount) continue;
    PortModemConfig& modem = site.portModemConfigs[p];
    modem.port = static_cast<std::uint8_t>(p);
    modem.value1 = in.Word(10);
    modem.value2 = in.Word(12);
    modem.value3 = in.Word(14);
    modem.value4 = in.Word(16);
    int at = 18;
    std::string text = in.Text(at);
    // This radio's text is rewritten, and the four values must be in `modem` by now because
    // RadioInitText receives it. If that gives no text, a string whose second character (byte 19)
    // is T is cut before ",ID", so "AT1,ID7" becomes "AT1"; any other becomes a single space.
    if (site.ports[p].portType == kPortTypeSsRadio) {
      if (auto own = RadioInitText(text, modem)) text = std::move(*own);
      else if (in.Byte(19) == 'T') text = text.substr(0, text.find(",ID"));
      else text.assign(1, ' ');
    }
    CopyText(modem.initString, sizeof modem.initString, text);
  }
  return true;
}

// Step 10: Ethernet settings, by the RTU type.
bool ConfigUpload::UploadEthernetSettings() {
  std::vector<std::vector<int>> requests;
  const UploadFailure* failure = &kEthernetFailure;
  // Types 2 and 9 are asked for 16 ports in two requests, type 6 for ports 2 and 3 one at a time.
  // For other types the list stays empty and the loop below sends nothing.
  if ((rtuType == 2 && firmware >= kEthernetRequestFirmware) || rtuType == 9) {
    requests = {{0, 1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14, 15}};
  } else if (rtuType == 6) {
    requests = {{2}, {3}};
    failure = &kType6EthernetFailure;
  }
  for (const std::vector<int>& ports : requests) {
    RtuRequest request(Route(), comms.PcAddress(), Requestportdatadevice::kCode);
    request.Add8(0x0A);
    request.Add8(static_cast<std::uint32_t>(ports.size()));
    for (const int port : ports) request.Add8(static_cast<std::uint32_t>(port));
    const Outcome outcome = Run(request, *failure, SendPortDataDevice::kCode, EthernetFits);
    if (outcome == Outcome::kAborted) return false;
    if (outcome == Outcome::kIgnored) continue;
    const ReplyReader in(reply);
    for (int e = 0; e < in.Byte(8); ++e) {
      const int at = 9 + 14 * e;
      // Each record names its own port, so the reply need not follow the order of the request.
      const int p = in.Byte(at);
      if (p >= kPortCount) continue;
      std::uint8_t bytes[13];
      // Four bytes each of address, gateway and subnet mask, then the IP type at index 12.
      for (int i = 0; i < 13; ++i) bytes[i] = in.Byte(at + 1 + i);
      EthernetPortConfig& config = site.ethernetConfigs[p];
      config.port = static_cast<std::uint8_t>(p);
      CopyText(config.ipAddress, sizeof config.ipAddress, DottedAddress(bytes));
      CopyText(config.gateway, sizeof config.gateway, DottedAddress(bytes + 4));
      CopyText(config.subnetMask, sizeof config.subnetMask, DottedAddress(bytes + 8));
      config.ipType = bytes[12];
    }
  }
  return true;
}

// Step 11: the pager settings, when the firmware pages.
bool ConfigUpload::UploadPager() {
  // Without the paging option the site's pager settings stay as they were.
  if (!(optionWord1 & kPagingOption)) return true;
  RtuRequest request(Route(), comms.PcAddress(), RequestPagerInfo::kCode);
  const Outcome outcome = Run(request, kPagerFailure, SendPagerInfo::kCode, PagerFits);
  if (outcome == Outcome::kAborted) return false;
  if (outcome == Outcome::kIgnored) return true;
  const ReplyReader in(reply);
  PagerConfig& pager = site.pagerConfig;
  pager.pagerType = in.Byte(8);
  int at = 9;
  for (auto& number : pager.numbers) {
    // With 2 in byte 7 the numbers are NUL-ended texts of varying length. Otherwise each is a
    // 32-bit value, high word first: 0x0001 and 0x86A0 give "100000".
    if (in.Byte(7) == 2) {
      CopyText(number, sizeof number, in.Text(at));
    } else {
      const std::uint32_t value = std::uint32_t{in.Word(at)} << 16 | in.Word(at + 2);
      at += 4;
      CopyText(number, sizeof number, std::to_string(value));
    }
  }
  // Three bytes for each call, a group word and the minutes. `at` runs on from the numbers through
  // all sequences to the password, so these loops must follow the order of the reply.
  for (auto& sequence : pager.sequences) {
    for (PagerCall& call : sequence) {
      FormatPagerGroup(in.Word(at), call.group, sizeof call.group);
      call.waitMinutes = in.Byte(at + 2);
      at += 3;
    }
  }
  CopyText(pager.password, sizeof pager.password, in.Text(at));
  return true;
}

namespace {

// Reports without changing the site, putting the same list into the log and the box. The caller
// makes sure that the list is not empty.
void TellUnkeptValues(const std::vector<UnkeptValue>& values) {
  const char* const heading = "The site file cannot keep these values as the RTU gave them:";
  const char* const closing = "The site holds the RTU's values until it is saved; a save stores what they become.";
  KLOG_WARN("Upload Config: " << UnkeptValuesText(heading, values, closing));
  const UnkeptValuesBox box = UnkeptValuesInBox(heading, values, closing);
  platform::MessageBox(box.text, kUploadCaption, platform::MB_OK | platform::MB_ICONWARNING | platform::MB_TASKMODAL,
                       box.details);
}

}  // namespace

// False on Cancel, without a status reply or when a step stops the upload; true also when reads
// were ignored, which the closing message then lists.
bool RunUploadConfigCommand(korvaneSiteDocument& site, korvaneV2Comms& comms,
                            const std::function<void(ConfigUpload&)>& prepare) {
  const platform::InputRequest question{"Upload RTU Configuration", "Enter RTU number (1-255, or 0 for local RTU): ",
                                        "0", 3};
  // -1 means no valid entry yet; 0 cannot serve for that, being the local RTU.
  int rtu = -1;
  while (rtu < 0) {
    const auto answer = platform::CurrentPrompter().InputText(question);
    if (!answer) return false;
    // Only an empty entry is the local RTU.
    const TypedEntry typed = ReadTypedEntryOrEmpty(*answer, 0, 0, kMaxRtuNumber);
    // A refused entry has no value, which keeps the loop going after the message.
    rtu = typed.value ? static_cast<int>(*typed.value) : -1;
    if (rtu < 0) {
      platform::MessageBox(RefusalUnder("RTU number must be 0 to 255.", typed), "Upload RTU Configuration",
                           platform::MB_OK | platform::MB_ICONERROR);
    }
  }
  comms.SetRtuAddress(rtu);
  KLOG_INFO("Upload RTU Configuration from RTU " << rtu);
  const platform::WaitCursor waitCursor;
  const TransferGuard guard(comms);
  ConfigUpload upload(site, comms);
  // Set before any request goes out, as the acknowledgements in RunBlock are sent to it.
  upload.destination = rtu;
  if (prepare) prepare(upload);
  comms.ReDetectPort(false);
  std::uint8_t status[256] = {};
  if (!comms.RequestRtuStatus(rtu, status)) {
    platform::MessageBox("Cannot communicate with RTU.", kUploadCaption, platform::MB_OK | platform::MB_ICONERROR);
    KLOG_WARN("Upload Config: Cannot communicate with RTU.");
    comms.gadgetNotifier.Notify(kGadgetIdle);
    return false;
  }
  // The first change to the site: a Cancel or a missing status reply before this leaves it
  // untouched.
  upload.TakeStatus(status);
  // Whatever was read goes into the site: closing it asks before it is lost.
  site.modified = 1;
  // No closing message after a stopped step, since the user has already seen its failure.
  if (!upload.UploadSteps()) return false;
  // Checked after the last step, on the site as the whole upload left it, and told before the
  // closing message.
  if (const std::vector<UnkeptValue> unkept = ValuesTheSiteFileCannotKeep(site); !unkept.empty())
    TellUnkeptValues(unkept);
  if (!upload.ignored.empty()) {
    // Reads the user ignored left their values out: no success is told.
    std::string text = "The RTU configuration was uploaded in part; the site lacks what these reads would have brought:";
    for (const std::string& failure : upload.ignored) text += "\n" + failure;
    KLOG_WARN("Upload Config: " << upload.ignored.size() << " kind(s) of read ignored.");
    platform::MessageBox(text, kUploadCaption, platform::MB_OK | platform::MB_ICONWARNING | platform::MB_TASKMODAL);
  } else {
    platform::MessageBox("RTU configuration uploaded.", kUploadCaption,
                         platform::MB_OK | platform::MB_ICONINFORMATION | platform::MB_TASKMODAL);
  }
  comms.gadgetNotifier.Notify(kGadgetIdle);
  return true;
}

}  // namespace Korvane32
