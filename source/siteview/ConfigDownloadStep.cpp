/*
 * Sends one download request until it succeeds or the user gives up, and holds the messages the
 * blocks share. RunDownloadStep leaves the reply in the context for its caller; Abort goes through
 * StopDownload, so the comms picture is idle before the caller learns of it.
 */
#include "siteview/ConfigDownloadStep.h"

#include "comms/KorvaneV2Comms.h"
#include "platform/MessageBox.h"
#include "shell/ProgramLogger.h"

namespace Korvane32 {

namespace {

bool Succeeded(ConfigDownloadContext& context, RtuRequest& request, int expectedReply) {
  // The reply's code may be looked at only after a good exchange; otherwise the buffer holds an
  // older frame.
  if (!context.converse(request.Frame(), request.Length(), context.reply)) return false;
  return expectedReply == kAnyReply || FrameCode(context.reply) == expectedReply;
}

}  // namespace

StepOutcome RunDownloadStep(ConfigDownloadContext& context, RtuRequest& request,
                            const StepFailure& failure, int expectedReply) {
  while (!Succeeded(context, request, expectedReply)) {
    const int answer = platform::MessageBox(
        failure.message, kDownloadCaption,
        platform::MB_ABORTRETRYIGNORE | platform::MB_ICONSTOP | platform::MB_TASKMODAL);
    if (answer == platform::IDABORT) {
      StopDownload(context, failure.abortLog);
      return StepOutcome::kAborted;
    }
    // Retry, like any answer but Abort and Ignore, falls through to the loop test and sends the
    // request again.
    if (answer == platform::IDIGNORE) return StepOutcome::kIgnored;
  }
  return StepOutcome::kDone;
}

void ShowDownloadError(const char* text, bool taskModal) {
  platform::MessageBox(text, kDownloadCaption,
                       platform::MB_OK | platform::MB_ICONSTOP |
                           (taskModal ? platform::MB_TASKMODAL : 0u));
}

bool AskDownloadQuestion(const char* text, bool noIsDefault) {
  // With `noIsDefault` the Enter key answers No.
  const unsigned type = platform::MB_YESNO | platform::MB_ICONEXCLAMATION | platform::MB_TASKMODAL |
                        (noIsDefault ? platform::MB_DEFBUTTON2 : 0u);
  return platform::MessageBox(text, kDownloadCaption, type) == platform::IDYES;
}

void StopDownload(ConfigDownloadContext& context, const char* warnLine) {
  context.comms.gadgetNotifier.Notify(kGadgetIdle);
  KLOG_WARN(warnLine);
}

}  // namespace Korvane32
