#pragma once
// The port list dialog ("Site Port List"): one line per port of the working
// copy, and a button per port that opens the port configuration dialog.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/ConfigDialogModel.h"
#include "config/PortWorkTables.h"

namespace Korvane32 {

class PortConfigModel;

// The pixel width of a text in the font the lines are shown in.
using TextMeasure = std::function<int(std::string_view)>;
// A fixed-pitch stand-in: 7 pixels a character.
int FixedPitchWidth(std::string_view text);

class PortListModel : public ConfigDialogModel {
 public:
  static constexpr int kFirstPortButton = 301;  // "1" .. "16": 301 to 316
  static constexpr int kFirstLine = 40200;      // port lines: 40200 to 40215
  static constexpr const char* kHeader =
      "Port    Module              Slot           Type                 Baud          Protocol"
      "                      Access";

  // Formats the 16 lines from the work tables' port records.
  explicit PortListModel(PortWorkTables& work, TextMeasure measure = FixedPitchWidth);

  // The display line of one port record: module,
  // slot, type, baud, protocol and access, each column starting at its pixel
  // position.
  static std::string FormatPortLine(const PortRecord& record, const TextMeasure& measure);
  // The header's column captions ("Module" to "Access"), each at its
  // column's pixel position, for the line area; "Port" stands over the buttons.
  static std::string LineCaptions(const TextMeasure& measure);
  // Fields placed at the columns' pixel positions.
  static std::string InColumns(const TextMeasure& measure, const std::vector<std::string>& fields);
  // Fields placed at the given pixel positions: a list's lines and its
  // header's captions laid out alike.
  static std::string InColumns(const TextMeasure& measure, std::span<const int> columns,
                               const std::vector<std::string>& fields);
  // The pixel columns of rows of fields laid out by InColumns: each column
  // starts at the first multiple of `stop` past the widest text before it
  // (and a blank more, as far as padding may overshoot), where tabs would
  // put it if every field fitted its stop.
  static std::vector<int> ColumnsOf(const TextMeasure& measure, const std::vector<std::vector<std::string>>& rows,
                                    int stop);
  // The words of a header text, its blanks dropped.
  static std::vector<std::string> HeaderWords(std::string_view header);
  // The blanks that bring `line` to `width` pixels (none when it is there).
  static std::string PadToWidth(const TextMeasure& measure, std::string_view line, int width);

  // `CmPort`: the port configuration dialog's model for port n + 1 (n 0 to
  // 15), loaded from the working copy.
  std::unique_ptr<PortConfigModel> OpenPort(int n);
  // After that dialog closed with OK (it has stored its record): a port
  // without a module loses its side records; the line is formatted again and
  // the change logged.
  void PortAccepted(int n);

  // The port list itself checks nothing; the caller copies the tables back.
  Refusal Ok() override { return std::nullopt; }

  PortWorkTables& Work() { return work; }

 private:
  void FormatLine(int n);

  PortWorkTables& work;
  TextMeasure measure;
};

}  // namespace Korvane32
