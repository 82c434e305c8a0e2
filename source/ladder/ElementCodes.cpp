#include "ladder/ElementCodes.h"

#include <array>
#include <iterator>

#include "ladder/LadderRecords.h"

namespace {

constexpr ElementSide kIn = ElementSide::In;
constexpr ElementSide kOut = ElementSide::Out;
constexpr ElementSide kBoth = ElementSide::Both;
constexpr RecordString kNameString = RecordString::Name;
constexpr RecordString kTextString = RecordString::Text;

using E = LadderFuncCode;
using L = CellLineKind;

constexpr CellSymbol Sym(const char* text, const char* lineDraw = nullptr) { return {text, lineDraw}; }
constexpr CellSymbol Maths(char sign, int first = 0) { return {nullptr, nullptr, sign, static_cast<std::uint8_t>(first)}; }
constexpr CellLine Slot(int slot, int width, const char* prefix = "") {
  return {L::Param, static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(width), prefix};
}
constexpr CellLine Fixed(const char* text) { return {L::Fixed, 0, 0, text}; }
constexpr CellLine Number3(int slot, const char* prefix) { return {L::Number3, static_cast<std::uint8_t>(slot), 0, prefix}; }
constexpr CellLine Value(int slot, const char* prefix) { return {L::Value, static_cast<std::uint8_t>(slot), 0, prefix}; }
constexpr CellLine Line(L kind, const char* prefix = "") { return {kind, 0, 0, prefix}; }

constexpr CompileRule kGen = CompileRule::Generate;
constexpr CompileRule kNone = CompileRule::Nothing;
constexpr CompileRule kNotSupported = CompileRule::NotSupported;
constexpr CompileRule kNotValid = CompileRule::NotValid;
constexpr CompileRule kNot32 = CompileRule::NotOn32Bit;
constexpr CompileRule kNotBuilt = CompileRule::NotYetBuilt;

// code, mnemonic, side, edit command, transmit command, record layout, cell
// symbol, line above and below the symbol, and what the generators do with
// the code in the output column: x86 16-bit, x86 32-bit, H8S.
constexpr ElementInfo kElements[] = {
    {E::EmptyIn, "", kIn, 0, 0, {.links = true}, {}, {}, {}, {kNone, kNot32, kNotSupported}},  // empty cell in an input column; only its vertical-link byte may be set
    {E::Horizontal, "", kIn, 7131, 0, {.links = true}, Sym("------------"), {}, {}, {kNone, kNot32, kNotSupported}},  // horizontal link through the cell
    {E::NormallyOpen, "", kIn, 7132, 0, {.links = true, .params = 1}, Sym("-----| |----", "\xC4\xC4\xC4\xC4\xC4\xB4 \xC3\xC4\xC4\xC4\xC4"), Slot(0, 12), {}, {kNone, kNot32, kNotSupported}},  // contact, normally open
    {E::NormallyClosed, "", kIn, 7133, 0, {.links = true, .params = 1}, Sym("-----|/|----", "\xC4\xC4\xC4\xC4\xC4\xB4/\xC3\xC4\xC4\xC4\xC4"), Slot(0, 12), {}, {kNone, kNot32, kNotSupported}},  // contact, normally closed
    {E::LessThan, "", kIn, 7134, 0, {.links = true, .params = 2}, Sym("-----[<]----"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported}},  // compare contact, less than
    {E::LessOrEqual, "", kIn, 7135, 0, {.links = true, .params = 2}, Sym("----[=<]----", "\xC4\xC4\xC4\xC4\xC4[<=]\xC4\xC4\xC4"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported}},  // compare contact, less or equal
    {E::Equal, "", kIn, 7136, 0, {.links = true, .params = 2}, Sym("-----[=]----"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported}},  // compare contact, equal
    {E::GreaterOrEqual, "", kIn, 7137, 0, {.links = true, .params = 2}, Sym("----[>=]----", "\xC4\xC4\xC4\xC4\xC4[>=]\xC4\xC4\xC4"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported}},  // compare contact, greater or equal
    {E::GreaterThan, "", kIn, 7138, 0, {.links = true, .params = 2}, Sym("-----[>]----"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported}},  // compare contact, greater than
    {E::MaskOr, "[OR_MASK]", kIn, 7139, 0, {.links = true, .params = 2}, Sym("-[OR_MASK]--"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported}},  // logical mask contact OR
    {E::MaskAnd, "[AND_MASK]", kIn, 7140, 0, {.links = true, .params = 2}, Sym("-[AND_MASK]-"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported}},  // logical mask contact AND
    {E::MaskNor, "[NOR_MASK]", kIn, 7141, 0, {.links = true, .params = 2}, Sym("-[NOR_MASK]-"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported}},  // logical mask contact NOR
    {E::MaskNand, "[NAND_MSK]", kIn, 7142, 0, {.links = true, .params = 2}, Sym("-[NAND_MSK]-"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported}},  // logical mask contact NAND
    {E::PositiveEdge, "[UP-EDGE]", kIn, 7143, 0, {.links = true, .params = 1}, Sym("--[UP-EDGE]-"), Slot(0, 12), {}, {kNone, kNot32, kNotSupported}},  // positive edge trigger
    {E::NegativeEdge, "[DOWN-EDGE]", kIn, 7144, 0, {.links = true, .params = 1}, Sym("-[DOWN-EDGE]"), Slot(0, 12), {}, {kNone, kNot32, kNotSupported}},  // negative edge trigger
    {E::Comment, "", kIn, 7145, 0, {.string = kTextString}, {}, {}, {}, {kNone, kNot32, kNotSupported}},  // comment field; its text spreads over the row's input cells
    {E::PeriodicTimer, "[PERIOD]", kIn, 7146, 0, {.links = true, .params = 2}, Sym("--[PERIOD]--"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported}},  // periodic timer contact (timer, preset)
    {E::OnDelay, "[ON_DELAY]", kIn, 7147, 0, {.links = true, .params = 2}, Sym("-[ON_DELAY]-"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported}},  // on-delay timer contact (timer, preset)
    {E::OffDelay, "[OFF_DELAY]", kIn, 7148, 0, {.links = true, .params = 2}, Sym("-[OFF_DELAY]"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported}},  // off-delay timer contact (timer, preset)
    {E::NotEqual, "", kIn, 7149, 0, {.links = true, .params = 2}, Sym("----[<>]----", "\xC4\xC4\xC4\xC4\xC4[<>]\xC4\xC4\xC4"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported}},  // compare contact, not equal
    {E::EmptyOut, "", kOut, 0, 0, {}, {}, {}, {}, {kNone, kNot32, kNotSupported}},  // empty cell of the output column
    {E::Coil, "", kOut, 7151, 0, {.params = 1}, Sym("-----( )-----"), Slot(0, 12), {}, {kGen, kGen, kGen}},  // coil, normal
    {E::NegatedCoil, "", kOut, 7152, 0, {.params = 1}, Sym("-----(/)-----"), Slot(0, 12), {}, {kGen, kGen, kGen}},  // coil, negated
    {E::SetCoil, "", kOut, 7153, 0, {.params = 1}, Sym("-----(S)-----"), Slot(0, 12), {}, {kGen, kGen, kGen}},  // coil, set
    {E::ResetCoil, "", kOut, 7154, 0, {.params = 1}, Sym("-----(R)-----"), Slot(0, 12), {}, {kGen, kGen, kGen}},  // coil, reset
    {E::Copy, "(Copy)", kOut, 7155, 0, {.params = 2}, Sym("---(Copy)----"), Slot(0, 12), Slot(1, 12), {kGen, kGen, kGen}},  // single copy
    {E::Increment, "(Inc)", kOut, 7156, 0, {.params = 1}, Sym("----(Inc)----"), Slot(0, 12), {}, {kGen, kGen, kGen}},  // increment
    {E::Decrement, "(Dec)", kOut, 7157, 0, {.params = 1}, Sym("----(Dec)----"), Slot(0, 12), {}, {kGen, kGen, kGen}},  // decrement
    {E::Add, "", kOut, 7158, 0, {.params = 3}, Maths('+'), {}, {}, {kGen, kGen, kGen}},  // add
    {E::Subtract, "", kOut, 7159, 0, {.params = 3}, Maths('-'), {}, {}, {kGen, kGen, kGen}},  // subtract
    {E::Multiply, "", kOut, 7160, 0, {.params = 3}, Maths('*'), {}, {}, {kGen, kGen, kGen}},  // multiply
    {E::Divide, "", kOut, 7161, 0, {.params = 3}, Maths('/'), {}, {}, {kGen, kGen, kGen}},  // divide
    {E::SquareRoot, "(Sqrt)", kOut, 7162, 0, {.params = 2}, Sym("---(Sqrt)----"), Slot(0, 12), Slot(1, 12), {kGen, kGen, kGen}},  // square root
    {E::MultiplyDivide, "", kOut, 7163, 0, {.params = 4}, Maths('/', 1), {}, {}, {kGen, kGen, kGen}},  // multiply/divide
    {E::MultiCopy, "(MCopy)", kOut, 7164, 0, {.listMax = 32}, Sym("---(MCopy)---"), Slot(0, 12), Slot(1, 12), {kGen, kGen, kGen}},  // multi-copy (a list of copies)
    {E::BlockCopy, "(BlockCopy)", kOut, 7232, 0, {.params = 3}, Sym("-(BlockCopy)-"), Slot(0, 12), Slot(1, 12), {kGen, kGen, kGen}},  // block copy
    {E::Jump, "( JUMP )", kOut, 7165, 0, {}, Sym("--( JUMP )---"), {}, Line(L::Text), {kGen, kGen, kGen}},  // jump
    {E::Call, "( CALL )", kOut, 7166, 0, {}, Sym("--( CALL )---"), {}, Line(L::Text), {kGen, kGen, kNotSupported}},  // call (no dialog edits it)
    {E::Return, "(RETURN)", kOut, 7167, 0, {}, Sym("--(RETURN)---"), {}, {}, {kGen, kGen, kNotSupported}},  // return (no dialog edits it)
    {E::End, "( END )", kOut, 7168, 0, {}, Sym("---( END )---"), {}, {}, {kGen, kGen, kGen}},  // end
    {E::FbStart, "==========", kIn, 7202, 0, {.links = true, .string = kNameString, .listMax = 32}, Sym(" ========== "), Fixed(" FUNC BLOCK "), Line(L::NameCentred), {kNone, kNone, kNone}},  // function-block start
    {E::FbCall, "( CALL )", kBoth, 7204, 0, {.links = true, .string = kNameString, .listMax = 32}, Sym("--( CALL )--"), Line(L::Name), {}, {kGen, kGen, kGen}},  // function-block call
    {E::FbReturn, "(RETURN)", kOut, 7205, 0, {.params = 1}, Sym("--(RETURN)---"), {}, Line(L::FbReturnValue), {kGen, kGen, kGen}},  // function-block return
    {E::Include, "<INCLUDE>", kOut, 7206, 0, {.string = kNameString}, Sym(" <INCLUDE>  "), {}, Line(L::NameCentred), {kNone, kNot32, kNotSupported}},  // include a library file
    {E::PeriodicTimerOut, "[PERIOD]", kOut, 0, 0, {.params = 2}, Sym("--[PERIOD]--"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported}},  // periodic timer, output form (no dialog edits it)
    {E::OnDelayOut, "[ON_DELAY]", kOut, 0, 0, {.params = 2}, Sym("-[ON_DELAY]-"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported}},  // on-delay timer, output form (no dialog edits it)
    {E::OffDelayOut, "[OFF_DELAY]", kOut, 0, 0, {.params = 2}, Sym("-[OFF_DELAY]"), Slot(0, 12), Slot(1, 12), {kNone, kNot32, kNotSupported}},  // off-delay timer, output form (no dialog edits it)
    {E::TimerCount, "[T_COUNT]", kOut, 0, 0, {.params = 2}, Sym("-[T_COUNT]---"), Slot(0, 12), Slot(1, 12), {kGen, kNot32, kNotValid}},  // timer count (no dialog edits it)
    {E::TimerReset, "[T_RESET]", kOut, 0, 0, {.params = 1}, Sym("-[T_RESET]---"), Slot(0, 12), {}, {kGen, kNot32, kNotValid}},  // timer reset (no dialog edits it)
    {E::TxData, "(TX_DATA)", kOut, 7174, 0, {.params = 1, .listMax = 32}, Sym("--(TX_DATA)--"), Slot(0, 6, "  RTU "), Slot(1, 12), {kGen, kGen, kGen}},  // transmit data to another RTU
    {E::RxData, "(RX_DATA)", kOut, 7175, 0, {.params = 1, .listMax = 32}, Sym("--(RX_DATA)--"), Slot(0, 6, "  RTU "), Slot(1, 12), {kGen, kGen, kGen}},  // receive data from another RTU
    {E::TxBlock, "(TX_BLOCK)", kOut, 0, 0, {}, Sym("-(TX_BLOCK)--"), {}, Line(L::Text), {kNone, kNot32, kNotValid}},  // block transmit (read, never written)
    {E::RxBlock, "(RX_BLOCK)", kOut, 0, 0, {}, Sym("-(RX_BLOCK)--"), {}, Line(L::Text), {kNone, kNot32, kNotValid}},  // block receive (read, never written)
    {E::TxImages, "(TX_IMAGES)", kOut, 7178, 0, {.params = 1, .listMax = 32}, Sym("-(TX_IMAGES)-"), Slot(0, 6, "  RTU "), {}, {kGen, kGen, kGen}},  // transmit update of network RTU data
    {E::RxUpdate, "(RX_UPDAT)", kOut, 7234, 0, {.params = 8, .listMax = 16}, Sym("-(RX_UPDAT)--"), Slot(8, 6, "  RTU "), {}, {kGen, kGen, kGen}},  // receive update of RTU information
    {E::TxGcu7, "(TX_GCU7)", kOut, 7180, 0, {.params = 1, .listMax = 31}, Sym("--(TX_GCU7)--"), Slot(0, 6, "  RTU "), Line(L::Gcu7Table), {kGen, kNot32, kNotSupported}},  // transmit data to a first-generation RTU
    {E::RxGcu7, "(RX_GCU7)", kOut, 7181, 0, {.params = 1, .listMax = 31}, Sym("--(RX_GCU7)--"), Slot(0, 6, "  RTU "), Line(L::Gcu7Table), {kGen, kNot32, kNotSupported}},  // receive data from a first-generation RTU
    {E::Tx4c, "(TX_4C)", kOut, 7191, 0, {.params = 1}, Sym("---(TX_4C)---"), Line(L::Form4cPort), Line(L::Form4cCommand), {kNotBuilt, kNot32, kNotSupported}},  // Form 4C transmit
    {E::Rx4c, "(RX_4C)", kOut, 7192, 0, {.params = 1}, Sym("---(RX_4C)---"), Line(L::Form4cPort), Fixed("    DATA "), {kNotBuilt, kNot32, kNotSupported}},  // Form 4C receive
    {E::Pid, "(P.I.D.)", kOut, 7182, 0, {.params = 17}, Sym("--(P.I.D.)---"), Slot(1, 12), Slot(2, 12), {kGen, kNot32, kNotSupported}},  // PID control block
    {E::EventLog, "(Event Log)", kOut, 7183, 0, {.params = 3}, Sym("-(Event Log)-"), Number3(1, "  TYPE "), Slot(0, 12), {kGen, kGen, kNotSupported}},  // event log definition
    {E::RxAds, "(RX_ADS)", kOut, 7193, 0, {.params = 1, .raw8 = true}, Sym("---(RX_ADS)--"), Line(L::AdsLogger), Value(0, "    #R"), {kNotBuilt, kNot32, kNotSupported}},  // ADS data logger receive
    {E::TxMac, "(TX_MAC)", kOut, 7184, 0, {.params = 3}, Sym("--(TX_MAC)---"), Number3(0, "   RTU "), Value(1, "  CARD  "), {kNotBuilt, kNot32, kNotSupported}},  // MAC 800 transmit
    {E::RxMac, "(RX_MAC)", kOut, 7185, 0, {.params = 1, .listMax = 10}, Sym("--(RX_MAC)---"), Number3(0, "   RTU "), Value(1, "  CARD  "), {kNotBuilt, kNot32, kNotSupported}},  // MAC 800 receive
    {E::TxModbus, "(TX_MBUS)", kOut, 7186, 0, {.params = 4}, Sym("--(TX_MBUS)--"), Slot(0, 0, " RTU "), Line(L::ModbusAddress), {kGen, kGen, kGen}},  // Modbus master transmit
    {E::RxModbus, "(RX_MBUS)", kOut, 7187, 0, {.params = 4}, Sym("--(RX_MBUS)--"), Slot(0, 0, " RTU "), Line(L::ModbusAddress), {kGen, kGen, kGen}},  // Modbus master receive
    {E::Pager, "(PAGER)", kOut, 7188, 0, {.params = 4, .string = kNameString}, Sym("---(PAGER)---"), Slot(0, 12), {}, {kGen, kGen, kGen}},  // pager message
    {E::RxInline, "(RX_INLINE)", kOut, 7190, 0, {.params = 2}, Sym("-(RX_INLINE)-"), Number3(0, "   RTU "), {}, {kGen, kGen, kGen}},  // Inline receive
    {E::Invert, "(INVERT)", kOut, 7196, 0, {.params = 2}, Sym("--(INVERT)---"), Slot(0, 12), Slot(1, 12), {kGen, kGen, kGen}},  // logical invert
    {E::And, "( AND )", kOut, 7197, 0, {.params = 3}, Sym("---( AND )---"), Slot(0, 12), Slot(1, 12), {kGen, kGen, kGen}},  // logical AND
    {E::Or, "( OR )", kOut, 7198, 0, {.params = 3}, Sym("---( OR )----"), Slot(0, 12), Slot(1, 12), {kGen, kGen, kGen}},  // logical OR
    {E::Nand, "( NAND )", kOut, 7199, 0, {.params = 3}, Sym("--( NAND )---"), Slot(0, 12), Slot(1, 12), {kGen, kGen, kGen}},  // logical NAND
    {E::Nor, "( NOR )", kOut, 7200, 0, {.params = 3}, Sym("---( NOR )---"), Slot(0, 12), Slot(1, 12), {kGen, kGen, kGen}},  // logical NOR
    {E::Xor, "( XOR )", kOut, 7201, 0, {.params = 3}, Sym("---( XOR )---"), Slot(0, 12), Slot(1, 12), {kGen, kGen, kGen}},  // logical XOR
    {E::TxOmron, "(TX_OMRON)", kOut, 7207, 0, {.params = 3}, Sym("-(TX_OMRON)--"), Value(0, " PLC #"), Line(L::OmronCommand), {kGen, kNot32, kGen}},  // Omron PLC transmit
    {E::RxOmron, "(RX_OMRON)", kOut, 7208, 0, {.params = 3}, Sym("-(RX_OMRON)--"), Value(0, " PLC #"), Line(L::OmronCommand), {kGen, kNot32, kGen}},  // Omron PLC receive
    {E::Aga8, "(AGA-8)", kOut, 7209, 0, {.params = 9}, Sym("---(AGA-8)---"), Slot(0, 12), Slot(1, 12), {kGen, kNot32, kGen}},  // AGA-8 gas compressibility, gross calculation
    {E::RxShaft, "(RX_SHAFT)", kOut, 7210, 0, {.params = 2}, Sym("-(RX_SHAFT)--"), Line(L::Sub1, " Encoder #"), Slot(1, 12), {kNotBuilt, kNot32, kNotSupported}},  // shaft encoder receive
    {E::SteamFlow, "(SteamFlow)", kOut, 7211, 0, {.params = 7}, Sym("-(SteamFlow)-"), Slot(4, 12), Slot(5, 12), {kGen, kNot32, kGen}},  // AGA-9 steam flow calculation
    {E::ClockSync, "(ClockSync)", kOut, 7212, 0, {.params = 1}, Sym("-(ClockSync)-"), Slot(0, 6, "  RTU "), Line(L::GlobalFlag, "   Global "), {kGen, kGen, kNotSupported}},  // clock synchronisation
    {E::TxLogs, "(Tx Logs)", kOut, 7213, 0, {.params = 6}, Sym("--(Tx Logs)--"), Slot(0, 0, "   RTU "), Slot(1, 12), {kGen, kGen, kNotSupported}},  // transmit event logs
    {E::RxLogs, "(Rx Logs)", kOut, 7214, 0, {.params = 6}, Sym("--(Rx Logs)--"), Slot(0, 0, "   RTU "), Slot(1, 12), {kGen, kGen, kNotSupported}},  // receive event logs
    {E::LogCount, "(Log Count)", kOut, 7215, 0, {.params = 6}, Sym("-(Log Count)-"), Line(L::LocalOrRtu), Slot(1, 12), {kGen, kGen, kNotSupported}},  // get event log count
    {E::ResetLogPointer, "(ResetLogPtr)", kOut, 7216, 0, {.params = 2}, Sym("(ResetLogPtr)"), Line(L::LocalOrRtu), Slot(1, 12), {kGen, kGen, kNotSupported}},  // reset event log pointer
    {E::TxAllenBradley, "(TX_AB)", kOut, 7220, 0, {.params = 2, .string = kNameString}, Sym("---(TX_AB)---"), Value(0, " PLC #"), {}, {kNotBuilt, kNotBuilt, kNotSupported}},  // Allen-Bradley PLC transmit
    {E::RxAllenBradley, "(RX_AB)", kOut, 7221, 0, {.params = 2, .string = kNameString}, Sym("---(RX_AB)---"), Value(0, " PLC #"), {}, {kNotBuilt, kNotBuilt, kNotSupported}},  // Allen-Bradley PLC receive
    {E::TxNec, "(TX_NEC)", kOut, 7222, 0, {.params = 4}, Sym("--(TX_NEC)---"), Line(L::Sub1, " DCU #"), {}, {kNotBuilt, kNot32, kNotSupported}},  // NEC DCU transmit
    {E::RxNec, "(RX_NEC)", kOut, 7223, 0, {.params = 4}, Sym("--(RX_NEC)---"), Line(L::Sub1, " DCU #"), {}, {kNotBuilt, kNot32, kNotSupported}},  // NEC DCU receive
    {E::TxHart, "(TX_HART)", kOut, 7224, 0, {.params = 5}, Sym("--(TX_HART)--"), Value(0, " Device #"), {}, {kGen, kNot32, kGen}},  // HART transmit
    {E::RxHart, "(RX_HART)", kOut, 7225, 0, {.params = 5}, Sym("--(RX_HART)--"), Value(0, " Device #"), {}, {kGen, kNot32, kGen}},  // HART receive
    {E::Exp, "(Exp)", kOut, 7226, 0, {.params = 3}, Sym("----(Exp)----"), Slot(0, 12), Slot(1, 12), {kGen, kGen, kGen}},  // exponential
    {E::Log10, "(Log10)", kOut, 7227, 0, {.params = 2}, Sym("---(Log10)---"), Slot(0, 12), Slot(1, 12), {kGen, kGen, kGen}},  // logarithm
    {E::Sin, "(Sin)", kOut, 7228, 0, {.params = 2}, Sym("----(Sin)----"), Slot(0, 12), Slot(1, 12), {kGen, kNot32, kGen}},  // sine
    {E::Cos, "(Cos)", kOut, 7229, 0, {.params = 2}, Sym("----(Cos)----"), Slot(0, 12), Slot(1, 12), {kGen, kNot32, kGen}},  // cosine
    {E::Tan, "(Tan)", kOut, 7230, 0, {.params = 2}, Sym("----(Tan)----"), Slot(0, 12), Slot(1, 12), {kGen, kNot32, kGen}},  // tangent
    {E::RxMt2pc, "(RX_MT2PC)", kOut, 7231, 0, {.params = 1}, Sym("-(RX_MT2PC)--"), Line(L::Sub2, "  RTU #"), Slot(0, 12), {kNotBuilt, kNot32, kNotSupported}},  // MultiTrode pump controller receive
    {E::RxImages, "(RX_IMAGES)", kOut, 7179, 0, {.params = 4, .listMax = 16}, Sym("-(RX_IMAGES)-"), Slot(3, 6, "  RTU "), Slot(1, 12), {kGen, kGen, kGen}},  // receive update of network RTU data
    {E::RxUpdateSingle, "(RX_UPD_S)", kOut, 7235, 0, {.params = 5}, Sym("-(RX_UPD_S)--"), Slot(0, 6, "  RTU "), Slot(1, 12), {kGen, kGen, kGen}},  // receive update of RTU information, single RTU
    {E::RxLogPeriod, "(RxLog Time)", kOut, 7236, 0, {.params = 7}, Sym("(RxLog Time)-"), Slot(0, 0, "   RTU "), Slot(1, 12), {kGen, kGen, kGen}},  // receive event logs from a given period
    {E::PackLogs, "(PackLogs)", kOut, 7237, 0, {.params = 8}, Sym("-(PackLogs)--"), {}, {}, {kGen, kNot32, kGen}},  // pack event logs
    {E::SetLogPointer, "(SetLogPtr)", kOut, 7216, 0, {.params = 3}, Sym("-(SetLogPtr)-"), Slot(0, 0, "   RTU "), Slot(1, 12), {kGen, kGen, kNotSupported}},  // set event log pointer
    {E::Modulus, "", kOut, 7238, 0, {.params = 3}, Maths('%'), {}, {}, {kGen, kGen, kGen}},  // modulus (remainder)
    {E::ChangeDetect, "[CHANGE]", kIn, 7239, 0, {.links = true, .params = 1}, Sym("--[CHANGE]--"), Slot(0, 12), {}, {kNone, kNot32, kNotSupported}},  // change-detect contact
    {E::RxStic, "(RX_STIC)", kOut, 7240, 0, {.params = 3}, Sym("--(RX_STIC)--"), Slot(0, 0, "  RTU "), {}, {kNotBuilt, kNot32, kNotSupported}},  // STIC gauge receive
    {E::RxMercury, "(RX_MERCURY)", kOut, 7241, 0, {.params = 2}, Sym("-(RX_MERCURY)"), Slot(0, 0, "  RTU "), {}, {kNotBuilt, kNot32, kNotSupported}},  // Mercury receive
    {E::RxMicrex, "(RX_MICREX)", kOut, 7242, 0, {.params = 4}, Sym("-(RX_MICREX)-"), Slot(0, 0, "  RTU "), {}, {kNotBuilt, kNot32, kNotSupported}},  // Fuji Micrex receive
    {E::TxMicrex, "(TX_MICREX)", kOut, 7243, 0, {.params = 4}, Sym("-(TX_MICREX)-"), Slot(0, 0, "  RTU "), {}, {kNotBuilt, kNot32, kNotSupported}},  // Fuji Micrex transmit
    {E::TxUpdateLogs, "(TXUPD_LOGS)", kOut, 7244, 0, {.params = 4}, Sym("-(TXUPD_LOGS)"), Slot(0, 6, "  RTU "), Slot(1, 12), {kGen, kGen, kGen}},  // transmit update of event logs
    {E::Rol, "( ROL )", kOut, 7245, 0, {.params = 3}, Sym("---( ROL )---"), Slot(0, 12), Slot(1, 12), {kGen, kGen, kGen}},  // rotate left
    {E::Ror, "( ROR )", kOut, 7246, 0, {.params = 3}, Sym("---( ROR )---"), Slot(0, 12), Slot(1, 12), {kGen, kGen, kGen}},  // rotate right
    {E::CaptureImage, "(CaptureImag)", kOut, 7248, 0, {.params = 1}, Sym("(CaptureImag)"), Slot(0, 0, " Module "), {}, {kGen, kGen, kGen}},  // image capture: capture image
    {E::ConfigImage, "(ConfigImage)", kOut, 7249, 0, {.params = 4}, Sym("(ConfigImage)"), Slot(0, 0, " Module "), {}, {kGen, kGen, kGen}},  // image capture: configure image parameters
    {E::ImageStats, "(ImageStats)", kOut, 7250, 0, {.params = 6}, Sym("-(ImageStats)", "(ImageStats)\xC4"), Slot(0, 0, " Module "), {}, {kGen, kGen, kGen}},  // image capture: image buffer statistics
    {E::RxImage, "(RxImage)", kOut, 7251, 0, {.params = 3}, Sym("--(RxImage)--"), Slot(0, 0, "  RTU "), {}, {kGen, kNot32, kGen}},  // image capture: receive image
    {E::TxImage, "(TxImage)", kOut, 7252, 0, {.params = 2}, Sym("--(TxImage)--"), Slot(0, 0, "  RTU "), {}, {kGen, kNot32, kGen}},  // image capture: transmit image
    {E::RxTs5000, "(RX_TS5000)", kOut, 7253, 0, {.params = 4}, Sym("-(RX_TS5000)-"), Slot(0, 0, "  RTU "), {}, {kNotBuilt, kNot32, kNotSupported}},  // TS 5000 receive
    {E::TxTs5000, "(TX_TS5000)", kOut, 7254, 0, {.params = 4}, Sym("-(TX_TS5000)-"), Slot(0, 0, "  RTU "), {}, {kNotBuilt, kNot32, kNotSupported}},  // TS 5000 transmit
    {E::RxMtran, "(RX_MTRAN)", kOut, 7255, 0, {.params = 4}, Sym("-(RX_MTRAN)--"), Slot(0, 0, "  RTU "), {}, {kNotBuilt, kNotBuilt, kNotSupported}},  // MTRAN device receive
    {E::TxMtran, "(TX_MTRAN)", kOut, 7256, 0, {.params = 4}, Sym("-(TX_MTRAN)--"), Slot(0, 0, "  RTU "), {}, {kNotBuilt, kNotBuilt, kNotSupported}},  // MTRAN device transmit
    {E::EventLog2, "(Event Log)", kOut, 7183, 0, {.params = 4}, Sym("-(Event Log)-"), Slot(1, 0, "Type "), Slot(0, 12), {kGen, kGen, kGen}},  // event log definition (second form)
    {E::ReportPrinter, "(PrintRpt)", kOut, 7257, 0, {.params = 1, .string = kNameString}, Sym("-(PrintRpt)--"), Slot(0, 0, " Port "), {}, {kGen, kNot32, kNotSupported}},  // report printer
    {E::StringCopy, "(StrCopy)", kOut, 7258, 0, {.params = 2, .string = kNameString}, Sym("--(StrCopy)--"), Slot(0, 12), {}, {kGen, kGen, kGen}},  // string copy
    {E::BcdToBin, "(BCD-Bin)", kOut, 7259, 0, {.params = 2}, Sym("--(BCD-Bin)--"), Slot(0, 12), Slot(1, 12), {kGen, kNot32, kGen}},  // BCD to binary
    {E::BinToBcd, "(Bin-BCD)", kOut, 7260, 0, {.params = 2}, Sym("--(Bin-BCD)--"), Slot(0, 12), Slot(1, 12), {kGen, kNot32, kGen}},  // binary to BCD
    {E::RxFujiNj, "(RX_FUJI_NJ)", kOut, 7261, 0, {.params = 4}, Sym("-(RX_FUJI_NJ)"), Slot(0, 0, "  RTU "), {}, {kNotBuilt, kNot32, kNotSupported}},  // Fuji NJ receive
    {E::TxFujiNj, "(TX_FUJI_NJ)", kOut, 7262, 0, {.params = 4}, Sym("-(TX_FUJI_NJ)"), Slot(0, 0, "  RTU "), {}, {kNotBuilt, kNot32, kNotSupported}},  // Fuji NJ transmit
    {E::RxRdl, "(RX_RDL)", kOut, 7263, 0, {.params = 6}, Sym("--(RX_RDL)---"), Slot(0, 0, "  RTU "), {}, {kNotBuilt, kNotBuilt, kNotSupported}},  // remote data logger receive
    {E::RxMonws, "(RX_MONWS)", kOut, 7264, 0, {.params = 1}, Sym("-(RX_MONWS)--"), Slot(0, 0, "  RTU "), {}, {kNotBuilt, kNot32, kNotSupported}},  // Monitor weather station receive
    {E::RxYsi, "(RX_YSI)", kOut, 7266, 0, {.params = 1}, Sym("--(RX_YSI)---"), Slot(0, 0, "  RTU "), {}, {kNotBuilt, kNot32, kNotSupported}},  // YSI logger receive
    {E::RxAscii, "(RX_ASCII)", kOut, 7267, 0, {.params = 4, .string = kNameString}, Sym("-(RX_ASCII)--"), Slot(0, 0, "  RTU "), {}, {kGen, kGen, kGen}},  // ASCII receive
    {E::TxAscii, "(TX_ASCII)", kOut, 7268, 0, {.params = 4, .string = kNameString}, Sym("-(TX_ASCII)--"), Slot(0, 0, "  RTU "), {}, {kGen, kGen, kGen}},  // ASCII transmit
    {E::RxDnp3, "(RX_DNP3)", kOut, 7269, 0, {.params = 4, .string = kNameString}, Sym("--(RX_DNP3)--"), Slot(0, 0, "  RTU "), {}, {kGen, kGen, kGen}},  // DNP3 master receive
    {E::TxDnp3, "(TX_DNP3)", kOut, 7270, 0, {.params = 7}, Sym("--(TX_DNP3)--"), Slot(0, 0, "  RTU "), {}, {kGen, kGen, kGen}},  // DNP3 master transmit
    {E::ErDnp3, "(ER_DNP3)", kOut, 7271, 0, {.params = 4, .string = kNameString}, Sym("--(ER_DNP3)--"), Slot(0, 0, "  RTU "), {}, {kGen, kGen, kGen}},  // DNP3 slave event report
    {E::ImageStats7, "(ImageStats)", kOut, 7250, 0, {.params = 7}, Sym("-(ImageStats)", "(ImageStats)\xC4"), Slot(0, 0, " Module "), {}, {kGen, kGen, kGen}},  // image buffer statistics (second form)
    {E::Aga8Detail, "(AGA8Detail)", kOut, 7272, 0, {.params = 25}, Sym("(AGA8Detail)", "(AGA8Detail)\xC4"), Slot(0, 12), Slot(1, 12), {kGen, kNot32, kGen}},  // AGA-8 gas compressibility, detail calculation
    {E::RxGeSnpx, "(RX_GESNPX)", kOut, 7273, 0, {.params = 4, .string = kNameString}, Sym("-(RX_GESNPX)-"), Slot(0, 0, "  RTU "), {}, {kGen, kNot32, kGen}},  // GE SNP-X receive
    {E::TxGeSnpx, "(TX_GESNPX)", kOut, 7274, 0, {.params = 4, .string = kNameString}, Sym("-(TX_GESNPX)-"), Slot(0, 0, "  RTU "), {}, {kGen, kNot32, kGen}},  // GE SNP-X transmit
    {E::RxDatataker, "(RX_DATATKR)", kOut, 7275, 0, {.params = 2}, Sym("(RX_DATATKR)-", "\xC4(RX_DATATKR)"), Slot(0, 0, "  RTU "), {}, {kNotBuilt, kNot32, kNotSupported}},  // Datataker receive
    {E::RxIdec, "(RX_IDEC)", kOut, 7276, 0, {.params = 5}, Sym("--(RX_IDEC)--"), Slot(0, 0, "  RTU "), {}, {kGen, kNot32, kGen}},  // IDEC FAx PLC
    {E::RxGps, "(RX_GPS)", kOut, 7277, 0, {.params = 8}, Sym("--(RX_GPS)---"), Slot(0, 0, "  Device "), Line(L::ClockSyncFlag, " Clock Sync"), {kNotBuilt, kNotBuilt, kNotSupported}},  // GPS receiver configuration and receive
    {E::RxAlstom, "(RX_ALSTOM)", kOut, 7278, 0, {.params = 4}, Sym("-(RX_ALSTOM)-"), Slot(0, 0, "  RTU "), {}, {kNotBuilt, kNot32, kNotSupported}},  // Alstom relay logs receive
    {E::RxGeRelay, "(RX_GERELAY)", kOut, 7279, 0, {.params = 4}, Sym("(RX_GERELAY)-", "\xC4(RX_GERELAY)"), Slot(0, 0, "  RTU "), {}, {kNotBuilt, kNot32, kNotSupported}},  // GE T60 relay logs receive
    {E::TxBclArc, "(TX_BCLARC)", kOut, 7280, 0, {.params = 3}, Sym("-(TX_BCLARC)-"), Slot(0, 0, "  RTU "), {}, {kNotBuilt, kNotBuilt, kNotSupported}},  // BCL ARC transmit
    {E::CalcBlock, "(CalcBlock)", kOut, 7281, 0, {.params = 1}, Sym("-(CalcBlock)-"), Slot(0, 12), {}, {kGen, kGen, kNotSupported}},  // calculation block
    {E::RxUser, "(RX_USER)", kOut, 7282, 0, {.params = 5}, Sym("--(RX_USER)--"), Slot(0, 0, " Device "), {}, {kGen, kGen, kGen}},  // user-defined receive data
    {E::TxUser, "(TX_USER)", kOut, 7283, 0, {.params = 7}, Sym("--(TX_USER)--"), Slot(0, 0, " Device "), {}, {kGen, kGen, kGen}},  // user-defined transmit data
    {E::TxDatran, "(TX_DATRAN)", kOut, 7284, 0, {.params = 1}, Sym("-(TX_DATRAN)-"), Slot(0, 0, "  RTU "), {}, {kGen, kGen, kGen}},  // DATRAN DT300 transmit
    {E::RxTsc, "(RX_TSC)", kOut, 7285, 0, {.params = 4}, Sym("--(RX_TSC)---"), Slot(0, 0, "  RTU "), {}, {kNotBuilt, kNotBuilt, kNotSupported}},  // traffic light controller receive
    {E::RxMier, "(RX_MIER)", kOut, 7286, 0, {.params = 3}, Sym("--(RX_MIER)--"), Slot(0, 0, "  RTU "), Slot(2, 10), {kNotBuilt, kNotBuilt, kNotSupported}},  // MIER transposer receive
    {E::TxMier, "(TX_MIER)", kOut, 7287, 0, {.params = 3}, Sym("--(TX_MIER)--"), Slot(0, 0, "  RTU "), Slot(2, 10), {kNotBuilt, kNotBuilt, kNotSupported}},  // MIER transposer transmit
    {E::RxTandberg, "(RX_TANDBG)", kOut, 7288, 0, {.params = 4}, Sym("-(RX_TANDBG)-"), Slot(0, 0, "  RTU "), Slot(3, 10), {kNotBuilt, kNotBuilt, kNotSupported}},  // Tandberg encoder receive
    {E::TxTandberg, "(TX_TANDBG)", kOut, 7289, 0, {.params = 4}, Sym("-(TX_TANDBG)-"), Slot(0, 0, "  RTU "), Slot(3, 10), {kNotBuilt, kNotBuilt, kNotSupported}},  // Tandberg encoder transmit
    {E::RxCooper, "(RX_COOPER)", kOut, 7290, 7291, {.params = 3}, Sym("-(RX_COOPER)-"), Slot(0, 0, "  RTU "), Slot(2, 10), {kNotBuilt, kNotBuilt, kNotSupported}},  // Cooper recloser receive or transmit (parameter slot 1 above 100: transmit)
    {E::RxTrioE, "(RX_TRIO_E)", kOut, 7292, 0, {.params = 4}, Sym("-(RX_TRIO_E)-"), Slot(0, 0, "  RTU "), Slot(2, 10), {kGen, kGen, kGen}},  // Trio E radio receive
    {E::RxTi500, "(RX_TI500)", kOut, 7293, 7294, {.params = 5}, Sym("-(RX_TI500)--"), Slot(0, 0, "  RTU "), Slot(2, 10), {kNotBuilt, kNot32, kNotSupported}},  // Simatic TI500 receive or transmit (parameter slot 1 above 100: transmit)
    {E::RxPeek, "(RX_PEEK)", kOut, 7295, 7296, {.params = 5}, Sym("--(RX_PEEK)--"), Slot(0, 0, "  RTU "), Slot(2, 10), {kNotBuilt, kNotBuilt, kNotSupported}},  // PEEK traffic controller receive or transmit (parameter slot 1 above 100: transmit)
    {E::RxSsRadio, "(RX_SSRADIO)", kOut, 7297, 0, {.params = 2}, Sym("(RX_SSRADIO)-"), Slot(0, 0, "  RTU "), Slot(1, 10), {kGen, kGen, kGen}},  // spread-spectrum radio receive
    {E::RxSspa, "(RX_SR_SSPA)", kOut, 7298, 0, {.params = 3}, Sym("(RX_SR_SSPA)-"), Slot(0, 0, "  RTU "), Slot(2, 10), {kNotBuilt, kNotBuilt, kNotSupported}},  // Paradise Datacom SSPA receive
    {E::TxSspa, "(TX_SR_SSPA)", kOut, 7299, 0, {.params = 3}, Sym("(TX_SR_SSPA)-"), Slot(0, 0, "  RTU "), Slot(2, 10), {kNotBuilt, kNotBuilt, kNotSupported}},  // Paradise Datacom SSPA transmit
    {E::RxSm6615, "(RX_SM6615)", kOut, 7300, 0, {.params = 3}, Sym("-(RX_SM6615)-"), Slot(0, 0, "  RTU "), Slot(2, 10), {kNotBuilt, kNotBuilt, kNotSupported}},  // Tandberg SM6615 satellite modulator receive
    {E::TxSm6615, "(TX_SM6615)", kOut, 7301, 0, {.params = 3}, Sym("-(TX_SM6615)-"), Slot(0, 0, "  RTU "), Slot(2, 10), {kNotBuilt, kNotBuilt, kNotSupported}},  // Tandberg SM6615 satellite modulator transmit
    {E::TxTt4030, "(TX_TT4030)", kOut, 7303, 0, {.params = 2, .string = kNameString}, Sym("-(TX_TT4030)-"), Slot(0, 0, "  RTU "), {}, {kNotBuilt, kNotBuilt, kNotSupported}},  // Tandberg TT4030 stream tracker transmit
    {E::TxGenisys, "(TX_MGEN)", kOut, 7108, 0, {.params = 4}, Sym("--(TX_MGEN)--"), Slot(0, 0, "  Slave "), {}, {kNotBuilt, kNotBuilt, kNotSupported}},  // Genisys master transmit
    {E::RxGenisys, "(RX_MGEN)", kOut, 7107, 0, {.params = 2}, Sym("--(RX_MGEN)--"), Slot(0, 0, "  Slave "), {}, {kNotBuilt, kNotBuilt, kNotSupported}},  // Genisys master receive
    {E::PidAdvanced, "(PID ADV)", kOut, 7302, 0, {.params = 19}, Sym("--(PID ADV)--"), Slot(1, 12), Slot(2, 12), {kGen, kGen, kNotSupported}},  // advanced PID control block
};

constexpr std::array<const ElementInfo*, 256> BuildIndex() {
  std::array<const ElementInfo*, 256> index{};
  for (const ElementInfo& element : kElements) index[CodeByte(element.code)] = &element;
  return index;
}

constexpr std::array<const ElementInfo*, 256> kIndex = BuildIndex();

}  // namespace

int RecordLayout::ListClearEnd() const {
  // Lists after one fixed parameter are cleared to the last slot of the cell.
  return params == 1 ? kParamSlots - 1 : params + listMax - 1;
}

const ElementInfo* FindElement(std::uint8_t code) { return kIndex[code]; }

ElementRows AllElements() { return {std::begin(kElements), std::end(kElements)}; }

CompileRule CompileRuleOf(std::uint8_t code, CodeTarget target) {
  const ElementInfo* element = FindElement(code);
  switch (target) {
    case CodeTarget::X86: return element ? element->compile.x86 : CompileRule::Nothing;
    case CodeTarget::X86_32: return element ? element->compile.x86_32 : CompileRule::NotOn32Bit;
    case CodeTarget::H8s: return element ? element->compile.h8s : CompileRule::NotSupported;
  }
  return CompileRule::NotSupported;
}

int llfunc_param_count(std::uint8_t code) {
  const ElementInfo* element = FindElement(code);
  if (!element) return 0;
  const RecordLayout& record = element->record;
  if (!record.HasList()) return record.params;
  return record.params == 0 ? kParamSlots : record.ListClearEnd() + 1;
}

int EditCommandOf(const FUNCTYPE& cell) {
  const ElementInfo* element = FindElement(cell.code);
  if (!element) return 0;
  if (element->transmitCommand != 0 && cell.param[1].value > 100) return element->transmitCommand;
  return element->editCommand;
}
