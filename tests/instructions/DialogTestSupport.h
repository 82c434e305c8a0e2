#pragma once
// Running an instruction dialog on a cell as the editor does: the family of
// the command, fields typed by id, OK; the cell compared byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ModelTestSupport.h"
#include "instructions/InstructionDialog.h"
#include "instructions/InstructionFamilies.h"
#include "ladder/LadderLogicDocument.h"
#include "ladder/LadderRecords.h"

namespace instructiontest {

using configtest::Describe;
using configtest::Refused;
using configtest::Typed;

inline FUNCTYPE EmptyCell(std::uint8_t code = 16) {
  FUNCTYPE cell;
  erase_func(&cell);
  cell.code = code;
  return cell;
}

inline bool SameBytes(const FUNCTYPE& a, const FUNCTYPE& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// One dialog on one row of a page (the cell is in `row[column]`).
struct DialogRun {
  explicit DialogRun(int command, int column = 0, std::uint8_t emptyCode = 16) : column(column) {
    for (FUNCTYPE& cell : row) cell = EmptyCell(emptyCode);
    family = Korvane32::FamilyOfCommand(command);
    this->command = command;
  }
  Korvane32::InstructionDialog& Open() {
    EXPECT_NE(family, nullptr) << "no dialog for command " << command;
    const Korvane32::InstructionContext context{&row[column], row, column, &document, app};
    dialog.emplace(*family, context, command);
    return *dialog;
  }
  // Opens the dialog, types the fields and presses OK.
  std::string OkWith(Typed fields) {
    Korvane32::InstructionDialog& open = Open();
    configtest::Type(open, fields);
    return Describe(open.Ok());
  }
  FUNCTYPE& Cell() { return row[column]; }

  FUNCTYPE row[6];
  int column = 0;
  int command = 0;
  LadderLogicDocument document;
  const Korvane32::AppSettings* app = nullptr;  // labels, the open project
  const Korvane32::InstructionFamily* family = nullptr;
  std::optional<Korvane32::InstructionDialog> dialog;
};

// The first command that opens the family of this class; 0 when none does.
inline int CommandOfClass(const char* className) {
  for (int command = 7107; command <= 7303; ++command)
    if (const Korvane32::InstructionFamily* family = Korvane32::FamilyOfCommand(command))
      if (std::string(family->className) == className) return command;
  return 0;
}

// One row of a family's table: the command, the fields typed, and "accepted"
// or the refusal (message, caption, focus) that OK gives.
struct TypedCase {
  int command;
  std::vector<std::pair<int, const char*>> typed;
  std::string outcome;
};

// Runs the case on an output cell (column 5): `prepare` may set up the run
// before the dialog opens, `filled` is typed before the case's own fields. A
// refusal must leave the cell byte for byte as it was.
inline void ExpectOutcome(const TypedCase& c, const std::function<void(DialogRun&)>& prepare = {},
                          const std::vector<std::pair<int, const char*>>& filled = {}) {
  DialogRun run(c.command, 5, 48);
  if (prepare) prepare(run);
  const FUNCTYPE before = run.Cell();
  Korvane32::InstructionDialog& dialog = run.Open();
  for (const auto& [id, text] : filled) dialog.SetText(id, text);
  for (const auto& [id, text] : c.typed) dialog.SetText(id, text);
  const char* last = c.typed.empty() ? "" : c.typed.back().second;
  EXPECT_EQ(Describe(dialog.Ok()), c.outcome) << c.command << " " << last;
  if (c.outcome != "accepted") {
    EXPECT_TRUE(SameBytes(run.Cell(), before)) << c.command << " " << last;
  }
}

}  // namespace instructiontest
