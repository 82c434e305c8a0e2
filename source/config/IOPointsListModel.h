#pragma once
// "I/O Points Manager": the variable list of the open project (every point of
// every site, with its site's RTU address); add, delete, modify a point and
// copy its label. Each line stands for one point by its RTU and address, so a
// change the project's list received meanwhile (a site window adding or
// deleting variables, another points window) never makes a command act on
// the wrong point; the lines are taken from the list again after each command.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/ConfigDialogModel.h"

class ProjectModel;

namespace Korvane32 {

using PointDialogRun = std::function<bool(ConfigDialogModel& model)>;

// "Add I/O Database Point" (57), also used by Modify.
class IOPointAddModel : public ConfigDialogModel {
 public:
  static constexpr int kResource = 57;
  enum Id { kLabel = 40200, kRtu = 40201, kParameter = 40202, kDescription = 40203 };
  IOPointAddModel();
  // The RTU address must fit its byte.
  Refusal Ok() override;
};

class IOPointsListModel : public ConfigDialogModel {
 public:
  static constexpr int kResource = 56;
  enum Id {
    kHeader = 40200,
    kList = 244,
    kAdd = 301,
    kDelete = 302,
    kModify = 303,
    kReplicate = 304,
    kCopy = 305,
    kExit = 307,
  };
  static constexpr const char* kHeaderText = "Label          RTU  Parameter       Description";

  explicit IOPointsListModel(ProjectModel& project);

  // The list line of point i of the project's list.
  std::string PointLine(int i) const;

  Refusal CmAddPoint(const PointDialogRun& run);
  void CmDeletePoint();
  Refusal CmModifyPoint(const PointDialogRun& run);
  // The selected point's label for the clipboard; nullopt with no selection.
  std::optional<std::string> CmCopyLabel() const;
  // Takes the lines from the project's list again, keeping the selected point.
  void ShowPoints();
  Refusal Ok() override { return std::nullopt; }

 private:
  struct Key {
    std::uint8_t site = 0;
    std::string address;
  };
  // The project's index of the point a line stands for; -1 when it is gone.
  int PointOf(int line) const;
  int SelectedPoint() const { return PointOf(Selection(kList)); }
  void ShowPointsSelecting(int point);

  ProjectModel& project;
  std::vector<Key> shown;
};

}  // namespace Korvane32
