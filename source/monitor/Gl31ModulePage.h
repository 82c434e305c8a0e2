#pragma once
// The page of the GL-31 temperature module (type 3): four channels in
// percent of full scale and in degrees within the module's range, the range
// asked from the module and set on it, and the two-point calibration of a
// channel against temperatures the user enters.
#include <cstdint>

#include "monitor/ModulePage.h"

namespace Korvane32 {

// The module's range scale: raw 0 is -200 C, raw 32768 is 500 C.
float Gl31RangeTemperature(std::uint16_t raw);
std::uint16_t Gl31RangeRaw(float celsius);

// A channel's calibration: the raw values it is to report at the range's
// minimum and maximum, from two readings at known temperatures.
struct Gl31Calibration {
  enum class Status { kOk, kMinimumOutOfRange, kMaximumOutOfRange };
  Status status = Status::kOk;
  std::uint16_t low = 0;
  std::uint16_t high = 0;
};
Gl31Calibration CalibrateTwoPoints(float minimum, float maximum, float t1, std::uint16_t raw1, float t2,
                                   std::uint16_t raw2);

class Gl31ModulePage : public ModulePage {
 public:
  static constexpr int kSetMinButton = 375;
  static constexpr int kSetMaxButton = 376;
  static constexpr int kFirstChannelButton = 367;

  // Asks the module for its range (the window does not exist yet).
  Gl31ModulePage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args, Colour buttonFace);

  float RangeMinimum() const { return rangeMinimum; }
  float RangeMaximum() const { return rangeMaximum; }
  void Command(int id) override;

  void GetTemperatureRange(bool windowExists);
  void SetTemperatureRange();
  // 0 on success, 1 when no valid reply came.
  int SendCommand(int channel, int subCommand, std::uint16_t valueA, std::uint16_t valueB);
  void CmSetMinTemp() { SetRangeEnd(false); }
  void CmSetMaxTemp() { SetRangeEnd(true); }
  void CalibrateChannel(int c);

 protected:
  Colour Background() const override { return white; }
  void DrawStatic(PageCanvas& dc) const override;
  void DrawFailure(PageCanvas& dc) override;
  void DrawAbsent(PageCanvas& dc) override;
  void DrawValues(PageCanvas& dc) override;

 private:
  void SetRangeEnd(bool maximum);
  // A fresh reading of channel `c` for a calibration point.
  std::optional<std::uint16_t> ReadChannel(int c);

  float rangeMinimum = -150.0f;
  float rangeMaximum = 400.0f;
};

}  // namespace Korvane32
