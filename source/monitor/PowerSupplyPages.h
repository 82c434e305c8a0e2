#pragma once
// The power supply pages (module type 31): FY-31 (versions 2 to 9) and FY-40
// (version 10) with their control byte, battery size and, where
// "FY31.CFG" exists in the data folder, the two-point calibration of their
// channels; FY-4x/5x (above 10), which reports its battery and firmware;
// and the old supply (below 2) with its fan or charger switch.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "monitor/ModulePage.h"

namespace Korvane32 {

// The marker file whose presence adds the calibration buttons.
inline constexpr const char* kCalibrationMarkerFile = "FY31.CFG";

// A supply's calibration limits: the raw readings the straight line through
// two points gives at the ends of the channel's scale.
struct FyCalibration {
  enum class Status { kOk, kMinimumOutOfRange, kMaximumOutOfRange };
  Status status = Status::kOk;
  std::uint16_t low = 0;
  std::uint16_t high = 0;
};
FyCalibration FyCalibrationLimits(float point1, float raw1, float point2, float raw2, float scaleLow,
                                  float scaleHigh, float highLimit);

// The measurement an FY page shows for channel `i` (0 VS, 1 IBat, 2 ISup,
// 3 temperature in degrees C) at fraction `f` of full scale.
float FyChannelValue(int i, double f);
// The FY-4x/5x temperature: the newer firmware's scale wraps above raw 52442.
float Fy41Temperature(std::uint16_t raw, bool newScale);

// The battery size the setting query reports: 0xFF in its high byte means 6.5 AH.
float BatteryAmpHours(std::uint16_t setting);

// Draws a supply's bar at column x (x + 85 to x + 100) between y 110 and
// 310 with its end at `end`; `centred` bars (the currents) start at 210.
void DrawSupplyBar(PageCanvas& dc, int x, int end, bool centred, double fraction, Colour green,
                   Colour background);

// What the supply pages share: the control byte (the high byte of word 0)
// changed and written back to the slot's output register.
class PowerSupplyPage : public ModulePage {
 protected:
  using ModulePage::ModulePage;
  // After the access check (its refusal under `accessCaption`): the control
  // byte of the last good poll changed by `change` (nothing is sent when it
  // gives nothing) and written; the outcome is not reported.
  void ChangeControlByte(const char* accessCaption,
                         const std::function<std::optional<std::uint8_t>(std::uint8_t)>& change);
  // The control byte to the slot's output register, in the high byte.
  void SendControl(std::uint8_t controlByte);
};

// FY-31 and FY-40 (version 10).
class FyPowerSupplyPage : public PowerSupplyPage {
 public:
  static constexpr int kControlButton = 102;
  static constexpr int kUpButton = 103;  // FY-40: radio power
  static constexpr int kDownButton = 104;  // FY-40: auxiliary 24 V
  static constexpr int kBatterySizeButton = 105;
  static constexpr int kFirstCalibrationButton = 106;

  // Asks the module for its battery size; `dataFolder` is where the marker
  // file is looked for.
  FyPowerSupplyPage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args, Colour buttonFace,
                    const std::string& dataFolder);
  FyPowerSupplyPage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args, Colour buttonFace);

  bool IsFY40() const { return fy40; }
  bool CalibrationEnabled() const { return calEnabled; }
  float BatteryAH() const { return batteryAH; }
  void Command(int id) override;

  void CmControl();
  void CmUp();
  void CmDown();
  void CmRadioPower() { ChangeControl(0x02); }
  void CmAux24V() { ChangeControl(0x04); }
  void GetBatterySize(bool windowExists);
  void SetBatterySize();
  void Calibrate(int channel);
  void CmCalibrateIBattery() { Calibrate(1); }
  void CmCalibrateISupply() { Calibrate(2); }
  void CmCalibrateTemperature() { Calibrate(3); }
  // True on success; failures say so under the page's command caption.
  bool SendCommand(int channel, int subCommand, std::uint16_t valueA, std::uint16_t valueB);

 protected:
  Colour Background() const override { return fy40 ? buttonFace : white; }
  void DrawStatic(PageCanvas& dc) const override;
  void DrawFailure(PageCanvas& dc) override;
  void DrawAbsent(PageCanvas& dc) override;
  void DrawValues(PageCanvas& dc) override;

 private:
  void ChangeControl(std::uint8_t bits);
  void DrawStates(PageCanvas& dc, std::uint16_t s);
  std::optional<float> ReadChannelRaw(int channel);

  bool fy40;
  bool calEnabled = false;
  float batteryAH = 6.5f;
};

// FY-4x/5x (versions above 10).
class FY41ModulePage : public PowerSupplyPage {
 public:
  static constexpr int kControlButton = 102;
  static constexpr int kRadioPowerButton = 103;
  static constexpr int kAux24VButton = 104;

  FY41ModulePage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args, Colour buttonFace);
  double BatteryAH() const { return batteryAH; }
  void Command(int id) override;
  void CmControl() { ChangeControl(0x01); }
  void CmRadioPower() { ChangeControl(0x02); }
  void CmAux24V() { ChangeControl(0x04); }

 protected:
  void DrawStatic(PageCanvas& dc) const override;
  void DrawFailure(PageCanvas& dc) override;
  void DrawAbsent(PageCanvas& dc) override;
  void DrawValues(PageCanvas& dc) override;

 private:
  void ChangeControl(std::uint8_t bits);
  void DrawTemperatureScale(PageCanvas& dc, bool newScale) const;
  // A vertical scale at x from y 110 to 310 with its ticks and label.
  static void DrawAxis(PageCanvas& dc, int x, int middle, const char* label);

  double batteryAH = 6.5;
  int previousFirmware = 0;
};

// The old supply (versions 0 and 1).
class PSUModulePage : public PowerSupplyPage {
 public:
  static constexpr int kFanButton = 101;
  static constexpr int kChargerButton = 102;

  PSUModulePage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args, Colour buttonFace);
  void Command(int id) override;
  void CmFan() { ChangeControl(0x01); }
  void CmCharger() { ChangeControl(0x02); }

 protected:
  Colour Background() const override { return white; }
  void DrawStatic(PageCanvas& dc) const override;
  void DrawFailure(PageCanvas& dc) override;
  void DrawAbsent(PageCanvas& dc) override;
  void DrawValues(PageCanvas& dc) override;

 private:
  void ChangeControl(std::uint8_t bits);
  int Version() const { return Args().version; }
};

}  // namespace Korvane32
