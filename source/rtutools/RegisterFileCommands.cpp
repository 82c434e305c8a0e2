#include "rtutools/RegisterFileCommands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "comms/CommsStatusGadgetNotifier.h"
#include "comms/FunctionCode.h"
#include "comms/MultiDataFrames.h"
#include "comms/RtuFrame.h"
#include "comms/TransferGuard.h"
#include "monitor/RegisterFormat.h"
#include "platform/Prompter.h"
#include "rtutools/RegisterFile.h"
#include "shell/DialogFolder.h"
#include "shell/Folders.h"
#include "shell/ProgramLogger.h"
#include "shell/FileSizeLimits.h"
#include "shell/KeptCopy.h"
#include "shell/ReadWholeFile.h"
#include "shell/SafeFile.h"

namespace Korvane32 {

namespace {

using platform::MB_ICONINFORMATION;
using platform::MB_ICONSTOP;
namespace fs = std::filesystem;

constexpr const char* kReadCaption = "Read RTU Variables";
constexpr const char* kWriteCaption = "Write RTU Variables";
constexpr const char* kProgramCaption = "Tarnell Korvane32";
constexpr const char* kNoComms = "Unable to communicate with RTU.";
constexpr const char* kCannotRead = "Unable to open file for reading.";
constexpr const char* kCannotWrite = "Unable to open file for writing.";
constexpr const char* kFilter = "Register files (*.reg)|*.reg|All files (*.*)|*.*";

// Local registers 1-2048 are the Get Data Blocks blocks 64-95.
constexpr int kFirstRegisterBlock = 64;
constexpr int kRegisterBlocks = 32;
constexpr int kBlockWords = 64;
// Log index pointers and comms counters: 256 of each, 32 a request.
constexpr int kItemRequests = 8;

// Lines of a file written from scratch end as text files do here.
constexpr const char* kLineEnd = "\r\n";

std::string TextLines(std::string_view text) {
  std::string lines;
  for (const char c : text) {
    if (c == '\n') lines += kLineEnd;
    else lines += c;
  }
  return lines;
}

platform::FileRequest RegisterFileRequest() {
  platform::FileRequest request;
  request.filter = kFilter;
  request.defaultExtension = "reg";
  request.initialFolder = DialogFolder();
  return request;
}

enum class Outcome { kAnswered, kIgnored, kAborted };

// One request, sent again while the user answers Retry to a failure.
Outcome Converse(korvaneV2Comms& comms, RtuRequest& request, unsigned flags, std::uint8_t* reply,
                 const char* caption, bool logFailure) {
  for (;;) {
    std::fill(reply, reply + kMaxFrameSize, std::uint8_t{0});
    if (Exchange(comms, request, flags, reply)) return Outcome::kAnswered;
    if (logFailure) KLOG_WARN(kNoComms);
    const int answer = platform::MessageBox(
        kNoComms, caption, platform::MB_ABORTRETRYIGNORE | MB_ICONSTOP | platform::MB_TASKMODAL);
    if (answer == platform::IDABORT) {
      ShowPicture(comms, kGadgetIdle);
      return Outcome::kAborted;
    }
    if (answer == platform::IDIGNORE) return Outcome::kIgnored;
  }
}

// The values an upload got back, by variable; empty where the RTU returned none.
class UploadedValues {
 public:
  UploadedValues() {
    for (int k = 0; k < kRegisterVariableKinds; ++k)
      values[k].resize(KindOf(static_cast<RegisterVariable>(k)).last + 1);
  }
  void Store(VariableRef variable, std::uint16_t value) { Slot(variable) = value; }
  std::optional<std::uint16_t> Get(VariableRef variable) { return Slot(variable); }

 private:
  std::optional<std::uint16_t>& Slot(VariableRef variable) {
    return values[static_cast<std::size_t>(variable.kind)].at(static_cast<std::size_t>(variable.number));
  }
  std::array<std::vector<std::optional<std::uint16_t>>, kRegisterVariableKinds> values;
};

// What an upload could not read (the user answered Ignore): named for the
// message that replaces the success message, the file left as it was.
class Unread {
 public:
  void Add(std::string what) { names.push_back(std::move(what)); }
  bool Any() const { return !names.empty(); }
  // Says what was not read and that the file was not written.
  void Report(const std::filesystem::path& path) const {
    std::string text = "Not every RTU Variable could be read:";
    for (const std::string& name : names) text += "\n" + name;
    text += "\n" + path.string() + " was not written.";
    KLOG_WARN("Read RTU Variables: " << names.size() << " request(s) unanswered, " << path.string() << " not written.");
    Tell(text, kReadCaption, MB_ICONSTOP);
  }

 private:
  std::vector<std::string> names;
};

// A variable as its file line names it ("#R12").
std::string VariableName(VariableRef variable) {
  const std::string line = VariableText(variable, 0);
  return line.substr(0, line.find('\t'));
}

// The variables of a request of items, as the message names them.
std::string ItemsName(const std::vector<std::uint16_t>& addresses) {
  const auto first = VariableAtAddress(addresses.front());
  const auto last = VariableAtAddress(addresses.back());
  if (!first || !last) return "a request of " + std::to_string(addresses.size()) + " variables";
  return VariableName(*first) + " to " + VariableName(*last);
}

std::vector<MultiDataItem> ReplyItems(const std::uint8_t* reply) {
  if (FrameCode(reply) != SendMultiData::kCode) return {};
  return ParseMultiDataReply(reply, kMaxFrameSize);
}

// ---- refreshing an existing file ----

// Asks for the values of `addresses` and stores what comes back; false when
// the user aborted.
bool FetchValues(korvaneV2Comms& comms, std::vector<std::uint16_t>& addresses, UploadedValues& values, Unread& unread) {
  if (addresses.empty()) return true;
  RtuRequest request = BuildGetMultiData({comms.RtuAddress(), 0}, comms.PcAddress(), addresses);
  const std::string name = ItemsName(addresses);
  addresses.clear();
  std::uint8_t reply[kMaxFrameSize];
  const Outcome outcome = Converse(comms, request, 0, reply, kReadCaption, true);
  if (outcome == Outcome::kAborted) return false;
  if (outcome == Outcome::kIgnored) {
    unread.Add(name);
    return true;
  }
  for (const MultiDataItem& item : ReplyItems(reply))
    if (const auto variable = VariableAtAddress(item.address)) values.Store(*variable, item.value);
  return true;
}

// The register file's bytes (after the offer of what a save that died kept
// of it); nullopt after the "cannot open" message, which says why when the
// file is there but was refused.
std::optional<std::string> ReadRegisterFile(const fs::path& path, const char* caption, const std::string& logText) {
  OfferUnfinishedSaves(path);
  OutsideFileFault fault = OutsideFileFault::kNone;
  auto bytes = ReadWholeFile(path, FileSizeLimits::kRegisterFile, &fault);
  if (bytes) return bytes;
  const std::string reason = IsRefusal(fault) ? "\n" + RefusalReason(fault, FileSizeLimits::kRegisterFile) : "";
  KLOG_WARN(logText << path.string() << reason);
  Tell(kCannotRead + reason, caption, MB_ICONSTOP);
  return std::nullopt;
}

// Nothing lies under the name (a link that leads nowhere included): the
// upload makes a new file there.
bool IsMissing(const fs::path& path) {
  struct stat facts {};
  return ::stat(path.c_str(), &facts) != 0 && errno == ENOENT;
}

// The message names the file and says why the system refused it (`error`).
// `failed`: the file the failure concerns where it is not `path` (its backup).
void CannotWrite(const fs::path& path, const char* caption, int error, const fs::path& failed = {}) {
  KLOG_WARN("Unable to open file for writing: " << (failed.empty() ? path : failed).string());
  Tell(SaveFailureText(kCannotWrite, path, failed, error), caption, MB_ICONSTOP);
}

std::string RefreshedFile(const std::vector<std::string_view>& lines, UploadedValues& values) {
  std::string refreshed;
  for (const std::string_view line : lines) {
    const auto read = ReadRegisterLine(line);
    const auto value = read ? values.Get(read->variable) : std::nullopt;
    if (value) refreshed += RefreshedLine(line, *read, *value);
    else refreshed += line;
  }
  return refreshed;
}

// Refreshes the file of `bytes`; false when the command ends without its
// success message.
bool RefreshFile(korvaneV2Comms& comms, const fs::path& path, const std::string& bytes) {
  KLOG_DEBUG("Read local registers: " << path.string());
  const std::vector<std::string_view> lines = SplitLines(bytes);
  UploadedValues values;
  Unread unread;
  std::vector<std::uint16_t> addresses;
  for (const std::string_view line : lines) {
    const auto read = ReadRegisterLine(line);
    if (!read) continue;
    addresses.push_back(VariableAddress(read->variable.kind, read->variable.number));
    if (addresses.size() == static_cast<std::size_t>(kMaxItemsPerRequest) &&
        !FetchValues(comms, addresses, values, unread))
      return false;
  }
  if (!FetchValues(comms, addresses, values, unread)) return false;
  // The file takes the RTU's values only when every one was read.
  if (unread.Any()) {
    unread.Report(path);
    return false;
  }

  // The old bytes become the ".BAK" as the new file takes their place, and
  // only then: nothing replaces the file without its backup (a file named as
  // its own backup has none), and a write that fails leaves no backup behind.
  // A file its owner made read-only is not replaced either.
  fs::path failed = path;
  const int error = ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0
                        ? errno
                        : WriteFileSafely(path, RefreshedFile(lines, values), ChangeExtension(path.string(), ".BAK"),
                                          BackupNeed::kRequired, &failed);
  if (error != 0) {
    CannotWrite(path, kReadCaption, error, failed);
    return false;
  }
  return true;
}

// ---- writing a new file ----

bool AppendLocalRegisters(korvaneV2Comms& comms, std::string& text, Unread& unread) {
  text += kLocalRegistersHead;
  for (int b = 0; b < kRegisterBlocks; ++b) {
    RtuRequest request = DirectRequest(comms, GetDataBlocks::kCode);
    request.Add8(1);  // one block
    request.Add8(0);  // of the RTU itself
    request.Add8(static_cast<std::uint32_t>(kFirstRegisterBlock + b));
    std::uint8_t reply[kMaxFrameSize];
    const Outcome outcome = Converse(comms, request, 0, reply, kReadCaption, false);
    if (outcome == Outcome::kAborted) return false;
    // No reply, no values: the file is not written.
    if (outcome == Outcome::kIgnored) {
      unread.Add(VariableName({RegisterVariable::kLocal, b * kBlockWords + 1}) + " to " +
                 VariableName({RegisterVariable::kLocal, (b + 1) * kBlockWords}));
      continue;
    }
    if (OwnNumber(reply)) comms.SendSimpleAck(comms.RtuAddress(), 0, reply[kFrameNumberAt]);
    const RegisterBlockReply words(reply, kMaxFrameSize);
    for (int i = 0; i < kBlockWords; ++i) {
      const std::uint16_t value = i < words.Count() ? words.GetWord(i, false) : 0;
      text += VariableText({RegisterVariable::kLocal, b * kBlockWords + i + 1}, value) + "\n";
    }
  }
  return true;
}

// The 256 variables of one kind, 32 a request, numbered by their place in it.
bool AppendItems(korvaneV2Comms& comms, RegisterVariable kind, std::string& text, Unread& unread) {
  for (int r = 0; r < kItemRequests; ++r) {
    const int first = r * kMaxItemsPerRequest;
    std::vector<std::uint16_t> addresses;
    for (int i = 0; i < kMaxItemsPerRequest; ++i) addresses.push_back(VariableAddress(kind, first + i));
    RtuRequest request = BuildGetMultiData({comms.RtuAddress(), 0}, comms.PcAddress(), addresses);
    std::uint8_t reply[kMaxFrameSize];
    const Outcome outcome = Converse(comms, request, 0, reply, kReadCaption, true);
    if (outcome == Outcome::kAborted) return false;
    if (outcome == Outcome::kIgnored) {
      unread.Add(ItemsName(addresses));
      continue;
    }
    const std::vector<MultiDataItem> items = ReplyItems(reply);
    for (std::size_t i = 0; i < items.size() && i < addresses.size(); ++i)
      text += VariableText({kind, first + static_cast<int>(i)}, items[i].value) + "\n";
  }
  return true;
}

// The groups the user ticked; false when the user aborted.
bool UploadGroups(korvaneV2Comms& comms, const korvaneReadLocalRegsXfer& groups, std::string& text, Unread& unread) {
  if (groups.localRegisters && !AppendLocalRegisters(comms, text, unread)) return false;
  if (groups.eventLogPointers) {
    text += kLogIndexHead;
    if (!AppendItems(comms, RegisterVariable::kLogIndex, text, unread)) return false;
  }
  if (groups.commsCounters) {
    text += kCommsCountersHead;
    if (!AppendItems(comms, RegisterVariable::kCommsSuccess, text, unread)) return false;
    if (!AppendItems(comms, RegisterVariable::kCommsFailure, text, unread)) return false;
  }
  return true;
}

bool CreateFile(korvaneV2Comms& comms, IReadLocalRegsDialog& dialog, const fs::path& path) {
  korvaneReadLocalRegsXfer& groups = SharedReadLocalRegsXfer();
  if (!dialog.Execute(groups)) return false;
  if (!groups.localRegisters && !groups.eventLogPointers && !groups.commsCounters) {
    Tell("No group of RTU Variables was ticked.\nNothing was read and no file was written.", kReadCaption,
         platform::MB_ICONEXCLAMATION);
    return false;
  }
  KLOG_DEBUG("Read local registers creating: " << path.string());
  // The file's temporary is made before any request, so a folder that
  // cannot hold it is known at once; the file itself appears only whole.
  SafeFileWriter file(path);
  if (file.Error() != 0) {
    CannotWrite(path, kProgramCaption, file.Error());
    return false;
  }
  std::string text;
  // The file appears only when every variable asked for was read: an Abort
  // or an Ignore leaves nothing under its name.
  Unread unread;
  if (!UploadGroups(comms, groups, text, unread)) return false;
  if (unread.Any()) {
    unread.Report(path);
    return false;
  }
  file.Write(TextLines(text));
  if (const int error = file.Commit(); error != 0) {
    CannotWrite(path, kProgramCaption, error);
    return false;
  }
  return true;
}

// ---- download ----

class ItemSender {
 public:
  ItemSender(korvaneV2Comms& comms, long long total) : comms(comms), total(total) {}

  // False once the user has aborted.
  bool Add(MultiDataItem item) {
    pending.push_back(item);
    return pending.size() < static_cast<std::size_t>(kMaxItemsPerRequest) || Flush();
  }

  bool Flush() {
    if (pending.empty()) return true;
    RtuRequest request = BuildSetMultiData({comms.RtuAddress(), 0}, comms.PcAddress(), pending);
    std::uint8_t reply[kMaxFrameSize];
    if (Converse(comms, request, kQuiet, reply, kWriteCaption, true) == Outcome::kAborted) return false;
    sent += static_cast<long long>(pending.size());
    pending.clear();
    // Pictures 8 to 23 as the share of the file's variable lines sent grows.
    if (total > 0) ShowPicture(comms, static_cast<int>(8 + std::min(15LL, (sent * 16 + total / 2) / total)));
    return true;
  }

 private:
  korvaneV2Comms& comms;
  long long total;
  long long sent = 0;
  std::vector<MultiDataItem> pending;
};

// False when the user aborted.
// The first line whose value no RTU word can hold, without its line end; a
// file holding one is refused before anything is sent, so the RTU never
// gets part of a file or a value other than the one written.
std::optional<std::string_view> FirstValueOutOfRange(const std::vector<std::string_view>& lines) {
  for (const std::string_view line : lines) {
    const auto read = ReadRegisterLine(line);
    if (read && ReadDownloadValue(line, *read).outOfRange)
      return line.substr(0, std::min(line.find_first_of("\r\n"), std::size_t{80}));
  }
  return std::nullopt;
}

bool SendFileValues(korvaneV2Comms& comms, const std::vector<std::string_view>& lines) {
  ItemSender sender(comms, std::count_if(lines.begin(), lines.end(), HasVariablePrefix));
  for (const std::string_view line : lines) {
    const auto read = ReadRegisterLine(line);
    if (!read) continue;
    const DownloadValue value = ReadDownloadValue(line, *read);
    if (!value.value) continue;
    if (!sender.Add({VariableAddress(read->variable.kind, read->variable.number), *value.value})) return false;
  }
  return sender.Flush();
}

}  // namespace

korvaneReadLocalRegsXfer& SharedReadLocalRegsXfer() {
  static korvaneReadLocalRegsXfer transfer;
  return transfer;
}

void CmReadLocalRegs(const RtuCommandContext& context, IReadLocalRegsDialog& dialog) {
  korvaneV2Comms& comms = context.comms;
  platform::FileRequest request = RegisterFileRequest();
  request.caption = "Save As";
  request.acceptLabel = "Save";
  // A name that does not exist yet is made after a question; an existing
  // file is refreshed, not replaced, so no overwrite question is asked.
  request.createPrompt = true;
  const auto path = platform::CurrentPrompter().OpenFile(request);
  if (!path) return;
  // Whatever lies under the name is read before the RTU is asked anything:
  // a folder, a FIFO or a link that leads round in a loop is refused at once.
  std::optional<std::string> existing;
  if (!IsMissing(*path)) {
    existing = ReadRegisterFile(*path, kReadCaption, "Unable to open file for reading: ");
    if (!existing) return;
  }
  const TransferGuard transfer(comms);
  LinkCheck(comms, context.noDocumentViews());
  ShowPicture(comms, kGadgetIdle);
  const bool done = existing ? RefreshFile(comms, *path, *existing) : CreateFile(comms, dialog, *path);
  if (!done) return;
  ShowPicture(comms, kGadgetIdle);
  Tell("RTU Variables successfully read", kReadCaption, MB_ICONINFORMATION);
}

void CmWriteLocalRegs(const RtuCommandContext& context) {
  korvaneV2Comms& comms = context.comms;
  platform::FileRequest request = RegisterFileRequest();
  request.caption = "Open";
  const auto path = platform::CurrentPrompter().OpenFile(request);
  if (!path) return;
  const auto bytes = ReadRegisterFile(*path, kProgramCaption, "Write local regs: unable to open file ");
  if (!bytes) return;
  KLOG_DEBUG("Write local registers: " << path->string());
  const std::vector<std::string_view> lines = SplitLines(*bytes);
  if (const auto bad = FirstValueOutOfRange(lines)) {
    KLOG_WARN("Write local registers: value out of range, nothing written: " << *bad);
    Tell("Value out of range in line:\n" + std::string(*bad) +
             "\nValues must lie between -32768 and 65535.\nNo RTU Variables were written.",
         kWriteCaption, MB_ICONSTOP);
    return;
  }
  const TransferGuard transfer(comms);
  LinkCheck(comms, context.noDocumentViews());
  ShowPicture(comms, kGadgetIdle);
  if (!SendFileValues(comms, lines)) return;
  ShowPicture(comms, kGadgetIdle);
  Tell("RTU Variables successfully written", kWriteCaption, MB_ICONINFORMATION);
}

}  // namespace Korvane32
