#pragma once
// One request of a configuration download with the failure handling every
// step shares: when the exchange fails (no reply, Negative Ack, or a reply
// other than the one the step needs) the user is asked Abort, Retry or
// Ignore under "Download Configuration".
//   Retry  sends the same request again.
//   Ignore goes on as if the request had succeeded; the reply buffer is then
//          stale, so a step that reads its reply must skip that (kIgnored).
//   Abort  sets the comms picture to idle, logs the step's WARN line and
//          stops the download (kAborted).
#include <cstdint>

#include "comms/RtuRequest.h"
#include "siteview/ConfigDownloadContext.h"

namespace Korvane32 {

inline constexpr const char* kDownloadCaption = "Download Configuration";

struct StepFailure {
  const char* message;   // shown with Abort/Retry/Ignore
  const char* abortLog;  // WARN line on Abort
};

enum class StepOutcome {
  kDone,     // a good reply is in context.reply
  kIgnored,  // failed, the user chose Ignore: no reply to read
  kAborted,  // failed, the user chose Abort: the download stops
};

// Any reply but a Negative Ack.
inline constexpr int kAnyReply = -1;

// Sends `request` until it succeeds or the user gives up. With
// `expectedReply` set, only a reply of that function code counts as success.
StepOutcome RunDownloadStep(ConfigDownloadContext& context, RtuRequest& request,
                            const StepFailure& failure, int expectedReply = kAnyReply);

// The messages of the steps that share a failure rule.
inline constexpr StepFailure kHardwareStepFailure{"Could not communicate with RTU.",
                                                  "DownloadConfig: download aborted."};
inline constexpr StepFailure kSystemItemsStepFailure{
    "Could not communicate with RTU.",
    "DownloadConfig: Download cancelled. Could not communicate with RTU."};
inline constexpr StepFailure kModulesStepFailure{
    "Comms fail downloading IO Module Config",
    "DownloadConfig: Comms fail downloading IO Module Config."};
inline constexpr StepFailure kMemoryStepFailure{"Could not communicate with RTU.",
                                                ": Could not communicate with RTU."};
inline constexpr StepFailure kPortsStepFailure{"Comms failure sending port list.",
                                               ": Comms failure sending port list."};
inline constexpr StepFailure kInactivityStepFailure{
    "Comms failure sending inactivity monitor list.",
    ": Comms failure sending inactivity monitor list."};
inline constexpr StepFailure kNetworkStepFailure{"Comms failure sending network list.",
                                                 ": Comms failure sending network list."};
inline constexpr StepFailure kPstnStepFailure{"Comms failure sending PSTN configuration.",
                                              ": Comms failure sending PSTN configuration."};
inline constexpr StepFailure kPhoneStepFailure{"Comms failure sending phone directory.",
                                               ": Comms failure sending phone directory."};
inline constexpr StepFailure kTmrPortsStepFailure{"Comms failure sending TMR configuration.",
                                                  ": Comms failure sending TMR configuration."};
inline constexpr StepFailure kTmrDirectoryStepFailure{"Comms failure sending TMR directory.",
                                                      ": Comms failure sending TMR directory."};
inline constexpr StepFailure kEthernetStepFailure{
    "Comms failure sending Ethernet configuration.",
    ": Comms failure sending Ethernet configuration."};
inline constexpr StepFailure kPagerStepFailure{"Comms failure sending pager configuration.",
                                               "Comms failure sending pager configuration."};

// A message of the download: "Download Configuration", the stop icon, OK;
// task-modal unless the caller says otherwise.
void ShowDownloadError(const char* text, bool taskModal = true);
// A Yes/No question of the download with the exclamation icon; true for Yes.
bool AskDownloadQuestion(const char* text, bool noIsDefault = false);
// Stops the download: comms picture idle and the WARN line.
void StopDownload(ConfigDownloadContext& context, const char* warnLine);

}  // namespace Korvane32
