#include "ladder/LadderCellText.h"

#include <algorithm>
#include <cstdio>

#include "ladder/ElementCodes.h"
#include "ladder/LadderLogicDocument.h"
#include "ladder/ParameterText.h"

using namespace ladder_screen;

namespace {

constexpr int kInputWidth = kCellWidth - 1;  // an input cell's element; its 13th character is the link column
constexpr int kOutputColumn = LadderPageStream::kColumns - 1;

struct Symbol {
  std::uint8_t code;
  const char* text;      // plain ASCII
  const char* lineDraw;  // code page 437
};

// The symbol line of every element drawn from a fixed text. Codes 16, 31, 48
// and the maths boxes are drawn from the cell; code 70 gains a wire character
// in the output column; 208, 210 and 211 show their transmit form (TX_ for
// RX_) while parameter slot 1 is above 100.
constexpr Symbol kSymbols[] = {
    {17, "------------", "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"},
    {18, "-----| |----", "\xC4\xC4\xC4\xC4\xC4\xB4 \xC3\xC4\xC4\xC4\xC4"},
    {19, "-----|/|----", "\xC4\xC4\xC4\xC4\xC4\xB4/\xC3\xC4\xC4\xC4\xC4"},
    {20, "-----[<]----", "\xC4\xC4\xC4\xC4\xC4[<]\xC4\xC4\xC4\xC4"},
    {21, "----[=<]----", "\xC4\xC4\xC4\xC4\xC4[<=]\xC4\xC4\xC4"},
    {22, "-----[=]----", "\xC4\xC4\xC4\xC4\xC4[=]\xC4\xC4\xC4\xC4"},
    {23, "----[>=]----", "\xC4\xC4\xC4\xC4\xC4[>=]\xC4\xC4\xC4"},
    {24, "-----[>]----", "\xC4\xC4\xC4\xC4\xC4[>]\xC4\xC4\xC4\xC4"},
    {25, "-[OR_MASK]--", "\xC4[OR_MASK]\xC4\xC4"},
    {26, "-[AND_MASK]-", "\xC4[AND_MASK]\xC4"},
    {27, "-[NOR_MASK]-", "\xC4[NOR_MASK]\xC4"},
    {28, "-[NAND_MSK]-", "\xC4[NAND_MSK]\xC4"},
    {29, "--[UP-EDGE]-", "\xC4\xC4[UP-EDGE]\xC4"},
    {30, "-[DOWN-EDGE]", "\xC4[DOWN-EDGE]"},
    {32, "--[PERIOD]--", "\xC4\xC4[PERIOD]\xC4\xC4"},
    {33, "-[ON_DELAY]-", "\xC4[ON_DELAY]\xC4"},
    {34, "-[OFF_DELAY]", "\xC4[OFF_DELAY]"},
    {35, "----[<>]----", "\xC4\xC4\xC4\xC4\xC4[<>]\xC4\xC4\xC4"},
    {49, "-----( )-----", "\xC4\xC4\xC4\xC4\xC4( )\xC4\xC4\xC4\xC4\xC4"},
    {50, "-----(/)-----", "\xC4\xC4\xC4\xC4\xC4(/)\xC4\xC4\xC4\xC4\xC4"},
    {51, "-----(S)-----", "\xC4\xC4\xC4\xC4\xC4(S)\xC4\xC4\xC4\xC4\xC4"},
    {52, "-----(R)-----", "\xC4\xC4\xC4\xC4\xC4(R)\xC4\xC4\xC4\xC4\xC4"},
    {53, "---(Copy)----", "\xC4\xC4\xC4(Copy)\xC4\xC4\xC4\xC4"},
    {54, "----(Inc)----", "\xC4\xC4\xC4\xC4(Inc)\xC4\xC4\xC4\xC4"},
    {55, "----(Dec)----", "\xC4\xC4\xC4\xC4(Dec)\xC4\xC4\xC4\xC4"},
    {60, "---(Sqrt)----", "\xC4\xC4\xC4(Sqrt)\xC4\xC4\xC4\xC4"},
    {62, "---(MCopy)---", "\xC4\xC4\xC4(MCopy)\xC4\xC4\xC4"},
    {63, "-(BlockCopy)-", "\xC4(BlockCopy)\xC4"},
    {64, "--( JUMP )---", "\xC4\xC4( JUMP )\xC4\xC4\xC4"},
    {65, "--( CALL )---", "\xC4\xC4( CALL )\xC4\xC4\xC4"},
    {66, "--(RETURN)---", "\xC4\xC4(RETURN)\xC4\xC4\xC4"},
    {67, "---( END )---", "\xC4\xC4\xC4( END )\xC4\xC4\xC4"},
    {68, " ========== ", " ========== "},
    {70, "--( CALL )--", "\xC4\xC4( CALL )\xC4\xC4"},
    {71, "--(RETURN)---", "\xC4\xC4(RETURN)\xC4\xC4\xC4"},
    {72, " <INCLUDE>  ", " <INCLUDE>  "},
    {80, "--[PERIOD]--", "\xC4\xC4[PERIOD]\xC4\xC4"},
    {81, "-[ON_DELAY]-", "\xC4[ON_DELAY]\xC4"},
    {82, "-[OFF_DELAY]", "\xC4[OFF_DELAY]"},
    {83, "-[T_COUNT]---", "\xC4[T_COUNT]\xC4\xC4\xC4"},
    {84, "-[T_RESET]---", "\xC4[T_RESET]\xC4\xC4\xC4"},
    {96, "--(TX_DATA)--", "\xC4\xC4(TX_DATA)\xC4\xC4"},
    {97, "--(RX_DATA)--", "\xC4\xC4(RX_DATA)\xC4\xC4"},
    {98, "-(TX_BLOCK)--", "\xC4(TX_BLOCK)\xC4\xC4"},
    {99, "-(RX_BLOCK)--", "\xC4(RX_BLOCK)\xC4\xC4"},
    {100, "-(TX_IMAGES)-", "\xC4(TX_IMAGES)\xC4"},
    {101, "-(RX_UPDAT)--", "\xC4(RX_UPDAT)\xC4\xC4"},
    {102, "--(TX_GCU7)--", "\xC4\xC4(TX_GCU7)\xC4\xC4"},
    {103, "--(RX_GCU7)--", "\xC4\xC4(RX_GCU7)\xC4\xC4"},
    {104, "---(TX_4C)---", "\xC4\xC4\xC4(TX_4C)\xC4\xC4\xC4"},
    {105, "---(RX_4C)---", "\xC4\xC4\xC4(RX_4C)\xC4\xC4\xC4"},
    {112, "--(P.I.D.)---", "\xC4\xC4(P.I.D.)\xC4\xC4\xC4"},
    {113, "-(Event Log)-", "\xC4(Event Log)\xC4"},
    {114, "---(RX_ADS)--", "\xC4\xC4\xC4(RX_ADS)\xC4\xC4"},
    {115, "--(TX_MAC)---", "\xC4\xC4(TX_MAC)\xC4\xC4\xC4"},
    {116, "--(RX_MAC)---", "\xC4\xC4(RX_MAC)\xC4\xC4\xC4"},
    {117, "--(TX_MBUS)--", "\xC4\xC4(TX_MBUS)\xC4\xC4"},
    {118, "--(RX_MBUS)--", "\xC4\xC4(RX_MBUS)\xC4\xC4"},
    {119, "---(PAGER)---", "\xC4\xC4\xC4(PAGER)\xC4\xC4\xC4"},
    {121, "-(RX_INLINE)-", "\xC4(RX_INLINE)\xC4"},
    {122, "--(INVERT)---", "\xC4\xC4(INVERT)\xC4\xC4\xC4"},
    {123, "---( AND )---", "\xC4\xC4\xC4( AND )\xC4\xC4\xC4"},
    {124, "---( OR )----", "\xC4\xC4\xC4( OR )\xC4\xC4\xC4\xC4"},
    {125, "--( NAND )---", "\xC4\xC4( NAND )\xC4\xC4\xC4"},
    {126, "---( NOR )---", "\xC4\xC4\xC4( NOR )\xC4\xC4\xC4"},
    {127, "---( XOR )---", "\xC4\xC4\xC4( XOR )\xC4\xC4\xC4"},
    {128, "-(TX_OMRON)--", "\xC4(TX_OMRON)\xC4\xC4"},
    {129, "-(RX_OMRON)--", "\xC4(RX_OMRON)\xC4\xC4"},
    {130, "---(AGA-8)---", "\xC4\xC4\xC4(AGA-8)\xC4\xC4\xC4"},
    {131, "-(RX_SHAFT)--", "\xC4(RX_SHAFT)\xC4\xC4"},
    {132, "-(SteamFlow)-", "\xC4(SteamFlow)\xC4"},
    {133, "-(ClockSync)-", "\xC4(ClockSync)\xC4"},
    {134, "--(Tx Logs)--", "\xC4\xC4(Tx Logs)\xC4\xC4"},
    {135, "--(Rx Logs)--", "\xC4\xC4(Rx Logs)\xC4\xC4"},
    {136, "-(Log Count)-", "\xC4(Log Count)\xC4"},
    {137, "(ResetLogPtr)", "(ResetLogPtr)"},
    {138, "---(TX_AB)---", "\xC4\xC4\xC4(TX_AB)\xC4\xC4\xC4"},
    {139, "---(RX_AB)---", "\xC4\xC4\xC4(RX_AB)\xC4\xC4\xC4"},
    {140, "--(TX_NEC)---", "\xC4\xC4(TX_NEC)\xC4\xC4\xC4"},
    {141, "--(RX_NEC)---", "\xC4\xC4(RX_NEC)\xC4\xC4\xC4"},
    {142, "--(TX_HART)--", "\xC4\xC4(TX_HART)\xC4\xC4"},
    {143, "--(RX_HART)--", "\xC4\xC4(RX_HART)\xC4\xC4"},
    {144, "----(Exp)----", "\xC4\xC4\xC4\xC4(Exp)\xC4\xC4\xC4\xC4"},
    {145, "---(Log10)---", "\xC4\xC4\xC4(Log10)\xC4\xC4\xC4"},
    {146, "----(Sin)----", "\xC4\xC4\xC4\xC4(Sin)\xC4\xC4\xC4\xC4"},
    {147, "----(Cos)----", "\xC4\xC4\xC4\xC4(Cos)\xC4\xC4\xC4\xC4"},
    {148, "----(Tan)----", "\xC4\xC4\xC4\xC4(Tan)\xC4\xC4\xC4\xC4"},
    {149, "-(RX_MT2PC)--", "\xC4(RX_MT2PC)\xC4\xC4"},
    {150, "-(RX_IMAGES)-", "\xC4(RX_IMAGES)\xC4"},
    {151, "-(RX_UPD_S)--", "\xC4(RX_UPD_S)\xC4\xC4"},
    {152, "(RxLog Time)-", "(RxLog Time)\xC4"},
    {153, "-(PackLogs)--", "\xC4(PackLogs)\xC4\xC4"},
    {154, "-(SetLogPtr)-", "\xC4(SetLogPtr)\xC4"},
    {156, "--[CHANGE]--", "\xC4\xC4[CHANGE]\xC4\xC4"},
    {157, "--(RX_STIC)--", "\xC4\xC4(RX_STIC)\xC4\xC4"},
    {158, "-(RX_MERCURY)", "\xC4(RX_MERCURY)"},
    {159, "-(RX_MICREX)-", "\xC4(RX_MICREX)\xC4"},
    {160, "-(TX_MICREX)-", "\xC4(TX_MICREX)\xC4"},
    {161, "-(TXUPD_LOGS)", "\xC4(TXUPD_LOGS)"},
    {162, "---( ROL )---", "\xC4\xC4\xC4( ROL )\xC4\xC4\xC4"},
    {163, "---( ROR )---", "\xC4\xC4\xC4( ROR )\xC4\xC4\xC4"},
    {164, "(CaptureImag)", "(CaptureImag)"},
    {165, "(ConfigImage)", "(ConfigImage)"},
    {166, "-(ImageStats)", "(ImageStats)\xC4"},
    {167, "--(RxImage)--", "\xC4\xC4(RxImage)\xC4\xC4"},
    {168, "--(TxImage)--", "\xC4\xC4(TxImage)\xC4\xC4"},
    {169, "-(RX_TS5000)-", "\xC4(RX_TS5000)\xC4"},
    {170, "-(TX_TS5000)-", "\xC4(TX_TS5000)\xC4"},
    {171, "-(RX_MTRAN)--", "\xC4(RX_MTRAN)\xC4\xC4"},
    {172, "-(TX_MTRAN)--", "\xC4(TX_MTRAN)\xC4\xC4"},
    {173, "-(Event Log)-", "\xC4(Event Log)\xC4"},
    {174, "-(PrintRpt)--", "\xC4(PrintRpt)\xC4\xC4"},
    {175, "--(StrCopy)--", "\xC4\xC4(StrCopy)\xC4\xC4"},
    {176, "--(BCD-Bin)--", "\xC4\xC4(BCD-Bin)\xC4\xC4"},
    {177, "--(Bin-BCD)--", "\xC4\xC4(Bin-BCD)\xC4\xC4"},
    {178, "-(RX_FUJI_NJ)", "\xC4(RX_FUJI_NJ)"},
    {179, "-(TX_FUJI_NJ)", "\xC4(TX_FUJI_NJ)"},
    {180, "--(RX_RDL)---", "\xC4\xC4(RX_RDL)\xC4\xC4\xC4"},
    {181, "-(RX_MONWS)--", "\xC4(RX_MONWS)\xC4\xC4"},
    {182, "--(RX_YSI)---", "\xC4\xC4(RX_YSI)\xC4\xC4\xC4"},
    {183, "-(RX_ASCII)--", "\xC4(RX_ASCII)\xC4\xC4"},
    {184, "-(TX_ASCII)--", "\xC4(TX_ASCII)\xC4\xC4"},
    {185, "--(RX_DNP3)--", "\xC4\xC4(RX_DNP3)\xC4\xC4"},
    {186, "--(TX_DNP3)--", "\xC4\xC4(TX_DNP3)\xC4\xC4"},
    {187, "--(ER_DNP3)--", "\xC4\xC4(ER_DNP3)\xC4\xC4"},
    {188, "-(ImageStats)", "(ImageStats)\xC4"},
    {189, "(AGA8Detail)", "(AGA8Detail)\xC4"},
    {190, "-(RX_GESNPX)-", "\xC4(RX_GESNPX)\xC4"},
    {191, "-(TX_GESNPX)-", "\xC4(TX_GESNPX)\xC4"},
    {192, "(RX_DATATKR)-", "\xC4(RX_DATATKR)"},
    {193, "--(RX_IDEC)--", "\xC4\xC4(RX_IDEC)\xC4\xC4"},
    {194, "--(RX_GPS)---", "\xC4\xC4(RX_GPS)\xC4\xC4\xC4"},
    {195, "-(RX_ALSTOM)-", "\xC4(RX_ALSTOM)\xC4"},
    {196, "(RX_GERELAY)-", "\xC4(RX_GERELAY)"},
    {197, "-(TX_BCLARC)-", "\xC4(TX_BCLARC)\xC4"},
    {198, "-(CalcBlock)-", "\xC4(CalcBlock)\xC4"},
    {199, "--(RX_USER)--", "\xC4\xC4(RX_USER)\xC4\xC4"},
    {200, "--(TX_USER)--", "\xC4\xC4(TX_USER)\xC4\xC4"},
    {201, "-(TX_DATRAN)-", "\xC4(TX_DATRAN)\xC4"},
    {202, "--(RX_TSC)---", "\xC4\xC4(RX_TSC)\xC4\xC4\xC4"},
    {203, "--(RX_MIER)--", "\xC4\xC4(RX_MIER)\xC4\xC4"},
    {204, "--(TX_MIER)--", "\xC4\xC4(TX_MIER)\xC4\xC4"},
    {205, "-(RX_TANDBG)-", "\xC4(RX_TANDBG)\xC4"},
    {206, "-(TX_TANDBG)-", "\xC4(TX_TANDBG)\xC4"},
    {208, "-(RX_COOPER)-", "\xC4(RX_COOPER)\xC4"},
    {209, "-(RX_TRIO_E)-", "\xC4(RX_TRIO_E)\xC4"},
    {210, "-(RX_TI500)--", "\xC4(RX_TI500)\xC4\xC4"},
    {211, "--(RX_PEEK)--", "\xC4\xC4(RX_PEEK)\xC4\xC4"},
    {212, "(RX_SSRADIO)-", "(RX_SSRADIO)\xC4"},
    {213, "(RX_SR_SSPA)-", "(RX_SR_SSPA)\xC4"},
    {214, "(TX_SR_SSPA)-", "(TX_SR_SSPA)\xC4"},
    {215, "-(RX_SM6615)-", "\xC4(RX_SM6615)\xC4"},
    {216, "-(TX_SM6615)-", "\xC4(TX_SM6615)\xC4"},
    {217, "-(TX_TT4030)-", "\xC4(TX_TT4030)\xC4"},
    {218, "--(TX_MGEN)--", "\xC4\xC4(TX_MGEN)\xC4\xC4"},
    {219, "--(RX_MGEN)--", "\xC4\xC4(RX_MGEN)\xC4\xC4"},
    {220, "--(PID ADV)--", "\xC4\xC4(PID ADV)\xC4\xC4"},
};

const Symbol* FindSymbol(std::uint8_t code) {
  static const auto index = [] {
    std::array<const Symbol*, 256> table{};
    for (const Symbol& symbol : kSymbols) table[symbol.code] = &symbol;
    return table;
  }();
  return index[code];
}

constexpr Symbol kInvalidSymbol = {0, "-----xxx----", "\xC4\xC4\xC4\xC4\xC4xxx\xC4\xC4\xC4\xC4"};

bool IsMathsBox(std::uint8_t code) {
  switch (code) {
    case 56: case 57: case 58: case 59: case 61: case 155: return true;
    default: return false;
  }
}

bool EmptyLike(std::uint8_t code) { return code == kCodeEmptyIn || code == kCodeComment; }

bool Transmitting(const FUNCTYPE& cell) { return static_cast<std::uint32_t>(cell.param[1].value) > 100; }

std::string Number(long long value) { return std::to_string(value); }

// At least three digits with leading zeros; a longer number stays whole.
std::string Number3(std::int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%03d", static_cast<int>(value));
  return text;
}

void FitTo(std::string& line, std::size_t width) { line.resize(width, ' '); }

}  // namespace

void CopyPadded(std::string& destination, std::string_view source, std::size_t n) {
  destination.assign(source);
  if (destination.size() < n) destination.resize(n, ' ');
}

LadderCellText::LadderCellText(const LadderLogicDocument& document, const Korvane32::AppSettings* app)
    : document(document), app(app) {}

bool LadderCellText::LineDrawing() const { return !app || app->lineDrawChars == 0; }

const FUNCTYPE& LadderCellText::Cell(int row, int column) const { return document.stream.grid[row][column]; }

std::string LadderCellText::Param(const FUNCTYPE& cell, int slot, int width) const {
  return ParameterToText(&cell.param[slot], width, &document, app);
}

bool LadderCellText::ConnectsRight(int row, int column) const {
  const std::uint8_t code = Cell(row, column).code;
  if (column == kOutputColumn) return code != kCodeEmptyIn && code != kCodeEmptyOut;
  return !EmptyLike(code);
}

std::string LadderCellText::FuncSymbolText(int code, int row, int column) const {
  const FUNCTYPE& cell = Cell(row, column);
  const bool lineDraw = LineDrawing();
  const bool output = column == kOutputColumn;
  switch (code) {
    case kCodeEmptyIn: return std::string(output ? kCellWidth : kInputWidth, ' ');
    case kCodeEmptyOut: return std::string(kCellWidth, ' ');
    case kCodeComment: {
      std::string text;
      CopyPadded(text, CellText(cell), kCellWidth);
      return text;
    }
    default: break;
  }
  if (IsMathsBox(static_cast<std::uint8_t>(code))) {
    const bool mulDiv = code == 61;
    std::string line = lineDraw ? std::string(1, kTeeLeft) : std::string("|");
    line += mulDiv ? '*' : '=';
    line += Param(cell, mulDiv ? 2 : 1, 10);
    line += lineDraw ? kTeeRight : '|';
    return line;
  }
  const Symbol* symbol = FindSymbol(static_cast<std::uint8_t>(code));
  if (!symbol) symbol = &kInvalidSymbol;
  std::string line = lineDraw ? symbol->lineDraw : symbol->text;
  if (code == 70 && output) line += lineDraw ? kWire : '-';
  if ((code == 208 || code == 210 || code == 211) && Transmitting(cell)) {
    if (const std::size_t rx = line.find("RX_"); rx != std::string::npos) line[rx] = 'T';
  }
  return line;
}

std::string LadderCellText::UpperLine(const FUNCTYPE& cell) const {
  const PARAMETER& p0 = cell.param[0];
  switch (cell.code) {
    case 18: case 19: case 29: case 30: case 49: case 50: case 51: case 52: case 54: case 55: case 84: case 119:
    case 156: case 175: case 198:
    case 20: case 21: case 22: case 23: case 24: case 25: case 26: case 27: case 28: case 32: case 33: case 34:
    case 35: case 53: case 60: case 62: case 63: case 80: case 81: case 82: case 83: case 122: case 123:
    case 124: case 125: case 126: case 127: case 130: case 144: case 145: case 146: case 147: case 148:
    case 162: case 163: case 176: case 177: case 189:
      return Param(cell, 0, 12);
    case 112: case 220: return Param(cell, 1, 12);
    case 132: return Param(cell, 4, 12);
    case 68: return " FUNC BLOCK ";
    case 70: return std::string(CellName(cell));
    case 96: case 97: case 151: case 161: case 100: case 102: case 103: case 133: return "  RTU " + Param(cell, 0, 6);
    case 101: return "  RTU " + Param(cell, 8, 6);
    case 150: return "  RTU " + Param(cell, 3, 6);
    case 104: case 105: return " PORT " + Number(p0.sub1 + 1) + " #" + Number(p0.value);
    case 113: return "  TYPE " + Number3(cell.param[1].value);
    case 114: {
      std::string line = "DL# " + Number(p0.sub1);
      if (p0.sub2 <= 5) line += ", LD" + Number(p0.sub2);
      return line;
    }
    case 115: case 116: case 121: return "   RTU " + Number3(p0.value);
    case 117: case 118: return " RTU " + Param(cell, 0, 0);
    case 128: case 129: case 138: case 139: return " PLC #" + Number(p0.value);
    case 131: return " Encoder #" + Number(p0.sub1);
    case 134: case 135: case 152: case 154: return "   RTU " + Param(cell, 0, 0);
    case 136: case 137: return p0.value == 0 ? " Local RTU" : "   RTU " + Param(cell, 0, 0);
    case 140: case 141: return " DCU #" + Number(p0.sub1);
    case 142: case 143: return " Device #" + Number(p0.value);
    case 149: return "  RTU #" + Number(p0.sub2);
    case 157: case 158: case 159: case 160: case 167: case 168: case 169: case 170: case 171: case 172: case 178:
    case 179: case 180: case 181: case 182: case 183: case 184: case 185: case 186: case 187: case 190:
    case 191: case 192: case 193: case 195: case 196: case 197: case 201: case 202: case 217:
    case 203: case 204: case 208: case 209: case 210: case 211: case 213: case 214: case 215: case 216:
    case 205: case 206: case 212:
      return "  RTU " + Param(cell, 0, 0);
    case 164: case 165: case 166: case 188: return " Module " + Param(cell, 0, 0);
    case 173: return "Type " + Param(cell, 1, 0);
    case 174: return " Port " + Param(cell, 0, 0);
    case 194: return "  Device " + Param(cell, 0, 0);
    case 199: case 200: return " Device " + Param(cell, 0, 0);
    case 218: case 219: return "  Slave " + Param(cell, 0, 0);
    default: return {};
  }
}

std::string LadderCellText::LowerLine(const FUNCTYPE& cell) const {
  const PARAMETER& p0 = cell.param[0];
  switch (cell.code) {
    case 20: case 21: case 22: case 23: case 24: case 25: case 26: case 27: case 28: case 32: case 33: case 34:
    case 35: case 53: case 60: case 62: case 63: case 80: case 81: case 82: case 83: case 122: case 123:
    case 124: case 125: case 126: case 127: case 130: case 144: case 145: case 146: case 147: case 148:
    case 162: case 163: case 176: case 177: case 189:
    case 96: case 97: case 151: case 161: case 150: case 131: case 134: case 135: case 152: case 154: case 136:
    case 137:
      return Param(cell, 1, 12);
    case 112: case 220: return Param(cell, 2, 12);
    case 132: return Param(cell, 5, 12);
    case 64: case 65: case 98: case 99: return std::string(CellText(cell));
    case 68: case 72: return CentreText(CellName(cell), 12);
    case 71: return cell.param[0].value == 1 ? " TRUE " : cell.param[0].value == 2 ? " FALSE" : "";
    case 102: case 103:
      return cell.param[1].value == 0 ? "   SDT " : "   NDT " + Number3(cell.param[1].value);
    case 133: return p0.sub1 != 0 ? "   Global " : "";
    case 104: {
      static constexpr const char* kCommands[] = {"",           "   TRIP",      "   CLOSE",    " TRIP & LOUT",
                                                  " NON REC ON", " NON REC OFF", "   RESET ON", "   RESET OFF"};
      return p0.sub2 >= 1 && p0.sub2 <= 7 ? kCommands[p0.sub2] : "";
    }
    case 105: return "    DATA ";
    case 113: case 149: case 173: return Param(cell, 0, 12);
    case 114: return "    #R" + Number(p0.value);
    case 115: case 116: return "  CARD  " + Number(cell.param[1].value);
    case 117: case 118:
      if (cell.param[2].kind == kParamLongConst) return "  L" + Param(cell, 2, 0);
      return "    " + Number(cell.param[2].value);
    case 128: case 129: {
      switch (p0.sub1) {
        case 1: return " Status Read";
        case 2: return " IR Read";
        case 3: return " HR Read";
        case 4: return " AR Read";
        case 5: return " LR Read";
        case 6: return " DM Read";
        case 12: return " IR Write";
        case 13: return " HR Write";
        case 14: return " AR Write";
        case 15: return " LR Write";
        case 16: return " DM Write";
        default: return {};
      }
    }
    case 194: return cell.param[1].value != 0 ? " Clock Sync" : "";
    case 203: case 204: case 208: case 209: case 210: case 211: case 213: case 214: case 215: case 216:
      return Param(cell, 2, 10);
    case 205: case 206: return Param(cell, 3, 10);
    case 212: return Param(cell, 1, 10);
    default: return {};
  }
}

void LadderCellText::MathsBox(const FUNCTYPE& cell, CellLines& lines) const {
  const bool lineDraw = LineDrawing();
  const int first = cell.code == 61 ? 1 : 0;
  char sign = '/';
  switch (cell.code) {
    case 56: sign = '+'; break;
    case 57: sign = '-'; break;
    case 58: sign = '*'; break;
    case 155: sign = '%'; break;
    default: sign = lineDraw ? kDivide : '/'; break;  // 59 and 61
  }
  lines[1] = (lineDraw ? std::string{kCornerTopLeft, ' '} : std::string("| ")) + Param(cell, first, 10) +
             (lineDraw ? kCornerTopRight : '|');
  lines[3] = std::string(1, lineDraw ? kCornerBottomLeft : '|') + sign + Param(cell, first + 2, 10) +
             (lineDraw ? kCornerBottomRight : '|');
}

CellLines LadderCellText::FuncParamText(int row, int column) const {
  const FUNCTYPE& cell = Cell(row, column);
  const bool output = column == kOutputColumn;
  CellLines lines;
  lines[kSymbolLine] = FuncSymbolText(cell.code, row, column);
  if (IsValidElementCode(cell.code)) {
    if (cell.code != kCodeEmptyIn && cell.code != kCodeComment && cell.code != kCodeEmptyOut)
      lines[0] = std::string(CellText(cell));
    if (IsMathsBox(cell.code)) {
      MathsBox(cell, lines);
    } else {
      lines[1] = UpperLine(cell);
      lines[3] = LowerLine(cell);
    }
  }
  const std::size_t width = output ? kCellWidth : kInputWidth;
  for (std::string& line : lines) FitTo(line, width);
  if (output) return lines;

  if (cell.code == kCodeComment) {
    // A link through the link column takes the comment's 13th character.
    const bool linked = LinkArrives(row, column) || cell.links != 0;
    lines[kSymbolLine] = std::string(CellText(cell));
    FitTo(lines[kSymbolLine], linked ? kInputWidth : kCellWidth);
  }
  AddLinkColumn(row, column, lines);
  return lines;
}

bool LadderCellText::LinkArrives(int row, int column) const {
  if (row > 0) return Cell(row - 1, column).links != 0;
  return document.stream.currentPage > 0 && document.stream.carryInLinks[column];
}

void LadderCellText::AddLinkColumn(int row, int column, CellLines& lines) const {
  const FUNCTYPE& cell = Cell(row, column);
  const bool above = LinkArrives(row, column);
  const bool down = cell.links != 0;
  const bool right = ConnectsRight(row, column + 1);
  const bool empty = EmptyLike(cell.code);
  const bool lineDraw = LineDrawing();
  const char bar = lineDraw ? kVertical : '|';
  std::string& symbol = lines[kSymbolLine];
  if (above) {
    lines[0] += bar;
    lines[1] += bar;
    if (down) lines[3] += bar;
    if (!lineDraw) {
      symbol += down && empty && !right ? '|' : '+';
    } else if (down) {
      symbol += empty ? (right ? kTeeRight : kVertical) : (right ? kCross : kTeeLeft);
    } else {
      symbol += empty ? kCornerBottomLeft : (right ? kTeeUp : kCornerBottomRight);
    }
    return;
  }
  lines[0] += ' ';
  if (down) {
    lines[3] += bar;
    if (!lineDraw)
      symbol += '+';
    else
      symbol += empty ? kCornerTopLeft : (right ? kTeeDown : kCornerTopRight);
    return;
  }
  lines[3] += ' ';
  if (cell.code == kCodeComment) return;  // its text covers the link column
  if (cell.code == kCodeEmptyIn)
    symbol += lineDraw ? kCross : '+';
  else
    symbol += lineDraw ? kWire : '-';
}

char LadderCellText::LeftRail(int line) const {
  const bool junction = line % kCellHeight == kSymbolLine;
  if (LineDrawing()) return junction ? kTeeRight : kVertical;
  return junction ? '+' : '|';
}

char LadderCellText::RightRail(int line) { return line % kCellHeight == kSymbolLine ? kTeeLeft : kVertical; }

LadderScreen::LadderScreen() {
  for (std::string& line : text) line.assign(kScreenColumns, ' ');
}

void LadderScreen::PutText(int x, int y, std::string_view line, ScreenColour shade) {
  if (y < 0 || y >= kScreenLines || x < 0 || x >= kScreenColumns) return;
  const std::size_t room = static_cast<std::size_t>(kScreenColumns - x);
  const std::size_t count = std::min(line.size(), room);
  text[y].replace(static_cast<std::size_t>(x), count, line.substr(0, count));
  std::fill_n(colour[y].begin() + x, count, shade);
}

void LadderScreen::Fill(int x, int y, int width, ScreenColour shade) {
  if (y < 0 || y >= kScreenLines || x < 0 || x >= kScreenColumns) return;
  const int count = std::min(width, kScreenColumns - x);
  std::fill_n(colour[y].begin() + x, std::max(count, 0), shade);
}

void DrawRails(const LadderCellText& cells, LadderScreen& screen) {
  for (int y = 0; y < kScreenLines; ++y) {
    screen.PutText(0, y, std::string(1, cells.LeftRail(y)));
    screen.PutText(kRightRailX, y, std::string(1, LadderCellText::RightRail(y)));
  }
}

void DrawCell(const LadderCellText& cells, LadderScreen& screen, int row, int column, ScreenColour shade) {
  const CellLines lines = cells.FuncParamText(row, column);
  for (int k = 0; k < kCellHeight; ++k) screen.PutText(CellX(column), CellY(row) + k, lines[k], shade);
}

void DrawCursor(const LadderCellText& cells, LadderScreen& screen, int row, int column) {
  // The symbol line alone, without the link column.
  const std::string symbol = cells.FuncSymbolText(cells.CodeAt(row, column), row, column);
  screen.Fill(CellX(column), CellY(row) + kSymbolLine, static_cast<int>(symbol.size()), ScreenColour::Highlight);
}

void DrawMarkedCell(LadderScreen& screen, int row, int column) {
  for (int k = 0; k < kCellHeight; ++k) screen.Fill(CellX(column), CellY(row) + k, kCellWidth, ScreenColour::Highlight);
}

LadderScreen RenderLadderPage(const LadderCellText& cells, const ScreenSelection& selection) {
  LadderScreen screen;
  DrawRails(cells, screen);
  for (int row = 0; row < LadderPageStream::kPageRows; ++row)
    for (int column = 0; column < LadderPageStream::kColumns; ++column) DrawCell(cells, screen, row, column);
  const int cursorRow = std::clamp(selection.cursorRow, 0, LadderPageStream::kPageRows - 1);
  const int cursorCol = std::clamp(selection.cursorCol, 0, LadderPageStream::kColumns - 1);
  if (!selection.markMode) {
    DrawCursor(cells, screen, cursorRow, cursorCol);
    return screen;
  }
  const int endRow = std::min(selection.endRow, LadderPageStream::kPageRows - 1);
  const int endColumn = std::min(selection.endColumn, LadderPageStream::kColumns - 1);
  for (int row = cursorRow; row <= endRow; ++row)
    for (int column = cursorCol; column <= endColumn; ++column) DrawMarkedCell(screen, row, column);
  return screen;
}
