#pragma once
// The "Download Firmware Driver" command: picks a driver file for the RTU's
// CPU, checks its version against the version list file beside the program,
// prepares the user list of a security driver through the login library,
// asks where the driver goes and runs the download on a worker with a
// progress window (the runner the other downloads use). The other windows it
// needs come through IDriverDownloadHost.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "rtutools/DirectCommand.h"
#include "rtutools/DriverDownload.h"

class IDownloadRunner;

namespace Korvane32 {

// The transfer buffer of DownloadFwDriverDlg.
struct DriverDialogTransfer {
  std::string addressText = "0";  // "At address offset:", in kB
  std::string sizeLine;           // 40201
  std::string areaLine;           // 40202
  std::string sramLine;           // 40203
  std::vector<std::string> places;  // "Download to:"
  int selection = 0;
};

// "Flash" (only for driver families 1, 4 and 6) and "SRAM".
std::vector<std::string> DriverPlaces(int driverFamily);

// The file filter for the CPU type byte, "Description|pattern".
std::string DriverFileFilter(std::uint8_t cpuType);

// A security driver goes to the RTU from a copy of it in a folder of the
// program's user alone (the user list the login library puts into it holds
// every user's second string): the driver file the user chose keeps its own
// bytes, so it can be downloaded again and again. The copy goes with this.
class PreparedDriver {
 public:
  explicit PreparedDriver(const std::string& driver);
  ~PreparedDriver();
  PreparedDriver(const PreparedDriver&) = delete;
  PreparedDriver& operator=(const PreparedDriver&) = delete;
  // The copy, under the driver's own file name; empty when it could not be made.
  const std::string& Path() const { return path; }

 private:
  std::filesystem::path folder;
  std::string path;
};

class IDriverDownloadHost {
 public:
  virtual ~IDriverDownloadHost() = default;
  // The open-file dialog; false when nothing was chosen.
  virtual bool ChooseFile(const std::string& filter, std::string& path) = 0;
  // Runs DownloadFwDriverDlg modally for the driver family; true on OK,
  // with the user's entries in `transfer`.
  virtual bool RunDriverDialog(int driverFamily, DriverDialogTransfer& transfer) = 0;
  // The login library's user lists for a security driver; 0 on success.
  virtual int GenerateSecurityList(const std::string& path) = 0;
  virtual int GenerateSecurityLPList(const std::string& path) = 0;
  // The redundancy code download that replaces this command on old firmware.
  virtual void DownloadRedundancyFirmware() = 0;
};

class DriverDownloadCommand {
 public:
  // `versionListFolders`: where "DRIVERS.VER" and "HDRIVERS.VER" are looked
  // for, in order (the program's folder, then its data folder).
  DriverDownloadCommand(RtuCommandContext context, IDriverDownloadHost& host, IDownloadRunner& runner,
                        std::vector<std::string> versionListFolders)
      : context(std::move(context)),
        host(host),
        runner(runner),
        versionListFolders(std::move(versionListFolders)) {}

  void CmDownloadFirmwareModule();
  // Reads the driver's size and flags, asks the RTU for its SRAM driver
  // area and runs DownloadFwDriverDlg; true when the user confirmed.
  bool DownloadFirmwareModulePrelim(const std::string& path, DriverDownloadParams& params);

 private:
  // True when the download may go on after the version list's questions.
  bool VersionCheckPasses(const DriverHeader& header, int driverFamily, std::uint16_t firmware);
  // For a security driver, `prepared` is made: the copy the list goes into.
  bool SecurityListReady(const std::string& path, std::optional<PreparedDriver>& prepared);

  RtuCommandContext context;
  IDriverDownloadHost& host;
  IDownloadRunner& runner;
  std::vector<std::string> versionListFolders;
};

}  // namespace Korvane32
