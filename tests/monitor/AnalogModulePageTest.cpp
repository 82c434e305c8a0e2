// The analogue module page against the simulated RTU: unipolar and bipolar
// channels, the QO-33 status word, the QA-40 range, firmware and field
// power, and the output entry in percent or hexadecimal.
#include "PageTestSupport.h"
#include "monitor/AnalogModulePage.h"
#include "monitor/PageValues.h"

using namespace Korvane32;
using namespace monitortest;

namespace {

using AnalogPage = PageFixture<AnalogModulePage>;

// On this unipolar module the word 0x8000 is no reading but the fault mark, so the second channel
// keeps its hex text while the word FAULT takes the place of the percentage.
TEST_F(AnalogPage, AnInputChannelShowsPercentHexAndABarAndAFaultInRed) {
  AnalogModulePage& qa = Open(1, 2);
  EXPECT_EQ(qa.Caption(), "Module Slot # 2 : QA-31/34");
  EXPECT_FALSE(qa.FindControl(301)->visible);  // an input module shows none of its buttons
  SetWords(2, {0x4000, 0x8000});
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 80, 312), "50.0");
  EXPECT_EQ(TextAt(Drawn(), 80, 362), "4000");
  // The bar stands on y 280 and grows upwards: 50 % takes 100 pixels, so its top lies at 180.
  EXPECT_EQ(ItemAt(Drawn(), DisplayItem::Kind::kRectangle, 80, 180)->rect, (Rect{80, 180, 110, 280}));
  const auto fault = ItemAt(Drawn(), DisplayItem::Kind::kTextOut, 140, 312);
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->text, "FAULT");
  EXPECT_EQ(fault->colour, qa.red);
  EXPECT_EQ(TextAt(Drawn(), 140, 362), "8000");
  // A faulted channel still has its rectangle, with top and bottom both at 280, so no height is
  // left from an earlier reading.
  EXPECT_EQ(ItemAt(Drawn(), DisplayItem::Kind::kRectangle, 140, 280)->rect, (Rect{140, 280, 170, 280}));
}

// The percentage of channel 1 is the text of button 301 and its hex word that of button 309, eight
// higher. This module has four channels, hence 304 is shown and 305 hidden.
TEST_F(AnalogPage, AnOutputModuleShowsItsValuesOnItsButtons) {
  AnalogModulePage& qo = Open(2, 2);
  EXPECT_EQ(qo.Caption(), "Module Slot # 2 : QO-32");
  EXPECT_TRUE(qo.FindControl(304)->visible);
  EXPECT_FALSE(qo.FindControl(305)->visible);
  SetWords(2, {0x7FFF, 0x8000});
  Tick();
  EXPECT_EQ(qo.ControlText(301), "100.0");
  EXPECT_EQ(qo.ControlText(309), "7fff");
  EXPECT_EQ(qo.ControlText(302), "FAULT");
  // The values stand on the buttons, so nothing may be drawn where an input module puts its
  // percentage.
  EXPECT_FALSE(TextAt(Drawn(), 80, 312));
}

TEST_F(AnalogPage, TheQo33StatusWordShowsOpenOutputs) {
  Open(15, 2);
  // The four channel words come first and the status word fifth. 0x0009 is binary 1001, so the
  // outer two channels are open and the middle two are not.
  SetWords(2, {0, 0, 0, 0, 0x0009});
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 80, 30), "Open");   // Ch.01: bit 3
  EXPECT_EQ(TextAt(Drawn(), 260, 30), "Open");  // Ch.04: bit 0
  EXPECT_EQ(TextAt(Drawn(), 140, 30), "");
}

// One pair of range words and the text expected for it.
struct RangeCase {
  std::uint16_t range, subRange;
  const char* text;
};

class Qa40Ranges : public testing::TestWithParam<RangeCase> {};

TEST_P(Qa40Ranges, NameTheMeasuringRange) {
  EXPECT_EQ(Qa40RangeText(GetParam().range, GetParam().subRange), GetParam().text);
}

// The sub-range decides the text under range 1, where 0 is invalid; range 0 with sub-range 3 and
// range 3 with sub-range 0 still name a range. 0xFFF2 reads as range 2, so the high bits of the
// range word must be ignored.
INSTANTIATE_TEST_SUITE_P(Words, Qa40Ranges,
                         testing::Values(RangeCase{0, 3, "+/-40mA (10V)"}, RangeCase{1, 0, "Invalid"},
                                         RangeCase{1, 1, "+/-20mA (5V)"}, RangeCase{1, 2, "0-20mA (5V)"},
                                         RangeCase{1, 3, "4-20mA (5V)"}, RangeCase{0xFFF2, 1, "+/-10mA (2.5V)"},
                                         RangeCase{3, 0, "+/-5mA (1.25V)"}));

// Here 0x8000 is a true reading, the most negative one, and not a fault as on the unipolar
// modules.
TEST_F(AnalogPage, BipolarChannelsFlagsRangeFirmwareAndFieldPower) {
  AnalogModulePage& qa = Open(19, 2);
  EXPECT_EQ(qa.Caption(), "Module Slot # 2 : QA-40 (8-Channel/4-Range Bipolar Inputs)");
  // Counting from 0, words 0 to 7 are the channels, 9 the sub-range (3) and 10 the range (1),
  // which together give 4-20mA. Word 11 holds the over and under range flags, the high byte of
  // word 12 the firmware number 7, and word 13 the field power.
  SetWords(2, {0x8000, 0x0100, 0x4000, 0, 0, 0, 0, 0, 0, 3, 1, 0x0102, 0x0700, 0x0000});
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 80, 318), "-100.00");
  // Zero lies at y 180 on this page. A negative bar hangs down from it, 100 pixels for -100 %, and
  // a positive one rises, so 50 % reaches up to 130.
  EXPECT_EQ(ItemAt(Drawn(), DisplayItem::Kind::kRectangle, 80, 180)->rect, (Rect{80, 180, 110, 280}));
  // 0x0100 is 256 of 32768, or 0.78 %, padded to six characters. At 100 pixels for full scale that
  // is less than one pixel.
  EXPECT_EQ(TextAt(Drawn(), 140, 318), "  0.78");
  EXPECT_FALSE(ItemAt(Drawn(), DisplayItem::Kind::kRectangle, 140, 180));  // no bar
  EXPECT_EQ(ItemAt(Drawn(), DisplayItem::Kind::kRectangle, 200, 130)->rect, (Rect{200, 130, 230, 180}));
  EXPECT_EQ(TextAt(Drawn(), 88, 335), "OR");   // word 11 high byte bit 0: channel 1 over range
  EXPECT_EQ(TextAt(Drawn(), 148, 335), "UR");  // low byte bit 1: channel 2 under range
  EXPECT_EQ(TextAt(Drawn(), 208, 335), "");
  EXPECT_EQ(TextAt(Drawn(), 185, 362), "4-20mA (5V)");
  EXPECT_EQ(TextAt(Drawn(), 140, 380), "7");
  EXPECT_EQ(TextAt(Drawn(), 340, 380), "Field Power Off");

  // Word 13 is 0 as before, yet no power text may appear: with 0x4741 in word 12 the page shows
  // firmware 3 and leaves the field power out.
  SetWords(2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x4741, 0});
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 140, 380), "3");
  EXPECT_FALSE(TextAt(Drawn(), 340, 380));  // no field power check
}

// An entry as typed and the output word it gives; an empty value means the entry is refused.
struct PercentCase {
  const char* text;
  std::optional<std::uint16_t> value;
};

class PercentEntries : public testing::TestWithParam<PercentCase> {};

// Full scale is 0x7FFF and the fraction is cut off, not rounded: 50 % is 16383.5 and gives 0x3FFF,
// 25.5 % is 8355.6 and gives 8355. Spaces around the number and an exponent are accepted.
TEST_P(PercentEntries, ScaleToTheOutputWordOrAreRefused) {
  EXPECT_EQ(PercentEntryValue(GetParam().text).value, GetParam().value) << '"' << GetParam().text << '"';
}

// The whole text is the percentage: a number with anything after it, or a
// text that is no number at all (an empty one too), is refused, never sent
// as 0 or as the number it starts with.
INSTANTIATE_TEST_SUITE_P(Texts, PercentEntries,
                         testing::Values(PercentCase{"50", 0x3FFF}, PercentCase{"100", 0x7FFF},
                                         PercentCase{"", std::nullopt}, PercentCase{"  25.5 ", 8355},
                                         PercentCase{"+1e1", 3276}, PercentCase{"0", 0},
                                         PercentCase{"  25.5abc", std::nullopt},
                                         PercentCase{"abc", std::nullopt}, PercentCase{"25,5", std::nullopt},
                                         PercentCase{"3 4", std::nullopt}, PercentCase{"nan", std::nullopt},
                                         PercentCase{"150", std::nullopt}, PercentCase{"-10", std::nullopt},
                                         PercentCase{"100.01", std::nullopt}));

// The output word the simulated RTU receives for a text typed in hex or in
// percent, or the message and nothing sent.
TEST_F(AnalogPage, AnOutputIsTheValueTypedOrNothing) {
  const std::string hexRange = "Enter a hexadecimal number from 0 to FFFF.";
  struct Case {
    int command;  // 316: channel 8 in hex, 303: channel 3 in percent
    const char* text;
    // Empty when the entry must be refused; the message below is compared in that case alone.
    std::optional<std::uint16_t> word;
    std::string message;
  } cases[] = {
      {316, "FFFF", 0xFFFF, {}},
      {316, " 7f ", 0x007F, {}},
      {316, "0", 0, {}},
      {316, "10000", std::nullopt, "Out of range. " + hexRange},
      {316, "12345", std::nullopt, "Out of range. " + hexRange},
      {316, "ABCDE", std::nullopt, "Out of range. " + hexRange},
      {316, "0x12", std::nullopt, "Not a hexadecimal number. " + hexRange},
      {316, "12zz", std::nullopt, "Not a hexadecimal number. " + hexRange},
      {316, "1,5", std::nullopt, "Not a hexadecimal number. " + hexRange},
      {316, "-1", std::nullopt, "Not a hexadecimal number. " + hexRange},
      {316, "zz", std::nullopt, "Not a hexadecimal number. " + hexRange},
      {316, "", std::nullopt, "Not a hexadecimal number. " + hexRange},
      {303, "100", 0x7FFF, {}},
      {303, "100.01", std::nullopt, kPercentOutOfRangeText},
      {303, "abc", std::nullopt, std::string("Not a number. ") + kPercentOutOfRangeText},
      {303, "", std::nullopt, std::string("Not a number. ") + kPercentOutOfRangeText},
  };
  AnalogModulePage& qo = Open(18, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.command) + " \"" + c.text + '"');
    // The sent frames and the messages pile up over the whole loop, so each case is judged by what
    // it adds to these counts.
    const std::size_t sent = SentData(20).size();
    const std::size_t messages = prompter.Messages().size();
    prompter.AnswerText(c.text);
    // A refused entry brings up a message box after the text question, so its answer is queued
    // second. An accepted entry shows no message and gets no spare answer, which could otherwise
    // be taken by the next case.
    if (!c.word) prompter.Answer(platform::IDOK);
    qo.Command(c.command);
    if (!c.word) {
      EXPECT_EQ(SentData(20).size(), sent);
      ASSERT_EQ(prompter.Messages().size(), messages + 1);
      EXPECT_EQ(prompter.Messages().back(), c.message);
      continue;
    }
    ASSERT_EQ(SentData(20).size(), sent + 1);
    // Slot 3 starts at (3 - 1) x 16 = 32, and the channel counts from 0: channel 8 is 32 + 7 =
    // 0x27, channel 3 is 32 + 2 = 0x22.
    const std::uint8_t address = c.command == 316 ? 0x27 : 0x22;
    // The word travels high byte first, so " 7f " ends in 00 7F.
    EXPECT_EQ(SentData(20).back(), (rtusim::Bytes{1, 0x00, address, static_cast<std::uint8_t>(*c.word >> 8),
                                                  static_cast<std::uint8_t>(*c.word)}));
  }
}

TEST_F(AnalogPage, APercentEntryWritesTheChannelsOwnRegister) {
  AnalogModulePage& qo = Open(18, 3);
  prompter.AnswerText("50");
  qo.Command(303);
  ASSERT_EQ(SentData(20).size(), 1u);
  EXPECT_EQ(SentData(20)[0], (rtusim::Bytes{1, 0x00, 0x22, 0x3F, 0xFF}));  // (3 - 1) x 16 + 2
  const auto question = prompter.Questions().at(0);
  EXPECT_EQ(question.caption, "Analog Output");
  EXPECT_EQ(question.text, "New value in percentage:");

  prompter.AnswerText("1234");
  // The same digits on a hex button are read in base 16: 1234 goes out as 12 34, not as the
  // decimal number.
  qo.Command(316);
  EXPECT_EQ(SentData(20).at(1), (rtusim::Bytes{1, 0x00, 0x27, 0x12, 0x34}));
}

TEST_F(AnalogPage, OutOfRangePercentagesCancelsAndLowAccessSendNothing) {
  AnalogModulePage& qo = Open(18, 3);
  // The answers are used up in order: two refused percentages, each followed by the OK for its
  // message, then a cancelled hex entry. The cancel adds no message, so two are expected.
  prompter.AnswerText("150").Answer(platform::IDOK).AnswerText("-10").Answer(platform::IDOK).Cancel();
  qo.Command(301);
  qo.Command(301);
  qo.Command(309);
  EXPECT_TRUE(Sent(20).empty());
  EXPECT_EQ(prompter.Messages(), (std::vector<std::string>{kPercentOutOfRangeText, kPercentOutOfRangeText}));

  security.level = 2;
  prompter.AnswerText("50");
  qo.Command(301);
  EXPECT_TRUE(Sent(20).empty());
  EXPECT_EQ(prompter.Messages().back(), "Access not allowed.");

  AnalogModulePage& qa = Open(1, 3);
  security.level = 0;
  qa.Command(301);  // an input module's buttons do nothing
  // The first three commands ask five times, messages included, and the refused access adds two
  // more. The total stays at seven, so the input module asked nothing.
  EXPECT_EQ(prompter.Questions().size(), 7u);
}

TEST_F(AnalogPage, FailureAndAbsence) {
  AnalogModulePage& qa = Open(17, 3);
  // The status request that clears the first poll's number answers, the poll not.
  link.sim.QueuePlans({{{rtusim::Step::kReply}}, rtusim::kSilence});
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 180, 30), "COMMS FAILURE");
  // The slot table is indexed by the slot number itself, so entry 3 is the module opened above.
  // The next poll gets an answer, and the absence text replaces the failure text at the same
  // place.
  link.sim.WithState([](rtusim::RtuState& s) { s.monitor.moduleSlots[3] = {false, {}}; });
  Tick();
  const auto absent = ItemAt(Drawn(), DisplayItem::Kind::kText, 180, 30);
  ASSERT_TRUE(absent);
  EXPECT_EQ(absent->text, "Module not in the slot");
  EXPECT_EQ(absent->colour, qa.white);
}

// The page is built without the fixture and never polled, since the axes belong to the static
// display. Channels stand 60 pixels apart from x 80: the fourth starts at 260, within 310, while
// an eighth would start at 500 and needs the axis to 560.
TEST(AnalogPageAxes, ShortAxisForFourChannelsLongForEight) {
  korvaneV2Comms comms;
  LinkPoller poller(comms);
  FakePollTimer timer;
  for (const auto& [type, end] : {std::pair{2, 310}, {17, 310}, {15, 310}, {1, 560}, {18, 560}, {19, 560}}) {
    AnalogModulePage page(poller, timer, {nullptr, 1, 32, static_cast<std::uint8_t>(type), 0}, kFace);
    const DisplayList axes = page.StaticDisplay();
    EXPECT_EQ(axes.front().rect.right, end) << type;
    EXPECT_EQ(axes.front().penWidth, 2);
  }
}

}  // namespace
