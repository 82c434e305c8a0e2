#pragma once
// The configuration download of one site into an RTU ("Download RTU
// Config"): the choice between the RTU on the PC's own link and one reached
// through it, the checks against the RTU's status, the system items, every
// configuration block in its fixed order, the warm start and, on TCP, the
// reopened link. Qt-free: questions go through platform::Prompter and the
// local/network choice through IDownloadTargetDialog.
#include <functional>

#include "siteview/ConfigDownloadContext.h"

class korvaneSiteDocument;
class korvaneV2Comms;

namespace Korvane32 {

// "Configure local or network RTU?": the button pressed.
class IDownloadTargetDialog {
 public:
  enum Result : int { kCancel = 2, kLocalRtu = 99, kNetworkRtu = 425 };
  virtual ~IDownloadTargetDialog() = default;
  virtual int Execute() = 0;
};

class ConfigDownload {
 public:
  ConfigDownload(korvaneSiteDocument& site, korvaneV2Comms& comms, IDownloadTargetDialog& dialog);

  // Tests put their own exchange and clock here.
  ConfigDownloadContext& Context() { return context; }

  // True when the whole sequence ran to its end, false when it stopped.
  bool DownloadConfigOnly();

 private:
  bool ChooseTarget();
  bool ChooseLocalTarget();
  bool ChooseNetworkTarget();
  bool RequestStatus(int rtu, const char* warnLine);
  void TakeStatus();
  bool CheckRtuType();
  bool SendSystemItems();
  bool SendBlocks();
  void WarmStart();

  korvaneSiteDocument& site;
  korvaneV2Comms& comms;
  IDownloadTargetDialog& dialog;
  ConfigDownloadContext context;
};

// The RAM in kB the partition may use, from the CPU kind and status byte 16.
int DownloadRamKb(std::uint8_t cpuKind, std::uint8_t memoryBits);

// What the site window brings to the command.
struct DownloadCommandHooks {
  std::function<void()> saveSite;        // Save on Yes to the unsaved-changes question
  std::function<void()> downloadLadder;  // Yes to "Download Ladder Logic now?"
  // Changes the download before it runs (tests: a recorded clock).
  std::function<void(ConfigDownload&)> prepare;
};

// The whole command: the save question, the port check, the download and
// the ladder question.
void RunDownloadConfigCommand(korvaneSiteDocument& site, korvaneV2Comms& comms,
                              IDownloadTargetDialog& dialog, const DownloadCommandHooks& hooks);

}  // namespace Korvane32
