/*
 * Lists the project's variables and changes them directly in the project, without a working copy,
 * so each command takes effect at once. Each rebuild of the list box also records the RTU and
 * address behind every line. PointOf uses that key to find the point again, because adding and
 * deleting can shift positions in the project. The add and modify commands share one dialog model,
 * whose texts pass through FieldsOf before they reach the project.
 */
#include "config/IOPointsListModel.h"

#include <algorithm>

#include "shell/NumberText.h"
#include "site/ProjectModel.h"
#include "site/TextField.h"
#include "site/VariableRecord.h"

namespace Korvane32 {

namespace {

constexpr const char* kPointCaption = "Add I/O Database Point";
constexpr std::size_t kLabelRoom = 17;
constexpr std::size_t kAddressRoom = 16;
constexpr std::size_t kDescriptionRoom = 32;
// Checked before a new point is added; modifying replaces a point and does not need it.
constexpr int kMostPoints = 3000;
constexpr int kHighestRtu = 255;

void PadTo(std::string& line, std::size_t width) {
  if (line.size() < width) line.append(width - line.size(), ' ');
}

// The dialog's entries in the form AddVariable takes them, with the RTU already reduced to a byte.
struct PointFields {
  std::string label;
  std::uint8_t site = 0;
  std::string address;
  std::string description;
};

// The dialog's texts as a point takes them: cut to their fields, the address in upper case.
PointFields FieldsOf(const ConfigDialogModel& dialog) {
  PointFields fields;
  fields.label = dialog.Text(IOPointAddModel::kLabel).substr(0, kLabelRoom);
  // The cast keeps only the low byte, so 256 would become 0. It relies on the dialog's Ok having
  // accepted the number first.
  fields.site = static_cast<std::uint8_t>(ReadDecimalEntry(dialog.Text(IOPointAddModel::kRtu)));
  fields.address = UpperCased(dialog.Text(IOPointAddModel::kParameter).substr(0, kAddressRoom));
  fields.description = dialog.Text(IOPointAddModel::kDescription).substr(0, kDescriptionRoom);
  return fields;
}

}  // namespace

// Serves for both adding and modifying; CmModifyPoint fills in the texts before it runs the
// dialog.
IOPointAddModel::IOPointAddModel() : ConfigDialogModel(kPointCaption) {
  AddEdit(kLabel, kLabelRoom);
  AddNumberEdit(kRtu, 3);
  AddEdit(kParameter, kAddressRoom);
  AddEdit(kDescription, kDescriptionRoom);
}

// An RTU address beyond a byte would name another RTU.
Refusal IOPointAddModel::Ok() {
  const long long rtu = ReadDecimalEntry(Text(kRtu));
  if (rtu < 0 || rtu > kHighestRtu) return RangeFailure({"RTU", 0, kHighestRtu}, kPointCaption, kRtu);
  return std::nullopt;
}

IOPointsListModel::IOPointsListModel(ProjectModel& project) : ConfigDialogModel("I/O Points Manager"), project(project) {
  AddLabel(kHeader, kHeaderText);
  AddListBox(kList);
  AddButton(kAdd, "&Add Point");
  AddButton(kDelete, "&Delete Point");
  AddButton(kModify, "&Modify Point");
  AddButton(kReplicate, "&Replicate Pts");
  AddButton(kCopy, "&Copy to clipboard");
  AddButton(kExit, "E&xit");
  ShowPointsSelecting(0);
}

// Each column is one wider than its longest text, so a space always remains: 17 for the label ends
// at 18, three digits at 22, 16 for the address at 39 and 32 for the description at 72.
std::string IOPointsListModel::PointLine(int i) const {
  const ProjectVariableRecord& point = project.variableList.variables[i];
  std::string line(FieldText(point.label));
  PadTo(line, 18);
  line += std::to_string(point.siteAddress);
  PadTo(line, 22);
  line += FieldText(point.address);
  PadTo(line, 39);
  line += FieldText(point.description);
  PadTo(line, 72);
  return line;
}

// Gives the point's present position in the project, or -1 when the line or its point does not
// exist.
int IOPointsListModel::PointOf(int line) const {
  if (line < 0 || line >= static_cast<int>(shown.size())) return -1;
  const Key& key = shown[line];
  const int point = project.FindVariablePosition(key.site, key.address);
  if (point < 0 || point >= project.variableList.variableCount) return -1;
  const ProjectVariableRecord& record = project.variableList.variables[point];
  // The position counts only if the record there has exactly this RTU and address; otherwise a
  // command could change a different point.
  return record.siteAddress == key.site && FieldText(record.address) == key.address ? point : -1;
}

// Fills the lines and their keys in one loop, so both have the same index. The wanted point is
// clamped: -1 selects the first line, a position past the end the last, and an empty list has no
// selection.
void IOPointsListModel::ShowPointsSelecting(int point) {
  const int count = project.variableList.variableCount;
  std::vector<std::string>& lines = Mutable(kList).items;
  lines.clear();
  shown.clear();
  for (int i = 0; i < count; ++i) {
    const ProjectVariableRecord& record = project.variableList.variables[i];
    lines.push_back(PointLine(i));
    shown.push_back({record.siteAddress, std::string(FieldText(record.address))});
  }
  Mutable(kList).selection = count == 0 ? -1 : std::clamp(point, 0, count - 1);
}

void IOPointsListModel::ShowPoints() {
  // Must be read before the rebuild, which replaces the keys that tie lines to points.
  const int point = SelectedPoint();
  ShowPointsSelecting(point);
  // Undoes the clamp, which would have turned "nothing selected" into the first line.
  if (point < 0) Mutable(kList).selection = -1;
}

Refusal IOPointsListModel::CmAddPoint(const PointDialogRun& run) {
  if (project.variableList.variableCount >= kMostPoints)
    return FieldFailure{"Cannot add new point.\nMaximum number of points reached.", "Add IO Point"};
  IOPointAddModel add;
  if (!run(add)) return std::nullopt;
  const PointFields fields = FieldsOf(add);
  // A point the site has already is not added, and nothing is said.
  project.AddVariable(fields.label, kVarBit, fields.site, fields.address, fields.description);
  // The selection stays with the point chosen before and does not jump to the new one.
  ShowPoints();
  return std::nullopt;
}

void IOPointsListModel::CmDeletePoint() {
  const int line = Selection(kList);
  const int point = SelectedPoint();
  if (point < 0) return;
  project.DeleteVariable(point);
  ShowPointsSelecting(line);
}

// Modifies by deleting the point and adding it again, since a new RTU or address can change its
// position.
Refusal IOPointsListModel::CmModifyPoint(const PointDialogRun& run) {
  const int point = SelectedPoint();
  if (point < 0) return std::nullopt;
  // A copy, not a reference: the record is still needed after DeleteVariable has removed it from
  // the list.
  const ProjectVariableRecord old = project.variableList.variables[point];
  IOPointAddModel edit;
  edit.SetText(IOPointAddModel::kLabel, FieldText(old.label));
  edit.SetText(IOPointAddModel::kRtu, std::to_string(old.siteAddress));
  edit.SetText(IOPointAddModel::kParameter, FieldText(old.address));
  edit.SetText(IOPointAddModel::kDescription, FieldText(old.description));
  if (!run(edit)) return std::nullopt;
  const PointFields fields = FieldsOf(edit);
  // The point goes where its RTU and address put it; it may not take the
  // place of another point.
  const bool moved = fields.site != old.siteAddress || fields.address != FieldText(old.address);
  std::string label;
  // Looked up only for a changed RTU or address, because an unmoved point would find itself and be
  // refused. A result of 0 means the place is taken; the label it returns is not used.
  if (moved && project.GetLabelByAddress(fields.site, fields.address, label) == 0) {
    ShowPoints();
    return FieldFailure{"This parameter already exists in the I/O Points List.\nPoint was not modified.",
                        "Modify Point"};
  }
  // The old point has to go first, or adding one with the same RTU and address would meet it as a
  // duplicate.
  project.DeleteVariable(point);
  int added = project.AddVariable(fields.label, old.type, fields.site, fields.address, fields.description);
  // If the new version is not accepted, the old one is put back with its former texts and type, so
  // the point is not simply lost.
  if (added < 0)
    added = project.AddVariable(FieldText(old.label), old.type, old.siteAddress, FieldText(old.address),
                                FieldText(old.description));
  ShowPointsSelecting(added);
  return std::nullopt;
}

// No selected point gives no value, which the caller can tell apart from a point whose label is
// empty.
std::optional<std::string> IOPointsListModel::CmCopyLabel() const {
  const int point = SelectedPoint();
  if (point < 0) return std::nullopt;
  return std::string(FieldText(project.variableList.variables[point].label));
}

}  // namespace Korvane32
