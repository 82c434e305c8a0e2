#include "compiler/OutputDispatch.h"

#include <array>
#include <initializer_list>

#include "compiler/LadderCompilerBase.h"

namespace {

using Table = std::array<OutputDispatch, 256>;
using C = LadderCompilerBase;

struct GeneratorRow {
  std::initializer_list<int> codes;
  OutputGenerator generator;
};

// The generator of every output code that has one, shared by both targets.
const std::initializer_list<GeneratorRow>& Generators() {
  static const std::initializer_list<GeneratorRow> rows = {
      {{49}, [](C& c, int r, bool) { return c.compile_coil(r); }},
      {{50}, [](C& c, int r, bool) { return c.compile_negated_coil(r); }},
      {{51}, [](C& c, int r, bool) { return c.compile_set_coil(r); }},
      {{52}, [](C& c, int r, bool) { return c.compile_reset_coil(r); }},
      {{53}, [](C& c, int r, bool) { return c.compile_copy(r, 0); }},
      {{54}, [](C& c, int r, bool) { return c.compile_increment(r); }},
      {{55}, [](C& c, int r, bool) { return c.compile_decrement(r); }},
      {{56}, [](C& c, int r, bool) { return c.compile_add(r); }},
      {{57}, [](C& c, int r, bool) { return c.compile_subtract(r); }},
      {{58}, [](C& c, int r, bool) { return c.compile_multiply(r); }},
      {{59}, [](C& c, int r, bool) { return c.compile_divide(r); }},
      {{60}, [](C& c, int r, bool) { return c.compile_sqrt(r); }},
      {{61}, [](C& c, int r, bool) { return c.compile_muldiv(r); }},
      {{62}, [](C& c, int r, bool) { return c.compile_multicopy(r); }},
      {{63}, [](C& c, int r, bool) { return c.compile_block_copy(r); }},
      {{64}, [](C& c, int r, bool) { return c.compile_jump(r); }},
      {{65}, [](C& c, int r, bool) { return c.compile_call(r); }},
      {{66}, [](C& c, int r, bool) { return c.compile_return(r); }},
      {{67}, [](C& c, int r, bool) { return c.compile_end(r); }},
      {{70}, [](C& c, int r, bool) { return c.compile_fb_call(r, c.columns - 1); }},
      {{71}, [](C& c, int r, bool u) { return c.compile_fb_return(r, u); }},
      {{83}, [](C& c, int r, bool) { return c.compile_timer_count(r); }},
      {{84}, [](C& c, int r, bool) { return c.compile_timer_reset(r); }},
      {{96, 97}, [](C& c, int r, bool) { return c.compile_data_transfer(r); }},
      {{100}, [](C& c, int r, bool) { return c.compile_tx_images(r); }},
      {{101}, [](C& c, int r, bool) { return c.compile_rx_update(r); }},
      {{113, 173}, [](C& c, int r, bool) { return c.compile_event_log(r); }},
      {{117, 118}, [](C& c, int r, bool) { return c.compile_modbus(r); }},
      {{119}, [](C& c, int r, bool) { return c.compile_pager(r); }},
      {{121}, [](C& c, int r, bool) { return c.compile_rx_inline(r); }},
      {{122}, [](C& c, int r, bool) { return c.compile_invert(r); }},
      {{123}, [](C& c, int r, bool) { return c.compile_and(r); }},
      {{124}, [](C& c, int r, bool) { return c.compile_or(r); }},
      {{125}, [](C& c, int r, bool) { return c.compile_nand(r); }},
      {{126}, [](C& c, int r, bool) { return c.compile_nor(r); }},
      {{127}, [](C& c, int r, bool) { return c.compile_xor(r); }},
      {{128, 129}, [](C& c, int r, bool) { return c.compile_omron(r); }},
      {{130}, [](C& c, int r, bool) { return c.compile_aga8(r); }},
      {{132}, [](C& c, int r, bool) { return c.compile_steam_flow(r); }},
      {{133}, [](C& c, int r, bool) { return c.compile_clock_sync(r); }},
      {{134, 135, 136, 137, 154}, [](C& c, int r, bool) { return c.compile_log_transfer(r); }},
      {{142, 143}, [](C& c, int r, bool) { return c.compile_hart(r); }},
      {{144}, [](C& c, int r, bool) { return c.compile_exp(r); }},
      {{145}, [](C& c, int r, bool) { return c.compile_log10(r); }},
      {{146}, [](C& c, int r, bool) { return c.compile_sin(r); }},
      {{147}, [](C& c, int r, bool) { return c.compile_trig_function(r); }},
      {{148}, [](C& c, int r, bool) { return c.compile_tan(r); }},
      {{150}, [](C& c, int r, bool) { return c.compile_rx_images(r); }},
      {{151}, [](C& c, int r, bool) { return c.compile_rx_update_single(r); }},
      {{152}, [](C& c, int r, bool) { return c.compile_rx_log_period(r); }},
      {{153}, [](C& c, int r, bool) { return c.compile_pack_logs(r); }},
      {{155}, [](C& c, int r, bool) { return c.compile_modulus(r); }},
      {{161}, [](C& c, int r, bool) { return c.compile_tx_update_logs(r); }},
      {{162}, [](C& c, int r, bool) { return c.compile_rol(r); }},
      {{163}, [](C& c, int r, bool) { return c.compile_ror(r); }},
      {{164}, [](C& c, int r, bool) { return c.compile_capture_image(r); }},
      {{165}, [](C& c, int r, bool) { return c.compile_config_image(r); }},
      {{166, 188}, [](C& c, int r, bool) { return c.compile_image_stats(r); }},
      {{167}, [](C& c, int r, bool) { return c.compile_rx_image(r); }},
      {{168}, [](C& c, int r, bool) { return c.compile_tx_image(r); }},
      {{174}, [](C& c, int r, bool) { return c.compile_report_printer(r); }},
      {{175}, [](C& c, int r, bool) { return c.compile_string_copy(r); }},
      {{176}, [](C& c, int r, bool) { return c.compile_bcd_to_bin(r); }},
      {{177}, [](C& c, int r, bool) { return c.compile_bin_to_bcd(r); }},
      {{183, 184}, [](C& c, int r, bool) { return c.compile_ascii(r); }},
      {{185, 186, 187}, [](C& c, int r, bool) { return c.compile_dnp3(r); }},
      {{189}, [](C& c, int r, bool) { return c.compile_aga8_detail(r); }},
      {{190, 191}, [](C& c, int r, bool) { return c.compile_gesnpx(r); }},
      {{193}, [](C& c, int r, bool) { return c.compile_rx_idec(r); }},
      {{198}, [](C& c, int r, bool) { return c.compile_calc_block(r); }},
      {{199, 200}, [](C& c, int r, bool) { return c.compile_user_comms(r); }},
      {{201}, [](C& c, int r, bool) { return c.compile_tx_datran(r); }},
      {{209}, [](C& c, int r, bool) { return c.compile_rx_trio_e(r); }},
      {{212}, [](C& c, int r, bool) { return c.compile_rx_ssradio(r); }},
  };
  return rows;
}

// Inclusive ranges and single codes, written as in the target's rules.
struct Range {
  int first;
  int last;
};

void SetRule(Table& table, std::initializer_list<Range> ranges, OutputRule rule) {
  for (const Range& range : ranges)
    for (int code = range.first; code <= range.last; ++code) table[code] = {rule, nullptr};
}

// Every code with a generator dispatches to it, except where `rules` says otherwise.
void ApplyGenerators(Table& table) {
  for (const GeneratorRow& row : Generators())
    for (int code : row.codes) table[code] = {OutputRule::Generate, row.generator};
}

Table BuildHitachiTable() {
  Table table;
  SetRule(table, {{0, 255}}, OutputRule::NotSupported);
  ApplyGenerators(table);
  SetRule(table, {{68, 68}}, OutputRule::Nothing);
  SetRule(table, {{65, 66}, {113, 113}, {133, 137}, {154, 154}, {174, 174}, {198, 198}}, OutputRule::NotSupported);
  SetRule(table, {{83, 84}, {98, 99}}, OutputRule::NotValid);
  return table;
}

Table BuildX86Table() {
  Table table;
  SetRule(table, {{0, 255}}, OutputRule::Nothing);
  ApplyGenerators(table);
  SetRule(table, {{98, 99}, {68, 68}}, OutputRule::Nothing);
  SetRule(table,
          {{102, 105}, {112, 112}, {114, 116}, {131, 131}, {138, 141}, {149, 149}, {157, 160}, {169, 172},
           {178, 182}, {192, 192}, {194, 197}, {202, 206}, {208, 208}, {210, 211}, {213, 220}},
          OutputRule::TargetOwn);
  return table;
}

std::array<bool, 256> Build32BitRefusals() {
  std::array<bool, 256> refused{};
  const std::initializer_list<Range> ranges = {
      {0, 48},    {69, 69},   {72, 95},   {98, 99},   {102, 111}, {114, 116}, {120, 120}, {128, 132},
      {140, 143}, {146, 149}, {153, 153}, {156, 160}, {167, 170}, {174, 174}, {176, 179}, {181, 182},
      {189, 193}, {195, 196}, {207, 207}, {210, 210}, {221, 255}};
  for (const Range& range : ranges)
    for (int code = range.first; code <= range.last; ++code) refused[code] = true;
  return refused;
}

}  // namespace

const OutputDispatch& HitachiOutputDispatch(std::uint8_t code) {
  static const Table table = BuildHitachiTable();
  return table[code];
}

const OutputDispatch& X86OutputDispatch(std::uint8_t code) {
  static const Table table = BuildX86Table();
  return table[code];
}

bool RefusedBy32BitX86(std::uint8_t code) {
  static const std::array<bool, 256> refused = Build32BitRefusals();
  return refused[code];
}
