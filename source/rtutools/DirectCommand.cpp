/*
 * Small steps shared by the direct commands; Exchange reduces a whole conversation to the reply's
 * function code, on which callers branch.
 */
#include "rtutools/DirectCommand.h"

namespace Korvane32 {

RtuRequest DirectRequest(const korvaneV2Comms& comms, std::uint8_t functionCode) {
  return RtuRequest({comms.RtuAddress(), 0}, comms.PcAddress(), functionCode);
}

std::optional<std::uint8_t> Exchange(korvaneV2Comms& comms, RtuRequest& request, unsigned flags,
                                     std::uint8_t* reply) {
  // Lives until the return, so it spans both the wait and the reading of byte 6.
  auto conversation = comms.Conversation();
  std::uint8_t* into = reply ? reply : comms.rxFrame;
  // Clears the code of an earlier reply still in the buffer.
  into[6] = 0;
  if (!comms.ConverseWait(request.Frame(), request.Length(), into, flags)) return std::nullopt;
  return into[6];
}

void LinkCheck(korvaneV2Comms& comms, bool resetSystemId) { comms.ReDetectPort(resetSystemId); }

void ShowPicture(korvaneV2Comms& comms, int picture) { comms.gadgetNotifier.Notify(picture); }

void Tell(const std::string& text, const std::string& caption, unsigned icon) {
  platform::MessageBox(text, caption, platform::MB_OK | icon | platform::MB_TASKMODAL);
}

}  // namespace Korvane32
