// The configuration upload's replies: the status reply first, then one reply
// per request, each a length-led chunk of the input made into a frame with a
// good CRC. Every failed step is answered Ignore, so the steps after it run.
#include <cstdlib>

#include "FuzzFrames.h"
#include "FuzzTarget.h"
#include "comms/KorvaneV2Comms.h"
#include "platform/MessageBox.h"
#include "platform/Prompter.h"
#include "site/KorvaneSiteDocument.h"
#include "siteview/ConfigUpload.h"
#include "siteview/UnkeptSiteValues.h"

namespace {

class IgnoringPrompter : public platform::Prompter {
 public:
  int MessageBox(const std::string&, const std::string&, unsigned type) override {
    return (type & platform::MB_BUTTONMASK) == platform::MB_ABORTRETRYIGNORE ? platform::IDIGNORE : platform::IDOK;
  }
  std::optional<std::string> InputText(const platform::InputRequest&) override { return std::nullopt; }
  std::optional<std::filesystem::path> OpenFile(const platform::FileRequest&) override { return std::nullopt; }
  std::optional<std::filesystem::path> SaveFile(const platform::FileRequest&) override { return std::nullopt; }
  std::optional<std::filesystem::path> ChooseFolder(const platform::FolderRequest&) override { return std::nullopt; }
};

class NoPorts : public Korvane32::IAvailablePcPorts {
 public:
  Korvane32::PcPortList GetAvailablePorts() override { return {{0, "TCP"}}; }
};

}  // namespace

K32_FUZZ_TARGET(config_upload) {
  using namespace Korvane32;
  IgnoringPrompter prompter;
  platform::ScopedPrompter scoped(prompter);
  static korvaneV2Comms comms(std::make_shared<NoPorts>());
  // One site for every run (it is large); each upload starts from the defaults.
  static korvaneSiteDocument site;
  site.SetNewSiteDefaults();
  ConfigUpload upload(site, comms);
  upload.wait = [](int) {};
  upload.destination = input.Byte();
  upload.converse = [&input](std::uint8_t*, int, std::uint8_t* reply) {
    if (input.Empty()) return false;
    const std::uint8_t length = input.Byte();
    const auto frame = Fuzz::MakeReply(input.Take(length), (length & 1) != 0);
    std::copy(frame.bytes.begin(), frame.bytes.end(), reply);
    return true;
  };
  const auto status = Fuzz::MakeReply(input.Take(input.Byte()), true);
  upload.TakeStatus(status.bytes.data());
  upload.UploadSteps();
  // Whatever the replies held, what the site file cannot keep is found by
  // reading the file back, without a question to the user; once the site
  // has taken what its file keeps, nothing is left to name.
  (void)ValuesTheSiteFileCannotKeep(site);
  TakeWhatTheSiteFileKeeps(site);
  if (!ValuesTheSiteFileCannotKeep(site).empty()) std::abort();
}
