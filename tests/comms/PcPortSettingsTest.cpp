/*
 * Checks how PC ports are numbered and how the chosen port and its line settings are kept in
 * pcport.cfg. A port list gives each name a number, with TCP at 0; the configurator uses it to
 * write the port as a name and to turn that name back into a number on reading. The file tests run
 * on a temporary folder and a fixed list of ports, so they don't depend on the machine. A file
 * that can't be read gives the all-zero empty settings, while a readable one with missing or
 * unusable values gives defaults for those.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "CommsTestSupport.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "comms/AvailablePcPorts.h"
#include "comms/PcPortConfigurator.h"

using namespace Korvane32;
using commstest::FakePorts;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

namespace {

// Joins number and name in the list's own order, so one comparison covers the numbering, the names
// and the sorting.
std::vector<std::string> Names(const PcPortList& list) {
  std::vector<std::string> names;
  for (const auto& [number, name] : list) names.push_back(std::to_string(number) + " " + name);
  return names;
}

}  // namespace

TEST(AvailablePcPorts, NumbersNamesByTheirDigitsThenByText) {
  // All digits of a name are joined into one number: A1B2 counts as 12 and follows COM11, and
  // SERIAL, having none, comes first. Equal numbers are ordered by text, and a name found twice
  // keeps two entries. The literal "\xE9" "1" is split because the 1 would otherwise be read as
  // part of the hex escape.
  const struct {
    std::vector<std::string> found;
    std::vector<std::string> list;
  } cases[] = {
      {{}, {"0 TCP"}},
      {{"COM10", "COM2", "COM1"}, {"0 TCP", "1 COM1", "2 COM2", "3 COM10"}},
      {{"USB3", "COM3"}, {"0 TCP", "1 COM3", "2 USB3"}},
      {{"COM1", "SERIAL"}, {"0 TCP", "1 SERIAL", "2 COM1"}},
      {{"A1B2", "COM11"}, {"0 TCP", "1 COM11", "2 A1B2"}},
      {{"/dev/ttyUSB10", "/dev/ttyS2", "/dev/ttyUSB1"},
       {"0 TCP", "1 /dev/ttyUSB1", "2 /dev/ttyS2", "3 /dev/ttyUSB10"}},
      {{"COM1x", "COM1"}, {"0 TCP", "1 COM1", "2 COM1x"}},
      {{"COM1", "COM1"}, {"0 TCP", "1 COM1", "2 COM1"}},
      {{"\xE9" "1", "z1"}, {"0 TCP", "1 z1", "2 \xE9" "1"}},  // bytes compare unsigned
  };
  for (const auto& c : cases) EXPECT_EQ(Names(BuildPortList(c.found)), c.list);
}

TEST(AvailablePcPorts, SystemListAlwaysStartsWithTcp) {
  AvailablePcPorts ports;
  const PcPortList list = ports.GetAvailablePorts();
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.begin()->first, 0);
  EXPECT_EQ(list.begin()->second, "TCP");
  // The ports depend on the machine, so just the shape is checked: from 0 up to size - 1, the
  // numbers leave no gap.
  EXPECT_EQ(static_cast<int>(list.rbegin()->first), static_cast<int>(list.size()) - 1);
}

TEST(PcPortsInfo, EmptySettingsAreAllZero) {
  const std::unique_ptr<IPcPortsInfo> empty = std::make_unique<EmptyPcPortsInfo>();
  EXPECT_EQ(empty->GetPort(), 0);
  EXPECT_EQ(empty->GetSpeed(), 0);
  EXPECT_EQ(empty->GetTimeout(), 0);
  EXPECT_EQ(empty->GetRepeat(), 0);
  EXPECT_EQ(empty->GetRetries(), 0);
  EXPECT_EQ(empty->GetAddress(), 0);
  EXPECT_EQ(empty->GetIpAddress(), "");
}

// With COM1 and COM3 as the ports found, the list is 0 TCP, 1 COM1, 2 COM3. The configurator is
// built from the folder's path and the address of `ports`, so it has to be declared after both.
class PcPortFile : public ::testing::Test {
 protected:
  std::unique_ptr<IPcPortsInfo> Read(const std::string& content) {
    WriteFileBytes(folder / "pcport.cfg", content);
    // The reader returns a plain pointer that the caller has to delete, so it goes straight into a
    // unique_ptr.
    return std::unique_ptr<IPcPortsInfo>(configurator.ReadPortConfigFromFile());
  }
  TempFolder folder;
  FakePorts ports{{"COM1", "COM3"}};
  PcPortConfigurator configurator{folder.path().string(), &ports};
};

TEST_F(PcPortFile, DefaultsAreWrittenAsSevenLines) {
  // The arguments end with retries, address and IP address, but the file puts ADDRESS before
  // RETRIES: the 0 here is the retries and 254 the address.
  ASSERT_TRUE(configurator.WritePortConfigToFile(PCPortsInfo(0, 9600, 3, 500, 0, 254, "")));
  EXPECT_EQ(ReadFileBytes(folder / "pcport.cfg"),
            "PORT    :  TCP\r\n"
            "SPEED   :  9600\r\n"
            "TIMEOUT :  3\r\n"
            "REPEAT  :  500\r\n"
            "ADDRESS :  254\r\n"
            "RETRIES :  0\r\n"
            "IP ADDR :  \r\n");
  EXPECT_EQ(configurator.FilePath(), (folder / "pcport.cfg").string());
}

TEST_F(PcPortFile, WrittenSettingsReadBack) {
  // Each value differs from the reader's default, so a line that is lost or not understood can't
  // go unnoticed.
  ASSERT_TRUE(configurator.WritePortConfigToFile(PCPortsInfo(2, 19200, 5, 250, 3, 251, "10.1.2.3")));
  const auto s = std::unique_ptr<IPcPortsInfo>(configurator.ReadPortConfigFromFile());
  ASSERT_TRUE(dynamic_cast<PCPortsInfo*>(s.get()));
  EXPECT_EQ(s->GetPort(), 2);
  EXPECT_EQ(s->GetSpeed(), 19200);
  EXPECT_EQ(s->GetTimeout(), 5);
  EXPECT_EQ(s->GetRepeat(), 250);
  EXPECT_EQ(s->GetRetries(), 3);
  EXPECT_EQ(s->GetAddress(), 251);
  EXPECT_EQ(s->GetIpAddress(), "10.1.2.3");
  EXPECT_NE(ReadFileBytes(folder / "pcport.cfg").find("PORT    :  COM3\r\n"), std::string::npos);
}

TEST_F(PcPortFile, PortMissingFromTheListIsWrittenAsZeroAndReadsAsTcp) {
  // The list ends at 2, so 7 has no name and a bare 0 is written. On reading, "0" is not a listed
  // name either, and the port becomes 0, which is TCP.
  ASSERT_TRUE(configurator.WritePortConfigToFile(PCPortsInfo(7, 9600, 3, 500, 0, 254, "")));
  EXPECT_EQ(ReadFileBytes(folder / "pcport.cfg").substr(0, 14), "PORT    :  0\r\n");
  EXPECT_EQ(std::unique_ptr<IPcPortsInfo>(configurator.ReadPortConfigFromFile())->GetPort(), 0);
}

TEST_F(PcPortFile, MissingFileGivesTheEmptySettings) {
  const auto s = std::unique_ptr<IPcPortsInfo>(configurator.ReadPortConfigFromFile());
  // A missing file gives the empty type, not the defaults; an empty file that exists gives the
  // defaults, as the first row of ReaderEdgeCases shows.
  EXPECT_TRUE(dynamic_cast<EmptyPcPortsInfo*>(s.get()));
}

TEST_F(PcPortFile, FolderNamedLikeTheFileIsUnreadable) {
  std::filesystem::create_directories(folder / "pcport.cfg");
  const auto s = std::unique_ptr<IPcPortsInfo>(configurator.ReadPortConfigFromFile());
  EXPECT_TRUE(dynamic_cast<EmptyPcPortsInfo*>(s.get()));
}

// A FIFO in place of the file (opening it would wait for a writer for ever)
// and a file far beyond any real settings file are refused at once, with a
// message, and the settings stay empty.
TEST_F(PcPortFile, FifoOrHugeFileIsRefusedWithAMessage) {
  const std::filesystem::path path = folder / "pcport.cfg";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter scope(prompter);
  EXPECT_TRUE(dynamic_cast<EmptyPcPortsInfo*>(std::unique_ptr<IPcPortsInfo>(configurator.ReadPortConfigFromFile()).get()));
  // The FIFO has to go first, or the write below would open it and wait for a reader.
  std::filesystem::remove(path);
  WriteFileBytes(path, "PORT : COM3\r\n");
  // The file starts with a valid PORT line, so its size is what gets it refused. uintmax_t is
  // needed because 3 << 30 does not fit in a 32-bit int.
  std::filesystem::resize_file(path, std::uintmax_t{3} << 30);  // sparse
  EXPECT_TRUE(dynamic_cast<EmptyPcPortsInfo*>(std::unique_ptr<IPcPortsInfo>(configurator.ReadPortConfigFromFile()).get()));
  EXPECT_EQ(prompter.Messages(),
            (std::vector<std::string>{"Cannot open " + path.string() + ".\nIt is not a regular file.",
                                      "Cannot open " + path.string() +
                                          ".\nIt is larger than 1 MB, more than a file of this kind can hold."}));
}

TEST_F(PcPortFile, UnwritableFolderFailsAndLogs) {
  commstest::LogCapture log;
  // The folder is not created on writing, so opening the file fails with ENOENT.
  PcPortConfigurator nowhere((folder / "missing").string(), &ports);
  EXPECT_FALSE(nowhere.WritePortConfigToFile(PCPortsInfo(0, 9600, 3, 500, 0, 254, "")));
  EXPECT_TRUE(log.Contains("ERROR", std::string("Error opening PC port file: ") + std::strerror(ENOENT)));
}

TEST_F(PcPortFile, ReaderEdgeCases) {
  const struct {
    const char* content;
    int port, speed, timeout, repeat, retries, address;
    const char* ip;
  } cases[] = {
      {"", 0, 9600, 3, 500, 0, 254, ""},
      {"PORT    :  COM3\n", 2, 9600, 3, 500, 0, 254, ""},
      {"PORT    :  COM9\n", 0, 9600, 3, 500, 0, 254, ""},
      {"PORT    :  0\n", 0, 9600, 3, 500, 0, 254, ""},
      {"SPEED: 19200\n", 0, 9600, 3, 500, 0, 254, ""},  // key "SPEE"
      {"SPEED : 19200\n", 0, 19200, 3, 500, 0, 254, ""},
      {"speed   :  19200\n", 0, 9600, 3, 500, 0, 254, ""},
      {"IP ADDR :   10.0.0.5  \r\n", 0, 9600, 3, 500, 0, 254, "10.0.0.5"},
      {"RETRIES :  2\nRETRIES :  5\n", 0, 9600, 3, 500, 5, 254, ""},
      {"REPEAT  :  -1\n", 0, 9600, 3, -1, 0, 254, ""},
      {"TIMEOUT :  5 s\n", 0, 9600, 5, 500, 0, 254, ""},
      {"TIMEOUT :  +7\n", 0, 9600, 7, 500, 0, 254, ""},
      {"\n# a comment\nADDRESS :  251", 0, 9600, 3, 500, 0, 251, ""},
      {"ADDRESS :  x12\n", 0, 9600, 3, 500, 0, 254, ""},
      {"ADDRESS :  99999999999\n", 0, 9600, 3, 500, 0, 254, ""},
      {"\tTIMEOUT\t :\t9\t\n", 0, 9600, 9, 500, 0, 254, ""},
      {":  7\nUNKNOWN :  1\n", 0, 9600, 3, 500, 0, 254, ""},
      {"IP ADDR :  1.2.3.4\nIP ADDR :  12345678901234567890123456789012\n", 0, 9600, 3, 500, 0,
       254, "1.2.3.4"},
      {"IP ADDR :  1234567890123456789012345678901\n", 0, 9600, 3, 500, 0, 254,
       "1234567890123456789012345678901"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    const auto s = Read(c.content);
    EXPECT_EQ(s->GetPort(), c.port);
    EXPECT_EQ(s->GetSpeed(), c.speed);
    EXPECT_EQ(s->GetTimeout(), c.timeout);
    EXPECT_EQ(s->GetRepeat(), c.repeat);
    EXPECT_EQ(s->GetRetries(), c.retries);
    EXPECT_EQ(s->GetAddress(), c.address);
    EXPECT_EQ(s->GetIpAddress(), c.ip);
  }
}

// 0 means both TCP and a name not in the list, so a caller can't tell the two apart from the
// number alone. Case counts, and the start of a name is not enough.
TEST_F(PcPortFile, PortNameMatchesExactly) {
  EXPECT_EQ(configurator.PortNumberFromName("COM1"), 1);
  EXPECT_EQ(configurator.PortNumberFromName("TCP"), 0);
  EXPECT_EQ(configurator.PortNumberFromName("com1"), 0);
  EXPECT_EQ(configurator.PortNumberFromName("COM"), 0);
}
