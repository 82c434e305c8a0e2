/*
 * Runs the driver download command from the RTU's status to the worker. The firmware version and
 * CPU type in that status decide whether drivers apply at all, which files are offered and how the
 * header is read. The chosen file then passes the version question, the security list and, unless
 * its header fixes the flash segment, the placement dialog; a refusal at any of these ends the
 * command before the runner starts. A security driver is sent from a temporary copy that has to
 * outlive the run.
 */
#include "rtutools/DriverDownloadCommand.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "comms/CommsStatusGadgetNotifier.h"
#include "comms/FunctionCode.h"
#include "comms/RtuStatus.h"
#include "platform/Prompter.h"
#include "rtutools/DriverDownloadWorker.h"
#include "rtutools/DriversInfoCommand.h"
#include "rtutools/FirmwareDownload.h"
#include "shell/DownloadRunner.h"
#include "shell/Folders.h"
#include "shell/NumberText.h"
#include "shell/TypedNumber.h"
#include "shell/ProgramLogger.h"
#include "shell/ReadWholeFile.h"
#include "shell/FileSizeLimits.h"

namespace Korvane32 {

namespace {

using platform::MB_ICONSTOP;

constexpr const char* kCaption = "Download Firmware Driver";
constexpr const char* kSecurityCaption = "Download Security List";
constexpr std::size_t kHeaderSize = 27;
// Older firmware takes redundancy code instead of drivers (except on a VK-42).
constexpr std::uint16_t kFirstDriverFirmware = 0x128A;

// The path after its last separator; files named on Windows may use '\'.
std::string FileName(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The text from the last '.', lower-cased; empty when there is none.
std::string Extension(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  return dot == std::string::npos ? std::string() : LowerCased(path.substr(dot));
}

// A missing file and one shorter than the header both give nothing, so the caller has one message
// for the two cases.
std::optional<DriverHeader> ReadHeaderOf(const std::string& path, int driverFamily) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::uint8_t bytes[kHeaderSize] = {};
  file.read(reinterpret_cast<char*>(bytes), sizeof bytes);
  if (file.gcount() != static_cast<std::streamsize>(sizeof bytes)) return std::nullopt;
  return ReadDriverHeader(bytes, driverFamily);
}

template <typename... Args>
std::string Format(const char* pattern, Args... args) {
  // Longer text is cut at 127 characters.
  char text[128];
  std::snprintf(text, sizeof text, pattern, args...);
  return text;
}

// The three text lines of DownloadFwDriverDlg.
void DescribeAreas(const DriverDownloadParams& p, DriverDialogTransfer& transfer) {
  transfer.sizeLine = Format("Driver size = %ld kB", static_cast<long>(p.paragraphs / 64));
  // These families offer SRAM only, so the area line carries the SRAM size and the third line is
  // emptied. Family 3's size is in kB already, while family 2's is in paragraphs.
  if (p.type == 2 || p.type == 3) {
    const unsigned kb = p.type == 2 ? p.sramSize / 64 : p.sramSize;
    transfer.areaLine = Format("Driver area in SRAM = %d kB", kb);
    transfer.sramLine.clear();
    return;
  }
  // For family 4 this reads 64 kB (C000 - D000), from 0x1000 paragraphs divided by 64.
  transfer.areaLine = Format("Driver area in flash = %d kB   (%04X - %04X)", (p.flashEnd - p.flashStart) / 64,
                             p.flashStart, p.flashEnd);
  transfer.sramLine = Format("Driver area in SRAM = %d kB    (%04X - %04X)", p.sramSize / 64, p.sramStart,
                             p.sramStart + p.sramSize);
}

}  // namespace

PreparedDriver::PreparedDriver(const std::string& driver) {
  std::string pattern = GetTempFolder() + "driver-XXXXXX";
  // mkdtemp writes the folder's real name over the six X's, which is why the pattern is a
  // modifiable string.
  if (!::mkdtemp(pattern.data())) return;  // a folder of the program's user alone
  // Set only once the folder exists, so the destructor removes nothing that this object didn't
  // create.
  folder = pattern;
  const std::filesystem::path copy = folder / std::filesystem::path(driver).filename();
  std::error_code error;
  // A failed copy leaves the path empty, which callers take as the sign of failure; the folder is
  // still removed later.
  if (std::filesystem::copy_file(driver, copy, error)) path = copy.string();
}

PreparedDriver::~PreparedDriver() {
  // Taking the error code keeps a failed removal from throwing out of the destructor.
  std::error_code error;
  if (!folder.empty()) std::filesystem::remove_all(folder, error);
}

namespace {

// The address offset in kB: seven digits either side of 0; where the
// driver then lies is checked against the RTU's areas.
constexpr std::int64_t kMostOffsetKb = 9999999;

}  // namespace

std::vector<std::string> DriverPlaces(int driverFamily) {
  // The order is relied on: DownloadFirmwareModulePrelim takes selection 1 as SRAM.
  if (driverFamily == 1 || driverFamily == 4 || driverFamily == 6) return {"Flash", "SRAM"};
  return {"SRAM"};
}

std::string DriverFileFilter(std::uint8_t cpuType) {
  const int high = cpuType & 0xE0;
  if (high == 0xE0) return "VK-42 driver files (*.drv)|*.drv";
  if (high == 0xC0 || high == 0xA0) return "Pico driver files (*.dhi)|*.dhi";
  if (high == 0x40) return "VK-51 driver files (*.d32)| security*.d32";
  // Of the groups still left, 0x60 and 0x80 pass this test, while 0x00 and 0x20 fall through to
  // the last filter.
  if (cpuType & 0xC0) return "VK-40/41 driver files (*.d32)|*.d32";
  return "VK-31 driver files (*.drv)|*.drv";
}

void DriverDownloadCommand::CmDownloadFirmwareModule() {
  korvaneV2Comms& comms = context.comms;
  LinkCheck(comms, context.noDocumentViews());
  ShowPicture(comms, kGadgetIdle);
  std::uint8_t reply[kMaxFrameSize] = {};
  if (!comms.RequestRtuStatus(comms.RtuAddress(), reply)) {
    Tell("Unable to communicate with RTU.", kCaption, MB_ICONSTOP);
    KLOG_WARN("Unable to communicate with RTU.");
    ShowPicture(comms, kGadgetIdle);
    return;
  }
  const std::uint16_t firmware =
      DownloadFirmwareVersion(ReplyDataByte(reply, kMaxFrameSize, 7), ReplyDataByte(reply, kMaxFrameSize, 8));
  const std::uint8_t cpuType = ReplyDataByte(reply, kMaxFrameSize, 7 + 10);
  const int driverFamily = DriverFamily(cpuType);
  // The RTU's own firmware decides this before a file is asked for. Firmware 0x1289 on CPU type
  // 0x60 is diverted, but on 0xE0 it continues.
  if (firmware < kFirstDriverFirmware && (cpuType & 0xE0) != 0xE0) {
    host.DownloadRedundancyFirmware();
    return;
  }
  std::string path;
  if (!host.ChooseFile(DriverFileFilter(cpuType), path)) return;
  const auto header = ReadHeaderOf(path, driverFamily);
  if (!header) {
    Tell("Unable to open driver file.", kCaption, MB_ICONSTOP);
    KLOG_WARN("Unable to open driver file " << path);
    return;
  }
  // Comes before the security list, so a driver the user declines is never copied.
  if (!VersionCheckPasses(*header, driverFamily, firmware)) return;
  // Declared at this level so the copy stays on disk until the runner returns; `sent` refers to
  // the path inside it.
  std::optional<PreparedDriver> prepared;
  if (!SecurityListReady(path, prepared)) return;
  const std::string& sent = prepared ? prepared->Path() : path;
  DriverDownloadParams params;
  params.type = driverFamily;
  // A driver with a fixed segment skips the dialog, so `params` then holds just the family and its
  // defaults.
  if (header->fixedFlashSegment == 0 && !DownloadFirmwareModulePrelim(sent, params)) return;
  const std::uint32_t fixedSegment = header->fixedFlashSegment;
  // The job captures locals by reference, so Run must not return while it is still using them.
  runner.Run("Downloading Driver", [&](IDownloadListener& status, IProgressListener& progress) {
    DownloadFirmwareModule(comms, fixedSegment, sent, params, status, progress);
  });
}

bool DriverDownloadCommand::VersionCheckPasses(const DriverHeader& header, int driverFamily,
                                               std::uint16_t firmware) {
  const std::string name = DriverVersionListName(driverFamily);
  std::optional<std::string> list;
  // The first folder with a readable list wins; later ones are not looked at.
  for (const std::string& folder : versionListFolders)
    if ((list = ReadWholeFile(folder + "/" + name, FileSizeLimits::kSettingsFile))) break;
  if (!list) {
    // Named by the first place looked in; the message says once where the list may go.
    const std::string first = versionListFolders.empty() ? std::string(".") : versionListFolders.front();
    const std::string listPath = first + "/" + name;
    std::string where;
    // Three folders read as "a, b or c".
    for (std::size_t i = 0; i < versionListFolders.size(); ++i)
      where += (i == 0 ? "" : i + 1 == versionListFolders.size() ? " or " : ", ") + versionListFolders[i];
    Tell("Unable to open " + listPath + " file for driver version control.\nPut " + name + " in " + where + ".",
         kCaption, MB_ICONSTOP);
    KLOG_WARN("Unable to open " << listPath);
    // A missing list is reported but doesn't block the download.
    return true;
  }
  const auto question =
      DriverVersionQuestion(ReadDriverVersionList(*list, header.name), header.name, header.version, firmware);
  if (!question) return true;
  // The second button, No, is the default, so the download continues only on a deliberate Yes.
  return platform::MessageBox(*question, kCaption,
                              platform::MB_YESNO | platform::MB_ICONWARNING | platform::MB_DEFBUTTON2 |
                                  platform::MB_TASKMODAL) == platform::IDYES;
}

bool DriverDownloadCommand::SecurityListReady(const std::string& path, std::optional<PreparedDriver>& prepared) {
  // Only the file name counts, in any letter case, so a folder called "security" changes nothing.
  // Other drivers leave `prepared` empty and are sent from the chosen file itself.
  if (LowerCased(FileName(path)).find("security") == std::string::npos) return true;
  if (path.find('.') == std::string::npos) {
    Tell("Invalid driver name: " + path, kSecurityCaption, MB_ICONSTOP);
    KLOG_WARN("Invalid security driver " << path);
    return false;
  }
  // The list is generated into this copy. When the copy could not be made, the empty path skips
  // the generators and ends in the refusal messages below.
  const std::string& copy = prepared.emplace(path).Path();
  if (copy.empty()) KLOG_WARN("Cannot copy the security driver " << path << " to the temporary folder");
  if (Extension(path) == ".dhi") {
    if (!copy.empty() && host.GenerateSecurityLPList(copy) == 0) return true;
    Tell("Unable to generate LP Security List.", kSecurityCaption, MB_ICONSTOP);
    KLOG_WARN("Unable to generate LP Security List.");
    return false;
  }
  if (!copy.empty() && host.GenerateSecurityList(copy) == 0) return true;
  Tell("Unable to generate Security List.", kSecurityCaption, MB_ICONSTOP);
  return false;
}

// Expects params.type to be set by the caller, since the flash area, the places and the units of
// the SRAM size follow from it.
bool DriverDownloadCommand::DownloadFirmwareModulePrelim(const std::string& path, DriverDownloadParams& params) {
  korvaneV2Comms& comms = context.comms;
  KLOG_DEBUG("Download driver prelim: " << path);
  if (std::ifstream file(path, std::ios::binary); file) {
    file.seekg(0, std::ios::end);
    // Rounds up to whole paragraphs, so 1000 bytes take 63.
    params.paragraphs = static_cast<std::uint32_t>((static_cast<std::uint64_t>(file.tellg()) + 15) / 16);
    std::uint8_t flags = 0;
    // Byte 26 is the header's flags byte; a file too short to have it leaves the flags at 0.
    if (file.seekg(26).read(reinterpret_cast<char*>(&flags), 1)) params.headerFlags = flags;
  }
  RtuRequest request = RamAreaRequest(comms);
  std::uint8_t reply[kMaxFrameSize] = {};
  const auto code = Exchange(comms, request, 0, reply);
  // An empty result also compares unequal, so this one test covers a failed exchange and an
  // unexpected reply.
  if (code != SendMultiData::kCode) {
    Tell("Could not communicate with RTU.", "Download Module", MB_ICONSTOP);
    KLOG_WARN("Could not communicate with RTU.");
    return false;
  }
  const RamArea sram = RamAreaOfReply(reply);
  params.sramStart = sram.start;
  params.sramSize = sram.size;
  const FlashArea flash = DriverFlashArea(params.type);
  params.flashStart = flash.start;
  params.flashEnd = flash.end;

  DriverDialogTransfer transfer;
  transfer.places = DriverPlaces(params.type);
  DescribeAreas(params, transfer);
  // The dialog both shows and fills `transfer`; the offset and the selection are read from it only
  // after OK.
  if (!host.RunDriverDialog(params.type, transfer)) return false;
  const TypedEntry offsetKb = ReadTypedEntry(transfer.addressText, -kMostOffsetKb, kMostOffsetKb);
  if (!offsetKb.value) {
    Tell(RefusalUnder("Invalid address offset.", offsetKb), "Download Module", MB_ICONSTOP);
    KLOG_WARN("Driver download: address offset refused: " << offsetKb.refusal);
    return false;
  }
  // The typed limits are far inside the range of int, so nothing is lost here.
  params.offsetKb = static_cast<int>(*offsetKb.value);
  // Families 2 and 3 go to SRAM whatever was selected, because SRAM is their sole entry, at index
  // 0.
  params.toSram = params.type == 2 || params.type == 3 || transfer.selection == 1;
  return true;
}

}  // namespace Korvane32
