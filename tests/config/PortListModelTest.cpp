// The port list's lines and what a port dialog's OK does to the work tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/PortConfigModel.h"
#include "config/PortListModel.h"
#include "config/tables/PortTables.h"

using namespace Korvane32;

namespace {

// The line the fixed-pitch measure (7 pixels a character) gives: columns at
// 100, 170, 265, 340 and 470 pixels fall on characters 15, 25, 38, 49 and 68.
std::string Columns(const std::vector<std::string>& fields) {
  constexpr std::size_t kStarts[] = {0, 15, 25, 38, 49, 68};
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (line.size() < kStarts[i]) line.append(kStarts[i] - line.size(), ' ');
    line += fields[i];
  }
  return line;
}

PortRecord Port(std::uint8_t module, std::uint8_t slot, std::uint8_t type, std::uint32_t speed, std::uint8_t protocol,
                std::uint8_t o1, std::uint8_t o3, std::uint8_t level) {
  PortRecord record;
  record.moduleCode = module;
  record.slot = slot;
  record.portType = type;
  record.baudRate = speed;
  record.protocol = protocol;
  record.protocolOptions[0] = o1;
  record.protocolOptions[2] = o3;
  record.securityLevel = level;
  return record;
}

TEST(PortListLine, ColumnsForEachKindOfPort) {
  const struct {
    PortRecord record;
    std::string line;
  } cases[] = {
      {Port(123, 5, kPortTypeRs485, 19200, 0, 2, 1, 4),
       Columns({"HB-x P2", " 5", "RS485", "19200", "Mbus slave, V2", "  Level 4"})},
      {Port(30, 0, kPortTypeRs232, 9600, 0, 1, 0, 0),
       Columns({"VK-x P1", " 0", "RS232", "9600", "Vela 2", "  Level 0 (Unlimited)"})},
      // Ethernet has no speed; an unusual speed is not shown.
      {Port(59, 12, kPortTypeEther, 9600, 38, 1, 0, 5),
       Columns({"HB-x P1", "12", "Ethernet", "  N/A", "DNP-3 SCADA", "  Level 5 (No access)"})},
      {Port(59, 3, kPortTypeRs232, 14400, 3, 0, 0, 3), Columns({"HB-x P1", " 3", "RS232", "N/A", "?????", "  Level 3"})},
      // In use without a module; a type code without a name.
      {Port(0, 1, 19, 300, 0, 1, 0, 1), Columns({"NONE   ", " 1", "NONE", "300", "Vela 2", "  Level 1"})},
  };
  for (const auto& c : cases) EXPECT_EQ(PortListModel::FormatPortLine(c.record, FixedPitchWidth), c.line);
}

TEST(PortListLine, TheCaptionsStartWhereTheLinesFieldsStartAccessOverTheLevel) {
  EXPECT_EQ(PortListModel::LineCaptions(FixedPitchWidth),
            Columns({"Module", "Slot", "Type", "Baud", "Protocol", "  Access"}));
}

// Each column starts at the first stop past the widest field before it and
// a blank; rows of fewer fields leave the later columns to the others.
TEST(PortListLine, ColumnsOfRowsStartAtTheFirstStopPastTheWidestFieldBeforeThem) {
  const struct {
    std::vector<std::vector<std::string>> rows;
    std::vector<int> columns;
  } cases[] = {
      {{}, {}},
      {{{"Port"}}, {0}},
      // 7 pixels a character and a blank of 7, stops every 56.
      {{{" Port", "Module", "Slot"}, {" 1 ", "VK-x P1 ", "0 "}}, {0, 56, 168}},
      {{{"123456", "x"}}, {0, 56}},
      // Padded, the field may reach the stop: the column moves to the next.
      {{{"1234567", "x"}}, {0, 112}},
      {{{"Port", "A module name far too long", "Slot"}, {"1", "x"}}, {0, 56, 280}},
  };
  for (const auto& c : cases) EXPECT_EQ(PortListModel::ColumnsOf(FixedPitchWidth, c.rows, 56), c.columns);
}

TEST(PortListLine, UnusedPortIsOneBlankWhateverItHolds) {
  PortRecord record = Port(123, 5, kPortTypeRs485, 19200, 0, 2, 1, 4);
  record.portType = kPortUnused;
  EXPECT_EQ(PortListModel::FormatPortLine(record, FixedPitchWidth), " ");
}

TEST(PortListLine, OverlongFieldsPushTheNextColumnsAndTheAccessTextIsNeverCut) {
  // A wide font: every column is reached late, so each field follows the last.
  const TextMeasure wide = [](std::string_view text) { return static_cast<int>(text.size()) * 40; };
  const std::string line = PortListModel::FormatPortLine(Port(89, 7, kPortTypeLine2Hot, 115200, 2, 2, 1, 5), wide);
  EXPECT_EQ(line, std::string("WE-32 P2 7Line-2 HOT115200Mbus init&resp, V2  Level 5 (No access)"));
  // Narrow blanks make a long line; its last column still ends it in full.
  const TextMeasure narrow = [](std::string_view text) { return static_cast<int>(text.size()); };
  const std::string padded = PortListModel::FormatPortLine(Port(89, 7, kPortTypeLine2Hot, 115200, 2, 2, 1, 5), narrow);
  EXPECT_EQ(padded.size(), 470u + std::string("  Level 5 (No access)").size());
  EXPECT_TRUE(padded.ends_with("  Level 5 (No access)"));
}

TEST(PortListLine, PaddingNeverLoopsOnAMeasureThatIgnoresBlanks) {
  const TextMeasure flat = [](std::string_view) { return 3; };
  EXPECT_EQ(PortListModel::PadToWidth(flat, "x", 100).size(), 100u);
}

// Padding gives the blanks that adding one at a time until the line reaches
// the width gives, in fonts whose blanks are wide, narrow or of a fraction of
// a pixel (widths rounded as a font's are), also where the guess from a
// blank's width is off.
TEST(PortListLine, PaddingGivesTheFewestBlanksThatReachTheWidth) {
  const auto oneAtATime = [](const TextMeasure& measure, std::string line, int width) {
    std::string blanks;
    while (measure(line) < width && blanks.size() < static_cast<std::size_t>(width)) {
      line += ' ';
      blanks += ' ';
    }
    return blanks;
  };
  // Widths in tenths of a pixel, rounded: letters `letter`, blanks `blank`,
  // and `kern` off every pair of a letter and a blank.
  const auto font = [](int letter, int blank, int kern) -> TextMeasure {
    return [=](std::string_view text) {
      long tenths = 0;
      for (std::size_t i = 0; i < text.size(); ++i) {
        tenths += text[i] == ' ' ? blank : letter;
        if (i > 0 && (text[i] == ' ') != (text[i - 1] == ' ')) tenths -= kern;
      }
      return static_cast<int>((tenths + 5) / 10);
    };
  };
  const struct {
    const char* name;
    TextMeasure measure;
  } fonts[] = {
      {"fixed pitch", FixedPitchWidth},
      {"narrow blanks", font(72, 26, 0)},
      {"fractional blanks", font(66, 33, 0)},
      {"kerned", font(70, 31, 4)},
      {"wide blanks", font(40, 90, 0)},
      {"blanks of no width", font(70, 0, 0)},
  };
  for (const auto& f : fonts)
    for (const std::string line : {"", "x", "VK-x P1 ", "Direct via Port 12", "  Level 5 (No access)"})
      for (int width : {-5, 0, 1, 7, 56, 99, 100, 101, 280, 470})
        EXPECT_EQ(PortListModel::PadToWidth(f.measure, line, width).size(), oneAtATime(f.measure, line, width).size())
            << f.name << ", '" << line << "' to " << width;
}

class PortList : public testing::Test {
 protected:
  PortList() {
    for (int n = 0; n < kPortCount; ++n) {
      work.ports[n].portType = kPortUnused;
      FreeSideRecords(work, n);
    }
  }
  PortWorkTables work;
};

TEST_F(PortList, LinesAreFormattedFromTheWorkTablesAtTheStart) {
  work.ports[2] = Port(123, 5, kPortTypeRs485, 19200, 0, 2, 1, 4);
  PortListModel model(work);
  EXPECT_EQ(model.Text(PortListModel::kFirstLine), " ");
  EXPECT_EQ(model.Text(PortListModel::kFirstLine + 2), PortListModel::FormatPortLine(work.ports[2], FixedPitchWidth));
  EXPECT_EQ(model.At(PortListModel::kFirstPortButton + 15).text, "16");
}

TEST_F(PortList, ChoosingNoModuleFreesThePortsSideRecordsAndReformatsItsLine) {
  work.ports[2] = Port(123, 5, kPortTypePstn, 9600, 0, 1, 0, 0);
  work.modem[2].port = 2;
  work.tmr[2].port = 2;
  work.ethernet[2].port = 2;
  work.modem[3].port = 3;  // another port's record stays
  PortListModel model(work);
  auto port = model.OpenPort(2);
  port->Select(PortConfigModel::kModule, 0);  // "NONE"
  ASSERT_FALSE(port->Ok());
  model.PortAccepted(2);
  EXPECT_EQ(work.ports[2].portType, kPortUnused);
  EXPECT_EQ(work.modem[2].port, kSideRecordUnused);
  EXPECT_EQ(work.tmr[2].port, kSideRecordUnused);
  EXPECT_EQ(work.ethernet[2].port, kSideRecordUnused);
  EXPECT_EQ(work.modem[3].port, 3);
  EXPECT_EQ(model.Text(PortListModel::kFirstLine + 2), " ");
}

TEST_F(PortList, OpenPortLoadsTheRecordOfThatPort) {
  work.ports[4] = Port(187, 9, kPortTypeRs422, 38400, 57, 1, 0, 2);
  work.ports[4].protocolOptions[1] = 3;
  PortListModel model(work);
  auto port = model.OpenPort(4);
  EXPECT_EQ(port->PortNumber(), 5);
  EXPECT_EQ(port->Text(PortConfigModel::kPort), "5");
  EXPECT_EQ(port->SelectedItem(PortConfigModel::kModule), "HB-x P3");
  EXPECT_EQ(port->Text(PortConfigModel::kSlot), "9");
  EXPECT_EQ(port->SelectedItem(PortConfigModel::kType), "RS-422");
  EXPECT_EQ(port->SelectedItem(PortConfigModel::kBaud), " 38400");
  EXPECT_EQ(port->SelectedItem(PortConfigModel::kProtocol), "User-Defined");
  EXPECT_EQ(port->SelectedItem(PortConfigModel::kFrameFormat), "7 None 1");
  EXPECT_EQ(port->SelectedItem(PortConfigModel::kSecurity), "Level 2");
}

}  // namespace
