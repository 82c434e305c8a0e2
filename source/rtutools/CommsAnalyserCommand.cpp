/*
 * Turns the analyser dialog's choices into the settings for a session. PrepareCommsAnalyser checks
 * the typed port, points the link at the chosen RTU and lets RequestAnalyserMode ask for the mode;
 * for an RTU port, settings come back only when that ends in kAccepted. A local port skips the
 * request and keeps the default PC link mode.
 */
#include "rtutools/CommsAnalyserCommand.h"

#include <cstdio>
#include <cstdlib>

#include "comms/CommsStatusGadgetNotifier.h"
#include "platform/MessageBox.h"
#include "platform/Prompter.h"
#include "rtutools/TerminalRequests.h"
#include "shell/ProgramLogger.h"

namespace Korvane32 {

namespace {

constexpr const char* kNoAnswer = "Unable to communicate with RTU.";
constexpr const char* kDeclined = "Comms analyser function declined.";

enum class ModeOutcome { kAccepted, kDeclined, kAborted };

ModeOutcome RequestAnalyserMode(korvaneV2Comms& comms, int rtu, int portIndex) {
  for (;;) {
    RtuRequest request = PortModeRequest(comms, rtu, PortMode::kAnalyser, portIndex);
    // An empty result means no answer and leads to the question below; a non-zero code is a
    // refusal and is not retried.
    if (const auto code = Exchange(comms, request, 0)) {
      return *code == 0 ? ModeOutcome::kAccepted : ModeOutcome::kDeclined;
    }
    KLOG_WARN("Unable to communicate with RTU");
    const int answer = platform::MessageBox(
        kNoAnswer, kAnalyserCaption,
        platform::MB_ABORTRETRYIGNORE | platform::MB_ICONSTOP | platform::MB_TASKMODAL);
    if (answer == platform::IDABORT) {
      ShowPicture(comms, kGadgetIdle);
      return ModeOutcome::kAborted;
    }
    // Ignore counts as accepted, so the capture goes ahead without the RTU's confirmation.
    if (answer == platform::IDIGNORE) return ModeOutcome::kAccepted;
  }
}

}  // namespace

std::optional<AnalyserSettings> PrepareCommsAnalyser(const RtuCommandContext& context,
                                                     const CommsAnalyserChoice& choice,
                                                     const std::string& dataFolder) {
  korvaneV2Comms& comms = context.comms;
  // The local port reads neither entry.
  const TypedRemotePort typed = choice.localPort ? TypedRemotePort{RemotePort{}} :
                                                   ReadRemotePort(choice.rtuAddress, choice.portNumber);
  // Tested before the link is touched, so a refused entry leaves its RTU address as it was.
  if (!typed.port) {
    Tell(typed.refusal, kAnalyserCaption, platform::MB_ICONSTOP);
    return std::nullopt;
  }
  // portIndex counts from 0, so index 2 is logged as port 3; a local port is logged as 0.
  KLOG_DEBUG("Comms analyser: addr=" << typed.port->rtu << " port=" << (choice.localPort ? 0 : typed.port->portIndex + 1)
                                     << " local=" << (choice.localPort ? 1 : 0) << " parser="
                                     << (choice.parser ? 1 : 0));
  AnalyserSettings settings;
  settings.parser = choice.parser;
  settings.dataFolder = dataFolder;
  if (!choice.localPort) {
    settings.mode = AnalyserMode::kRtuCapture;
    settings.rtu = typed.port->rtu;
    settings.portIndex = typed.port->portIndex;
    comms.SetRtuAddress(settings.rtu);
    LinkCheck(comms, context.noDocumentViews());
    ShowPicture(comms, kGadgetIdle);
    // An abort adds no message, since the user has just answered one; a refusal is shown and
    // logged.
    switch (RequestAnalyserMode(comms, settings.rtu, settings.portIndex)) {
      case ModeOutcome::kAborted:
        return std::nullopt;
      case ModeOutcome::kDeclined:
        Tell(kDeclined, kAnalyserCaption, platform::MB_ICONSTOP);
        KLOG_WARN(kDeclined);
        return std::nullopt;
      case ModeOutcome::kAccepted:
        break;
    }
  }
  // Even two integers of 11 characters make only 50 characters, so the caption fits.
  char caption[64];
  std::snprintf(caption, sizeof caption, "Comms Analyser : RTU %i, port %i", settings.rtu,
                settings.portIndex + 1);
  settings.caption = caption;
  return settings;
}

}  // namespace Korvane32
