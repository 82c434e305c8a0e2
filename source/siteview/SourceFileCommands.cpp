/*
 * Carries out the four ladder commands between the PC and the RTU. Each one first checks what it
 * needs on the PC, then holds a TransferGuard, asks the RTU for the address of its ladder source
 * or compiled logic, and sends, fetches or compares from there. Requests made here go through
 * Exchange, which lets the user retry; when the user gives up it has already logged that and set
 * the gadget idle, so the callers just return. The three commands that read from the RTU refuse a
 * site without a real name before they touch the link.
 */
#include "siteview/SourceFileCommands.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "comms/FunctionCode.h"
#include "comms/KorvaneV2Comms.h"
#include "comms/LadderSourceArea.h"
#include "comms/MemoryTransfer.h"
#include "shell/NumberText.h"
#include "comms/TransferGuard.h"
#include "platform/MessageBox.h"
#include "shell/ProgramLogger.h"
#include "site/KorvaneSiteDocument.h"
#include "site/SiteFileUtilities.h"
#include "siteview/LadderDownloadCommands.h"
#include "siteview/RtuParameterItems.h"

namespace Korvane32 {

namespace {

constexpr std::uint8_t kLogicStartItem = 0x0B;
constexpr std::uint8_t kSourceStartItem = 0x0D;
constexpr std::uint8_t kSourceSizeItem = 0x0E;

constexpr char kDownloadFileCaption[] = "Download Ladder File";
constexpr char kNotSent[] = "Could not communicate with RTU.";

// Holds plain pointers, so the texts must outlive the exchange; the callers pass literals and
// constant arrays.
struct CommsFailure {
  const char* message;
  const char* caption;
  const char* warnLine;
};

void ShowError(const std::string& text, const char* caption, unsigned modality = 0) {
  platform::MessageBox(text, caption, platform::MB_OK | platform::MB_ICONERROR | modality);
}

// Sends `request` to the site's own address until the reply carries every
// byte `enough` asks for, or the user gives up (Abort and Ignore alike).
bool Exchange(korvaneV2Comms& link, RtuRequest& request, std::uint8_t* reply,
              const std::function<bool(const std::uint8_t* reply)>& enough, const CommsFailure& failure) {
  // There is no limit on the tries here: the same request goes out again for as long as the user
  // chooses Retry. A reply that arrives but fails `enough` counts as a failure too, and `enough`
  // looks at the buffer only after ConverseWait has succeeded.
  for (;;) {
    if (link.ConverseWait(request.Frame(), request.Length(), reply, 0) && enough(reply)) return true;
    if (platform::MessageBox(failure.message, failure.caption,
                             platform::MB_ABORTRETRYIGNORE | platform::MB_ICONERROR | platform::MB_TASKMODAL) !=
        platform::IDRETRY) {
      KLOG_WARN(failure.warnLine);
      link.gadgetNotifier.Notify(kGadgetIdle);
      return false;
    }
  }
}

// The values of '$' items read with GetMultiData from the site's address.
bool ReadItems(korvaneSiteDocument& site, korvaneV2Comms& link, const std::vector<std::uint8_t>& items,
               std::vector<std::uint16_t>& values, const CommsFailure& failure) {
  link.ReDetectPort(false);
  std::vector<std::uint16_t> addresses;
  for (const std::uint8_t item : items) addresses.push_back(ParameterItem(item));
  RtuRequest request = BuildGetMultiData({site.siteAddress, 0}, link.PcAddress(), addresses);
  std::uint8_t reply[256] = {};
  const auto enough = [&](const std::uint8_t* frame) {
    // Fewer values than items asked for leads to the retry box. After a true return the callers
    // may therefore read values[0], and values[1] where two items were asked for, without testing
    // the size.
    return ParseMultiDataReply(frame, sizeof reply).size() >= items.size();
  };
  if (!Exchange(link, request, reply, enough, failure)) return false;
  values.clear();
  for (const MultiDataItem& item : ParseMultiDataReply(reply, sizeof reply)) values.push_back(item.value);
  return true;
}

bool RefuseUnnamedSite(const korvaneSiteDocument& site, const char* message, const char* caption,
                       const char* warnLine) {
  // Returns true when the site was refused, so the caller leaves on true.
  if (SiteHasValidName(site)) return false;
  ShowError(message, caption);
  KLOG_WARN(warnLine);
  return true;
}

// `known` is false for a path that is missing or is no regular file; time and size are then zero
// and mean nothing.
struct PcFile {
  bool known = false;
  std::time_t modified = 0;
  long size = 0;
};

PcFile Examine(const std::string& path) {
  struct stat facts {};
  if (::stat(path.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode)) return {};
  return {true, facts.st_mtime, static_cast<long>(facts.st_size)};
}

std::string Format(const char* format, const std::string& name, const std::string& date, long size,
                   unsigned checksum, const std::string& version) {
  // The first pass has no buffer and only measures the text; the second writes it. A negative
  // length, which reports an error, is taken as 0 and leaves room for the closing zero alone.
  // `format` must take a string, a string, a long, an unsigned and a string, in that order.
  const int length = std::snprintf(nullptr, 0, format, name.c_str(), date.c_str(), size, checksum, version.c_str());
  std::vector<char> text(static_cast<std::size_t>(std::max(length, 0)) + 1);
  std::snprintf(text.data(), text.size(), format, name.c_str(), date.c_str(), size, checksum, version.c_str());
  return text.data();
}

// The compiled logic's header in the RTU, 128 bytes at the logic start.
bool ReadRtuLogicHeader(korvaneSiteDocument& site, korvaneV2Comms& link, std::uint32_t logicStart,
                        std::uint8_t* header, const CommsFailure& failure) {
  RtuRequest request({site.siteAddress, 0}, link.PcAddress(), RequestFile::kCode);
  // How the start address splits into segment and offset depends on the RTU type.
  const MemoryAddress at = FileTransferAddress(logicStart, SourceAreaDownloadType(site.rtuType));
  request.Add16(at.segment);
  request.Add16(at.offset);
  request.Add8(kCompiledSummaryBytes);
  std::uint8_t reply[256] = {};
  // Any reply is accepted, even a short one, because the missing bytes are filled with zeros
  // below.
  const auto answered = [](const std::uint8_t*) { return true; };
  if (!Exchange(link, request, reply, answered, failure)) return false;
  // Bytes the reply did not carry read as zero.
  const int count = std::min(ReplyDataCount(reply), kCompiledSummaryBytes);
  // The whole header is cleared before the copy, so the summary reader can go to its fixed offsets
  // whatever came. The count is capped at 128, which keeps the copy inside the caller's buffer.
  std::fill(header, header + kCompiledSummaryBytes, 0);
  std::copy(reply + kMemoryReplyData, reply + kMemoryReplyData + count, header);
  return true;
}

}  // namespace

bool SiteHasValidName(const korvaneSiteDocument& site) {
  const std::string& title = site.GetTitle();
  // The first test is on the beginning, so "Untitled2" is refused as well; the second is on the
  // whole title, so "Uploaded1" counts as a name.
  return title.rfind("Untitled", 0) != 0 && title != "Uploaded";
}

bool CompiledLogicSummary::HoldsFile() const {
  // A digit followed by a dot, as in "3.10", is taken as the sign of a real header. The length is
  // tested first, so the two characters can be read.
  return version.size() >= 2 && IsDigit(version[0]) && version[1] == '.';
}

// Reads up to byte 94, so `header` must hold at least 95 bytes.
CompiledLogicSummary ReadCompiledLogicSummary(const std::uint8_t* header) {
  CompiledLogicSummary summary;
  summary.name = FixedText(header + 5, 16);
  summary.version = FixedText(header + 21, 8);
  summary.size = static_cast<long>(LeadingDecimal(FixedText(header + 29, 8)));
  // Each byte is widened to an unsigned 32-bit value before the shift, because shifting a high
  // byte by 24 would overflow an int. Bytes 5F 00 00 01 give 0x5F000001.
  summary.compileTime = std::uint32_t{header[37]} << 24 | std::uint32_t{header[38]} << 16 |
                        std::uint32_t{header[39]} << 8 | header[40];
  summary.checksum = static_cast<std::uint16_t>(header[93] << 8 | header[94]);
  return summary;
}

void RunDownloadLLFile(korvaneSiteDocument& site, korvaneV2Comms& link) {
  const std::string path = LadderSourcePath(site);
  KLOG_INFO("Opening .LL File " << path);
  const PcFile file = Examine(path);
  // Examine supplies the size, and opening the file shows that it can be read. Both come before
  // the guard, so a missing file costs no exchange with the RTU.
  if (!file.known || !std::ifstream(path, std::ios::binary)) {
    link.gadgetNotifier.Notify(kGadgetIdle);
    ShowError("Cannot Open File.", kDownloadFileCaption);
    KLOG_WARN("Download LL file: Cannot Open File.");
    return;
  }
  const TransferGuard guard(link);
  KLOG_DEBUG("Getting start address and size from RTU");
  std::vector<std::uint16_t> values;
  if (!ReadItems(site, link, {kSourceStartItem, kSourceSizeItem}, values,
                 {"Comms failure", kDownloadFileCaption, "Could not communicate with RTU. Aborted by user."}))
    return;
  const std::uint32_t start = values[0];
  // Type 3 gives the area in kilobytes; for the other types the value is divided by 64, so 2048
  // stands for 32 kilobytes.
  const long areaKb = site.rtuType == 3 ? values[1] : values[1] >> 6;
  KLOG_DEBUG("Ladder start address is " << start << ", size is " << areaKb << " bytes.");
  const long n = file.size;
  KLOG_DEBUG("File size = " << n << " bytes");
  // The area must hold the file and its header. If they make 10241 bytes together, an area of 10
  // kilobytes is refused and the text asks for 10241 / 1024 + 1 = 11.
  if (areaKb * 1024 < n + kSourceHeaderSize) {
    const std::string text =
        "Not enough memory allocated in RTU: " + std::to_string((n + kSourceHeaderSize) / 1024 + 1) + " kBytes required.";
    ShowError(text, kDownloadFileCaption);
    KLOG_WARN(text);
    return;
  }
  // The RTU is given the site's name with ".LL", not the path on the PC.
  const std::string name = SiteFileUtilities::GetSiteName(site.GetTitle()) + ".LL";
  if (link.SendLLFile(path, name, start, site.rtuType)) {
    platform::MessageBox("Download complete", kDownloadFileCaption,
                         platform::MB_OK | platform::MB_ICONINFORMATION | platform::MB_SYSTEMMODAL);
  } else {
    ShowError(kNotSent, kDownloadFileCaption, platform::MB_SYSTEMMODAL);
    KLOG_WARN("Download LL file: Could not communicate with RTU.");
  }
  link.gadgetNotifier.Notify(kGadgetIdle);
}

void RunGetLLFileDetails(korvaneSiteDocument& site, korvaneV2Comms& link) {
  constexpr char kCaption[] = "Get Ladder File Details";
  if (RefuseUnnamedSite(site, "Cannot upload ladder file details.\nSite has no valid site name.", kCaption,
                        "Cannot upload ladder file details."))
    return;
  const TransferGuard guard(link);
  std::vector<std::uint16_t> values;
  if (!ReadItems(site, link, {kSourceStartItem}, values, {kNotSent, kCaption, kNotSent})) return;
  link.GetLLFileDetails(LadderSourcePath(site), values[0], site.rtuType);
  link.gadgetNotifier.Notify(kGadgetIdle);
}

void RunUploadLLFile(korvaneSiteDocument& site, korvaneV2Comms& link,
                     const std::function<void(const std::string& ladderPath)>& openLadder) {
  constexpr char kCaption[] = "Upload Ladder File";
  if (RefuseUnnamedSite(site, "Cannot upload ladder file.\nSite has no valid site name.", kCaption,
                        "Cannot upload ladder file."))
    return;
  const TransferGuard guard(link);
  std::vector<std::uint16_t> values;
  if (!ReadItems(site, link, {kSourceStartItem}, values, {kNotSent, kCaption, kNotSent})) return;
  const std::string path = LadderSourcePath(site);
  // The editor opens only after the file was received, and only if the caller gave a function:
  // calling an empty std::function would throw.
  if (link.ReceiveLLFile(path, values[0], site.rtuType) && openLadder) openLadder(path);
  link.gadgetNotifier.Notify(kGadgetIdle);
}

void RunGetLLOFileDetails(korvaneSiteDocument& site, korvaneV2Comms& link) {
  if (RefuseUnnamedSite(site, "Cannot upload ladder file details.\nSite has no valid site name.",
                        "Upload Ladder Details", "Cannot upload ladder file details."))
    return;
  KLOG_INFO("Upload LLO file details.");
  const TransferGuard guard(link);
  const CommsFailure failure{kNotSent, "Upload Ladder details", "GetLLOFileDetails: Could not communicate with RTU."};
  std::vector<std::uint16_t> values;
  if (!ReadItems(site, link, {kLogicStartItem}, values, failure)) return;
  std::uint8_t header[kCompiledSummaryBytes];
  if (!ReadRtuLogicHeader(site, link, values[0], header, failure)) return;
  const CompiledLogicSummary rtu = ReadCompiledLogicSummary(header);
  // This test comes before any other field is shown, since without a version the rest of the
  // header says nothing.
  if (!rtu.HoldsFile()) {
    ShowError("No file exists in RTU.", "LL File", platform::MB_TASKMODAL);
    KLOG_WARN("GetLLOFileDetails: No file exists in RTU.");
    return;
  }
  std::string text = Format("File in RTU: %s\n  Date: %s  Size:  %ld bytes\n  Crc:   0x%04x\n  Korvane32 version %s",
                            rtu.name, LocalTimeText(rtu.compileTime), rtu.size, rtu.checksum, rtu.version);
  const std::string compiled = CompiledLogicPath(site);
  std::ifstream file(compiled, std::ios::binary);
  // A compiled file that is missing or cannot be opened adds nothing; the box then shows the RTU's
  // side alone.
  if (const PcFile facts = Examine(compiled); facts.known && file) {
    // Cleared first, so a file shorter than 128 bytes reads as zeros at its end.
    std::uint8_t bytes[kCompiledSummaryBytes] = {};
    file.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    const CompiledLogicSummary pc = ReadCompiledLogicSummary(bytes);
    // Date and size of the PC's file come from the file system, its checksum and version from its
    // header. The RTU's date above is the compile time in its header, so the two dates can differ
    // for the same logic.
    text += Format("\n\nFile in PC: %s\n  Date: %s  Size:  %ld bytes\n  Crc:   0x%04x\n  Korvane32 version %s\n",
                   compiled, LocalTimeText(facts.modified), facts.size, pc.checksum, pc.version.substr(0, 7));
  }
  platform::MessageBox(text, "LLO File Details",
                       platform::MB_OK | platform::MB_ICONINFORMATION | platform::MB_TASKMODAL);
  link.gadgetNotifier.Notify(kGadgetIdle);
}

}  // namespace Korvane32
