#include "ladder/LadderViewCommands.h"

#include <algorithm>
#include <functional>

#include "shell/CommandIds.h"

namespace Korvane32 {
namespace {

constexpr auto kLevel0 = CommandAccess::Level0;
constexpr auto kBelow2 = CommandAccess::BelowLevel2;
constexpr auto kBelow4 = CommandAccess::BelowLevel4;
constexpr auto kAlways = CommandAccess::Always;
constexpr std::optional<CommandAccess> kFrame = std::nullopt;

// A command; `text` replaces the command's own text in this one place.
MenuEntry Cmd(int id, const char* text = nullptr) { return MenuEntry{MenuEntry::Kind::Command, id, text, {}}; }
MenuEntry Sep() { return MenuEntry{MenuEntry::Kind::Separator, 0, nullptr, {}}; }
MenuEntry Popup(const char* text, std::vector<MenuEntry> items) {
  return MenuEntry{MenuEntry::Kind::Popup, 0, text, std::move(items)};
}

}  // namespace

const std::vector<CommandInfo>& LadderViewCommands() {
  static const std::vector<CommandInfo> commands = {
      {CM_FILESAVE, "&Save\tCtrl+S", nullptr, kBelow4},
      {CM_FILESAVEAS, "Save &As\tCtrl+Alt+S", nullptr, kBelow4},  // as Save: Save As under the same name is a save
      {CM_LADDERPRINTTEXT, "Print to Text File\tCtrl+P", nullptr, kBelow2},
      {CM_LADDERREPORT, "&Report File", nullptr, kBelow2},
      {CM_LINEDRAWCHARS, "Select &LineDraw/Text Chars", nullptr, kBelow2},
      {CM_LADDERTARGETFIRMWARE, "Target &Firmware Version", nullptr, kBelow2},
      {CM_LADDERCOMPILE, "&Compile", nullptr, kBelow2},
      {CM_LADDERDOWNLOAD, "Down&load to RTU", nullptr, kLevel0},
      {CM_LADDERDOWNLOADCHANGES, "D&ownload changes to RTU", nullptr, kLevel0},
      {CM_VIEWLABELS, "View Points as Labels\tCtrl+L", nullptr, kAlways},
      {CM_VIEWADDRESSES, "View Points as Addresses\tCtrl+L", nullptr, kAlways},
      {CM_IECNAMES, "IEC-Compliant register names\tCtrl+I", nullptr, kAlways},
      {CM_TARNELLNAMES, "Tarnell register names\tCtrl+I", nullptr, kAlways},
      {CM_DEBUGON, "&Debug\tCtrl+D", nullptr, kBelow4},
      {CM_DEBUGOFF, "Debug Off\tCtrl+D", nullptr, kBelow4},
      {CM_SEARCH, "&Find (Search)\tCtrl+F", nullptr, kBelow4},
      {CM_REPEATSEARCH, "&Repeat Find\tCtrl+R", nullptr, kBelow4},
      {CM_SEARCHREPLACE, "&Translate (Find&&Replace)\tCtrl+T", nullptr, kBelow2},
      {CM_GOTOPAGE, "&Goto Page\tCtrl+P", nullptr, kBelow4},
      {CM_INSERTPAGEBEFORE, "&Insert Page Before\tCtrl+INS", nullptr, kBelow2},
      {CM_INSERTPAGEAFTER, "Insert Page &After\tShift+INS", nullptr, kBelow2},
      {CM_DELETEPAGE, "D&elete Page\tCtrl+DEL", nullptr, kBelow2},
      {CM_HORIZONTALBAR, "&Horizontal Bar\tShift+F2", nullptr, kBelow2},
      {CM_VERTICALBAR, "&Vertical Bar\tShift+F3", nullptr, kBelow2},
      // The frame's own commands on the window's menu.
      {CM_FILEPRINTPREVIEW, "Print Pre&view...", nullptr, kFrame},
      {CM_EXIT, "E&xit\tAlt+F4", nullptr, kFrame},
      {CM_CASCADECHILDREN, "&Cascade", nullptr, kFrame},
      {CM_TILECHILDREN, "&Tile", nullptr, kFrame},
      {CM_ARRANGEICONS, "Arrange &Icons", nullptr, kFrame},
      {CM_CLOSECHILDREN, "C&lose All", nullptr, kFrame},
      // The instruction commands of the element menus.
      {7107, "--[RX-MGEN]-- &Genisys (Master)", nullptr, kAlways},
      {7108, "--[TX-MGEN]-- &Genisys Master", nullptr, kAlways},
      {7131, "&Horizontal Bar", nullptr, kAlways},
      {7132, "---[ ]--- Normally &Open", nullptr, kAlways},
      {7133, "---[/]--- Normally &Closed", nullptr, kAlways},
      {7134, "---[<]--- &Less Than", nullptr, kAlways},
      {7135, "---[<=]-- Le&ss Or Equal", nullptr, kAlways},
      {7136, "---[=]--- &Equal To", nullptr, kAlways},
      {7137, "---[>=]-- G&reater Or Equal", nullptr, kAlways},
      {7138, "---[>]--- &Greater Than", nullptr, kAlways},
      {7139, "&OR", nullptr, kAlways},
      {7140, "&AND", nullptr, kAlways},
      {7141, "&NOR", nullptr, kAlways},
      {7142, "NAN&D", nullptr, kAlways},
      {7143, "---[^]--- &Positive Edge Trigger", nullptr, kAlways},
      {7144, "---[v]--- &Negative Edge Trigger", nullptr, kAlways},
      {7145, "&Comment Field", nullptr, kAlways},
      {7146, "&Periodic", nullptr, kAlways},
      {7147, "&On-Delay", nullptr, kAlways},
      {7148, "&Off-Delay", nullptr, kAlways},
      {7149, "---[<>]-- &Not Equal To", nullptr, kAlways},
      {7151, "---( )--- &Normal", nullptr, kAlways},
      {7152, "---(/)--- Ne&gated", nullptr, kAlways},
      {7153, "---(S)--- &Set", nullptr, kAlways},
      {7154, "---(R)--- &Reset", nullptr, kAlways},
      {7155, "Single &Copy", nullptr, kAlways},
      {7156, "&Increment", nullptr, kAlways},
      {7157, "&Decrement", nullptr, kAlways},
      {7158, "&Add", nullptr, kAlways},
      {7159, "S&ubtract", nullptr, kAlways},
      {7160, "&Multiply", nullptr, kAlways},
      {7161, "Di&vide", nullptr, kAlways},
      {7162, "Square &Root", nullptr, kAlways},
      {7163, "Multiply&/Divide", nullptr, kAlways},
      {7164, "&Multi-Copy", nullptr, kAlways},
      {7165, "&JUMP", nullptr, kAlways},
      {7168, "&END", nullptr, kAlways},
      {7174, "--[TX-DATA]-- Vela 2: &Transmit Data", nullptr, kAlways},
      {7175, "--[RX-DATA]-- Vela 2: &Receive Data", nullptr, kAlways},
      {7178, "--[TX-IMAGES]-- Vela 2: Tx Update &Network RTU Data", nullptr, kAlways},
      {7179, "--[RX-IMAGES]-- Vela 2: Rx Update &Network RTU Data", nullptr, kAlways},
      {7180, "--[TX-GCU7]-- Vela &1", nullptr, kAlways},
      {7181, "--[RX-GCU7]-- Vela &1", nullptr, kAlways},
      {7182, "&P.I.D.", nullptr, kAlways},
      {7183, "&Event Log", nullptr, kAlways},
      {7184, "--[TX-MAC]-- MAC &800", nullptr, kAlways},
      {7185, "--[RX-MAC]-- MAC &800", nullptr, kAlways},
      {7186, "--[TX-MBUS]-- &Modbus", nullptr, kAlways},
      {7187, "--[RX-MBUS]-- &Modbus", nullptr, kAlways},
      {7188, "&Pager Message", nullptr, kAlways},
      {7189, "--[TX-INTR]-- &Intrac", nullptr, kAlways},
      {7190, "--[RX-INLINE]-- &Inline", nullptr, kAlways},
      {7193, "--[RX-ADS]-- &ADS Data Logger", nullptr, kAlways},
      {7196, "&Invert", nullptr, kAlways},
      {7197, "&AND", nullptr, kAlways},
      {7198, "&OR", nullptr, kAlways},
      {7199, "NAN&D", nullptr, kAlways},
      {7200, "&NOR", nullptr, kAlways},
      {7201, "&XOR", nullptr, kAlways},
      {7202, "&Start Func Block", nullptr, kAlways},
      {7204, "&Call", nullptr, kAlways},
      {7205, "&Return", nullptr, kAlways},
      {7207, "--[TX-OMRON]-- &Omron PLC", nullptr, kAlways},
      {7208, "--[RX-OMRON]-- &Omron PLC", nullptr, kAlways},
      {7209, "AGA-&8 Gas Compressibility (Gross calc.)", nullptr, kAlways},
      {7210, "--[RX-SHAFT]-- Hohner Shaft &Encoder", nullptr, kAlways},
      {7211, "AGA-&9 Steam Flow Calc", nullptr, kAlways},
      {7212, "&Clock Synchronization", nullptr, kAlways},
      {7213, "&Tx Event Logs", nullptr, kAlways},
      {7214, "&Rx Event Logs", nullptr, kAlways},
      {7215, "Get Event Log &Count", nullptr, kAlways},
      {7216, "&Set Event Log Pointer", nullptr, kAlways},
      {7220, "--[TX-AB]-- &Allen Bradley", nullptr, kAlways},
      {7221, "--[RX-AB]-- Allen &Bradley", nullptr, kAlways},
      {7222, "--[TX-NEC]-- &NEC DCU", nullptr, kAlways},
      {7223, "--[RX-NEC]-- &NEC DCU", nullptr, kAlways},
      {7225, "--[RX-HART]-- &Hart", nullptr, kAlways},
      {7226, "&Exponential", nullptr, kAlways},
      {7227, "&Logarithm", nullptr, kAlways},
      {7228, "&Sine", nullptr, kAlways},
      {7229, "&Cosine", nullptr, kAlways},
      {7230, "&Tangent", nullptr, kAlways},
      {7231, "--[RX-MT2PC]-- &MultiTrode Pump Ctrlr", nullptr, kAlways},
      {7232, "&Block Copy", nullptr, kAlways},
      {7234, "--[RX-UPDAT]-- Vela 2: Rx &Update RTU Info", nullptr, kAlways},
      {7235, "--[RX-UPD-S]-- Vela 2: Rx Update RTU Info, &single RTU", nullptr, kAlways},
      {7236, "R&x Event Logs from specific period", nullptr, kAlways},
      {7237, "&Pack Event Logs", nullptr, kAlways},
      {7238, "M&odulus (remainder)", nullptr, kAlways},
      {7239, "--[CHG]-- &Change Detect", nullptr, kAlways},
      {7240, "--[RX-STIC]-- &STIC Gauge", nullptr, kAlways},
      {7241, "--[RX-MERCURY]-- Me&rcury", nullptr, kAlways},
      {7242, "--[RX-MICREX]-- Fuji Mi&crex", nullptr, kAlways},
      {7243, "--[TX-MICREX]-- Fuji &Micrex", nullptr, kAlways},
      {7244, "Tx Update Event &Logs", nullptr, kAlways},
      {7245, "RO&L", nullptr, kAlways},
      {7246, "&ROR", nullptr, kAlways},
      {7248, "Capture &Image", nullptr, kAlways},
      {7249, "&Configure Image Parameters", nullptr, kAlways},
      {7250, "Get Image Buffer &Statistics", nullptr, kAlways},
      {7251, "&Rx Image", nullptr, kAlways},
      {7252, "&Tx Image", nullptr, kAlways},
      {7253, "--[RX-TS5000]-- &TS 5000", nullptr, kAlways},
      {7254, "--[TX-TS5000]-- &TS 5000", nullptr, kAlways},
      {7255, "--[RX-MTRAN]-- Mi&croTran and MiniTran", nullptr, kAlways},
      {7256, "--[TX-MTRAN]-- Mi&croTran and MiniTran", nullptr, kAlways},
      {7257, "&Report Printer", nullptr, kAlways},
      {7258, "&String Copy", nullptr, kAlways},
      {7259, "&BCD-Bin", nullptr, kAlways},
      {7260, "Bi&n-BCD", nullptr, kAlways},
      {7261, "--[RX-FUJI-NJ]-- F&uji NJ-Series", nullptr, kAlways},
      {7262, "--[TX-FUJI-NJ]-- F&uji NJ-Series", nullptr, kAlways},
      {7263, "--[RX-RDL]-- Remote &Data Logger", nullptr, kAlways},
      {7264, "--[RX-MONWS]-- Monitor &Weather Stn", nullptr, kAlways},
      {7266, "--[RX-YSI]-- &YSI Logger", nullptr, kAlways},
      {7267, "--[RX-ASCII]-- ASCII", nullptr, kAlways},
      {7268, "--[TX-ASCII]-- AS&CII", nullptr, kAlways},
      {7269, "--[RX-DNP3]-- DNP&3 (Master)", nullptr, kAlways},
      {7270, "--[TX-DNP3]-- &DNP3 (Master)", nullptr, kAlways},
      {7271, "--[ER-DNP3]-- DNP&3 (Slave)", nullptr, kAlways},
      {7272, "AGA-8 Gas Compressibility (Detail calc.)", nullptr, kAlways},
      {7273, "--[RX-GE-SNPX]-- &GE SNP-X", nullptr, kAlways},
      {7274, "--[TX-GE-SNPX]-- &GE SNP-X", nullptr, kAlways},
      {7275, "--[RX-DATATAKER]-- &Datataker", nullptr, kAlways},
      {7276, "--[RX-IDEC]-- &IDEC_FAx PLC", nullptr, kAlways},
      {7277, "--[RX-GPS]-- Configure GPS Receiver", nullptr, kAlways},
      {7278, "--[RX-ALSTOM]-- Alstom Relay Logs", nullptr, kAlways},
      {7279, "--[RX-GE-RELAY]-- GE T60 Relay Logs", nullptr, kAlways},
      {7280, "--[TX-BCLARC]-- BCL ARC", nullptr, kAlways},
      {7282, "--[RX-USER]-- Receive &Data (user-defined)", nullptr, kAlways},
      {7283, "--[TX-USER]-- Transmit &Data (user-defined)", nullptr, kAlways},
      {7284, "--[TX-DATRAN]-- DATRAN DT300", nullptr, kAlways},
      {7285, "--[RX-TSC]-- Traffic Light Ctlr", nullptr, kAlways},
      {7286, "--[RX-MIER]-- MIER Transposer", nullptr, kAlways},
      {7287, "--[TX-MIER]-- MIER Transposer", nullptr, kAlways},
      {7288, "--[RX-TANDBERG]- TANDBERG encoder", nullptr, kAlways},
      {7289, "--[TX-TANDBERG]- TANDBERG encoder", nullptr, kAlways},
      {7290, "--[RX-COOPER]- Cooper Recloser", nullptr, kAlways},
      {7291, "--[TX-COOPER]- Cooper Recloser", nullptr, kAlways},
      {7292, "--[RX-TRIO_E]- Trio Eseries radio", nullptr, kAlways},
      {7293, "--[RX-TI500]-- SIMATIC TI500", nullptr, kAlways},
      {7294, "--[TX-TI500]-- SIMATIC TI500", nullptr, kAlways},
      {7295, "--[RX-PEEK]- PEEK Traffic controller", nullptr, kAlways},
      {7296, "--[TX-PEEK]- PEEK Traffic controller", nullptr, kAlways},
      {7297, "--[RX-SS_RADIO]- SpreadSpectrum Radio", nullptr, kAlways},
      {7298, "--[RX-SER_SSPA]-- Paradise Datacom SSPA", nullptr, kAlways},
      {7299, "--[TX-SER_SSPA]-- Paradise Datacom SSPA", nullptr, kAlways},
      {7300, "--[RX-SM6615]-- Tandberg Satellite Modulator", nullptr, kAlways},
      {7301, "--[TX-SM6615]-- Tandberg Satellite Modulator", nullptr, kAlways},
      {7302, "&PID_ADV", nullptr, kAlways},
      {7303, "--[TX-TT4030]-- Tandberg Stream Tracker", nullptr, kAlways},
  };
  return commands;
}

const CommandInfo* FindLadderViewCommand(int id) { return FindCommandIn(LadderViewCommands(), id); }

const std::vector<MenuPopup>& LadderViewMenuLayout() {
  static const std::vector<MenuPopup> layout = {
      {"&File",
       MenuGroup::File,
       {Cmd(CM_FILESAVE), Cmd(CM_FILESAVEAS), Sep(), Cmd(CM_FILEPRINTPREVIEW), Cmd(CM_LADDERPRINTTEXT),
        Cmd(CM_LADDERREPORT), Sep(), Cmd(CM_EXIT)}},
      {"&Ladder",
       MenuGroup::Object,
       {Cmd(CM_GOTOPAGE), Cmd(CM_INSERTPAGEBEFORE), Cmd(CM_INSERTPAGEAFTER), Cmd(CM_DELETEPAGE), Sep(),
        Cmd(CM_HORIZONTALBAR), Cmd(CM_VERTICALBAR), Sep(), Cmd(CM_SEARCH), Cmd(CM_REPEATSEARCH),
        Cmd(CM_SEARCHREPLACE), Sep(), Cmd(CM_VIEWLABELS), Cmd(CM_VIEWADDRESSES), Cmd(CM_IECNAMES),
        Cmd(CM_TARNELLNAMES), Cmd(CM_LINEDRAWCHARS), Sep(), Cmd(CM_DEBUGON), Cmd(CM_DEBUGOFF), Sep(),
        Cmd(CM_LADDERCOMPILE), Cmd(CM_LADDERTARGETFIRMWARE), Cmd(CM_LADDERDOWNLOAD),
        Cmd(CM_LADDERDOWNLOADCHANGES)}},
      {"&Window",
       MenuGroup::Window,
       {Cmd(CM_CASCADECHILDREN), Cmd(CM_TILECHILDREN), Cmd(CM_ARRANGEICONS), Cmd(CM_CLOSECHILDREN)}},
  };
  return layout;
}

const MenuPopup& InputElementMenu() {
  static const MenuPopup menu = {
      "Select Rung Function",
      MenuGroup::Object,
      {       Cmd(7145), Cmd(7131), Popup("Co&ntact", {Cmd(7132), Cmd(7133)}), Popup("Co&mpare", {Cmd(7134),
        Cmd(7135), Cmd(7136), Cmd(7149), Cmd(7138), Cmd(7137)}), Popup("&Logical Mask", {Cmd(7139), Cmd(7140),
        Cmd(7141), Cmd(7142)}), Popup("&Edge Trigger", {Cmd(7143), Cmd(7144), Cmd(7239)}), Popup("&Timer",
        {Cmd(7147), Cmd(7148), Cmd(7146)}), Popup("&Function Blocks", {Cmd(7204), Cmd(7202)})}};
  return menu;
}

const MenuPopup& OutputElementMenu() {
  static const MenuPopup menu = {
      "Select Coil Function",
      MenuGroup::Object,
      {       Popup("&Coil", {Cmd(7151), Cmd(7152), Cmd(7153), Cmd(7154)}), Popup("C&opy", {Cmd(7155), Cmd(7232),
        Cmd(7258), Cmd(7164)}), Popup("&Maths", {Cmd(7156), Cmd(7157), Cmd(7158), Cmd(7159), Cmd(7160),
        Cmd(7161), Cmd(7238), Cmd(7162), Cmd(7163), Cmd(7226), Cmd(7227), Cmd(7228), Cmd(7229), Cmd(7230),
        Cmd(7259), Cmd(7260)}), Popup("&Logic", {Cmd(7196), Cmd(7197), Cmd(7198), Cmd(7199), Cmd(7200),
        Cmd(7201), Cmd(7245), Cmd(7246)}), Popup("&Event Logging", {Cmd(7183), Cmd(7244), Popup("Advanced",
        {Cmd(7213), Cmd(7214), Cmd(7236), Cmd(7215), Cmd(7216), Cmd(7237)})}), Popup("&TX Comms", {Cmd(7174),
        Cmd(7178), Cmd(7186), Cmd(7283), Cmd(7188), Popup("&Other Comms Drivers ...", {Cmd(7220), Cmd(7268),
        Cmd(7280), Cmd(7291), Cmd(7180), Cmd(7284), Cmd(7270), Cmd(7271), Cmd(7262), Cmd(7274), Cmd(7276,
        "--[TX-IDEC]-- &IDEC_FAx PLC"), Cmd(7189), Cmd(7184), Cmd(7108), Cmd(7243), Cmd(7287), Cmd(7256),
        Cmd(7222), Cmd(7207), Cmd(7296), Cmd(7299), Cmd(7301), Cmd(7289), Cmd(7294), Cmd(7254), Cmd(7303)})}),
        Popup("&RX Comms", {Cmd(7175), Cmd(7234), Cmd(7235), Cmd(7179), Cmd(7187), Cmd(7282),
        Popup("&Other Comms Drivers ...", {Cmd(7221), Cmd(7193), Cmd(7278), Cmd(7267), Cmd(7290), Cmd(7181),
        Cmd(7275), Cmd(7269), Cmd(7261), Cmd(7279), Cmd(7273), Cmd(7277), Cmd(7225), Cmd(7276), Cmd(7190),
        Cmd(7185), Cmd(7241), Cmd(7107), Cmd(7242), Cmd(7286), Cmd(7264), Cmd(7231), Cmd(7255), Cmd(7223),
        Cmd(7208), Cmd(7295), Cmd(7263), Cmd(7298), Cmd(7210), Cmd(7300), Cmd(7297), Cmd(7240), Cmd(7288),
        Cmd(7293), Cmd(7292), Cmd(7253), Cmd(7285), Cmd(7266)})}), Popup("&Function Blocks", {Cmd(7204),
        Cmd(7205)}), Popup("&Program", {Cmd(7165), Cmd(7168)}), Popup("&Advanced", {Cmd(7182), Cmd(7302),
        Cmd(7209), Cmd(7272), Cmd(7211), Cmd(7212), Cmd(7257), Popup("&Image Capture Functions", {Cmd(7249),
        Cmd(7248), Cmd(7250), Cmd(7251), Cmd(7252)})})}};
  return menu;
}

std::vector<int> ElementMenuCommands() {
  std::vector<int> ids;
  std::function<void(const std::vector<MenuEntry>&)> walk = [&](const std::vector<MenuEntry>& items) {
    for (const MenuEntry& entry : items) {
      if (entry.kind == MenuEntry::Kind::Popup) walk(entry.items);
      if (entry.kind == MenuEntry::Kind::Command && std::find(ids.begin(), ids.end(), entry.id) == ids.end())
        ids.push_back(entry.id);
    }
  };
  walk(InputElementMenu().items);
  walk(OutputElementMenu().items);
  return ids;
}

}  // namespace Korvane32
