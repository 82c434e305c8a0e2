#include "ladder/ElementCodes.h"

#include <array>

#include "ladder/LadderRecords.h"

namespace {

constexpr ElementSide kIn = ElementSide::In;
constexpr ElementSide kOut = ElementSide::Out;
constexpr ElementSide kBoth = ElementSide::Both;
constexpr RecordString kNameString = RecordString::Name;
constexpr RecordString kTextString = RecordString::Text;

// code, mnemonic, side, edit command, transmit command, record layout.
constexpr ElementInfo kElements[] = {
    {16, "", kIn, 0, 0, {.links = true}},  // empty cell in an input column; only its vertical-link byte may be set
    {17, "", kIn, 7131, 0, {.links = true}},  // horizontal link through the cell
    {18, "", kIn, 7132, 0, {.links = true, .params = 1}},  // contact, normally open
    {19, "", kIn, 7133, 0, {.links = true, .params = 1}},  // contact, normally closed
    {20, "", kIn, 7134, 0, {.links = true, .params = 2}},  // compare contact, less than
    {21, "", kIn, 7135, 0, {.links = true, .params = 2}},  // compare contact, less or equal
    {22, "", kIn, 7136, 0, {.links = true, .params = 2}},  // compare contact, equal
    {23, "", kIn, 7137, 0, {.links = true, .params = 2}},  // compare contact, greater or equal
    {24, "", kIn, 7138, 0, {.links = true, .params = 2}},  // compare contact, greater than
    {25, "[OR_MASK]", kIn, 7139, 0, {.links = true, .params = 2}},  // logical mask contact OR
    {26, "[AND_MASK]", kIn, 7140, 0, {.links = true, .params = 2}},  // logical mask contact AND
    {27, "[NOR_MASK]", kIn, 7141, 0, {.links = true, .params = 2}},  // logical mask contact NOR
    {28, "[NAND_MSK]", kIn, 7142, 0, {.links = true, .params = 2}},  // logical mask contact NAND
    {29, "[UP-EDGE]", kIn, 7143, 0, {.links = true, .params = 1}},  // positive edge trigger
    {30, "[DOWN-EDGE]", kIn, 7144, 0, {.links = true, .params = 1}},  // negative edge trigger
    {31, "", kIn, 7145, 0, {.string = kTextString}},  // comment field; its text spreads over the row's input cells
    {32, "[PERIOD]", kIn, 7146, 0, {.links = true, .params = 2}},  // periodic timer contact (timer, preset)
    {33, "[ON_DELAY]", kIn, 7147, 0, {.links = true, .params = 2}},  // on-delay timer contact (timer, preset)
    {34, "[OFF_DELAY]", kIn, 7148, 0, {.links = true, .params = 2}},  // off-delay timer contact (timer, preset)
    {35, "", kIn, 7149, 0, {.links = true, .params = 2}},  // compare contact, not equal
    {48, "", kOut, 0, 0, {}},  // empty cell of the output column
    {49, "", kOut, 7151, 0, {.params = 1}},  // coil, normal
    {50, "", kOut, 7152, 0, {.params = 1}},  // coil, negated
    {51, "", kOut, 7153, 0, {.params = 1}},  // coil, set
    {52, "", kOut, 7154, 0, {.params = 1}},  // coil, reset
    {53, "(Copy)", kOut, 7155, 0, {.params = 2}},  // single copy
    {54, "(Inc)", kOut, 7156, 0, {.params = 1}},  // increment
    {55, "(Dec)", kOut, 7157, 0, {.params = 1}},  // decrement
    {56, "", kOut, 7158, 0, {.params = 3}},  // add
    {57, "", kOut, 7159, 0, {.params = 3}},  // subtract
    {58, "", kOut, 7160, 0, {.params = 3}},  // multiply
    {59, "", kOut, 7161, 0, {.params = 3}},  // divide
    {60, "(Sqrt)", kOut, 7162, 0, {.params = 2}},  // square root
    {61, "", kOut, 7163, 0, {.params = 4}},  // multiply/divide
    {62, "(MCopy)", kOut, 7164, 0, {.listMax = 32}},  // multi-copy (a list of copies)
    {63, "(BlockCopy)", kOut, 7232, 0, {.params = 3}},  // block copy
    {64, "( JUMP )", kOut, 7165, 0, {}},  // jump
    {65, "( CALL )", kOut, 7166, 0, {}},  // call (no dialog edits it)
    {66, "(RETURN)", kOut, 7167, 0, {}},  // return (no dialog edits it)
    {67, "( END )", kOut, 7168, 0, {}},  // end
    {68, "==========", kIn, 7202, 0, {.links = true, .string = kNameString, .listMax = 32}},  // function-block start
    {70, "( CALL )", kBoth, 7204, 0, {.links = true, .string = kNameString, .listMax = 32}},  // function-block call
    {71, "(RETURN)", kOut, 7205, 0, {.params = 1}},  // function-block return
    {72, "<INCLUDE>", kOut, 7206, 0, {.string = kNameString}},  // include a library file
    {80, "[PERIOD]", kOut, 0, 0, {.params = 2}},  // periodic timer, output form (no dialog edits it)
    {81, "[ON_DELAY]", kOut, 0, 0, {.params = 2}},  // on-delay timer, output form (no dialog edits it)
    {82, "[OFF_DELAY]", kOut, 0, 0, {.params = 2}},  // off-delay timer, output form (no dialog edits it)
    {83, "[T_COUNT]", kOut, 0, 0, {.params = 2}},  // timer count (no dialog edits it)
    {84, "[T_RESET]", kOut, 0, 0, {.params = 1}},  // timer reset (no dialog edits it)
    {96, "(TX_DATA)", kOut, 7174, 0, {.params = 1, .listMax = 32}},  // transmit data to another RTU
    {97, "(RX_DATA)", kOut, 7175, 0, {.params = 1, .listMax = 32}},  // receive data from another RTU
    {98, "(TX_BLOCK)", kOut, 0, 0, {}},  // block transmit (read, never written)
    {99, "(RX_BLOCK)", kOut, 0, 0, {}},  // block receive (read, never written)
    {100, "(TX_IMAGES)", kOut, 7178, 0, {.params = 1, .listMax = 32}},  // transmit update of network RTU data
    {101, "(RX_UPDAT)", kOut, 7234, 0, {.params = 8, .listMax = 16}},  // receive update of RTU information
    {102, "(TX_GCU7)", kOut, 7180, 0, {.params = 1, .listMax = 31}},  // transmit data to a first-generation RTU
    {103, "(RX_GCU7)", kOut, 7181, 0, {.params = 1, .listMax = 31}},  // receive data from a first-generation RTU
    {104, "(TX_4C)", kOut, 7191, 0, {.params = 1}},  // Form 4C transmit
    {105, "(RX_4C)", kOut, 7192, 0, {.params = 1}},  // Form 4C receive
    {112, "(P.I.D.)", kOut, 7182, 0, {.params = 17}},  // PID control block
    {113, "(Event Log)", kOut, 7183, 0, {.params = 3}},  // event log definition
    {114, "(RX_ADS)", kOut, 7193, 0, {.params = 1, .raw8 = true}},  // ADS data logger receive
    {115, "(TX_MAC)", kOut, 7184, 0, {.params = 3}},  // MAC 800 transmit
    {116, "(RX_MAC)", kOut, 7185, 0, {.params = 1, .listMax = 10}},  // MAC 800 receive
    {117, "(TX_MBUS)", kOut, 7186, 0, {.params = 4}},  // Modbus master transmit
    {118, "(RX_MBUS)", kOut, 7187, 0, {.params = 4}},  // Modbus master receive
    {119, "(PAGER)", kOut, 7188, 0, {.params = 4, .string = kNameString}},  // pager message
    {121, "(RX_INLINE)", kOut, 7190, 0, {.params = 2}},  // Inline receive
    {122, "(INVERT)", kOut, 7196, 0, {.params = 2}},  // logical invert
    {123, "( AND )", kOut, 7197, 0, {.params = 3}},  // logical AND
    {124, "( OR )", kOut, 7198, 0, {.params = 3}},  // logical OR
    {125, "( NAND )", kOut, 7199, 0, {.params = 3}},  // logical NAND
    {126, "( NOR )", kOut, 7200, 0, {.params = 3}},  // logical NOR
    {127, "( XOR )", kOut, 7201, 0, {.params = 3}},  // logical XOR
    {128, "(TX_OMRON)", kOut, 7207, 0, {.params = 3}},  // Omron PLC transmit
    {129, "(RX_OMRON)", kOut, 7208, 0, {.params = 3}},  // Omron PLC receive
    {130, "(AGA-8)", kOut, 7209, 0, {.params = 9}},  // AGA-8 gas compressibility, gross calculation
    {131, "(RX_SHAFT)", kOut, 7210, 0, {.params = 2}},  // shaft encoder receive
    {132, "(SteamFlow)", kOut, 7211, 0, {.params = 7}},  // AGA-9 steam flow calculation
    {133, "(ClockSync)", kOut, 7212, 0, {.params = 1}},  // clock synchronisation
    {134, "(Tx Logs)", kOut, 7213, 0, {.params = 6}},  // transmit event logs
    {135, "(Rx Logs)", kOut, 7214, 0, {.params = 6}},  // receive event logs
    {136, "(Log Count)", kOut, 7215, 0, {.params = 6}},  // get event log count
    {137, "(ResetLogPtr)", kOut, 7216, 0, {.params = 2}},  // reset event log pointer
    {138, "(TX_AB)", kOut, 7220, 0, {.params = 2, .string = kNameString}},  // Allen-Bradley PLC transmit
    {139, "(RX_AB)", kOut, 7221, 0, {.params = 2, .string = kNameString}},  // Allen-Bradley PLC receive
    {140, "(TX_NEC)", kOut, 7222, 0, {.params = 4}},  // NEC DCU transmit
    {141, "(RX_NEC)", kOut, 7223, 0, {.params = 4}},  // NEC DCU receive
    {142, "(TX_HART)", kOut, 7224, 0, {.params = 5}},  // HART transmit
    {143, "(RX_HART)", kOut, 7225, 0, {.params = 5}},  // HART receive
    {144, "(Exp)", kOut, 7226, 0, {.params = 3}},  // exponential
    {145, "(Log10)", kOut, 7227, 0, {.params = 2}},  // logarithm
    {146, "(Sin)", kOut, 7228, 0, {.params = 2}},  // sine
    {147, "(Cos)", kOut, 7229, 0, {.params = 2}},  // cosine
    {148, "(Tan)", kOut, 7230, 0, {.params = 2}},  // tangent
    {149, "(RX_MT2PC)", kOut, 7231, 0, {.params = 1}},  // MultiTrode pump controller receive
    {150, "(RX_IMAGES)", kOut, 7179, 0, {.params = 4, .listMax = 16}},  // receive update of network RTU data
    {151, "(RX_UPD_S)", kOut, 7235, 0, {.params = 5}},  // receive update of RTU information, single RTU
    {152, "(RxLog Time)", kOut, 7236, 0, {.params = 7}},  // receive event logs from a given period
    {153, "(PackLogs)", kOut, 7237, 0, {.params = 8}},  // pack event logs
    {154, "(SetLogPtr)", kOut, 7216, 0, {.params = 3}},  // set event log pointer
    {155, "", kOut, 7238, 0, {.params = 3}},  // modulus (remainder)
    {156, "[CHANGE]", kIn, 7239, 0, {.links = true, .params = 1}},  // change-detect contact
    {157, "(RX_STIC)", kOut, 7240, 0, {.params = 3}},  // STIC gauge receive
    {158, "(RX_MERCURY)", kOut, 7241, 0, {.params = 2}},  // Mercury receive
    {159, "(RX_MICREX)", kOut, 7242, 0, {.params = 4}},  // Fuji Micrex receive
    {160, "(TX_MICREX)", kOut, 7243, 0, {.params = 4}},  // Fuji Micrex transmit
    {161, "(TXUPD_LOGS)", kOut, 7244, 0, {.params = 4}},  // transmit update of event logs
    {162, "( ROL )", kOut, 7245, 0, {.params = 3}},  // rotate left
    {163, "( ROR )", kOut, 7246, 0, {.params = 3}},  // rotate right
    {164, "(CaptureImag)", kOut, 7248, 0, {.params = 1}},  // image capture: capture image
    {165, "(ConfigImage)", kOut, 7249, 0, {.params = 4}},  // image capture: configure image parameters
    {166, "(ImageStats)", kOut, 7250, 0, {.params = 6}},  // image capture: image buffer statistics
    {167, "(RxImage)", kOut, 7251, 0, {.params = 3}},  // image capture: receive image
    {168, "(TxImage)", kOut, 7252, 0, {.params = 2}},  // image capture: transmit image
    {169, "(RX_TS5000)", kOut, 7253, 0, {.params = 4}},  // TS 5000 receive
    {170, "(TX_TS5000)", kOut, 7254, 0, {.params = 4}},  // TS 5000 transmit
    {171, "(RX_MTRAN)", kOut, 7255, 0, {.params = 4}},  // MTRAN device receive
    {172, "(TX_MTRAN)", kOut, 7256, 0, {.params = 4}},  // MTRAN device transmit
    {173, "(Event Log)", kOut, 7183, 0, {.params = 4}},  // event log definition (second form)
    {174, "(PrintRpt)", kOut, 7257, 0, {.params = 1, .string = kNameString}},  // report printer
    {175, "(StrCopy)", kOut, 7258, 0, {.params = 2, .string = kNameString}},  // string copy
    {176, "(BCD-Bin)", kOut, 7259, 0, {.params = 2}},  // BCD to binary
    {177, "(Bin-BCD)", kOut, 7260, 0, {.params = 2}},  // binary to BCD
    {178, "(RX_FUJI_NJ)", kOut, 7261, 0, {.params = 4}},  // Fuji NJ receive
    {179, "(TX_FUJI_NJ)", kOut, 7262, 0, {.params = 4}},  // Fuji NJ transmit
    {180, "(RX_RDL)", kOut, 7263, 0, {.params = 6}},  // remote data logger receive
    {181, "(RX_MONWS)", kOut, 7264, 0, {.params = 1}},  // Monitor weather station receive
    {182, "(RX_YSI)", kOut, 7266, 0, {.params = 1}},  // YSI logger receive
    {183, "(RX_ASCII)", kOut, 7267, 0, {.params = 4, .string = kNameString}},  // ASCII receive
    {184, "(TX_ASCII)", kOut, 7268, 0, {.params = 4, .string = kNameString}},  // ASCII transmit
    {185, "(RX_DNP3)", kOut, 7269, 0, {.params = 4, .string = kNameString}},  // DNP3 master receive
    {186, "(TX_DNP3)", kOut, 7270, 0, {.params = 7}},  // DNP3 master transmit
    {187, "(ER_DNP3)", kOut, 7271, 0, {.params = 4, .string = kNameString}},  // DNP3 slave event report
    {188, "(ImageStats)", kOut, 7250, 0, {.params = 7}},  // image buffer statistics (second form)
    {189, "(AGA8Detail)", kOut, 7272, 0, {.params = 25}},  // AGA-8 gas compressibility, detail calculation
    {190, "(RX_GESNPX)", kOut, 7273, 0, {.params = 4, .string = kNameString}},  // GE SNP-X receive
    {191, "(TX_GESNPX)", kOut, 7274, 0, {.params = 4, .string = kNameString}},  // GE SNP-X transmit
    {192, "(RX_DATATKR)", kOut, 7275, 0, {.params = 2}},  // Datataker receive
    {193, "(RX_IDEC)", kOut, 7276, 0, {.params = 5}},  // IDEC FAx PLC
    {194, "(RX_GPS)", kOut, 7277, 0, {.params = 8}},  // GPS receiver configuration and receive
    {195, "(RX_ALSTOM)", kOut, 7278, 0, {.params = 4}},  // Alstom relay logs receive
    {196, "(RX_GERELAY)", kOut, 7279, 0, {.params = 4}},  // GE T60 relay logs receive
    {197, "(TX_BCLARC)", kOut, 7280, 0, {.params = 3}},  // BCL ARC transmit
    {198, "(CalcBlock)", kOut, 7281, 0, {.params = 1}},  // calculation block
    {199, "(RX_USER)", kOut, 7282, 0, {.params = 5}},  // user-defined receive data
    {200, "(TX_USER)", kOut, 7283, 0, {.params = 7}},  // user-defined transmit data
    {201, "(TX_DATRAN)", kOut, 7284, 0, {.params = 1}},  // DATRAN DT300 transmit
    {202, "(RX_TSC)", kOut, 7285, 0, {.params = 4}},  // traffic light controller receive
    {203, "(RX_MIER)", kOut, 7286, 0, {.params = 3}},  // MIER transposer receive
    {204, "(TX_MIER)", kOut, 7287, 0, {.params = 3}},  // MIER transposer transmit
    {205, "(RX_TANDBG)", kOut, 7288, 0, {.params = 4}},  // Tandberg encoder receive
    {206, "(TX_TANDBG)", kOut, 7289, 0, {.params = 4}},  // Tandberg encoder transmit
    {208, "(RX_COOPER)", kOut, 7290, 7291, {.params = 3}},  // Cooper recloser receive or transmit (parameter slot 1 above 100: transmit)
    {209, "(RX_TRIO_E)", kOut, 7292, 0, {.params = 4}},  // Trio E radio receive
    {210, "(RX_TI500)", kOut, 7293, 7294, {.params = 5}},  // Simatic TI500 receive or transmit (parameter slot 1 above 100: transmit)
    {211, "(RX_PEEK)", kOut, 7295, 7296, {.params = 5}},  // PEEK traffic controller receive or transmit (parameter slot 1 above 100: transmit)
    {212, "(RX_SSRADIO)", kOut, 7297, 0, {.params = 2}},  // spread-spectrum radio receive
    {213, "(RX_SR_SSPA)", kOut, 7298, 0, {.params = 3}},  // Paradise Datacom SSPA receive
    {214, "(TX_SR_SSPA)", kOut, 7299, 0, {.params = 3}},  // Paradise Datacom SSPA transmit
    {215, "(RX_SM6615)", kOut, 7300, 0, {.params = 3}},  // Tandberg SM6615 satellite modulator receive
    {216, "(TX_SM6615)", kOut, 7301, 0, {.params = 3}},  // Tandberg SM6615 satellite modulator transmit
    {217, "(TX_TT4030)", kOut, 7303, 0, {.params = 2, .string = kNameString}},  // Tandberg TT4030 stream tracker transmit
    {218, "(TX_MGEN)", kOut, 7108, 0, {.params = 4}},  // Genisys master transmit
    {219, "(RX_MGEN)", kOut, 7107, 0, {.params = 2}},  // Genisys master receive
    {220, "(PID ADV)", kOut, 7302, 0, {.params = 19}},  // advanced PID control block
};

constexpr std::array<const ElementInfo*, 256> BuildIndex() {
  std::array<const ElementInfo*, 256> index{};
  for (const ElementInfo& element : kElements) index[element.code] = &element;
  return index;
}

constexpr std::array<const ElementInfo*, 256> kIndex = BuildIndex();

}  // namespace

int RecordLayout::ListClearEnd() const {
  // Lists after one fixed parameter are cleared to the last slot of the cell.
  return params == 1 ? kParamSlots - 1 : params + listMax - 1;
}

const ElementInfo* FindElement(std::uint8_t code) { return kIndex[code]; }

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
