#pragma once
// The element codes of ladder cells and everything about each code, in one
// table row per code: its name, the word and symbol its cell shows and the
// operands the cell's lines show, which side of a row offers it, the editor
// commands with their menu texts and places that offer it and open its
// instruction dialog, the dialog that edits it, the layout of its record in
// the element stream, and what each code generator does with it. Nothing
// outside this header and its table names a code by number.
#include <cstdint>

struct FUNCTYPE;

// Every valid element code, one name each.
enum class LadderFuncCode : std::uint8_t {
  EmptyIn = 16,  // empty cell in an input column; only its vertical-link byte may be set
  Horizontal = 17,  // horizontal link through the cell
  NormallyOpen = 18,  // contact, normally open
  NormallyClosed = 19,  // contact, normally closed
  LessThan = 20,  // compare contact, less than
  LessOrEqual = 21,  // compare contact, less or equal
  Equal = 22,  // compare contact, equal
  GreaterOrEqual = 23,  // compare contact, greater or equal
  GreaterThan = 24,  // compare contact, greater than
  MaskOr = 25,  // logical mask contact OR
  MaskAnd = 26,  // logical mask contact AND
  MaskNor = 27,  // logical mask contact NOR
  MaskNand = 28,  // logical mask contact NAND
  PositiveEdge = 29,  // positive edge trigger
  NegativeEdge = 30,  // negative edge trigger
  Comment = 31,  // comment field; its text spreads over the row's input cells
  PeriodicTimer = 32,  // periodic timer contact (timer, preset)
  OnDelay = 33,  // on-delay timer contact (timer, preset)
  OffDelay = 34,  // off-delay timer contact (timer, preset)
  NotEqual = 35,  // compare contact, not equal
  EmptyOut = 48,  // empty cell of the output column
  Coil = 49,  // coil, normal
  NegatedCoil = 50,  // coil, negated
  SetCoil = 51,  // coil, set
  ResetCoil = 52,  // coil, reset
  Copy = 53,  // single copy
  Increment = 54,  // increment
  Decrement = 55,  // decrement
  Add = 56,  // add
  Subtract = 57,  // subtract
  Multiply = 58,  // multiply
  Divide = 59,  // divide
  SquareRoot = 60,  // square root
  MultiplyDivide = 61,  // multiply/divide
  MultiCopy = 62,  // multi-copy (a list of copies)
  BlockCopy = 63,  // block copy
  Jump = 64,  // jump
  Call = 65,  // call (no dialog edits it)
  Return = 66,  // return (no dialog edits it)
  End = 67,  // end
  FbStart = 68,  // function-block start
  FbCall = 70,  // function-block call
  FbReturn = 71,  // function-block return
  Include = 72,  // include a library file
  PeriodicTimerOut = 80,  // periodic timer, output form (no dialog edits it)
  OnDelayOut = 81,  // on-delay timer, output form (no dialog edits it)
  OffDelayOut = 82,  // off-delay timer, output form (no dialog edits it)
  TimerCount = 83,  // timer count (no dialog edits it)
  TimerReset = 84,  // timer reset (no dialog edits it)
  TxData = 96,  // transmit data to another RTU
  RxData = 97,  // receive data from another RTU
  TxBlock = 98,  // block transmit (read, never written)
  RxBlock = 99,  // block receive (read, never written)
  TxImages = 100,  // transmit update of network RTU data
  RxUpdate = 101,  // receive update of RTU information
  TxGcu7 = 102,  // transmit data to a first-generation RTU
  RxGcu7 = 103,  // receive data from a first-generation RTU
  Tx4c = 104,  // Form 4C transmit
  Rx4c = 105,  // Form 4C receive
  Pid = 112,  // PID control block
  EventLog = 113,  // event log definition
  RxAds = 114,  // ADS data logger receive
  TxMac = 115,  // MAC 800 transmit
  RxMac = 116,  // MAC 800 receive
  TxModbus = 117,  // Modbus master transmit
  RxModbus = 118,  // Modbus master receive
  Pager = 119,  // pager message
  RxInline = 121,  // Inline receive
  Invert = 122,  // logical invert
  And = 123,  // logical AND
  Or = 124,  // logical OR
  Nand = 125,  // logical NAND
  Nor = 126,  // logical NOR
  Xor = 127,  // logical XOR
  TxOmron = 128,  // Omron PLC transmit
  RxOmron = 129,  // Omron PLC receive
  Aga8 = 130,  // AGA-8 gas compressibility, gross calculation
  RxShaft = 131,  // shaft encoder receive
  SteamFlow = 132,  // AGA-9 steam flow calculation
  ClockSync = 133,  // clock synchronisation
  TxLogs = 134,  // transmit event logs
  RxLogs = 135,  // receive event logs
  LogCount = 136,  // get event log count
  ResetLogPointer = 137,  // reset event log pointer
  TxAllenBradley = 138,  // Allen-Bradley PLC transmit
  RxAllenBradley = 139,  // Allen-Bradley PLC receive
  TxNec = 140,  // NEC DCU transmit
  RxNec = 141,  // NEC DCU receive
  TxHart = 142,  // HART transmit
  RxHart = 143,  // HART receive
  Exp = 144,  // exponential
  Log10 = 145,  // logarithm
  Sin = 146,  // sine
  Cos = 147,  // cosine
  Tan = 148,  // tangent
  RxMt2pc = 149,  // MultiTrode pump controller receive
  RxImages = 150,  // receive update of network RTU data
  RxUpdateSingle = 151,  // receive update of RTU information, single RTU
  RxLogPeriod = 152,  // receive event logs from a given period
  PackLogs = 153,  // pack event logs
  SetLogPointer = 154,  // set event log pointer
  Modulus = 155,  // modulus (remainder)
  ChangeDetect = 156,  // change-detect contact
  RxStic = 157,  // STIC gauge receive
  RxMercury = 158,  // Mercury receive
  RxMicrex = 159,  // Fuji Micrex receive
  TxMicrex = 160,  // Fuji Micrex transmit
  TxUpdateLogs = 161,  // transmit update of event logs
  Rol = 162,  // rotate left
  Ror = 163,  // rotate right
  CaptureImage = 164,  // image capture: capture image
  ConfigImage = 165,  // image capture: configure image parameters
  ImageStats = 166,  // image capture: image buffer statistics
  RxImage = 167,  // image capture: receive image
  TxImage = 168,  // image capture: transmit image
  RxTs5000 = 169,  // TS 5000 receive
  TxTs5000 = 170,  // TS 5000 transmit
  RxMtran = 171,  // MTRAN device receive
  TxMtran = 172,  // MTRAN device transmit
  EventLog2 = 173,  // event log definition (second form)
  ReportPrinter = 174,  // report printer
  StringCopy = 175,  // string copy
  BcdToBin = 176,  // BCD to binary
  BinToBcd = 177,  // binary to BCD
  RxFujiNj = 178,  // Fuji NJ receive
  TxFujiNj = 179,  // Fuji NJ transmit
  RxRdl = 180,  // remote data logger receive
  RxMonws = 181,  // Monitor weather station receive
  RxYsi = 182,  // YSI logger receive
  RxAscii = 183,  // ASCII receive
  TxAscii = 184,  // ASCII transmit
  RxDnp3 = 185,  // DNP3 master receive
  TxDnp3 = 186,  // DNP3 master transmit
  ErDnp3 = 187,  // DNP3 slave event report
  ImageStats7 = 188,  // image buffer statistics (second form)
  Aga8Detail = 189,  // AGA-8 gas compressibility, detail calculation
  RxGeSnpx = 190,  // GE SNP-X receive
  TxGeSnpx = 191,  // GE SNP-X transmit
  RxDatataker = 192,  // Datataker receive
  RxIdec = 193,  // IDEC FAx PLC
  RxGps = 194,  // GPS receiver configuration and receive
  RxAlstom = 195,  // Alstom relay logs receive
  RxGeRelay = 196,  // GE T60 relay logs receive
  TxBclArc = 197,  // BCL ARC transmit
  CalcBlock = 198,  // calculation block
  RxUser = 199,  // user-defined receive data
  TxUser = 200,  // user-defined transmit data
  TxDatran = 201,  // DATRAN DT300 transmit
  RxTsc = 202,  // traffic light controller receive
  RxMier = 203,  // MIER transposer receive
  TxMier = 204,  // MIER transposer transmit
  RxTandberg = 205,  // Tandberg encoder receive
  TxTandberg = 206,  // Tandberg encoder transmit
  RxCooper = 208,  // Cooper recloser receive or transmit (parameter slot 1 above 100: transmit)
  RxTrioE = 209,  // Trio E radio receive
  RxTi500 = 210,  // Simatic TI500 receive or transmit (parameter slot 1 above 100: transmit)
  RxPeek = 211,  // PEEK traffic controller receive or transmit (parameter slot 1 above 100: transmit)
  RxSsRadio = 212,  // spread-spectrum radio receive
  RxSspa = 213,  // Paradise Datacom SSPA receive
  TxSspa = 214,  // Paradise Datacom SSPA transmit
  RxSm6615 = 215,  // Tandberg SM6615 satellite modulator receive
  TxSm6615 = 216,  // Tandberg SM6615 satellite modulator transmit
  TxTt4030 = 217,  // Tandberg TT4030 stream tracker transmit
  TxGenisys = 218,  // Genisys master transmit
  RxGenisys = 219,  // Genisys master receive
  PidAdvanced = 220,  // advanced PID control block
};

constexpr std::uint8_t CodeByte(LadderFuncCode code) { return static_cast<std::uint8_t>(code); }
// A cell's code byte against a named code.
constexpr bool operator==(std::uint8_t byte, LadderFuncCode code) { return byte == CodeByte(code); }

// Stream markers at a record start.
enum StreamMarker : std::uint8_t {
  kStreamEnd = 0,
  kPageEnd = 1,
  kRowEnd = 2,
  kTextRecord = 4,
};

enum class ElementSide : std::uint8_t { In, Out, Both };

enum class RecordString : std::uint8_t {
  None,
  Name,  // NUL-terminated string into the cell's name field
  Text,  // NUL-terminated string into the cell's text field (comments)
};

// What follows the code byte, always in this order: the links byte, the
// fixed parameter records of slots 0 to params - 1, the string, the counted
// list that fills the slots from `params` on, and for RX_ADS eight raw
// bytes over the first four bytes of slots 1 and 2.
struct RecordLayout {
  bool links = false;
  std::uint8_t params = 0;
  RecordString string = RecordString::None;
  std::uint8_t listMax = 0;
  bool raw8 = false;

  bool HasList() const { return listMax != 0; }
  // Last slot whose kind a reader clears after a list of fewer operands.
  int ListClearEnd() const;
};

// The symbol line of a cell drawn from a fixed text, or a maths box.
struct CellSymbol {
  const char* text = nullptr;      // plain ASCII; null where the cell draws it (empty cells, comments, maths)
  const char* lineDraw = nullptr;  // code page 437; null: `text` with its leading and trailing '-' as wires
  char mathsSign = 0;              // a maths box: the operator of its lower line ('/' drawn as a divide sign)
  std::uint8_t mathsFirst = 0;     // a maths box: the slot of its upper operand (multiply/divide: 1, with '*')
};

// What one parameter line of a cell (above or below the symbol) shows.
enum class CellLineKind : std::uint8_t {
  None,
  Param,          // prefix, then the parameter text of `slot` in `width` (0: as long as it is)
  Fixed,          // the prefix alone
  Number3,        // prefix, then the value of `slot` in at least three digits
  Value,          // prefix, then the value of `slot`
  Sub1,           // prefix, then the first sub-field of slot 0
  Sub2,           // prefix, then the second sub-field of slot 0
  Name,           // the cell's name
  NameCentred,    // the cell's name centred in 12
  Text,           // the cell's text
  GlobalFlag,     // the prefix while slot 0's first sub-field is set
  ClockSyncFlag,  // the prefix while slot 1's value is set
  Form4cPort,     // " PORT n #m"
  Form4cCommand,  // the Form 4C command of slot 0's second sub-field
  AdsLogger,      // "DL# n, LDm"
  LocalOrRtu,     // " Local RTU", or the RTU of slot 0
  FbReturnValue,  // " TRUE " / " FALSE" of a function-block return
  Gcu7Table,      // the SDT or NDT table of slot 1
  ModbusAddress,  // the address of slot 2, long addresses marked L
  OmronCommand,   // the Omron read or write area of slot 0's first sub-field
};

struct CellLine {
  CellLineKind kind = CellLineKind::None;
  std::uint8_t slot = 0;
  std::uint8_t width = 0;
  const char* prefix = "";
};

// What a code generator does with an element in the output column.
enum class CompileRule : std::uint8_t {
  Generate,      // the target's generator of the code compiles the cell
  Nothing,       // nothing is compiled, success
  NotSupported,  // refused: "Output function not supported by Pico/ZN31/32/33 compiler"
  NotValid,      // refused: "Not a valid output function"
  NotOn32Bit,    // refused by 32-bit x86 code: "ERROR: This function not yet supported by VK-51 compiler"
};

// The kind of generator that compiles an element: each target has one
// handler per kind it can generate, and the element's variant tells the
// handler which form of the kind the cell is (the operator, operation,
// direction or step named by the enums below).
enum class GeneratorKind : std::uint8_t {
  None,           // nothing generates it (empty cells, comments, includes, never-written records)
  Link,           // horizontal bar: power passes
  Contact,        // ContactForm
  Compare,        // compare contacts; the code names the relation
  Mask,           // logical mask contacts; the code names the operator
  Edge,           // EdgeForm
  ChangeDetect,   // change-detect contact
  Timer,          // TimerForm
  Coil,           // CoilForm
  Copy,           // CopyForm
  Maths,          // MathsOp
  WordLogic,      // WordLogicOp
  Rotate,         // RotateDirection
  ProgramFlow,    // FlowStep: jump, call, return, end
  FunctionBlock,  // FunctionBlockStep
  RtuData,        // RtuDataRequest: requests between RTUs of the family
  FirstGeneration,  // Direction: requests to first-generation RTUs
  EventLog,       // EventLogStep
  ClockSync,      // clock synchronisation
  Image,          // ImageStep: image capture
  Pager,          // pager message
  ReportPrinter,  // report printer
  ProcessCalc,    // ProcessCalcForm: control blocks and flow calculations
  DeviceRequest,  // a request to a device outside the RTU family, by its record form
};
inline constexpr int kGeneratorKinds = static_cast<int>(GeneratorKind::DeviceRequest) + 1;

enum class ContactForm : std::uint8_t { NormallyOpen, NormallyClosed };
enum class EdgeForm : std::uint8_t { Positive, Negative };
enum class TimerForm : std::uint8_t { Periodic, OnDelay, OffDelay, Count, Reset };
enum class CoilForm : std::uint8_t { Normal, Negated, Set, Reset };
enum class CopyForm : std::uint8_t { Single, Multi, Block, String };
enum class MathsOp : std::uint8_t {
  Increment, Decrement, Add, Subtract, Multiply, Divide, SquareRoot, MultiplyDivide, Modulus,
  Exp, Log10, Sin, Cos, Tan, BcdToBin, BinToBcd,
};
// The operator of a word logic element: P1 = P2 op P3, or P1 = NOT P2.
enum class WordLogicOp : std::uint8_t { And, Or, Nand, Nor, Xor, Invert };
enum class RotateDirection : std::uint8_t { Left, Right };
enum class FlowStep : std::uint8_t { Jump, Call, Return, End };
enum class FunctionBlockStep : std::uint8_t { Start, Call, Return };
enum class RtuDataRequest : std::uint8_t { Transfer, TxImages, RxUpdate, TxUpdateLogs, RxImages, RxUpdateSingle };
enum class Direction : std::uint8_t { Transmit, Receive };
enum class EventLogStep : std::uint8_t { Define, Transfer, Period, Pack };
enum class ImageStep : std::uint8_t { Capture, Configure, Statistics, Receive, Transmit };
enum class ProcessCalcForm : std::uint8_t { Pid, PidAdvanced, Aga8, Aga8Detail, SteamFlow, CalcBlock };
inline constexpr int kGeneratorVariants = 16;  // the most forms of one kind (MathsOp)

struct Generator {
  GeneratorKind kind = GeneratorKind::None;
  std::uint8_t variant = 0;
};
constexpr Generator GeneratorOfKind(GeneratorKind kind) { return {kind, 0}; }
template <class Variant>
constexpr Generator GeneratorOfKind(GeneratorKind kind, Variant variant) {
  return {kind, static_cast<std::uint8_t>(variant)};
}

struct CompileRules {
  CompileRule x86 = CompileRule::Nothing;     // x86, 16-bit code
  CompileRule x86_32 = CompileRule::Nothing;  // x86, 32-bit code (RTU type 3)
  CompileRule h8s = CompileRule::Nothing;     // the H8S (Hitachi) generator
  Generator generator{};                      // the generator where a rule generates
};

// Where an element menu offers a command. The skeleton of the two menus
// (their pop-ups and titles) is the editor's; the row says in which pop-up
// its command sits and at which rank among that pop-up's commands. A
// pop-up of both menus (FunctionBlocks) offers each row on the menu of its
// side.
enum class MenuPlace : std::uint8_t {
  None,  // on no menu
  // "Select Rung Function"
  RungTop,  // the menu itself, above its pop-ups
  Contact,
  Compare,
  LogicalMask,
  EdgeTrigger,
  Timer,
  FunctionBlocks,  // in both menus
  // "Select Coil Function"
  Coil,
  Copy,
  Maths,
  Logic,
  EventLogging,
  EventLoggingAdvanced,
  TxComms,
  TxOtherDrivers,
  RxComms,
  RxOtherDrivers,
  Program,
  Advanced,
  ImageCapture,
};

// One editor command of an element: its id, its menu text (null: a
// command no menu names) and where the element menus offer it.
struct MenuItem {
  int command = 0;  // 0: none
  const char* text = nullptr;
  MenuPlace place = MenuPlace::None;
  std::uint8_t rank = 0;  // order within the pop-up
};

// The editor commands of an element.
struct ElementMenu {
  MenuItem item;      // the command that offers the element and opens its dialog
  MenuItem transmit;  // RX/TX pairs in one code: the TX form, edited while slot 1 is above 100
  MenuItem also;      // `item`'s command offered once more in another pop-up under another text
  // An older form of another row's element: `item` names that row's command,
  // which opens the same dialog on cells of this code; no menu offers it.
  bool olderForm = false;
};

// The instruction dialog that edits an element; None: no dialog does.
enum class DialogFamily : std::uint8_t {
  None,
  Comment,
  HorizontalBar,
  Contact,
  ChangeDetect,
  Compare,
  LogicMask,
  Timer,
  OneOperand,
  TwoOperands,
  ThreeOperands,
  MultiplyDivide,
  MultiCopy,
  BlockCopy,
  CalcBlock,
  Program,
  FbStart,
  FbCall,
  FbReturn,
  Library,
  Pid,
  PidAdvanced,
  Aga8,
  Aga8Detail,
  SteamFlow,
  ConfigImage,
  CaptureImage,
  ImageStats,
  RxImage,
  TxImage,
  DnpExceptionReport,
  EventLog,
  EventLogComms,
  EventLogPointer,
  RxLogPeriod,
  PackLogs,
  ClockSync,
  StringCopy,
  ReportPrinter,
  Pager,
  RtuDataComms,
  RxUpdate,
  RxImages,
  RxUpdateSingle,
  TxUpdateLogs,
  Gcu7Comms,
  Modbus,
  Inline,
  Ads,
  Mac800Tx,
  Mac800Rx,
  Form4cTx,
  Form4cRx,
  Omron,
  Idec,
  ShaftEncoder,
  SticGauge,
  MercuryCorrector,
  NecTx,
  NecRx,
  MultiTrode,
  AllenBradley,
  Hart,
  Micrex,
  FujiNJ,
  Ts5000,
  Mtran,
  GeSnpx,
  RemoteDataLogger,
  MonitorWeatherStation,
  YsiLogger,
  AsciiRx,
  AsciiTx,
  Dnp3Rx,
  Dnp3Tx,
  Datataker,
  GpsReceiver,
  AlstomRelay,
  GeRelay,
  BclArc,
  Datran,
  UserRx,
  UserTx,
  TrafficController,
  Cooper,
  Ti500,
  Peek,
  Mier,
  Tandberg,
  TrioE,
  SpreadSpectrumRadio,
  Sspa,
  Sm6615,
  Tt4030,
  GenisysTx,
  GenisysRx,
};

struct ElementInfo {
  LadderFuncCode code;
  const char* mnemonic;  // empty where the symbol is drawn rather than named
  ElementSide side;
  ElementMenu menu;
  DialogFamily dialog;
  RecordLayout record;
  CellSymbol symbol;
  CellLine upper;  // the line above the symbol
  CellLine lower;  // the line below it
  CompileRules compile;
};

// The table row of a valid code; null for an invalid one.
const ElementInfo* FindElement(std::uint8_t code);
inline const ElementInfo* FindElement(LadderFuncCode code) { return FindElement(CodeByte(code)); }
inline bool IsValidElementCode(std::uint8_t code) { return FindElement(code) != nullptr; }
// Every row, in code order, for walks over the whole table.
struct ElementRows {
  const ElementInfo* first;
  const ElementInfo* last;
  const ElementInfo* begin() const { return first; }
  const ElementInfo* end() const { return last; }
};
ElementRows AllElements();

// What `target` does with code `code` in the output column; codes without a
// row compile to nothing in 16-bit x86 code and are refused elsewhere.
enum class CodeTarget : std::uint8_t { X86, X86_32, H8s };
CompileRule CompileRuleOf(std::uint8_t code, CodeTarget target);
// The generator the code's row names; kind None for codes without a row.
Generator GeneratorOf(std::uint8_t code);

// Number of parameter slots an element of this code uses (0 for invalid
// codes and for codes that carry no parameter).
int llfunc_param_count(std::uint8_t code);

// The editor command that opens the cell's instruction dialog; 0 when none.
int EditCommandOf(const FUNCTYPE& cell);

// The row whose element a command offers (its item, its transmit form or the
// item offered once more); null for a command of no element. Older forms
// offer nothing: their command finds the row they are an older form of.
const ElementInfo* FindElementOfCommand(int command);
// The menu text of the command that edits the element (an older form's:
// the text of the row it is an older form of); null when no menu names it.
const char* MenuTextOf(const ElementInfo& element);
