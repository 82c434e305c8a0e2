#pragma once
// What the direct RTU commands of the application share: the link, who is
// logged in, whether a document window is open (the link check resets the
// system id only when none is), and the few steps every command takes: its
// request to the destination RTU, the exchange, the link check, the comms
// picture and its message boxes.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "comms/KorvaneV2Comms.h"
#include "comms/RtuRequest.h"
#include "platform/MessageBox.h"
#include "shell/ISecurityAccess.h"

namespace Korvane32 {

struct RtuCommandContext {
  korvaneV2Comms& comms;
  const ISecurityAccess& security;
  // True while no site, project or ladder window is open.
  std::function<bool()> noDocumentViews = [] { return true; };
};

// A request from the PC to korvaneV2Comms::rtuAddress, via 0.
RtuRequest DirectRequest(const korvaneV2Comms& comms, std::uint8_t functionCode);
// One exchange; the reply frame lands in `reply` (the link's rxFrame when
// null). The reply's function code, or nothing when the exchange failed.
std::optional<std::uint8_t> Exchange(korvaneV2Comms& comms, RtuRequest& request, unsigned flags,
                                     std::uint8_t* reply = nullptr);
// Makes sure an RTU answers; `resetSystemId` as the command's form says.
void LinkCheck(korvaneV2Comms& comms, bool resetSystemId);
// The status-bar comms picture.
void ShowPicture(korvaneV2Comms& comms, int picture);
// A task-modal message box with one OK button and `icon`
// (MB_ICONSTOP, MB_ICONINFORMATION or MB_ICONEXCLAMATION).
void Tell(const std::string& text, const std::string& caption, unsigned icon);

}  // namespace Korvane32
