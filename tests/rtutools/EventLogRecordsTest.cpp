// Event log records: decoding both entry formats, the filter values, register
// names and labels, the window's lines and the text export.
#include "rtutools/EventLogRecords.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <unistd.h>

#include "shell/IProjectLookup.h"

namespace Korvane32 {
namespace {

// Checks the path of an event log from raw bytes to text: entries and definitions are decoded,
// registers are named, and lines are built for the window and for the export. The firmware level
// steers most of it. From 0x30A an entry carries its own register address, RTU and class, while at
// older levels its address field is an index into a definition table that supplies them.
// EventLogView bundles the level, that table and the system log names for the line functions.
// Tests build decoded records directly with this helper, so line checks do not depend on the
// decoder.
EventLogRecord Record(std::int64_t time, int msecs, int value, int address, int rtu = 0, int logClass = 0) {
  EventLogRecord r;
  r.time = time;
  r.msecs = msecs;
  r.value = value;
  r.address = address;
  r.rtu = static_cast<std::uint8_t>(rtu);
  r.logClass = static_cast<std::uint8_t>(logClass);
  return r;
}

// Stands in for the project's label table. Lookups are noted in `asked` before the search, so
// misses show up as well; it is mutable because the interface's lookup is const. A return of 0
// means found and 1 not found, in which case labelOut is left untouched.
class FakeProject : public IProjectLookup {
 public:
  std::map<std::string, std::string> labels;
  mutable std::vector<std::string> asked;
  int GetLabelByAddress(std::uint8_t rtu, std::string_view address, std::string& labelOut) const override {
    asked.push_back(std::to_string(rtu) + ":" + std::string(address));
    const auto it = labels.find(std::string(address));
    if (it == labels.end()) return 1;
    labelOut = it->second;
    return 0;
  }
  int GetAddressByLabel(std::string_view, std::uint8_t&, std::string&) const override { return 1; }
};

TEST(EventLogRecords, DecodesBothEntryFormatsByFirmwareLevel) {
  // Words are high byte first: time in bytes 0 to 3, 0x03E7 = 999 milliseconds in 4 and 5, the
  // value in 6 and 7. The newer format goes on with a two-byte address, the RTU and the class. The
  // older one has a single byte there, 0x90, and leaves RTU and class at 0.
  const std::uint8_t entry[12] = {0x12, 0x34, 0x56, 0x78, 0x03, 0xE7, 0xAB, 0xCD, 0x90, 0x04, 0x07, 0xE5};
  EXPECT_EQ(EventLogEntrySize(0x30A), 12u);
  EXPECT_EQ(EventLogEntrySize(0x309), 10u);
  EXPECT_EQ(EventLogEntrySize(0), 10u);
  EXPECT_EQ(DecodeEventLogEntry(entry, 0x30A), Record(0x12345678, 999, 0xABCD, 0x9004, 7, 0xE5));
  EXPECT_EQ(DecodeEventLogEntry(entry, 0x309), Record(0x12345678, 999, 0xABCD, 0x90));
  // Too short an entry decodes as nothing rather than reading past it.
  EXPECT_EQ(DecodeEventLogEntry(std::span(entry, 11), 0x30A), EventLogRecord{});
}

TEST(EventLogRecords, DecodesADefinitionWithItsAddressLowByteFirst) {
  // The label fills the first 12 bytes; the 'X' after it must not show up in the name. The address
  // comes last as 0x04, 0x10 and reads 0x1004, the opposite byte order to the log entries.
  std::uint8_t bytes[18] = {'P', 'U', 'M', 'P', ' ', 'R', 'U', 'N', 'N', 'I', 'N', 'G', 'X', 3, 0x45, 9, 0x04, 0x10};
  const EventLogDefinition d = DecodeEventLogDefinition(bytes);
  EXPECT_EQ(d.label, "PUMP RUNNING");
  EXPECT_EQ(d.valueType, 3);
  EXPECT_EQ(d.logClass, 0x45);
  EXPECT_EQ(d.rtu, 9);
  EXPECT_EQ(d.address, 0x1004);
}

TEST(EventLogRecords, FirmwareLevelFromStatusBytes) {
  // The second byte gives the upper two hex digits and the high nibble of the first gives the
  // last: 0x30 and 0xA0 make 0x30A. The low nibble is dropped, as 0x9F shows.
  EXPECT_EQ(EventLogFirmwareLevel(0xA0, 0x30), 0x30A);
  EXPECT_EQ(EventLogFirmwareLevel(0x9F, 0x30), 0x309);
  EXPECT_EQ(EventLogFirmwareLevel(0xB0, 0x26), 0x26B);
}

TEST(EventLogRecords, SecondsSince1970) {
  EXPECT_EQ(SecondsSince1970(1970, 0, 1, 0, 0, 0), 0);
  // Months count from 0, as in std::tm, so 8 is September here; the text form further down uses 09
  // for the same month.
  EXPECT_EQ(SecondsSince1970(2001, 8, 9, 1, 46, 40), 1000000000);
  EXPECT_EQ(SecondsSince1970(2000, 2, 1, 0, 0, 0), 951868800);  // after 29 February 2000
  EXPECT_EQ(SecondsSince1970(1999, 1, 28, 23, 59, 59), 920246399);
  EXPECT_EQ(EventLogFilterTime("09/09/2001", "01:46:40"), 1000000000);
}

TEST(EventLogRecords, FilterBytes) {
  EXPECT_EQ(EventLogFilterByte(0, "5"), 0x00);
  // The comparison goes into the top two bits and the number into the rest: 1 and 5 give 0x40 | 5
  // = 0x45, while 3 and 32 give 0xC0 | 0x20 = 0xE0. Comparison 0 yields 0 whatever the number is.
  EXPECT_EQ(EventLogFilterByte(1, "5"), 0x45);
  EXPECT_EQ(EventLogFilterByte(2, "7"), 0x87);
  EXPECT_EQ(EventLogFilterByte(3, "32"), 0xE0);
  EXPECT_EQ(EventLogRtuFilter(""), 0);
  EXPECT_EQ(EventLogRtuFilter("17"), 17);
  EXPECT_EQ(EventLogRtuFilter("255"), 255);
  // Numbers that do not fit the byte fall back to 0, the same as no filter.
  EXPECT_EQ(EventLogRtuFilter("256"), 0);
  EXPECT_EQ(EventLogRtuFilter("-3"), 0);
}

TEST(EventLogRecords, RegisterNames) {
  struct Case {
    int address, bit;
    const char* name;
    bool ok;
  };
  // Register numbers start at 1, so 0x1004 is #R5, and 0x0012 has 1 added to both nibbles to give
  // #A2.3. Bit 17 asks for a 32-bit name: an even address is a float, and an odd one is a long
  // named after the word before it, so 0x1005 is #L5. A partly unknown name with question marks
  // can still count as found; the last two rows do not.
  const Case cases[] = {
      {0x2443, 5, "#YSYS.SCAN1", true}, {0x2444, 2, "#YSYS.WARMST", true}, {0x1005, 17, "#L5", true},
      {0x1004, 17, "#F5", true},        {0x1004, 3, "#R5.3", true},         {0x1004, 0, "#R5", true},
      {0x2850, 0, "#YP????3", true},    {0x3011, 0, "#YLVIA2", true},       {0x3811, 0, "#YLPENDING2", true},
      {0x0012, 0, "#A2.3", true},       {0x0805, 0, "#D6", true},           {0x2003, 0, "#T4", true},
      {0x2101, 0, "#YM2", true},        {0x2400, 0, "#YADDRESS", true},     {0x2450, 0, "#YSOCKET2", true},
      {0x2420, 0, "#Y????", true},      {0x2823, 0, "#YPSPEED2", true},     {0x3000, 4, "#YLDIR0.4", true},
      {0x0500, 0, "#????", false},      {0x4000, 0, "#????", false},
  };
  for (const Case& c : cases) {
    std::string name;
    EXPECT_EQ(EventLogAddressName(1, c.address, c.bit, nullptr, name), c.ok) << std::hex << c.address;
    EXPECT_EQ(name, c.name) << std::hex << c.address;
  }
}

TEST(EventLogRecords, LabelModeLooksUpInputThenOutputNames) {
  FakeProject project;
  std::string name;
  ASSERT_TRUE(EventLogAddressName(4, 0x0012, 0, &project, name));
  EXPECT_EQ(name, "#A2.3");
  // With no label under either name the plain register name is returned, but both analog spellings
  // have been tried first, input before output.
  EXPECT_EQ(project.asked, (std::vector<std::string>{"4:#AI2.3", "4:#AO2.3"}));

  project.labels["#AO2.3"] = "TANK_LEVEL_OUTPUT_SETPOINT";
  ASSERT_TRUE(EventLogAddressName(4, 0x0012, 0, &project, name));
  EXPECT_EQ(name, "TANK_LEVEL_OUTPUT");  // at most 17 characters

  project.labels["#R5.3"] = "PUMP";
  ASSERT_TRUE(EventLogAddressName(4, 0x1004, 3, &project, name));
  EXPECT_EQ(name, "PUMP");
}

TEST(EventLogRecords, HeadersByLevelAndLabelMode) {
  EXPECT_EQ(EventLogHeader(0x309, true), "DATE       TIME         LABEL          PRI   RTU  ADDRESS     VALUE  USER");
  EXPECT_EQ(EventLogHeader(0x30A, true), "DATE       TIME          RTU  LABEL          VALUE         PRI   USERTYPE");
  EXPECT_EQ(EventLogHeader(0x30A, false), "DATE       TIME          RTU  ADDRESS        VALUE         PRI   USERTYPE");
}

TEST(EventLogRecords, CurrentFormatLinesPerKind) {
  EventLogView view;
  view.firmwareLevel = 0x30A;
  // Address 0x5004 is register 0x1004 with 0x4000 added, which marks a plain number. Milliseconds
  // are shown modulo 1000, so 1250 prints as 250. Class 0x21 splits into priority 1 (top three
  // bits) and user type 1 (low five bits).
  EXPECT_EQ(EventLogLine(Record(86400 + 3661, 1250, 1234, 0x5004, 1, 0x21), view),
            "02/01/1970 01:01:01:250  1    #R5            1234          1     1");
  EXPECT_EQ(EventLogLine(Record(0, 5, 0, 6, 3, 0x44), view),
            "01/01/1970 00:00:00:005  3    System Log :   dl_config     2     4");
  EXPECT_EQ(EventLogLine(Record(0, 5, 0, 42, 3, 0x44), view),
            "01/01/1970 00:00:00:005  3    System Log :   42            2     4");
  // With 0x8000 added to the address the value describes a bit: 0x21 names bit 3 and its state ON.
  // Class 0xFF gives the largest pair, 7 and 31.
  EXPECT_EQ(EventLogLine(Record(1000000000, 7, 0x21, 0x9004, 2, 0xFF), view),
            "09/09/2001 01:46:40:007  2    #R5.3          ON            7     31");
  // A 32-bit value shows no milliseconds.
  EXPECT_EQ(EventLogLine(Record(0, 0x3FC0, 0, 0xD004), view),
            "01/01/1970 00:00:00      0    #F5                   1.5    0     0");
  // In a 32-bit entry the milliseconds field holds the high word of the value: 0xFFFF and 0xFFFE
  // join to 0xFFFFFFFE, which is -2 as a long. The float above is made the same way, 0x3FC0 and 0
  // giving 1.5.
  EXPECT_EQ(EventLogLine(Record(0, 0xFFFF, 0xFFFE, 0xD005), view),
            "01/01/1970 00:00:00      0    #L5            -2            0     0");
  // A register no table names leaves the name empty.
  EXPECT_EQ(EventLogLine(Record(0, 0, 9, 0x4500), view),
            "01/01/1970 00:00:00:000  0                   9             0     0");
}

TEST(EventLogRecords, SystemEventNamesFromSysLogsFile) {
  EventLogView view;
  view.firmwareLevel = 0x30A;
  // Number and name are separated by a tab, and both line endings are accepted. Number 12 is
  // listed twice and the first name wins; 13 has no name and prints blanks, whereas an unlisted 7
  // prints its number.
  view.sysLogs = {true, "6\tConfig loaded\r\n12\tPower fail\n12\tSecond\n13\n"};
  EXPECT_NE(EventLogLine(Record(0, 0, 0, 12), view).find("  Power fail  "), std::string::npos);
  EXPECT_NE(EventLogLine(Record(0, 0, 0, 6), view).find("  Config loaded"), std::string::npos);
  // Listed without a name, and not listed at all.
  EXPECT_NE(EventLogLine(Record(0, 0, 0, 13), view).find(":   " + std::string(12, ' ') + "  0"), std::string::npos);
  EXPECT_NE(EventLogLine(Record(0, 0, 0, 7), view).find("  7           "), std::string::npos);
  EXPECT_EQ(LookupSysLogName(99, view.sysLogs), "  ???????  ");
  EXPECT_EQ(LookupSysLogName(12, view.sysLogs), "Power fail");
}

TEST(EventLogRecords, OlderFormatLinesUseTheDefinitionTable) {
  // The record's address field picks the row: 0 is PUMP, 1 is DOOR, 2 is FLOW. DOOR has value type
  // 2, so its line names bit 2 of the register, and FLOW with type 17 is a float. Priority, user
  // type and RTU come from the row, not from the record.
  std::vector<EventLogDefinition> definitions = {{"PUMP", 0, 0x43, 5, 0x1004},
                                                 {"DOOR", 2, 0x21, 6, 0x1005},
                                                 {"FLOW", 17, 0x01, 7, 0x1006}};
  EventLogView view;
  view.firmwareLevel = 0x309;
  view.definitions = definitions;
  EXPECT_EQ(EventLogLine(Record(0, 12, 300, 0), view),
            "01/01/1970 00:00:00:012  PUMP           2     5    #R5         300    3");
  EXPECT_EQ(EventLogLine(Record(0, 12, 2, 1), view),
            "01/01/1970 00:00:00:012  DOOR           1     6    #R6.2       ON     1");
  // Unlike the current format, this line still prints milliseconds for a 32-bit value: 0x3FC0 is
  // 16320, shown as 320.
  EXPECT_EQ(EventLogLine(Record(0, 0x3FC0, 0, 2), view),
            "01/01/1970 00:00:00:320  FLOW           0     7    #F7              1.5  1");
  EXPECT_EQ(EventLogLine(Record(0, 12, 2, 3), view), "01/01/1970 00:00:00:012 ??????? ");
  EXPECT_EQ(EventLogExportLine(Record(0, 12, 2, 1), view), "01/01/1970\t00:00:00\t012\tDOOR\t1\t6\t#R6.2\tON\t1\n");
  EXPECT_EQ(EventLogExportLine(Record(0, 12, 2, 3), view), "01/01/1970\t00:00:00\t012\t\n");
}

TEST(EventLogRecords, FourteenLinesFromAPosition) {
  std::vector<EventLogRecord> records;
  for (int i = 0; i < 20; ++i) records.push_back(Record(i, 0, i, 0x5004));
  EventLogView view;
  view.firmwareLevel = 0x30A;
  // The position counts records, two for a scroll step, so step 4 starts at record 8. The 12
  // records left fill the first lines and two blank ones complete the fixed 14.
  const auto lines = EventLogLines(records, 2 * 4, view);
  ASSERT_EQ(lines.size(), 14u);
  for (int j = 0; j < 12; ++j) EXPECT_EQ(lines[j], EventLogLine(records[8 + j], view));
  EXPECT_EQ(lines[12], "");
  EXPECT_EQ(lines[13], "");
  EXPECT_EQ(EventLogLines({}, 0, view), std::vector<std::string>(14));
}

TEST(EventLogRecords, ExportOfMixedLogsMatchesTheGoldenFile) {
  const std::vector<EventLogRecord> records = {
      Record(0, 5, 0, 6, 3, 0x44),           Record(86400 + 3661, 1250, 1234, 0x5004, 1, 0x21),
      Record(1000000000, 7, 0x21, 0x9004, 2, 0xFF), Record(0, 0x3FC0, 0, 0xD004),
      Record(0, 0xFFFF, 0xFFFE, 0xD005)};
  EventLogView view;
  view.firmwareLevel = 0x30A;
  view.sysLogs = {true, "6\tNot used by the export\n"};
  // The process id keeps test runs that share the temporary folder from writing to the same file.
  const auto path = std::filesystem::temp_directory_path() / ("k32-event-logs-" + std::to_string(::getpid()) + ".txt");
  std::vector<std::size_t> progress;
  ASSERT_TRUE(SaveEventLogsAsText(path.string(), records, view, [&](std::size_t i) { progress.push_back(i); }));
  EXPECT_EQ(progress, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  auto read = [](const std::filesystem::path& p) {
    // Binary mode makes the comparison with the golden file cover line endings too.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  };
  EXPECT_EQ(read(path), read(std::filesystem::path(K32_RTUTOOLS_TEST_DATA) / "event-logs-export.txt"));
  std::filesystem::remove(path);
  int error = 0;
  EXPECT_FALSE(SaveEventLogsAsText("/nonexistent-folder/x.txt", records, view, {}, &error));
  EXPECT_EQ(error, ENOENT);
}

}  // namespace
}  // namespace Korvane32
