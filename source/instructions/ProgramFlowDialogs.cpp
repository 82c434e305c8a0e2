// The dialogs of a program's structure: jumps and program ends with their
// labels, function-block definitions, calls and returns, and library
// includes. The function-block dialogs keep the document's table of known
// blocks (names and formal parameter names) up to date.
#include <algorithm>
#include <filesystem>
#include <string>

#include "instructions/InstructionDialog.h"
#include "instructions/InstructionFamilies.h"
#include "ladder/ElementCodes.h"
#include "ladder/FunctionBlockTable.h"
#include "ladder/LadderLogicDocument.h"
#include "ladder/LadderRecords.h"
#include "platform/Prompter.h"

namespace Korvane32 {

namespace {

// Builds the descriptions of the program structure dialogs: element codes, fields, and hooks for
// what the field bindings do not cover. The load hooks run on the placed cell, finish checks the
// working copy and can refuse it, and commit stores it. A function-block definition spreads its
// data over two places: types go into the cell, parameter names into the document's table. Its
// three hooks share dialog.slot, the table row chosen on load, so load has to come first. A call
// reads the same table to label its operands with the names the definition gave.
constexpr int kBlockNameField = 7901;
// Ids run on from here by parameter index, so parameter i has its name in 7902 + i and its type
// list in 7577 + i. A new field in these dialogs has to stay clear of both runs.
constexpr int kFirstParamField = 7902;
constexpr int kReturnTypeList = 7576;
constexpr int kFirstTypeList = 7577;
constexpr int kProgramLabel = 32101;
constexpr int kFirstFormalName = 32103;
constexpr int kLibraryField = 7901;

FieldSpec Comment(int limit = 13) {
  return {.id = kCommentField, .label = "Comment:", .limit = limit, .bind = Bind::Text};
}

// ---- jump and end program: caption and label follow the element code.

void LoadProgramFlow(InstructionDialog& dialog) {
  const bool jump = dialog.Code() == LadderFuncCode::Jump || dialog.Code() == LadderFuncCode::Call;
  // The family's one field is the comment field, which has an empty label of its own and takes
  // this one through its labelId. The jump target or label name is therefore stored as the cell's
  // comment text.
  dialog.AddLabel(kProgramLabel, jump ? "Destination:" : "Label:");
}

// ---- function-block start

FunctionBlockTable* Blocks(InstructionDialog& dialog) {
  // Null when the dialog has no document; callers then work on the cell alone.
  return dialog.Context().document != nullptr ? &dialog.Context().document->functionBlocks : nullptr;
}

// A count outside the table's capacity is cut to its limits, so loops and new row numbers derived
// from it stay within the table.
int CountedBlocks(const FunctionBlockTable& table) { return std::clamp(table.count, 0, kMaxFunctionBlocks); }

void LoadBlockStart(InstructionDialog& dialog) {
  const FUNCTYPE& cell = *dialog.Context().cell;
  // The first cell parameter carries two things: sub1 is the return type, while kind and value
  // give the type of formal parameter 1. A sub1 above 1 has no list item and shows as None.
  dialog.Select(kReturnTypeList, cell.param[0].sub1 <= 1 ? cell.param[0].sub1 : 0);
  for (int i = 0; i < kFunctionBlockParams; ++i) {
    const PARAMETER& parameter = cell.param[i];
    // The stored number is the index into the type list, so 3 selects FLOAT. A parameter that is
    // not an integer constant, or a value such as 7, selects the blank item 0.
    const int type = parameter.kind == kParamIntConst && parameter.value >= 0 && parameter.value <= 4 ? parameter.value : 0;
    dialog.Select(kFirstTypeList + i, type);
  }
  FunctionBlockTable* table = Blocks(dialog);
  if (table == nullptr) return;
  const int found = table->Find(CellName(cell));
  // A known block keeps its row; a new one gets the first row after the counted ones. With three
  // known blocks in rows 0 to 2, a new block gets row 3.
  dialog.slot = found >= 0 ? found : CountedBlocks(*table);
  // With the table full the dialog still opens and the cell can be edited. The slot stays at the
  // limit, which is what makes the commit leave the table alone.
  if (dialog.slot >= kMaxFunctionBlocks) {
    dialog.SetOpeningNotice({"Max number of function blocks reached.\nParameter names cannot be saved.",
                             "Function Block Definition", 0, platform::MB_ICONEXCLAMATION});
    return;
  }
  for (int i = 0; i < kFunctionBlockParams; ++i)
    dialog.SetText(kFirstParamField + i, std::string(table->ParamName(dialog.slot, i)));
}

Refusal FinishBlockStart(InstructionDialog& dialog) {
  FUNCTYPE& cell = dialog.Work();
  // Parameter 0 stays an integer constant even when formal parameter 1 has no type, because its
  // sub1 also holds the return type. A list without a selection counts as item 0.
  cell.param[0].kind = kParamIntConst;
  cell.param[0].sub1 = static_cast<std::uint8_t>(std::max(dialog.Selection(kReturnTypeList), 0));
  cell.param[0].value = std::max(dialog.Selection(kFirstTypeList), 0);
  for (int i = 1; i < kFunctionBlockParams; ++i) {
    const int type = std::max(dialog.Selection(kFirstTypeList + i), 0);
    // A blank type marks the parameter as unused and leaves its old value in place; loading tests
    // the kind first, so that value is not shown.
    cell.param[i].kind = type != 0 ? kParamIntConst : kParamNone;
    if (type != 0) cell.param[i].value = type;
  }
  const FunctionBlockTable* table = Blocks(dialog);
  if (table == nullptr) return std::nullopt;
  const std::string& name = dialog.Text(kBlockNameField);
  // The block's own row is skipped, so an existing block can keep its name. A new block's row lies
  // past the counted ones, so its name is compared with every known block.
  for (int block = 0; block < CountedBlocks(*table); ++block)
    if (block != dialog.slot && table->Name(block) == name)
      return FieldFailure{"Function block name is already used.\nChoose a unique name.", "Function Block Name",
                          kBlockNameField};
  return std::nullopt;
}

// A block defined here joins the known blocks at once, on the page shown,
// so that its parameter names are saved with it and calls find them.
void CommitBlockStart(InstructionDialog& dialog) {
  *dialog.Context().cell = dialog.Work();
  LadderLogicDocument* document = dialog.Context().document;
  // The cell is already stored at this point; without a document or a free row only the table
  // update is dropped.
  if (document == nullptr || dialog.slot >= kMaxFunctionBlocks) return;
  FunctionBlockTable& table = document->functionBlocks;
  table.SetName(dialog.slot, dialog.Text(kBlockNameField));
  for (int i = 0; i < kFunctionBlockParams; ++i)
    table.SetParamName(dialog.slot, i, dialog.Text(kFirstParamField + i));
  // Only an appended block gets a page and raises the count. With a count of 3, row 3 records the
  // current page and the count becomes 4; editing row 1 changes names alone.
  if (dialog.slot == CountedBlocks(table)) {
    table.page[dialog.slot] = document->stream.currentPage;
    table.count = dialog.slot + 1;
  }
}

std::vector<FieldSpec> BlockStartFields() {
  // The position in this list is the type number stored in the cell, so reordering it would change
  // the meaning of existing definitions.
  static const std::vector<std::string> kTypes = {" ", "BOOLEAN", "INTEGER", "FLOAT", "LONG"};
  std::vector<FieldSpec> fields{{.id = kBlockNameField, .label = "Function Name:", .limit = 13, .bind = Bind::Name},
                                Comment(),
                                {.id = kReturnTypeList, .label = "Return Variable Type:", .bind = Bind::Free,
                                 .items = {"None", "BOOLEAN"}}};
  for (int i = 0; i < kFunctionBlockParams; ++i) {
    // The name field and the type list of one parameter share a row. Both are bound Free, so the
    // hooks load and read them.
    fields.push_back({.id = kFirstParamField + i, .limit = 16, .bind = Bind::Free, .variableRow = i + 1});
    fields.push_back({.id = kFirstTypeList + i, .bind = Bind::Free, .items = kTypes, .variableRow = i + 1});
  }
  return fields;
}

// ---- function-block call

void LoadBlockCall(InstructionDialog& dialog) {
  const FUNCTYPE& cell = *dialog.Context().cell;
  const FunctionBlockTable* table = Blocks(dialog);
  const std::string_view name = CellName(cell);
  const int block = table != nullptr && !name.empty() ? table->Find(name) : -1;
  for (int j = 0; j < kFunctionBlockParams; ++j)
    dialog.AddLabel(kFirstFormalName + j, block >= 0 ? std::string(table->ParamName(block, j)) : "???");
}

std::vector<FieldSpec> BlockCallFields() {
  std::vector<FieldSpec> fields{{.id = kBlockNameField, .label = "Call Function", .bind = Bind::Name},
                                {.id = kCommentField, .label = "Comment:", .bind = Bind::Text}};
  for (int j = 0; j < kFunctionBlockParams; ++j)
    fields.push_back({.id = kFirstParamField + j, .labelId = kFirstFormalName + j, .bind = Bind::Param, .slot = j,
                      .parse = Parse::Operand, .optional = true, .message = "Invalid parameter.",
                      .variableRow = j + 1});
  return fields;
}

// ---- library include: the search keeps the chosen file's bare name.

Refusal CmBrowse(InstructionDialog& dialog, int id) {
  if (id != kSearchButton) return std::nullopt;
  platform::FileRequest request;
  request.caption = "Include Library File";
  request.filter = "Library files (*.lib)|*.lib";
  const std::optional<std::filesystem::path> chosen = platform::CurrentPrompter().OpenFile(request);
  // Cancelling the file prompt leaves the field as it was. A choice of lib/pump.lib puts pump.lib
  // into the field, without its folder.
  if (chosen && chosen->has_filename()) dialog.SetText(kLibraryField, chosen->filename().string());
  return std::nullopt;
}

void LoadLibrary(InstructionDialog& dialog) { dialog.AddButton(kSearchButton, "Search ..."); }

std::vector<InstructionFamily> MakeFamilies() {
  std::vector<InstructionFamily> families;

  families.push_back({.dialog = DialogFamily::Program, .className = "ladderProgramDlg", .templateId = 7020,
                      .commands = {{LadderFuncCode::Jump, "Program Jump"}, {LadderFuncCode::End, "End Program"}},
                      .fields = {{.id = kCommentField, .label = "", .labelId = kProgramLabel, .limit = 13,
                                  .bind = Bind::Text}},
                      .hooks = {.load = LoadProgramFlow}});

  // All three hooks are needed together: load picks the table row, finish checks the name against
  // the other rows, and commit writes to that row.
  families.push_back({.dialog = DialogFamily::FbStart, .className = "ladderFBStartDlg", .templateId = 7030, .caption = "Function Block Definition",
                      .messageCaption = "Function Block Definition",
                      .commands = {{LadderFuncCode::FbStart, "Function Block Definition"}},
                      .fields = BlockStartFields(),
                      .arrange = Arrange::Variables,
                      .hooks = {.load = LoadBlockStart, .finish = FinishBlockStart, .commit = CommitBlockStart}});

  families.push_back({.dialog = DialogFamily::FbCall, .className = "ladderFBCallDlg", .templateId = 7031, .caption = "Function Block Call",
                      .messageCaption = "Logic Parameter",
                      .commands = {{LadderFuncCode::FbCall, "Function Block Call"}},
                      .fields = BlockCallFields(),
                      .arrange = Arrange::Variables,
                      .hooks = {.load = LoadBlockCall}});

  families.push_back({.dialog = DialogFamily::FbReturn, .className = "ladderFBReturnDlg", .templateId = 7032, .caption = "Return from Function Block",
                      .commands = {{LadderFuncCode::FbReturn, "Return from Function Block"}},
                      .fields = {Comment(), {.id = 7576, .label = "Return Value:", .bind = Bind::ValueList,
                                             .items = {" ", "TRUE", "FALSE"}}}});

  // The load hook adds the search button and the command hook answers it.
  families.push_back({.dialog = DialogFamily::Library, .className = "ladderLibraryDlg", .templateId = 7033, .caption = "Include Library File",
                      .commands = {{LadderFuncCode::Include, "Include Library File"}},
                      .fields = {Comment(), {.id = kLibraryField, .label = "Library File Name:", .limit = 32,
                                             .bind = Bind::Name}},
                      .hooks = {.load = LoadLibrary, .command = CmBrowse}});
  return families;
}

}  // namespace

// The list is built on the first call and kept until the program ends, so callers may hold
// references to its entries.
const std::vector<InstructionFamily>& ProgramFlowFamilies() {
  static const std::vector<InstructionFamily> families = MakeFamilies();
  return families;
}

}  // namespace Korvane32
