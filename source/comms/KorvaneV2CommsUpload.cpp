// Memory upload: a range of the RTU's memory read block by block into a raw
// image (".BIN") and a hexadecimal listing (".TXT"). Both replace their old
// files only once the upload has read every block: a block answered Ignore
// leaves the old files as they were, and the message names what was not read.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>

#include "comms/FunctionCode.h"
#include "comms/KorvaneV2Comms.h"
#include "comms/MemoryTransfer.h"
#include "comms/RtuStatus.h"
#include "comms/TransferGuard.h"
#include "platform/EventPump.h"
#include "platform/MessageBox.h"
#include "shell/ProgramLogger.h"
#include "shell/SafeFile.h"

using namespace Korvane32;

namespace {

constexpr char kUploadCaption[] = "Upload Memory";
constexpr int kUploadBlock = 128;

void ShowError(const std::string& text, const char* caption, unsigned extra = 0) {
  platform::MessageBox(text, caption, platform::MB_OK | platform::MB_ICONERROR | extra);
}

void CannotWrite(const std::string& path, int error) {
  ShowError(SaveFailureText("Could not write file to disk.", path, error), kUploadCaption);
}

// A writer for `path` after asking before an existing file is replaced:
// the bytes go to a temporary file beside it that replaces it only when the
// upload is complete. Null when the user says No or it cannot be made (the
// message shown); a folder or device of that name is never replaced.
std::unique_ptr<SafeFileWriter> CreateOutput(const std::string& path) {
  std::error_code error;
  const bool exists = std::filesystem::exists(path, error);
  if (exists && !std::filesystem::is_regular_file(path, error)) {
    CannotWrite(path, std::filesystem::is_directory(path, error) ? EISDIR : EEXIST);
    return nullptr;
  }
  if (exists && platform::MessageBox("File " + path + " already exists. Overwrite?", kUploadCaption,
                                     platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
    return nullptr;
  auto file = std::make_unique<SafeFileWriter>(path);
  if (file->Error() != 0) {
    CannotWrite(path, file->Error());
    return nullptr;
  }
  return file;
}

// The start address as the user typed it: hexadecimal, upper case.
std::string HexText(std::uint32_t address) {
  char text[12];
  std::snprintf(text, sizeof text, "%X", unsigned{address});
  return text;
}

// The blocks an upload could not read, as the message names them.
class UnreadBlocks {
 public:
  void Add(const MemoryAddress& block, int count) {
    if (++blocks > kMostNamed) return;
    char text[40];
    std::snprintf(text, sizeof text, "\n%04X:%04X, %d bytes", static_cast<unsigned>(block.segment & 0xFFFF),
                  static_cast<unsigned>(block.offset & 0xFFFF), count);
    named += text;
  }
  bool Any() const { return blocks > 0; }
  std::string Text(const std::string& imageName, const std::string& listingName) const {
    std::string text = "Could not upload memory.\nNot read:" + named;
    if (blocks > kMostNamed) text += "\nand " + std::to_string(blocks - kMostNamed) + " more blocks";
    return text + "\n" + imageName + " and " + listingName + " were not written.";
  }

 private:
  static constexpr int kMostNamed = 10;
  int blocks = 0;
  std::string named;
};

}  // namespace

bool korvaneV2Comms::UploadMemoryFile(std::string name, std::uint32_t address, int sizeKb) {
  KLOG_INFO("Upload memory file: " << name);
  const TransferGuard guard(*this);
  if (!RequestRtuStatus(rtuAddress, rxFrame)) {
    ShowError("Unable to communicate with RTU.", "Download Configuration");
    return false;
  }
  const int rtuType = RtuTypeOfCpuKind(CpuKind(ReplyDataByte(rxFrame, sizeof rxFrame, 17)));
  if (rtuType < 0) {
    ShowError("Unknown RTU type detected.", kUploadCaption);
    return false;
  }
  const std::int64_t total = static_cast<std::int64_t>(std::max(sizeKb, 0)) * 1024;
  // A range past the RTU's memory would be read as other addresses.
  const std::uint64_t end = UploadMemoryEnd(rtuType);
  if (address + static_cast<std::uint64_t>(total) > end) {
    const std::uint64_t roomKb = address < end ? (end - address) / 1024 : 0;
    ShowError("The memory size is too large: from start address " + HexText(address) + " the RTU's memory holds " +
                  std::to_string(roomKb) + " KB.",
              kUploadCaption);
    return false;
  }
  BuildMemoryRequestHeader(txFrame, rtuAddress, pcAddress, RequestFile::kCode);
  MemoryAddress at = UploadAddress(address, rtuType);

  const std::string listingName = name + ".TXT";
  const std::unique_ptr<SafeFileWriter> listing = CreateOutput(listingName);
  if (!listing) return false;
  const std::string imageName = name + ".BIN";
  const std::unique_ptr<SafeFileWriter> image = CreateOutput(imageName);
  if (!image) return false;

  UnreadBlocks unread;
  std::uint8_t data[kUploadBlock];
  for (std::int64_t done = 0; done < total;) {
    const int count = static_cast<int>(std::min<std::int64_t>(kUploadBlock, total - done));
    const MemoryAddress block = at;
    SetMemoryBlock(txFrame, block, count, false);
    at.Advance(static_cast<std::uint32_t>(count));
    // A reply must carry every byte asked for; one cut short is a failed read.
    bool read = false;
    for (;;) {
      if (ConverseWait(txFrame, kMemoryRequestHeader, rxFrame, kQuiet) && ReplyDataCount(rxFrame) >= count) {
        read = true;
        break;
      }
      const int answer = platform::MessageBox("Unable to communicate with RTU.", kUploadCaption,
                                              platform::MB_ABORTRETRYIGNORE | platform::MB_ICONERROR);
      if (answer == platform::IDABORT) {
        gadgetNotifier.Notify(kGadgetIdle);
        return false;
      }
      if (answer == platform::IDIGNORE) break;
    }
    gadgetNotifier.Notify(kGadgetProgressFirst + static_cast<int>(std::min<std::int64_t>(15, done * 16 / total)));
    // A block that was not read is kept as zeros, never as an earlier
    // reply's bytes; the files then are not written at all.
    if (read) {
      std::copy(rxFrame + kMemoryReplyData, rxFrame + kMemoryReplyData + count, data);
    } else {
      unread.Add(block, count);
      std::fill(data, data + count, 0);
    }
    // A full disk ends the upload at once; the old files stay as they were.
    if (!image->Write(std::string_view(reinterpret_cast<const char*>(data), static_cast<std::size_t>(count))) ||
        !listing->Write(MemoryListingLines(block, data, count))) {
      const bool imageFailed = image->Error() != 0;
      CannotWrite(imageFailed ? imageName : listingName, imageFailed ? image->Error() : listing->Error());
      return false;
    }
    done += count;
    platform::DispatchPendingMessages();
  }
  if (unread.Any()) {
    KLOG_WARN("Upload memory: blocks not read, " << imageName << " and " << listingName << " not written.");
    ShowError(unread.Text(imageName, listingName), kUploadCaption, platform::MB_SYSTEMMODAL);
    return false;
  }
  // The image and its listing are one pair: both in place or neither, and
  // another upload to the same files at this moment is not mixed in.
  SafeFileWriter* const pair[] = {image.get(), listing.get()};
  std::size_t failed = 0;
  if (const int error = SafeFileWriter::CommitTogether(pair, &failed); error != 0) {
    const std::string& file = failed == 0 ? imageName : listingName;
    if (error == EBUSY)
      ShowError(SaveFailureText("Could not write file to disk.", file, 0) +
                    "\nThe files are being written by another upload.",
                kUploadCaption);
    else
      CannotWrite(file, error);
    return false;
  }
  platform::MessageBox("Successfully uploaded memory.\nData stored in File " + listingName, kUploadCaption,
                       platform::MB_OK | platform::MB_ICONINFORMATION | platform::MB_SYSTEMMODAL);
  return true;
}
