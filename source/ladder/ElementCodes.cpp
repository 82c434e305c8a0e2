/*
 * Keeps one constant table, kElements, that ties a ladder element code to its menu commands,
 * dialog, record layout, cell drawing and compile rules, and answers lookups on it. Small
 * constexpr helpers build the parts of a row, and BuildIndex() turns the rows into an array
 * addressed by the code byte. Questions about a code go through FindElement() and have an answer
 * for unknown codes too; questions about an editor command walk the rows in table order. Nothing
 * here changes at run time, so the functions can be called in any order.
 */
#include "ladder/ElementCodes.h"

#include <array>
#include <iterator>

#include "ladder/LadderRecords.h"

namespace {

// Among the rows marked with this, only the comment field goes without .links = true, and no row
// marked kOut sets it. A new input element therefore normally needs links in its record layout.
constexpr ElementSide kIn = ElementSide::In;
// Three timers have a row for each side: E::PeriodicTimer is an input row with a menu command,
// E::PeriodicTimerOut an output row without one. Both carry the mnemonic "[PERIOD]", so a mnemonic
// identifies neither the side nor the code.
constexpr ElementSide kOut = ElementSide::Out;
// Used by a single row, the function-block call. It is also the one row that has links and is
// still set to generate on all three targets.
constexpr ElementSide kBoth = ElementSide::Both;
// For records that keep a name beside their parameters, such as the pager message with four
// parameters and a name. A name and a list can go together: function-block start and call set both
// this and listMax = 32.
constexpr RecordString kNameString = RecordString::Name;
// Used by the comment field alone, whose layout names neither parameters nor a list.
constexpr RecordString kTextString = RecordString::Text;

using E = LadderFuncCode;
using L = CellLineKind;
using P = MenuPlace;
using D = DialogFamily;

// For rows the editor's menus do not offer, such as the empty cells and the output forms of the
// timers. The lookups below take command 0 to mean that there is none, so EditCommandOf() gives 0
// for such a cell.
constexpr ElementMenu kNoCommand{};
// The second item is for an element whose one code serves both directions: the Cooper recloser has
// 7290 to receive and 7291 to transmit. The third lists the element in a further place: IDEC has
// 7276 under both the receive and the transmit drivers. An item may consist of the command alone,
// as in Menu({7166}); it sets no text or place, but Offers() still matches it.
constexpr ElementMenu Menu(MenuItem item, MenuItem transmit = {}, MenuItem also = {}) { return {item, transmit, also}; }
// For a record form whose command now belongs to another row: 7183, 7216 and 7250 each stand in
// one older and one newer row. The flag makes Offers() pass over the older row, so the command
// leads to the newer one, while EditCommandOf() still returns the command for a cell of the older
// form. The item has no text, because MenuTextOf() takes it from the newer row.
constexpr ElementMenu Older(int command) { return {{command}, {}, {}, true}; }

// The second string is the same drawing with bytes above 0x7F and stays null where a row has just
// one. Both have the same width in a row: 12 characters each for the normally open contact, 13
// each for the image statistics. A \x escape takes in every hex digit that follows it, so \xC4
// must not stand directly before a digit or a letter from A to F in the same literal.
constexpr CellSymbol Sym(const char* text, const char* lineDraw = nullptr) { return {text, lineDraw}; }
// Leaves both strings null and stores the sign instead, so code that draws a symbol has to test
// the text before using it. The rows with three operands keep first at 0; multiply/divide, with
// four parameters, passes 1. All these rows leave the lines above and below the symbol empty.
constexpr CellSymbol Maths(char sign, int first = 0) { return {nullptr, nullptr, sign, static_cast<std::uint8_t>(first)}; }
// Slots count from 0, so Slot(1, 12) names the second parameter, and slot 8 of E::RxUpdate is the
// first one after its eight fixed parameters. A prefix takes its share of the cell: "  RTU " has 6
// characters and goes with width 6, which again makes 12. The casts are needed because braces
// refuse to narrow an int to a byte; they would also cut a value above 255 without a message.
constexpr CellLine Slot(int slot, int width, const char* prefix = "") {
  return {L::Param, static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(width), prefix};
}
// The text is the whole line, so slot and width are mere fillers here. A 0 in the slot does not
// refer to the first parameter.
constexpr CellLine Fixed(const char* text) { return {L::Fixed, 0, 0, text}; }
// Takes no width, unlike Slot(). The MAC 800 rows combine it on slot 0 with Value() on slot 1, so
// the two lines of a cell may be of different kinds.
constexpr CellLine Number3(int slot, const char* prefix) { return {L::Number3, static_cast<std::uint8_t>(slot), 0, prefix}; }
// Names a slot as Number3() does, but under a kind of its own. Spaces and signs in front of the
// value belong to the prefix, as in " PLC #".
constexpr CellLine Value(int slot, const char* prefix) { return {L::Value, static_cast<std::uint8_t>(slot), 0, prefix}; }
// For content that a row does not tie to a slot, such as L::ModbusAddress or L::Gcu7Table. As no
// slot is passed, the kind alone has to settle which data of the cell is meant.
constexpr CellLine Line(L kind, const char* prefix = "") { return {kind, 0, 0, prefix}; }

// Says that a target generates code, not which generator does it; that is the fourth entry,
// K(...), shared by all targets. Sine has this rule for x86 and H8S and kNot32 between them, with
// one generator entry.
constexpr CompileRule kGen = CompileRule::Generate;
// Contacts carry this for x86 although they do have a generator: the rules speak for the output
// column, and contacts belong to the input side. It must therefore not be read as a sign that an
// element cannot be compiled. Function-block start has it on all three targets.
constexpr CompileRule kNone = CompileRule::Nothing;
// In the rows it appears in the H8S position only. CompileRuleOf() also returns it for an unknown
// code on H8S and for a target that its switch does not name.
constexpr CompileRule kNotSupported = CompileRule::NotSupported;
// Set in four rows, each time for H8S: timer count, timer reset, block transmit and block receive.
// The first two do generate on 16-bit x86.
constexpr CompileRule kNotValid = CompileRule::NotValid;
// Belongs in the second of the three rule positions. The rules of a row are told apart by position
// alone and share one type, so two swapped entries would still compile and give each target the
// other's rule.
constexpr CompileRule kNot32 = CompileRule::NotOn32Bit;
// The generator kind of a row, with its form where the kind has several.
template <class... Variant>
constexpr Generator K(GeneratorKind kind, Variant... variant) { return GeneratorOfKind(kind, variant...); }
using G = GeneratorKind;

// code, mnemonic, side, editor commands (command, menu text, pop-up, rank),
// the dialog that edits it, record layout, cell symbol, line above and below
// the symbol, and what the generators do with the code in the output column:
// x86 16-bit, x86 32-bit, H8S, and the kind of generator that compiles it.
constexpr ElementInfo kElements[] = {
    {E::EmptyIn, "", kIn, kNoCommand, D::None, {.links = true}, {}, {}, {}, {kNone, kNot32, kNotSupported}},  // empty cell in an input column; only its vertical-link byte may be set
    {E::Horizontal, "", kIn, Menu({7131, "&Horizontal Bar", P::RungTop, 2}), D::HorizontalBar, {.links = true}, Sym("------------"), {}, {}, {kNone, kNot32, kNotSupported, K(G::Link)}},  // horizontal link through the cell
    {E::NormallyOpen, "", kIn, Menu({7132, "---[ ]--- Normally &Open", P::Contact, 1}), D::Contact, {.links = true, .params = 1}, Sym("-----| |----", "\xC4\xC4\xC4\xC4\xC4\xB4 \xC3\xC4\xC4\xC4\xC4"), Slot(0, 12), {}, {kNone, kNot32, kNotSupported, K(G::Contact, ContactForm::NormallyOpen)}},  // contact, normally open
    {E::NormallyClosed, "", kIn, Menu({7133, "---[/]--- Normally &Closed", P::Contact, 2}), D::Contact, {.links = true, .params = 1}, Sym("-----|/|----", "\xC4\xC4\xC4\xC4\xC4\xB4/\xC3\xC4\xC4\xC4\xC4"), Slot(0, 12), {}, {kNone, kNot32, kNotSupported, K(G::Contact, ContactForm::NormallyClosed)}},  // contact, normally closed
    {E::LessThan, "", kIn, Menu({7134, "---[<]--- &Less Than", P::Compare, 1}), D::Compare, {.links = true, .params = 2}, Sym("-----[<]----"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported, K(G::Compare)}},  // compare contact, less than
    {E::LessOrEqual, "", kIn, Menu({7135, "---[<=]-- Le&ss Or Equal", P::Compare, 2}), D::Compare, {.links = true, .params = 2}, Sym("----[=<]----", "\xC4\xC4\xC4\xC4\xC4[<=]\xC4\xC4\xC4"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported, K(G::Compare)}},  // compare contact, less or equal
    {E::Equal, "", kIn, Menu({7136, "---[=]--- &Equal To", P::Compare, 3}), D::Compare, {.links = true, .params = 2}, Sym("-----[=]----"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported, K(G::Compare)}},  // compare contact, equal
    {E::GreaterOrEqual, "", kIn, Menu({7137, "---[>=]-- G&reater Or Equal", P::Compare, 6}), D::Compare, {.links = true, .params = 2}, Sym("----[>=]----", "\xC4\xC4\xC4\xC4\xC4[>=]\xC4\xC4\xC4"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported, K(G::Compare)}},  // compare contact, greater or equal
    {E::GreaterThan, "", kIn, Menu({7138, "---[>]--- &Greater Than", P::Compare, 5}), D::Compare, {.links = true, .params = 2}, Sym("-----[>]----"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported, K(G::Compare)}},  // compare contact, greater than
    {E::MaskOr, "[OR_MASK]", kIn, Menu({7139, "&OR", P::LogicalMask, 1}), D::LogicMask, {.links = true, .params = 2}, Sym("-[OR_MASK]--"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported, K(G::Mask)}},  // logical mask contact OR
    {E::MaskAnd, "[AND_MASK]", kIn, Menu({7140, "&AND", P::LogicalMask, 2}), D::LogicMask, {.links = true, .params = 2}, Sym("-[AND_MASK]-"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported, K(G::Mask)}},  // logical mask contact AND
    {E::MaskNor, "[NOR_MASK]", kIn, Menu({7141, "&NOR", P::LogicalMask, 3}), D::LogicMask, {.links = true, .params = 2}, Sym("-[NOR_MASK]-"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported, K(G::Mask)}},  // logical mask contact NOR
    {E::MaskNand, "[NAND_MSK]", kIn, Menu({7142, "NAN&D", P::LogicalMask, 4}), D::LogicMask, {.links = true, .params = 2}, Sym("-[NAND_MSK]-"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported, K(G::Mask)}},  // logical mask contact NAND
    {E::PositiveEdge, "[UP-EDGE]", kIn, Menu({7143, "---[^]--- &Positive Edge Trigger", P::EdgeTrigger, 1}), D::Contact, {.links = true, .params = 1}, Sym("--[UP-EDGE]-"), Slot(0, 12), {}, {kNone, kNot32, kNotSupported, K(G::Edge, EdgeForm::Positive)}},  // positive edge trigger
    {E::NegativeEdge, "[DOWN-EDGE]", kIn, Menu({7144, "---[v]--- &Negative Edge Trigger", P::EdgeTrigger, 2}), D::Contact, {.links = true, .params = 1}, Sym("-[DOWN-EDGE]"), Slot(0, 12), {}, {kNone, kNot32, kNotSupported, K(G::Edge, EdgeForm::Negative)}},  // negative edge trigger
    {E::Comment, "", kIn, Menu({7145, "&Comment Field", P::RungTop, 1}), D::Comment, {.string = kTextString}, {}, {}, {}, {kNone, kNot32, kNotSupported}},  // comment field; its text spreads over the row's input cells
    {E::PeriodicTimer, "[PERIOD]", kIn, Menu({7146, "&Periodic", P::Timer, 3}), D::Timer, {.links = true, .params = 2}, Sym("--[PERIOD]--"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported, K(G::Timer, TimerForm::Periodic)}},  // periodic timer contact (timer, preset)
    {E::OnDelay, "[ON_DELAY]", kIn, Menu({7147, "&On-Delay", P::Timer, 1}), D::Timer, {.links = true, .params = 2}, Sym("-[ON_DELAY]-"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported, K(G::Timer, TimerForm::OnDelay)}},  // on-delay timer contact (timer, preset)
    {E::OffDelay, "[OFF_DELAY]", kIn, Menu({7148, "&Off-Delay", P::Timer, 2}), D::Timer, {.links = true, .params = 2}, Sym("-[OFF_DELAY]"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported, K(G::Timer, TimerForm::OffDelay)}},  // off-delay timer contact (timer, preset)
    {E::NotEqual, "", kIn, Menu({7149, "---[<>]-- &Not Equal To", P::Compare, 4}), D::Compare, {.links = true, .params = 2}, Sym("----[<>]----", "\xC4\xC4\xC4\xC4\xC4[<>]\xC4\xC4\xC4"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported, K(G::Compare)}},  // compare contact, not equal
    {E::EmptyOut, "", kOut, kNoCommand, D::None, {}, {}, {}, {}, {kNone, kNot32, kNotSupported}},  // empty cell of the output column
    {E::Coil, "", kOut, Menu({7151, "---( )--- &Normal", P::Coil, 1}), D::OneOperand, {.params = 1}, Sym("-----( )-----"), Slot(0, 12), {}, {kGen, kGen, kGen, K(G::Coil, CoilForm::Normal)}},  // coil, normal
    {E::NegatedCoil, "", kOut, Menu({7152, "---(/)--- Ne&gated", P::Coil, 2}), D::OneOperand, {.params = 1}, Sym("-----(/)-----"), Slot(0, 12), {}, {kGen, kGen, kGen, K(G::Coil, CoilForm::Negated)}},  // coil, negated
    {E::SetCoil, "", kOut, Menu({7153, "---(S)--- &Set", P::Coil, 3}), D::OneOperand, {.params = 1}, Sym("-----(S)-----"), Slot(0, 12), {}, {kGen, kGen, kGen, K(G::Coil, CoilForm::Set)}},  // coil, set
    {E::ResetCoil, "", kOut, Menu({7154, "---(R)--- &Reset", P::Coil, 4}), D::OneOperand, {.params = 1}, Sym("-----(R)-----"), Slot(0, 12), {}, {kGen, kGen, kGen, K(G::Coil, CoilForm::Reset)}},  // coil, reset
    {E::Copy, "(Copy)", kOut, Menu({7155, "Single &Copy", P::Copy, 1}), D::TwoOperands, {.params = 2}, Sym("---(Copy)----"), Slot(0, 12), Slot(1, 12), {kGen, kGen, kGen, K(G::Copy, CopyForm::Single)}},  // single copy
    {E::Increment, "(Inc)", kOut, Menu({7156, "&Increment", P::Maths, 1}), D::OneOperand, {.params = 1}, Sym("----(Inc)----"), Slot(0, 12), {}, {kGen, kGen, kGen, K(G::Maths, MathsOp::Increment)}},  // increment
    {E::Decrement, "(Dec)", kOut, Menu({7157, "&Decrement", P::Maths, 2}), D::OneOperand, {.params = 1}, Sym("----(Dec)----"), Slot(0, 12), {}, {kGen, kGen, kGen, K(G::Maths, MathsOp::Decrement)}},  // decrement
    {E::Add, "", kOut, Menu({7158, "&Add", P::Maths, 3}), D::ThreeOperands, {.params = 3}, Maths('+'), {}, {}, {kGen, kGen, kGen, K(G::Maths, MathsOp::Add)}},  // add
    {E::Subtract, "", kOut, Menu({7159, "S&ubtract", P::Maths, 4}), D::ThreeOperands, {.params = 3}, Maths('-'), {}, {}, {kGen, kGen, kGen, K(G::Maths, MathsOp::Subtract)}},  // subtract
    {E::Multiply, "", kOut, Menu({7160, "&Multiply", P::Maths, 5}), D::ThreeOperands, {.params = 3}, Maths('*'), {}, {}, {kGen, kGen, kGen, K(G::Maths, MathsOp::Multiply)}},  // multiply
    {E::Divide, "", kOut, Menu({7161, "Di&vide", P::Maths, 6}), D::ThreeOperands, {.params = 3}, Maths('/'), {}, {}, {kGen, kGen, kGen, K(G::Maths, MathsOp::Divide)}},  // divide
    {E::SquareRoot, "(Sqrt)", kOut, Menu({7162, "Square &Root", P::Maths, 8}), D::TwoOperands, {.params = 2}, Sym("---(Sqrt)----"), Slot(0, 12), Slot(1, 12), {kGen, kGen, kGen, K(G::Maths, MathsOp::SquareRoot)}},  // square root
    {E::MultiplyDivide, "", kOut, Menu({7163, "Multiply&/Divide", P::Maths, 9}), D::MultiplyDivide, {.params = 4}, Maths('/', 1), {}, {}, {kGen, kGen, kGen, K(G::Maths, MathsOp::MultiplyDivide)}},  // multiply/divide
    {E::MultiCopy, "(MCopy)", kOut, Menu({7164, "&Multi-Copy", P::Copy, 4}), D::MultiCopy, {.listMax = 32}, Sym("---(MCopy)---"), Slot(0, 12), Slot(1, 12), {kGen, kGen, kGen, K(G::Copy, CopyForm::Multi)}},  // multi-copy (a list of copies)
    {E::BlockCopy, "(BlockCopy)", kOut, Menu({7232, "&Block Copy", P::Copy, 2}), D::BlockCopy, {.params = 3}, Sym("-(BlockCopy)-"), Slot(0, 12), Slot(1, 12), {kGen, kGen, kGen, K(G::Copy, CopyForm::Block)}},  // block copy
    {E::Jump, "( JUMP )", kOut, Menu({7165, "&JUMP", P::Program, 1}), D::Program, {}, Sym("--( JUMP )---"), {}, Line(L::Text), {kGen, kGen, kGen, K(G::ProgramFlow, FlowStep::Jump)}},  // jump
    {E::Call, "( CALL )", kOut, Menu({7166}), D::None, {}, Sym("--( CALL )---"), {}, Line(L::Text), {kGen, kGen, kNotSupported, K(G::ProgramFlow, FlowStep::Call)}},  // call (no dialog edits it)
    {E::Return, "(RETURN)", kOut, Menu({7167}), D::None, {}, Sym("--(RETURN)---"), {}, {}, {kGen, kGen, kNotSupported, K(G::ProgramFlow, FlowStep::Return)}},  // return (no dialog edits it)
    {E::End, "( END )", kOut, Menu({7168, "&END", P::Program, 2}), D::Program, {}, Sym("---( END )---"), {}, {}, {kGen, kGen, kGen, K(G::ProgramFlow, FlowStep::End)}},  // end
    {E::FbStart, "==========", kIn, Menu({7202, "&Start Func Block", P::FunctionBlocks, 2}), D::FbStart, {.links = true, .string = kNameString, .listMax = 32}, Sym(" ========== "), Fixed(" FUNC BLOCK "), Line(L::NameCentred), {kNone, kNone, kNone, K(G::FunctionBlock, FunctionBlockStep::Start)}},  // function-block start
    {E::FbCall, "( CALL )", kBoth, Menu({7204, "&Call", P::FunctionBlocks, 1}), D::FbCall, {.links = true, .string = kNameString, .listMax = 32}, Sym("--( CALL )--"), Line(L::Name), {}, {kGen, kGen, kGen, K(G::FunctionBlock, FunctionBlockStep::Call)}},  // function-block call
    {E::FbReturn, "(RETURN)", kOut, Menu({7205, "&Return", P::FunctionBlocks, 2}), D::FbReturn, {.params = 1}, Sym("--(RETURN)---"), {}, Line(L::FbReturnValue), {kGen, kGen, kGen, K(G::FunctionBlock, FunctionBlockStep::Return)}},  // function-block return
    {E::Include, "<INCLUDE>", kOut, Menu({7206}), D::Library, {.string = kNameString}, Sym(" <INCLUDE>  "), {}, Line(L::NameCentred), {kNone, kNot32, kNotSupported}},  // include a library file
    {E::PeriodicTimerOut, "[PERIOD]", kOut, kNoCommand, D::None, {.params = 2}, Sym("--[PERIOD]--"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported, K(G::Timer, TimerForm::Periodic)}},  // periodic timer, output form (no dialog edits it)
    {E::OnDelayOut, "[ON_DELAY]", kOut, kNoCommand, D::None, {.params = 2}, Sym("-[ON_DELAY]-"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported, K(G::Timer, TimerForm::OnDelay)}},  // on-delay timer, output form (no dialog edits it)
    {E::OffDelayOut, "[OFF_DELAY]", kOut, kNoCommand, D::None, {.params = 2}, Sym("-[OFF_DELAY]"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported, K(G::Timer, TimerForm::OffDelay)}},  // off-delay timer, output form (no dialog edits it)
    {E::TimerCount, "[T_COUNT]", kOut, kNoCommand, D::None, {.params = 2}, Sym("-[T_COUNT]---"), Slot(0, 12), Slot(1, 12), {kGen, kNot32, kNotValid, K(G::Timer, TimerForm::Count)}},  // timer count (no dialog edits it)
    {E::TimerReset, "[T_RESET]", kOut, kNoCommand, D::None, {.params = 1}, Sym("-[T_RESET]---"), Slot(0, 12), {}, {kGen, kNot32, kNotValid, K(G::Timer, TimerForm::Reset)}},  // timer reset (no dialog edits it)
    {E::TxData, "(TX_DATA)", kOut, Menu({7174, "--[TX-DATA]-- Vela 2: &Transmit Data", P::TxComms, 1}), D::RtuDataComms, {.params = 1, .listMax = 32}, Sym("--(TX_DATA)--"), Slot(0, 6, "  RTU "), Slot(1, 12), {kGen, kGen, kGen, K(G::RtuData, RtuDataRequest::Transfer)}},  // transmit data to another RTU
    {E::RxData, "(RX_DATA)", kOut, Menu({7175, "--[RX-DATA]-- Vela 2: &Receive Data", P::RxComms, 1}), D::RtuDataComms, {.params = 1, .listMax = 32}, Sym("--(RX_DATA)--"), Slot(0, 6, "  RTU "), Slot(1, 12), {kGen, kGen, kGen, K(G::RtuData, RtuDataRequest::Transfer)}},  // receive data from another RTU
    {E::TxBlock, "(TX_BLOCK)", kOut, kNoCommand, D::None, {}, Sym("-(TX_BLOCK)--"), {}, Line(L::Text), {kNone, kNot32, kNotValid}},  // block transmit (read, never written)
    {E::RxBlock, "(RX_BLOCK)", kOut, kNoCommand, D::None, {}, Sym("-(RX_BLOCK)--"), {}, Line(L::Text), {kNone, kNot32, kNotValid}},  // block receive (read, never written)
    {E::TxImages, "(TX_IMAGES)", kOut, Menu({7178, "--[TX-IMAGES]-- Vela 2: Tx Update &Network RTU Data", P::TxComms, 2}), D::RtuDataComms, {.params = 1, .listMax = 32}, Sym("-(TX_IMAGES)-"), Slot(0, 6, "  RTU "), {}, {kGen, kGen, kGen, K(G::RtuData, RtuDataRequest::TxImages)}},  // transmit update of network RTU data
    {E::RxUpdate, "(RX_UPDAT)", kOut, Menu({7234, "--[RX-UPDAT]-- Vela 2: Rx &Update RTU Info", P::RxComms, 2}), D::RxUpdate, {.params = 8, .listMax = 16}, Sym("-(RX_UPDAT)--"), Slot(8, 6, "  RTU "), {}, {kGen, kGen, kGen, K(G::RtuData, RtuDataRequest::RxUpdate)}},  // receive update of RTU information
    {E::TxGcu7, "(TX_GCU7)", kOut, Menu({7180, "--[TX-GCU7]-- Vela &1", P::TxOtherDrivers, 5}), D::Gcu7Comms, {.params = 1, .listMax = 31}, Sym("--(TX_GCU7)--"), Slot(0, 6, "  RTU "), Line(L::Gcu7Table), {kGen, kNot32, kNotSupported, K(G::FirstGeneration, Direction::Transmit)}},  // transmit data to a first-generation RTU
    {E::RxGcu7, "(RX_GCU7)", kOut, Menu({7181, "--[RX-GCU7]-- Vela &1", P::RxOtherDrivers, 6}), D::Gcu7Comms, {.params = 1, .listMax = 31}, Sym("--(RX_GCU7)--"), Slot(0, 6, "  RTU "), Line(L::Gcu7Table), {kGen, kNot32, kNotSupported, K(G::FirstGeneration, Direction::Receive)}},  // receive data from a first-generation RTU
    {E::Tx4c, "(TX_4C)", kOut, Menu({7191}), D::Form4cTx, {.params = 1}, Sym("---(TX_4C)---"), Line(L::Form4cPort), Line(L::Form4cCommand), {kGen, kNot32, kNotSupported, K(G::DeviceRequest)}},  // Form 4C transmit
    {E::Rx4c, "(RX_4C)", kOut, Menu({7192}), D::Form4cRx, {.params = 1}, Sym("---(RX_4C)---"), Line(L::Form4cPort), Fixed("    DATA "), {kGen, kNot32, kNotSupported, K(G::DeviceRequest)}},  // Form 4C receive
    {E::Pid, "(P.I.D.)", kOut, Menu({7182, "&P.I.D.", P::Advanced, 1}), D::Pid, {.params = 17}, Sym("--(P.I.D.)---"), Slot(1, 12), Slot(2, 12), {kGen, kNot32, kNotSupported, K(G::ProcessCalc, ProcessCalcForm::Pid)}},  // PID control block
    {E::EventLog, "(Event Log)", kOut, Older(7183), D::EventLog, {.params = 3}, Sym("-(Event Log)-"), Number3(1, "  TYPE "), Slot(0, 12), {kGen, kGen, kNotSupported, K(G::EventLog, EventLogStep::Define)}},  // event log definition
    {E::RxAds, "(RX_ADS)", kOut, Menu({7193, "--[RX-ADS]-- &ADS Data Logger", P::RxOtherDrivers, 2}), D::Ads, {.params = 1, .raw8 = true}, Sym("---(RX_ADS)--"), Line(L::AdsLogger), Value(0, "    #R"), {kGen, kNot32, kNotSupported, K(G::DeviceRequest)}},  // ADS data logger receive
    {E::TxMac, "(TX_MAC)", kOut, Menu({7184, "--[TX-MAC]-- MAC &800", P::TxOtherDrivers, 13}), D::Mac800Tx, {.params = 3}, Sym("--(TX_MAC)---"), Number3(0, "   RTU "), Value(1, "  CARD  "), {kGen, kNot32, kNotSupported, K(G::DeviceRequest)}},  // MAC 800 transmit
    {E::RxMac, "(RX_MAC)", kOut, Menu({7185, "--[RX-MAC]-- MAC &800", P::RxOtherDrivers, 16}), D::Mac800Rx, {.params = 1, .listMax = 10}, Sym("--(RX_MAC)---"), Number3(0, "   RTU "), Value(1, "  CARD  "), {kGen, kNot32, kNotSupported, K(G::DeviceRequest)}},  // MAC 800 receive
    {E::TxModbus, "(TX_MBUS)", kOut, Menu({7186, "--[TX-MBUS]-- &Modbus", P::TxComms, 3}), D::Modbus, {.params = 4}, Sym("--(TX_MBUS)--"), Slot(0, 0, " RTU "), Line(L::ModbusAddress), {kGen, kGen, kGen, K(G::DeviceRequest)}},  // Modbus master transmit
    {E::RxModbus, "(RX_MBUS)", kOut, Menu({7187, "--[RX-MBUS]-- &Modbus", P::RxComms, 5}), D::Modbus, {.params = 4}, Sym("--(RX_MBUS)--"), Slot(0, 0, " RTU "), Line(L::ModbusAddress), {kGen, kGen, kGen, K(G::DeviceRequest)}},  // Modbus master receive
    {E::Pager, "(PAGER)", kOut, Menu({7188, "&Pager Message", P::TxComms, 5}), D::Pager, {.params = 4, .string = kNameString}, Sym("---(PAGER)---"), Slot(0, 12), {}, {kGen, kGen, kGen, K(G::Pager)}},  // pager message
    {E::RxInline, "(RX_INLINE)", kOut, Menu({7190, "--[RX-INLINE]-- &Inline", P::RxOtherDrivers, 15}), D::Inline, {.params = 2}, Sym("-(RX_INLINE)-"), Number3(0, "   RTU "), {}, {kGen, kGen, kGen, K(G::DeviceRequest)}},  // Inline receive
    {E::Invert, "(INVERT)", kOut, Menu({7196, "&Invert", P::Logic, 1}), D::TwoOperands, {.params = 2}, Sym("--(INVERT)---"), Slot(0, 12), Slot(1, 12), {kGen, kGen, kGen, K(G::WordLogic, WordLogicOp::Invert)}},  // logical invert
    {E::And, "( AND )", kOut, Menu({7197, "&AND", P::Logic, 2}), D::ThreeOperands, {.params = 3}, Sym("---( AND )---"), Slot(0, 12), Slot(1, 12), {kGen, kGen, kGen, K(G::WordLogic, WordLogicOp::And)}},  // logical AND
    {E::Or, "( OR )", kOut, Menu({7198, "&OR", P::Logic, 3}), D::ThreeOperands, {.params = 3}, Sym("---( OR )----"), Slot(0, 12), Slot(1, 12), {kGen, kGen, kGen, K(G::WordLogic, WordLogicOp::Or)}},  // logical OR
    {E::Nand, "( NAND )", kOut, Menu({7199, "NAN&D", P::Logic, 4}), D::ThreeOperands, {.params = 3}, Sym("--( NAND )---"), Slot(0, 12), Slot(1, 12), {kGen, kGen, kGen, K(G::WordLogic, WordLogicOp::Nand)}},  // logical NAND
    {E::Nor, "( NOR )", kOut, Menu({7200, "&NOR", P::Logic, 5}), D::ThreeOperands, {.params = 3}, Sym("---( NOR )---"), Slot(0, 12), Slot(1, 12), {kGen, kGen, kGen, K(G::WordLogic, WordLogicOp::Nor)}},  // logical NOR
    {E::Xor, "( XOR )", kOut, Menu({7201, "&XOR", P::Logic, 6}), D::ThreeOperands, {.params = 3}, Sym("---( XOR )---"), Slot(0, 12), Slot(1, 12), {kGen, kGen, kGen, K(G::WordLogic, WordLogicOp::Xor)}},  // logical XOR
    {E::TxOmron, "(TX_OMRON)", kOut, Menu({7207, "--[TX-OMRON]-- &Omron PLC", P::TxOtherDrivers, 19}), D::Omron, {.params = 3}, Sym("-(TX_OMRON)--"), Value(0, " PLC #"), Line(L::OmronCommand), {kGen, kNot32, kGen, K(G::DeviceRequest)}},  // Omron PLC transmit
    {E::RxOmron, "(RX_OMRON)", kOut, Menu({7208, "--[RX-OMRON]-- &Omron PLC", P::RxOtherDrivers, 25}), D::Omron, {.params = 3}, Sym("-(RX_OMRON)--"), Value(0, " PLC #"), Line(L::OmronCommand), {kGen, kNot32, kGen, K(G::DeviceRequest)}},  // Omron PLC receive
    {E::Aga8, "(AGA-8)", kOut, Menu({7209, "AGA-&8 Gas Compressibility (Gross calc.)", P::Advanced, 3}), D::Aga8, {.params = 9}, Sym("---(AGA-8)---"), Slot(0, 12), Slot(1, 12), {kGen, kNot32, kGen, K(G::ProcessCalc, ProcessCalcForm::Aga8)}},  // AGA-8 gas compressibility, gross calculation
    {E::RxShaft, "(RX_SHAFT)", kOut, Menu({7210, "--[RX-SHAFT]-- Hohner Shaft &Encoder", P::RxOtherDrivers, 29}), D::ShaftEncoder, {.params = 2}, Sym("-(RX_SHAFT)--"), Line(L::Sub1, " Encoder #"), Slot(1, 12), {kGen, kNot32, kNotSupported, K(G::DeviceRequest)}},  // shaft encoder receive
    {E::SteamFlow, "(SteamFlow)", kOut, Menu({7211, "AGA-&9 Steam Flow Calc", P::Advanced, 5}), D::SteamFlow, {.params = 7}, Sym("-(SteamFlow)-"), Slot(4, 12), Slot(5, 12), {kGen, kNot32, kGen, K(G::ProcessCalc, ProcessCalcForm::SteamFlow)}},  // AGA-9 steam flow calculation
    {E::ClockSync, "(ClockSync)", kOut, Menu({7212, "&Clock Synchronization", P::Advanced, 6}), D::ClockSync, {.params = 1}, Sym("-(ClockSync)-"), Slot(0, 6, "  RTU "), Line(L::GlobalFlag, "   Global "), {kGen, kGen, kNotSupported, K(G::ClockSync)}},  // clock synchronisation
    {E::TxLogs, "(Tx Logs)", kOut, Menu({7213, "&Tx Event Logs", P::EventLoggingAdvanced, 1}), D::EventLogComms, {.params = 6}, Sym("--(Tx Logs)--"), Slot(0, 0, "   RTU "), Slot(1, 12), {kGen, kGen, kNotSupported, K(G::EventLog, EventLogStep::Transfer)}},  // transmit event logs
    {E::RxLogs, "(Rx Logs)", kOut, Menu({7214, "&Rx Event Logs", P::EventLoggingAdvanced, 2}), D::EventLogComms, {.params = 6}, Sym("--(Rx Logs)--"), Slot(0, 0, "   RTU "), Slot(1, 12), {kGen, kGen, kNotSupported, K(G::EventLog, EventLogStep::Transfer)}},  // receive event logs
    {E::LogCount, "(Log Count)", kOut, Menu({7215, "Get Event Log &Count", P::EventLoggingAdvanced, 4}), D::EventLogComms, {.params = 6}, Sym("-(Log Count)-"), Line(L::LocalOrRtu), Slot(1, 12), {kGen, kGen, kNotSupported, K(G::EventLog, EventLogStep::Transfer)}},  // get event log count
    {E::ResetLogPointer, "(ResetLogPtr)", kOut, Older(7216), D::EventLogPointer, {.params = 2}, Sym("(ResetLogPtr)"), Line(L::LocalOrRtu), Slot(1, 12), {kGen, kGen, kNotSupported, K(G::EventLog, EventLogStep::Transfer)}},  // reset event log pointer
    {E::TxAllenBradley, "(TX_AB)", kOut, Menu({7220, "--[TX-AB]-- &Allen Bradley", P::TxOtherDrivers, 1}), D::AllenBradley, {.params = 2, .string = kNameString}, Sym("---(TX_AB)---"), Value(0, " PLC #"), {}, {kGen, kGen, kNotSupported, K(G::DeviceRequest)}},  // Allen-Bradley PLC transmit
    {E::RxAllenBradley, "(RX_AB)", kOut, Menu({7221, "--[RX-AB]-- Allen &Bradley", P::RxOtherDrivers, 1}), D::AllenBradley, {.params = 2, .string = kNameString}, Sym("---(RX_AB)---"), Value(0, " PLC #"), {}, {kGen, kGen, kNotSupported, K(G::DeviceRequest)}},  // Allen-Bradley PLC receive
    {E::TxNec, "(TX_NEC)", kOut, Menu({7222, "--[TX-NEC]-- &NEC DCU", P::TxOtherDrivers, 18}), D::NecTx, {.params = 4}, Sym("--(TX_NEC)---"), Line(L::Sub1, " DCU #"), {}, {kGen, kNot32, kNotSupported, K(G::DeviceRequest)}},  // NEC DCU transmit
    {E::RxNec, "(RX_NEC)", kOut, Menu({7223, "--[RX-NEC]-- &NEC DCU", P::RxOtherDrivers, 24}), D::NecRx, {.params = 4}, Sym("--(RX_NEC)---"), Line(L::Sub1, " DCU #"), {}, {kGen, kNot32, kNotSupported, K(G::DeviceRequest)}},  // NEC DCU receive
    {E::TxHart, "(TX_HART)", kOut, Menu({7224}), D::Hart, {.params = 5}, Sym("--(TX_HART)--"), Value(0, " Device #"), {}, {kGen, kNot32, kGen, K(G::DeviceRequest)}},  // HART transmit
    {E::RxHart, "(RX_HART)", kOut, Menu({7225, "--[RX-HART]-- &Hart", P::RxOtherDrivers, 13}), D::Hart, {.params = 5}, Sym("--(RX_HART)--"), Value(0, " Device #"), {}, {kGen, kNot32, kGen, K(G::DeviceRequest)}},  // HART receive
    {E::Exp, "(Exp)", kOut, Menu({7226, "&Exponential", P::Maths, 10}), D::ThreeOperands, {.params = 3}, Sym("----(Exp)----"), Slot(0, 12), Slot(1, 12), {kGen, kGen, kGen, K(G::Maths, MathsOp::Exp)}},  // exponential
    {E::Log10, "(Log10)", kOut, Menu({7227, "&Logarithm", P::Maths, 11}), D::TwoOperands, {.params = 2}, Sym("---(Log10)---"), Slot(0, 12), Slot(1, 12), {kGen, kGen, kGen, K(G::Maths, MathsOp::Log10)}},  // logarithm
    {E::Sin, "(Sin)", kOut, Menu({7228, "&Sine", P::Maths, 12}), D::TwoOperands, {.params = 2}, Sym("----(Sin)----"), Slot(0, 12), Slot(1, 12), {kGen, kNot32, kGen, K(G::Maths, MathsOp::Sin)}},  // sine
    {E::Cos, "(Cos)", kOut, Menu({7229, "&Cosine", P::Maths, 13}), D::TwoOperands, {.params = 2}, Sym("----(Cos)----"), Slot(0, 12), Slot(1, 12), {kGen, kNot32, kGen, K(G::Maths, MathsOp::Cos)}},  // cosine
    {E::Tan, "(Tan)", kOut, Menu({7230, "&Tangent", P::Maths, 14}), D::TwoOperands, {.params = 2}, Sym("----(Tan)----"), Slot(0, 12), Slot(1, 12), {kGen, kNot32, kGen, K(G::Maths, MathsOp::Tan)}},  // tangent
    {E::RxMt2pc, "(RX_MT2PC)", kOut, Menu({7231, "--[RX-MT2PC]-- &MultiTrode Pump Ctrlr", P::RxOtherDrivers, 22}), D::MultiTrode, {.params = 1}, Sym("-(RX_MT2PC)--"), Line(L::Sub2, "  RTU #"), Slot(0, 12), {kGen, kNot32, kNotSupported, K(G::DeviceRequest)}},  // MultiTrode pump controller receive
    {E::RxImages, "(RX_IMAGES)", kOut, Menu({7179, "--[RX-IMAGES]-- Vela 2: Rx Update &Network RTU Data", P::RxComms, 4}), D::RxImages, {.params = 4, .listMax = 16}, Sym("-(RX_IMAGES)-"), Slot(3, 6, "  RTU "), Slot(1, 12), {kGen, kGen, kGen, K(G::RtuData, RtuDataRequest::RxImages)}},  // receive update of network RTU data
    {E::RxUpdateSingle, "(RX_UPD_S)", kOut, Menu({7235, "--[RX-UPD-S]-- Vela 2: Rx Update RTU Info, &single RTU", P::RxComms, 3}), D::RxUpdateSingle, {.params = 5}, Sym("-(RX_UPD_S)--"), Slot(0, 6, "  RTU "), Slot(1, 12), {kGen, kGen, kGen, K(G::RtuData, RtuDataRequest::RxUpdateSingle)}},  // receive update of RTU information, single RTU
    {E::RxLogPeriod, "(RxLog Time)", kOut, Menu({7236, "R&x Event Logs from specific period", P::EventLoggingAdvanced, 3}), D::RxLogPeriod, {.params = 7}, Sym("(RxLog Time)-"), Slot(0, 0, "   RTU "), Slot(1, 12), {kGen, kGen, kGen, K(G::EventLog, EventLogStep::Period)}},  // receive event logs from a given period
    {E::PackLogs, "(PackLogs)", kOut, Menu({7237, "&Pack Event Logs", P::EventLoggingAdvanced, 6}), D::PackLogs, {.params = 8}, Sym("-(PackLogs)--"), {}, {}, {kGen, kNot32, kGen, K(G::EventLog, EventLogStep::Pack)}},  // pack event logs
    {E::SetLogPointer, "(SetLogPtr)", kOut, Menu({7216, "&Set Event Log Pointer", P::EventLoggingAdvanced, 5}), D::EventLogPointer, {.params = 3}, Sym("-(SetLogPtr)-"), Slot(0, 0, "   RTU "), Slot(1, 12), {kGen, kGen, kNotSupported, K(G::EventLog, EventLogStep::Transfer)}},  // set event log pointer
    {E::Modulus, "", kOut, Menu({7238, "M&odulus (remainder)", P::Maths, 7}), D::ThreeOperands, {.params = 3}, Maths('%'), {}, {}, {kGen, kGen, kGen, K(G::Maths, MathsOp::Modulus)}},  // modulus (remainder)
    {E::ChangeDetect, "[CHANGE]", kIn, Menu({7239, "--[CHG]-- &Change Detect", P::EdgeTrigger, 3}), D::ChangeDetect, {.links = true, .params = 1}, Sym("--[CHANGE]--"), Slot(0, 12), {}, {kNone, kNot32, kNotSupported, K(G::ChangeDetect)}},  // change-detect contact
    {E::RxStic, "(RX_STIC)", kOut, Menu({7240, "--[RX-STIC]-- &STIC Gauge", P::RxOtherDrivers, 32}), D::SticGauge, {.params = 3}, Sym("--(RX_STIC)--"), Slot(0, 0, "  RTU "), {}, {kGen, kNot32, kNotSupported, K(G::DeviceRequest)}},  // STIC gauge receive
    {E::RxMercury, "(RX_MERCURY)", kOut, Menu({7241, "--[RX-MERCURY]-- Me&rcury", P::RxOtherDrivers, 17}), D::MercuryCorrector, {.params = 2}, Sym("-(RX_MERCURY)"), Slot(0, 0, "  RTU "), {}, {kGen, kNot32, kNotSupported, K(G::DeviceRequest)}},  // Mercury receive
    {E::RxMicrex, "(RX_MICREX)", kOut, Menu({7242, "--[RX-MICREX]-- Fuji Mi&crex", P::RxOtherDrivers, 19}), D::Micrex, {.params = 4}, Sym("-(RX_MICREX)-"), Slot(0, 0, "  RTU "), {}, {kGen, kNot32, kNotSupported, K(G::DeviceRequest)}},  // Fuji Micrex receive
    {E::TxMicrex, "(TX_MICREX)", kOut, Menu({7243, "--[TX-MICREX]-- Fuji &Micrex", P::TxOtherDrivers, 15}), D::Micrex, {.params = 4}, Sym("-(TX_MICREX)-"), Slot(0, 0, "  RTU "), {}, {kGen, kNot32, kNotSupported, K(G::DeviceRequest)}},  // Fuji Micrex transmit
    {E::TxUpdateLogs, "(TXUPD_LOGS)", kOut, Menu({7244, "Tx Update Event &Logs", P::EventLogging, 2}), D::TxUpdateLogs, {.params = 4}, Sym("-(TXUPD_LOGS)"), Slot(0, 6, "  RTU "), Slot(1, 12), {kGen, kGen, kGen, K(G::RtuData, RtuDataRequest::TxUpdateLogs)}},  // transmit update of event logs
    {E::Rol, "( ROL )", kOut, Menu({7245, "RO&L", P::Logic, 7}), D::ThreeOperands, {.params = 3}, Sym("---( ROL )---"), Slot(0, 12), Slot(1, 12), {kGen, kGen, kGen, K(G::Rotate, RotateDirection::Left)}},  // rotate left
    {E::Ror, "( ROR )", kOut, Menu({7246, "&ROR", P::Logic, 8}), D::ThreeOperands, {.params = 3}, Sym("---( ROR )---"), Slot(0, 12), Slot(1, 12), {kGen, kGen, kGen, K(G::Rotate, RotateDirection::Right)}},  // rotate right
    {E::CaptureImage, "(CaptureImag)", kOut, Menu({7248, "Capture &Image", P::ImageCapture, 2}), D::CaptureImage, {.params = 1}, Sym("(CaptureImag)"), Slot(0, 0, " Module "), {}, {kGen, kGen, kGen, K(G::Image, ImageStep::Capture)}},  // image capture: capture image
    {E::ConfigImage, "(ConfigImage)", kOut, Menu({7249, "&Configure Image Parameters", P::ImageCapture, 1}), D::ConfigImage, {.params = 4}, Sym("(ConfigImage)"), Slot(0, 0, " Module "), {}, {kGen, kGen, kGen, K(G::Image, ImageStep::Configure)}},  // image capture: configure image parameters
    {E::ImageStats, "(ImageStats)", kOut, Older(7250), D::ImageStats, {.params = 6}, Sym("-(ImageStats)", "(ImageStats)\xC4"), Slot(0, 0, " Module "), {}, {kGen, kGen, kGen, K(G::Image, ImageStep::Statistics)}},  // image capture: image buffer statistics
    {E::RxImage, "(RxImage)", kOut, Menu({7251, "&Rx Image", P::ImageCapture, 4}), D::RxImage, {.params = 3}, Sym("--(RxImage)--"), Slot(0, 0, "  RTU "), {}, {kGen, kNot32, kGen, K(G::Image, ImageStep::Receive)}},  // image capture: receive image
    {E::TxImage, "(TxImage)", kOut, Menu({7252, "&Tx Image", P::ImageCapture, 5}), D::TxImage, {.params = 2}, Sym("--(TxImage)--"), Slot(0, 0, "  RTU "), {}, {kGen, kNot32, kGen, K(G::Image, ImageStep::Transmit)}},  // image capture: transmit image
    {E::RxTs5000, "(RX_TS5000)", kOut, Menu({7253, "--[RX-TS5000]-- &TS 5000", P::RxOtherDrivers, 36}), D::Ts5000, {.params = 4}, Sym("-(RX_TS5000)-"), Slot(0, 0, "  RTU "), {}, {kGen, kNot32, kNotSupported, K(G::DeviceRequest)}},  // TS 5000 receive
    {E::TxTs5000, "(TX_TS5000)", kOut, Menu({7254, "--[TX-TS5000]-- &TS 5000", P::TxOtherDrivers, 25}), D::Ts5000, {.params = 4}, Sym("-(TX_TS5000)-"), Slot(0, 0, "  RTU "), {}, {kGen, kNot32, kNotSupported, K(G::DeviceRequest)}},  // TS 5000 transmit
    {E::RxMtran, "(RX_MTRAN)", kOut, Menu({7255, "--[RX-MTRAN]-- Mi&croTran and MiniTran", P::RxOtherDrivers, 23}), D::Mtran, {.params = 4}, Sym("-(RX_MTRAN)--"), Slot(0, 0, "  RTU "), {}, {kGen, kGen, kNotSupported, K(G::DeviceRequest)}},  // MTRAN device receive
    {E::TxMtran, "(TX_MTRAN)", kOut, Menu({7256, "--[TX-MTRAN]-- Mi&croTran and MiniTran", P::TxOtherDrivers, 17}), D::Mtran, {.params = 4}, Sym("-(TX_MTRAN)--"), Slot(0, 0, "  RTU "), {}, {kGen, kGen, kNotSupported, K(G::DeviceRequest)}},  // MTRAN device transmit
    {E::EventLog2, "(Event Log)", kOut, Menu({7183, "&Event Log", P::EventLogging, 1}), D::EventLog, {.params = 4}, Sym("-(Event Log)-"), Slot(1, 0, "Type "), Slot(0, 12), {kGen, kGen, kGen, K(G::EventLog, EventLogStep::Define)}},  // event log definition (second form)
    {E::ReportPrinter, "(PrintRpt)", kOut, Menu({7257, "&Report Printer", P::Advanced, 7}), D::ReportPrinter, {.params = 1, .string = kNameString}, Sym("-(PrintRpt)--"), Slot(0, 0, " Port "), {}, {kGen, kNot32, kNotSupported, K(G::ReportPrinter)}},  // report printer
    {E::StringCopy, "(StrCopy)", kOut, Menu({7258, "&String Copy", P::Copy, 3}), D::StringCopy, {.params = 2, .string = kNameString}, Sym("--(StrCopy)--"), Slot(0, 12), {}, {kGen, kGen, kGen, K(G::Copy, CopyForm::String)}},  // string copy
    {E::BcdToBin, "(BCD-Bin)", kOut, Menu({7259, "&BCD-Bin", P::Maths, 15}), D::TwoOperands, {.params = 2}, Sym("--(BCD-Bin)--"), Slot(0, 12), Slot(1, 12), {kGen, kNot32, kGen, K(G::Maths, MathsOp::BcdToBin)}},  // BCD to binary
    {E::BinToBcd, "(Bin-BCD)", kOut, Menu({7260, "Bi&n-BCD", P::Maths, 16}), D::TwoOperands, {.params = 2}, Sym("--(Bin-BCD)--"), Slot(0, 12), Slot(1, 12), {kGen, kNot32, kGen, K(G::Maths, MathsOp::BinToBcd)}},  // binary to BCD
    {E::RxFujiNj, "(RX_FUJI_NJ)", kOut, Menu({7261, "--[RX-FUJI-NJ]-- F&uji NJ-Series", P::RxOtherDrivers, 9}), D::FujiNJ, {.params = 4}, Sym("-(RX_FUJI_NJ)"), Slot(0, 0, "  RTU "), {}, {kGen, kNot32, kNotSupported, K(G::DeviceRequest)}},  // Fuji NJ receive
    {E::TxFujiNj, "(TX_FUJI_NJ)", kOut, Menu({7262, "--[TX-FUJI-NJ]-- F&uji NJ-Series", P::TxOtherDrivers, 9}), D::FujiNJ, {.params = 4}, Sym("-(TX_FUJI_NJ)"), Slot(0, 0, "  RTU "), {}, {kGen, kNot32, kNotSupported, K(G::DeviceRequest)}},  // Fuji NJ transmit
    {E::RxRdl, "(RX_RDL)", kOut, Menu({7263, "--[RX-RDL]-- Remote &Data Logger", P::RxOtherDrivers, 27}), D::RemoteDataLogger, {.params = 6}, Sym("--(RX_RDL)---"), Slot(0, 0, "  RTU "), {}, {kGen, kGen, kNotSupported, K(G::DeviceRequest)}},  // remote data logger receive
    {E::RxMonws, "(RX_MONWS)", kOut, Menu({7264, "--[RX-MONWS]-- Monitor &Weather Stn", P::RxOtherDrivers, 21}), D::MonitorWeatherStation, {.params = 1}, Sym("-(RX_MONWS)--"), Slot(0, 0, "  RTU "), {}, {kGen, kNot32, kNotSupported, K(G::DeviceRequest)}},  // Monitor weather station receive
    {E::RxYsi, "(RX_YSI)", kOut, Menu({7266, "--[RX-YSI]-- &YSI Logger", P::RxOtherDrivers, 38}), D::YsiLogger, {.params = 1}, Sym("--(RX_YSI)---"), Slot(0, 0, "  RTU "), {}, {kGen, kNot32, kNotSupported, K(G::DeviceRequest)}},  // YSI logger receive
    {E::RxAscii, "(RX_ASCII)", kOut, Menu({7267, "--[RX-ASCII]-- ASCII", P::RxOtherDrivers, 4}), D::AsciiRx, {.params = 4, .string = kNameString}, Sym("-(RX_ASCII)--"), Slot(0, 0, "  RTU "), {}, {kGen, kGen, kGen, K(G::DeviceRequest)}},  // ASCII receive
    {E::TxAscii, "(TX_ASCII)", kOut, Menu({7268, "--[TX-ASCII]-- AS&CII", P::TxOtherDrivers, 2}), D::AsciiTx, {.params = 4, .string = kNameString}, Sym("-(TX_ASCII)--"), Slot(0, 0, "  RTU "), {}, {kGen, kGen, kGen, K(G::DeviceRequest)}},  // ASCII transmit
    {E::RxDnp3, "(RX_DNP3)", kOut, Menu({7269, "--[RX-DNP3]-- DNP&3 (Master)", P::RxOtherDrivers, 8}), D::Dnp3Rx, {.params = 4, .string = kNameString}, Sym("--(RX_DNP3)--"), Slot(0, 0, "  RTU "), {}, {kGen, kGen, kGen, K(G::DeviceRequest)}},  // DNP3 master receive
    {E::TxDnp3, "(TX_DNP3)", kOut, Menu({7270, "--[TX-DNP3]-- &DNP3 (Master)", P::TxOtherDrivers, 7}), D::Dnp3Tx, {.params = 7}, Sym("--(TX_DNP3)--"), Slot(0, 0, "  RTU "), {}, {kGen, kGen, kGen, K(G::DeviceRequest)}},  // DNP3 master transmit
    {E::ErDnp3, "(ER_DNP3)", kOut, Menu({7271, "--[ER-DNP3]-- DNP&3 (Slave)", P::TxOtherDrivers, 8}), D::DnpExceptionReport, {.params = 4, .string = kNameString}, Sym("--(ER_DNP3)--"), Slot(0, 0, "  RTU "), {}, {kGen, kGen, kGen, K(G::DeviceRequest)}},  // DNP3 slave event report
    {E::ImageStats7, "(ImageStats)", kOut, Menu({7250, "Get Image Buffer &Statistics", P::ImageCapture, 3}), D::ImageStats, {.params = 7}, Sym("-(ImageStats)", "(ImageStats)\xC4"), Slot(0, 0, " Module "), {}, {kGen, kGen, kGen, K(G::Image, ImageStep::Statistics)}},  // image buffer statistics (second form)
    {E::Aga8Detail, "(AGA8Detail)", kOut, Menu({7272, "AGA-8 Gas Compressibility (Detail calc.)", P::Advanced, 4}), D::Aga8Detail, {.params = 25}, Sym("(AGA8Detail)", "(AGA8Detail)\xC4"), Slot(0, 12), Slot(1, 12), {kGen, kNot32, kGen, K(G::ProcessCalc, ProcessCalcForm::Aga8Detail)}},  // AGA-8 gas compressibility, detail calculation
    {E::RxGeSnpx, "(RX_GESNPX)", kOut, Menu({7273, "--[RX-GE-SNPX]-- &GE SNP-X", P::RxOtherDrivers, 11}), D::GeSnpx, {.params = 4, .string = kNameString}, Sym("-(RX_GESNPX)-"), Slot(0, 0, "  RTU "), {}, {kGen, kNot32, kGen, K(G::DeviceRequest)}},  // GE SNP-X receive
    {E::TxGeSnpx, "(TX_GESNPX)", kOut, Menu({7274, "--[TX-GE-SNPX]-- &GE SNP-X", P::TxOtherDrivers, 10}), D::GeSnpx, {.params = 4, .string = kNameString}, Sym("-(TX_GESNPX)-"), Slot(0, 0, "  RTU "), {}, {kGen, kNot32, kGen, K(G::DeviceRequest)}},  // GE SNP-X transmit
    {E::RxDatataker, "(RX_DATATKR)", kOut, Menu({7275, "--[RX-DATATAKER]-- &Datataker", P::RxOtherDrivers, 7}), D::Datataker, {.params = 2}, Sym("(RX_DATATKR)-", "\xC4(RX_DATATKR)"), Slot(0, 0, "  RTU "), {}, {kGen, kNot32, kNotSupported, K(G::DeviceRequest)}},  // Datataker receive
    {E::RxIdec, "(RX_IDEC)", kOut, Menu({7276, "--[RX-IDEC]-- &IDEC_FAx PLC", P::RxOtherDrivers, 14}, {}, {7276, "--[TX-IDEC]-- &IDEC_FAx PLC", P::TxOtherDrivers, 11}), D::Idec, {.params = 5}, Sym("--(RX_IDEC)--"), Slot(0, 0, "  RTU "), {}, {kGen, kNot32, kGen, K(G::DeviceRequest)}},  // IDEC FAx PLC
    {E::RxGps, "(RX_GPS)", kOut, Menu({7277, "--[RX-GPS]-- Configure GPS Receiver", P::RxOtherDrivers, 12}), D::GpsReceiver, {.params = 8}, Sym("--(RX_GPS)---"), Slot(0, 0, "  Device "), Line(L::ClockSyncFlag, " Clock Sync"), {kGen, kGen, kNotSupported, K(G::DeviceRequest)}},  // GPS receiver configuration and receive
    {E::RxAlstom, "(RX_ALSTOM)", kOut, Menu({7278, "--[RX-ALSTOM]-- Alstom Relay Logs", P::RxOtherDrivers, 3}), D::AlstomRelay, {.params = 4}, Sym("-(RX_ALSTOM)-"), Slot(0, 0, "  RTU "), {}, {kGen, kNot32, kNotSupported, K(G::DeviceRequest)}},  // Alstom relay logs receive
    {E::RxGeRelay, "(RX_GERELAY)", kOut, Menu({7279, "--[RX-GE-RELAY]-- GE T60 Relay Logs", P::RxOtherDrivers, 10}), D::GeRelay, {.params = 4}, Sym("(RX_GERELAY)-", "\xC4(RX_GERELAY)"), Slot(0, 0, "  RTU "), {}, {kGen, kNot32, kNotSupported, K(G::DeviceRequest)}},  // GE T60 relay logs receive
    {E::TxBclArc, "(TX_BCLARC)", kOut, Menu({7280, "--[TX-BCLARC]-- BCL ARC", P::TxOtherDrivers, 3}), D::BclArc, {.params = 3}, Sym("-(TX_BCLARC)-"), Slot(0, 0, "  RTU "), {}, {kGen, kGen, kNotSupported, K(G::DeviceRequest)}},  // BCL ARC transmit
    {E::CalcBlock, "(CalcBlock)", kOut, Menu({7281}), D::CalcBlock, {.params = 1}, Sym("-(CalcBlock)-"), Slot(0, 12), {}, {kGen, kGen, kNotSupported, K(G::ProcessCalc, ProcessCalcForm::CalcBlock)}},  // calculation block
    {E::RxUser, "(RX_USER)", kOut, Menu({7282, "--[RX-USER]-- Receive &Data (user-defined)", P::RxComms, 6}), D::UserRx, {.params = 5}, Sym("--(RX_USER)--"), Slot(0, 0, " Device "), {}, {kGen, kGen, kGen, K(G::DeviceRequest)}},  // user-defined receive data
    {E::TxUser, "(TX_USER)", kOut, Menu({7283, "--[TX-USER]-- Transmit &Data (user-defined)", P::TxComms, 4}), D::UserTx, {.params = 7}, Sym("--(TX_USER)--"), Slot(0, 0, " Device "), {}, {kGen, kGen, kGen, K(G::DeviceRequest)}},  // user-defined transmit data
    {E::TxDatran, "(TX_DATRAN)", kOut, Menu({7284, "--[TX-DATRAN]-- DATRAN DT300", P::TxOtherDrivers, 6}), D::Datran, {.params = 1}, Sym("-(TX_DATRAN)-"), Slot(0, 0, "  RTU "), {}, {kGen, kGen, kGen, K(G::DeviceRequest)}},  // DATRAN DT300 transmit
    {E::RxTsc, "(RX_TSC)", kOut, Menu({7285, "--[RX-TSC]-- Traffic Light Ctlr", P::RxOtherDrivers, 37}), D::TrafficController, {.params = 4}, Sym("--(RX_TSC)---"), Slot(0, 0, "  RTU "), {}, {kGen, kGen, kNotSupported, K(G::DeviceRequest)}},  // traffic light controller receive
    {E::RxMier, "(RX_MIER)", kOut, Menu({7286, "--[RX-MIER]-- MIER Transposer", P::RxOtherDrivers, 20}), D::Mier, {.params = 3}, Sym("--(RX_MIER)--"), Slot(0, 0, "  RTU "), Slot(2, 10), {kGen, kGen, kNotSupported, K(G::DeviceRequest)}},  // MIER transposer receive
    {E::TxMier, "(TX_MIER)", kOut, Menu({7287, "--[TX-MIER]-- MIER Transposer", P::TxOtherDrivers, 16}), D::Mier, {.params = 3}, Sym("--(TX_MIER)--"), Slot(0, 0, "  RTU "), Slot(2, 10), {kGen, kGen, kNotSupported, K(G::DeviceRequest)}},  // MIER transposer transmit
    {E::RxTandberg, "(RX_TANDBG)", kOut, Menu({7288, "--[RX-TANDBERG]- TANDBERG encoder", P::RxOtherDrivers, 33}), D::Tandberg, {.params = 4}, Sym("-(RX_TANDBG)-"), Slot(0, 0, "  RTU "), Slot(3, 10), {kGen, kGen, kNotSupported, K(G::DeviceRequest)}},  // Tandberg encoder receive
    {E::TxTandberg, "(TX_TANDBG)", kOut, Menu({7289, "--[TX-TANDBERG]- TANDBERG encoder", P::TxOtherDrivers, 23}), D::Tandberg, {.params = 4}, Sym("-(TX_TANDBG)-"), Slot(0, 0, "  RTU "), Slot(3, 10), {kGen, kGen, kNotSupported, K(G::DeviceRequest)}},  // Tandberg encoder transmit
    {E::RxCooper, "(RX_COOPER)", kOut, Menu({7290, "--[RX-COOPER]- Cooper Recloser", P::RxOtherDrivers, 5}, {7291, "--[TX-COOPER]- Cooper Recloser", P::TxOtherDrivers, 4}), D::Cooper, {.params = 3}, Sym("-(RX_COOPER)-"), Slot(0, 0, "  RTU "), Slot(2, 10), {kGen, kGen, kNotSupported, K(G::DeviceRequest)}},  // Cooper recloser receive or transmit (parameter slot 1 above 100: transmit)
    {E::RxTrioE, "(RX_TRIO_E)", kOut, Menu({7292, "--[RX-TRIO_E]- Trio Eseries radio", P::RxOtherDrivers, 35}), D::TrioE, {.params = 4}, Sym("-(RX_TRIO_E)-"), Slot(0, 0, "  RTU "), Slot(2, 10), {kGen, kGen, kGen, K(G::DeviceRequest)}},  // Trio E radio receive
    {E::RxTi500, "(RX_TI500)", kOut, Menu({7293, "--[RX-TI500]-- SIMATIC TI500", P::RxOtherDrivers, 34}, {7294, "--[TX-TI500]-- SIMATIC TI500", P::TxOtherDrivers, 24}), D::Ti500, {.params = 5}, Sym("-(RX_TI500)--"), Slot(0, 0, "  RTU "), Slot(2, 10), {kGen, kNot32, kNotSupported, K(G::DeviceRequest)}},  // Simatic TI500 receive or transmit (parameter slot 1 above 100: transmit)
    {E::RxPeek, "(RX_PEEK)", kOut, Menu({7295, "--[RX-PEEK]- PEEK Traffic controller", P::RxOtherDrivers, 26}, {7296, "--[TX-PEEK]- PEEK Traffic controller", P::TxOtherDrivers, 20}), D::Peek, {.params = 5}, Sym("--(RX_PEEK)--"), Slot(0, 0, "  RTU "), Slot(2, 10), {kGen, kGen, kNotSupported, K(G::DeviceRequest)}},  // PEEK traffic controller receive or transmit (parameter slot 1 above 100: transmit)
    {E::RxSsRadio, "(RX_SSRADIO)", kOut, Menu({7297, "--[RX-SS_RADIO]- SpreadSpectrum Radio", P::RxOtherDrivers, 31}), D::SpreadSpectrumRadio, {.params = 2}, Sym("(RX_SSRADIO)-"), Slot(0, 0, "  RTU "), Slot(1, 10), {kGen, kGen, kGen, K(G::DeviceRequest)}},  // spread-spectrum radio receive
    {E::RxSspa, "(RX_SR_SSPA)", kOut, Menu({7298, "--[RX-SER_SSPA]-- Paradise Datacom SSPA", P::RxOtherDrivers, 28}), D::Sspa, {.params = 3}, Sym("(RX_SR_SSPA)-"), Slot(0, 0, "  RTU "), Slot(2, 10), {kGen, kGen, kNotSupported, K(G::DeviceRequest)}},  // Paradise Datacom SSPA receive
    {E::TxSspa, "(TX_SR_SSPA)", kOut, Menu({7299, "--[TX-SER_SSPA]-- Paradise Datacom SSPA", P::TxOtherDrivers, 21}), D::Sspa, {.params = 3}, Sym("(TX_SR_SSPA)-"), Slot(0, 0, "  RTU "), Slot(2, 10), {kGen, kGen, kNotSupported, K(G::DeviceRequest)}},  // Paradise Datacom SSPA transmit
    {E::RxSm6615, "(RX_SM6615)", kOut, Menu({7300, "--[RX-SM6615]-- Tandberg Satellite Modulator", P::RxOtherDrivers, 30}), D::Sm6615, {.params = 3}, Sym("-(RX_SM6615)-"), Slot(0, 0, "  RTU "), Slot(2, 10), {kGen, kGen, kNotSupported, K(G::DeviceRequest)}},  // Tandberg SM6615 satellite modulator receive
    {E::TxSm6615, "(TX_SM6615)", kOut, Menu({7301, "--[TX-SM6615]-- Tandberg Satellite Modulator", P::TxOtherDrivers, 22}), D::Sm6615, {.params = 3}, Sym("-(TX_SM6615)-"), Slot(0, 0, "  RTU "), Slot(2, 10), {kGen, kGen, kNotSupported, K(G::DeviceRequest)}},  // Tandberg SM6615 satellite modulator transmit
    {E::TxTt4030, "(TX_TT4030)", kOut, Menu({7303, "--[TX-TT4030]-- Tandberg Stream Tracker", P::TxOtherDrivers, 26}), D::Tt4030, {.params = 2, .string = kNameString}, Sym("-(TX_TT4030)-"), Slot(0, 0, "  RTU "), {}, {kGen, kGen, kNotSupported, K(G::DeviceRequest)}},  // Tandberg TT4030 stream tracker transmit
    {E::TxGenisys, "(TX_MGEN)", kOut, Menu({7108, "--[TX-MGEN]-- &Genisys Master", P::TxOtherDrivers, 14}), D::GenisysTx, {.params = 4}, Sym("--(TX_MGEN)--"), Slot(0, 0, "  Slave "), {}, {kGen, kGen, kNotSupported, K(G::DeviceRequest)}},  // Genisys master transmit
    {E::RxGenisys, "(RX_MGEN)", kOut, Menu({7107, "--[RX-MGEN]-- &Genisys (Master)", P::RxOtherDrivers, 18}), D::GenisysRx, {.params = 2}, Sym("--(RX_MGEN)--"), Slot(0, 0, "  Slave "), {}, {kGen, kGen, kNotSupported, K(G::DeviceRequest)}},  // Genisys master receive
    {E::PidAdvanced, "(PID ADV)", kOut, Menu({7302, "&PID_ADV", P::Advanced, 2}), D::PidAdvanced, {.params = 19}, Sym("--(PID ADV)--"), Slot(1, 12), Slot(2, 12), {kGen, kGen, kNotSupported, K(G::ProcessCalc, ProcessCalcForm::PidAdvanced)}},  // advanced PID control block
};

// Spreads the rows over an array with one entry for each possible code byte, so that finding an
// element takes one access instead of a walk through the table. The entries point into kElements
// and copy nothing. Because this runs at compile time, the index is ready before any run-time
// initialisation, and a lookup made from the constructor of a static object already works.
constexpr std::array<const ElementInfo*, 256> BuildIndex() {
  // The empty braces make all 256 entries null. Those that no row fills stay null, and this is how
  // the functions below recognise a code that has no element.
  std::array<const ElementInfo*, 256> index{};
  // The loop variable has to be a reference: the address of a copy would not point into kElements.
  // Each code may have only one row, because a second row with the same code would replace the
  // first in the index, while a walk over kElements would still meet both.
  for (const ElementInfo& element : kElements) index[CodeByte(element.code)] = &element;
  return index;
}

// With 256 entries, every value of a std::uint8_t is a valid position, which is why FindElement()
// needs no range check.
constexpr std::array<const ElementInfo*, 256> kIndex = BuildIndex();

// Matches a command against the up to three commands of a row; the Cooper recloser says yes to
// both 7290 and 7291. Command 0 is not turned away here and would match a row through an unused
// item, so the caller has to rule it out first.
bool Offers(const ElementInfo& element, int command) {
  const ElementMenu& menu = element.menu;
  // Has to come before the comparison. E::EventLog stands ahead of E::EventLog2 in the table and
  // has the same command 7183, so without this line a search for 7183 would stop at the old form
  // with three parameters and never reach the one with four.
  if (menu.olderForm) return false;
  // The second and third items count as much as the first: 7291, 7294 and 7296 occur only as
  // transmit commands and would otherwise lead to no element. IDEC matches 7276 twice, which makes
  // no difference to a yes or no.
  return menu.item.command == command || menu.transmit.command == command || menu.also.command == command;
}

}  // namespace

// Gives the last slot, counted from 0 and included, that clearing a list has to reach. The list
// normally follows the fixed parameters directly: eight parameters and a list of 16 end at 8 + 16
// - 1 = 23, and a list of 32 with no fixed parameter ends at 31. The result makes sense only for a
// layout that has a list, so ask HasList() first, as llfunc_param_count() does.
int RecordLayout::ListClearEnd() const {
  // Lists after one fixed parameter are cleared to the last slot of the cell.
  return params == 1 ? kParamSlots - 1 : params + listMax - 1;
}

// Returns null for a code that no row describes, so callers have to test the result. The pointer
// leads into the constant table: it stays valid for the whole run, is not the caller's to delete,
// and is the same for every lookup of the same code.
const ElementInfo* FindElement(std::uint8_t code) { return kIndex[code]; }

// Hands out the two ends of the table itself, so a walk copies no rows. They come in table order,
// which is not menu order: the periodic timer stands before the on-delay timer, though their ranks
// in the menu are 3 and 1. The older forms and the rows without a command are included, and a
// caller that builds menus has to pass over them.
ElementRows AllElements() { return {std::begin(kElements), std::end(kElements)}; }

// Picks the rule of one target from the row: E::Sin gives Generate for X86 and H8s, but NotOn32Bit
// for X86_32. An unknown code gets an answer too, and on each target it is the same one that the
// rows of the empty cells hold. The result alone therefore does not show whether a code is known.
CompileRule CompileRuleOf(std::uint8_t code, CodeTarget target) {
  // May be null. The test is left to the cases below, because the answer for an unknown code
  // differs from target to target.
  const ElementInfo* element = FindElement(code);
  switch (target) {
    // The fallback is Nothing rather than a refusal, so on this target an unlisted code in a cell
    // counts like an empty cell.
    case CodeTarget::X86: return element ? element->compile.x86 : CompileRule::Nothing;
    // Even the empty cells have NotOn32Bit in this column, so the fallback agrees with them here
    // as well. Only a few rows, such as function-block start, have Nothing for this target.
    case CodeTarget::X86_32: return element ? element->compile.x86_32 : CompileRule::NotOn32Bit;
    // E::Call shows why H8S needs a column of its own: it generates on both x86 targets and is not
    // supported here, while the function-block call generates on all three.
    case CodeTarget::H8s: return element ? element->compile.h8s : CompileRule::NotSupported;
  }
  // Reached when the target is none of the three named above. As the switch has no default, a
  // compiler that warns about unhandled enumerators can point here when a target is added to the
  // enum; a new target also needs a column in the rows.
  return CompileRule::NotSupported;
}

// Takes no target, so it names a generator even where the rule for a target forbids one: E::Sin
// has its Maths generator although CompileRuleOf() answers NotOn32Bit for X86_32. Code that is
// about to generate an output element needs both answers.
Generator GeneratorOf(std::uint8_t code) {
  const ElementInfo* element = FindElement(code);
  // Rows without K(...), such as the comment field and the library include, are left with a
  // default generator as well. An unknown code thus looks the same here as an element that has
  // nothing to generate.
  return element ? element->compile.generator : Generator{};
}

// Counts the parameter slots that the record of a code takes up. Without a list it is the fixed
// count, such as 17 for the P.I.D. block. With a list behind fixed parameters it reaches to the
// end of the list, such as 24 for E::RxUpdate, and with a list alone it is the whole cell. Only
// the code is known here, so this is the room the layout sets aside, not the number of list
// entries a given cell has filled.
int llfunc_param_count(std::uint8_t code) {
  const ElementInfo* element = FindElement(code);
  // With 0, a loop over the parameters of an unknown code does nothing. Known elements without
  // parameters, such as E::Jump, give 0 too, so use FindElement() to find out whether a code
  // exists.
  if (!element) return 0;
  const RecordLayout& record = element->record;
  // This has to come before the list cases. ListClearEnd() takes one fixed parameter to mean a
  // list that runs to the end of the cell, so a coil, with one parameter and no list, would come
  // out as kParamSlots instead of 1.
  if (!record.HasList()) return record.params;
  // ListClearEnd() names the last slot itself, so 1 is added to make a count: E::RxImages ends at
  // 4 + 16 - 1 = 19 and has 20 slots. With one fixed parameter the sum is kParamSlots - 1 + 1, the
  // whole cell. Multi-copy has no fixed parameter and takes the first branch, so its count is
  // kParamSlots and does not follow its listMax of 32.
  return record.params == 0 ? kParamSlots : record.ListClearEnd() + 1;
}

// Finds the command under which a cell that already stands in the ladder is edited. The code
// settles it, except in rows with a transmit command, where the cell's own data decides. The
// result is 0 for unknown codes and for rows without a command. A command other than 0 does not
// promise a dialog: E::Call gives 7166, but its dialog family is D::None.
int EditCommandOf(const FUNCTYPE& cell) {
  const ElementInfo* element = FindElement(cell.code);
  // The code comes from the cell and may be one that the table lacks. Without this test the
  // reference to the menu below would go through a null pointer.
  if (!element) return 0;
  const ElementMenu& menu = element->menu;
  // The Cooper, TI500 and PEEK rows use one code for both directions and tell them apart by slot
  // 1: for Cooper, 100 still gives 7290 and 101 gives 7291. The transmit command has to be tested
  // as well, because other elements keep ordinary data in that slot. A single copy with a value
  // above 100 there would otherwise give 0 instead of 7155.
  if (menu.transmit.command != 0 && cell.param[1].value > 100) return menu.transmit.command;
  // Older forms are not held back here. A cell with E::ImageStats gives 7250, just as one with
  // E::ImageStats7 does, so which of the two record forms a cell has must be read from its code
  // and not from this command.
  return menu.item.command;
}

// Leads from an editor command to the element it belongs to. The way back through EditCommandOf()
// need not give the same command: 7291 finds the Cooper row, but a cell with that code gives 7290
// until slot 1 is above 100. For the same reason the row found does not tell the direction; the
// caller has to keep the command for that. Each call walks the table, unlike FindElement().
const ElementInfo* FindElementOfCommand(int command) {
  // Without this, 0 would match the first row with an unused item, the empty input cell at the top
  // of the table. A 0 from EditCommandOf(), which means that there is no command, would then turn
  // into an element.
  if (command == 0) return nullptr;
  // Stops at the first match. With the older forms passed over, no command stands in two rows, so
  // the order of the table has no effect on the result. A new row that reuses a command would
  // break this: unless the replaced row is changed to Older(), the earlier of the two hides the
  // later one.
  for (const ElementInfo& element : kElements)
    if (Offers(element, command)) return &element;
  // No row offers the command. MenuTextOf() passes this null on as a missing text.
  return nullptr;
}

// Gives the menu text of an element, going by way of its command when the row is an older form
// without a text. For E::EventLog the command 7183 leads to E::EventLog2 and so to "&Event Log".
// The & that marks the shortcut letter is still in the text, so strip it before using the text
// anywhere but in a menu. The result may be null.
const char* MenuTextOf(const ElementInfo& element) {
  // Only the first item is used. The Cooper recloser therefore gets its receive text, even for a
  // cell that transmits.
  if (!element.menu.olderForm) return element.menu.item.text;
  // One step is enough: Offers() refuses older forms, so the row found here cannot be one itself
  // and no chain has to be followed.
  const ElementInfo* newer = FindElementOfCommand(element.menu.item.command);
  // Null means that no current row has the older form's command, so the two commands have to be
  // kept equal when either is changed. The wording is that of the newer row: E::ResetLogPointer
  // goes by way of 7216 and gets "&Set Event Log Pointer".
  return newer ? newer->menu.item.text : nullptr;
}
