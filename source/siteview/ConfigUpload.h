#pragma once
// The configuration upload ("Upload Configuration"): the whole configuration
// of one RTU read area by area into a site document, so that an installed
// RTU becomes a site file. Qt-free: questions go through platform::Prompter.
//
// Every request of a step goes through one runner with the step's
// Abort/Retry/Ignore texts; a reply counts only when it has the expected
// function code and every count in it fits the bytes received. After Ignore
// no reply is read: the step stores nothing from it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "comms/RtuRequest.h"
#include "siteview/ConfigDownloadContext.h"

class korvaneSiteDocument;
class korvaneV2Comms;
struct MemoryConfig;

namespace Korvane32 {

inline constexpr const char* kUploadCaption = "Upload Configuration";

struct UploadFailure {
  const char* message;   // shown with Abort/Retry/Ignore
  const char* abortLog;  // WARN line on Abort
};

class ConfigUpload {
 public:
  ConfigUpload(korvaneSiteDocument& site, korvaneV2Comms& comms);

  // F, K, T and option word 1 of the RTU's status reply; the site takes T.
  void TakeStatus(const std::uint8_t* statusReply);
  // Steps 1 to 11 in order; false when the user aborted or the memory step failed.
  bool UploadSteps();
  // The memory partition of the destination RTU into `memory` (its words
  // back in the site's units for `rtuType`); false on failure.
  bool UploadMemoryConfig(MemoryConfig& memory, int rtuType);

  // Tests put their own exchange and clock here.
  ConverseFunction converse;
  WaitFunction wait;

  // The failures the user answered Ignore to, each once, in order: what
  // the site lacks.
  std::vector<std::string> ignored;

  int destination = 0;   // the RTU number entered; frames carry its low 8 bits
  int firmware = 0;      // F
  int rtuType = 0;       // T
  std::uint16_t optionWord1 = 0;

 private:
  enum class Outcome { kDone, kIgnored, kAborted };
  using WellFormed = bool (*)(const std::uint8_t* reply);

  Outcome Run(RtuRequest& request, const UploadFailure& failure, int expectedReply, WellFormed wellFormed);
  // A data block: acknowledged when numbered, then the 200 ms wait.
  Outcome RunBlock(std::uint8_t rtuByte, std::uint8_t block, const UploadFailure& failure);
  RtuRoute Route() const { return {destination, 0}; }

  bool UploadParameters();
  bool UploadIoModules();
  bool UploadPorts();
  bool UploadNetworkList();
  bool UploadNetworkDetails();
  bool UploadInactivityMonitors();
  bool UploadPhoneDirectory();
  bool UploadPstnSettings();
  bool UploadEthernetSettings();
  bool UploadPager();

  korvaneSiteDocument& site;
  korvaneV2Comms& comms;
  std::uint8_t reply[256] = {};
};

// The whole command: the RTU number prompt, the status request, the steps and
// the closing message. `prepare` may change the upload before it runs
// (tests: a recorded clock). True when the upload ran to its end.
bool RunUploadConfigCommand(korvaneSiteDocument& site, korvaneV2Comms& comms,
                            const std::function<void(ConfigUpload&)>& prepare = {});

}  // namespace Korvane32
