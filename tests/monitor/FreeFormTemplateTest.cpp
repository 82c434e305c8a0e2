// Free-form templates: markers and columns of part 1 (line ends counted,
// markers in either case), the field lines of part 2, the register items a
// page asks for, the value formats and the formats refused; and a loop of
// random and mutated templates that must read, page and format within
// their bounds.
#include <gtest/gtest.h>

#include <cmath>

#include <random>

#include "ScopedLocale.h"
#include "monitor/FreeFormFormat.h"
#include "monitor/FreeFormTemplate.h"

using namespace Korvane32;

namespace {

// The array is indexed by the field number itself, with no shift and no range check, so a caller
// passes a number as written after the percent sign.
const FreeFormField& Field(const FreeFormTemplate& form, int n) { return form.fields[static_cast<std::size_t>(n)]; }

// isFloat keeps its default here, which sends the value down the integer path of FormatFieldValue.
// The 64-bit argument lets a case hold 0xFFFFFFFF as 4294967295 before a format narrows it.
FieldRaw Integer(std::int64_t value) {
  FieldRaw raw;
  raw.integer = value;
  return raw;
}

// The float path needs both steps: the flag tells the formatter to read real rather than integer.
FieldRaw Real(double value) {
  FieldRaw raw;
  raw.isFloat = true;
  raw.real = value;
  return raw;
}

// Fills just the members that RawFieldValue is tested on. The meaning of sub1 and sub2 depends on
// the kind: for a register bit sub1 is the bit number, for module info sub2 chooses the byte.
PARAMETER Param(std::uint8_t kind, std::uint8_t sub1 = 0, std::uint8_t sub2 = 0) {
  PARAMETER p;
  p.kind = kind;
  p.sub1 = sub1;
  p.sub2 = sub2;
  return p;
}

}  // namespace

TEST(FreeFormTemplate, MarkersTakeThePageAndColumnOfTheirPercentSign) {
  // Columns count characters from the start of the page, line ends included. The first line is 13
  // characters plus CR and LF, so the second starts at 15 and its %2 falls at 20. The count
  // restarts after the whole line that holds the page end. On page 1 the lone line feed is column
  // 0, which puts %3 at 3; the second line starts at 9, and %999 follows five characters and a
  // blank, at 15.
  const std::string bytes =
      "Pump %1 speed\r\n"        // field 1 at column 5
      "x%%7 %2\r\n"             // "%%" is text, so %7 is not a marker; field 2 at 20
      "%n rest of the line\r\n"  // a lowercase page end
      "\n  %3%4\r\n"             // page 1: field 3 at 3, field 4 at 5
      "%1000 %999\r\n"           // field 1000 ignored, its characters counted
      "%v 1 #R1\r\n"             // part 2 starts on the marker's own line
      "2 #R2\r\n3 #R3\r\n4 #R4\r\n999 #R9\r\n";
  const FreeFormTemplate form = ReadTemplate(bytes, nullptr);
  EXPECT_EQ(form.pageBreaks, 1);
  // Field 1000 has a marker but must not raise the highest field, since field numbers stop at 999.
  EXPECT_EQ(form.maxField, 999);
  // Field number, page and column. Pages count from 0.
  const std::tuple<int, int, int> expected[] = {{1, 0, 5}, {2, 0, 20}, {3, 1, 3}, {4, 1, 5}, {999, 1, 15}};
  for (const auto& [n, page, column] : expected) {
    EXPECT_EQ(Field(form, n).page, page) << n;
    EXPECT_EQ(Field(form, n).column, column) << n;
    // For field 1 this also proves that the rest of the "%v" line is read as a field line; were it
    // skipped, the field would have no parameter.
    EXPECT_EQ(Field(form, n).parameter.kind, kParamRegister) << n;
  }
  // Page -1 is the mark of a field without a marker on any page.
  EXPECT_EQ(Field(form, 7).page, -1);
  // The page text is returned raw: line ends and "%%" stay as written, while the line with the
  // page end belongs to neither page.
  EXPECT_EQ(TemplatePageText(bytes, 0), "Pump %1 speed\r\nx%%7 %2\r\n");
  EXPECT_EQ(TemplatePageText(bytes, 1), "\n  %3%4\r\n%1000 %999\r\n");
  // A page past the last one gives an empty text, not an error.
  EXPECT_EQ(TemplatePageText(bytes, 2), "");
}

TEST(FreeFormTemplate, LowerAndUpperCaseMarkersSplitPagesAlike) {
  // The two texts differ in the case of the page markers and of the register letter, so a reader
  // that folds case for one but not the other fails here.
  const std::string upper = "a %1\r\n%N\r\nb %2\r\n%V\r\n1 #R1\r\n2 #R2\r\n";
  const std::string lower = "a %1\r\n%n\r\nb %2\r\n%v\r\n1 #r1\r\n2 #r2\r\n";
  const FreeFormTemplate a = ReadTemplate(upper, nullptr);
  const FreeFormTemplate b = ReadTemplate(lower, nullptr);
  EXPECT_EQ(a.pageBreaks, b.pageBreaks);
  for (int n : {1, 2}) {
    EXPECT_EQ(Field(a, n).page, Field(b, n).page);
    EXPECT_EQ(Field(a, n).column, Field(b, n).column);
    EXPECT_EQ(int{Field(a, n).parameter.value}, int{Field(b, n).parameter.value});
  }
  // The page text has its own search for markers in the bytes, so the lowercase form is checked
  // for it separately.
  EXPECT_EQ(TemplatePageText(lower, 1), "b %2\r\n");
}

TEST(FreeFormTemplate, FieldLinesAndWhatEndsTheirReading) {
  // The reader takes a number, a parameter, a format and the remaining text from a line. A line
  // without digits is passed over, words before the number are skipped, and number 0 stops the
  // reading. What stands after that stop must have no effect.
  const std::string bytes =
      "%1 %2 %3 %4 %5 %6 %7\r\n%V\r\n"
      "no digits here\r\n"
      "field 1 #R10 %5d rest of the text that runs well past thirty-one characters\r\n"
      "2 #R11\r\n"
      "3 #R12 %d\r\n"
      "3 #R13 %x\r\n"          // a later line replaces the earlier one
      "4 NOSUCHNAME %d\r\n"    // refused by the parameter reader
      "5 #R14 %d%d\r\n"        // two conversions
      "6 #R15 %n\r\n"          // %n
      "7 #R16 %-10.3fxyz\r\n"  // only the first 7 characters: "%-10.3f"
      "8 #R17 %d\r\n"          // no marker for 8: not used, but counted in maxField
      "0 #R1\r\n"              // ends the template
      "1 #R2\r\n";
  const FreeFormTemplate form = ReadTemplate(bytes, nullptr);
  // Field 8 has a line but no marker, so the highest number comes from part 2 here and not from
  // the seven markers.
  EXPECT_EQ(form.maxField, 8);
  // Register values count from 0, so #R10 is stored as 9. A value of 1 would mean that the line
  // after the "0" line had been read as well.
  EXPECT_EQ(int{Field(form, 1).parameter.value}, 9);
  EXPECT_EQ(Field(form, 1).format, "%5d");
  // The text is cut at exactly 31 characters, which here happens to end on a whole word.
  EXPECT_EQ(Field(form, 1).text, "rest of the text that runs well");
  EXPECT_EQ(Field(form, 2).parameter.kind, kParamRegister);
  EXPECT_EQ(Field(form, 2).format, "");
  EXPECT_EQ(Field(form, 2).text, "");
  // The value 12 stands for #R13: the second line for field 3 replaced the parameter along with
  // the format.
  EXPECT_EQ(int{Field(form, 3).parameter.value}, 12);
  EXPECT_EQ(Field(form, 3).format, "%x");
  EXPECT_EQ(Field(form, 4).parameter.kind, 0);
  // A refused format costs the field its parameter too, so kind 0 covers both an unreadable
  // parameter and a format that must not reach the formatter.
  EXPECT_EQ(Field(form, 5).parameter.kind, 0);
  EXPECT_EQ(Field(form, 6).parameter.kind, 0);
  EXPECT_EQ(Field(form, 7).format, "%-10.3f");
  // The characters cut from an overlong format are dropped; "xyz" does not become the field's
  // text.
  EXPECT_EQ(Field(form, 7).text, "");
}

TEST(FreeFormTemplate, TheFormatsAUserMayWrite) {
  // A template is user input and its format goes to printf-style formatting with one value, so one
  // conversion at most may pass. "%d%%" is allowed because "%%" prints a percent sign and takes no
  // argument. "%*d" would take a second argument for its width, "%n" would write through a
  // pointer, and "%6.1sx%d" hides a second conversion behind a permitted one.
  const std::pair<const char*, bool> cases[] = {
      {"%d", true},    {"%5.1f", true},  {"%-4x", true},    {"%ld", true},     {"%d%%", true},
      {"V=%d", true},  {"%a", true},     {"%bits", true},   {"%6.1s", true},   {"%6.1S", true},
      {"", true},      {"text", true},   {"%c", true},      {"%d%d", false},   {"%n", false},
      {"%*d", false},  {"%100d", false}, {"%.100f", false}, {"%s", true},      {"%p", false},
      {"%q", false},   {"%", false},     {"%5", false},     {"%lld", false},   {"%6.1sx%d", false},
  };
  for (const auto& [format, allowed] : cases) EXPECT_EQ(IsAllowedFieldFormat(format), allowed) << format;
}

TEST(FreeFormTemplate, ValuesAsTheirFormatsShowThem) {
  struct Case {
    const char* format;
    const char* text;
    FieldRaw raw;
    const char* shown;
  };
  // "%s" scales 0 to 32767 onto the two limits in the text, "%S" scales 0 to 65535. For "-5 5" the
  // raw 16383 gives -5 + 10 * 16383 / 32767, about -0.00015, which prints as -0.0. "%a" takes the
  // quoted name at the value's index and shows nothing past the last name, while a negative value
  // under "%b" takes the first name. A float under an integer or name format is truncated first:
  // 2.75 shows 2, 1e30 stops at the largest int, and no-number counts as 0.
  const Case cases[] = {
      {"%d", "", Integer(1234), "1234"},
      {"%5d", "", Integer(7), "    7"},
      {"%x", "", Integer(255), "ff"},
      {"%d%%", "", Integer(50), "50%"},
      {"%d", "", Integer(0xFFFFFFFF), "-1"},          // a 32-bit value printed as an int
      {"%6.1s", "0 10", Integer(32767), "  10.0"},
      {"%6.1s", "0 10", Integer(0), "   0.0"},
      {"%6.1s", "-5 5", Integer(16383), "  -0.0"},
      {"%.2S", "L=0.5 H=1.5", Integer(65535), "1.50"},
      {"%a", "\"OFF\" \"ON\"", Integer(0), "OFF"},
      {"%a", "\"OFF\" \"ON\"", Integer(1), "ON"},
      {"%a", "\"OFF\" \"ON\"", Integer(2), ""},
      {"%b", "\"LOW\" \"MID\" \"HIGH\"", Integer(-3), "LOW"},
      {"%a", "\"A VERY LONG NAME INDEED\"", Integer(0), "A VERY LONG NAM"},
      {"%5.2f", "", Real(3.14159), " 3.14"},
      {"%d", "", Real(2.75), "2"},
      {"%d", "", Real(1e30), "2147483647"},
      {"%a", "\"OFF\" \"ON\"", Real(1.5), "ON"},
      {"%a", "\"OFF\" \"ON\"", Real(std::nan("")), "OFF"},  // a float register holding no number
      {"%20.15f", "", Real(1.0), "   1.0000000000"},  // cut to 15 characters
      {"", "", Integer(5), ""},
      {"%d%d", "", Integer(5), ""},  // refused formats show nothing
  };
  // The format is the failure message, since several cases share a text and the line number is the
  // same for them.
  for (const Case& c : cases) EXPECT_EQ(FormatFieldValue(c.format, c.text, c.raw), c.shown) << c.format;
}

// A template's scale limits are read with a point as the decimal mark under
// every desktop language (the C library would read "0.6" as 0 under German).
TEST(FreeFormTemplate, ScaleLimitsReadAlikeUnderAGermanLocale) {
  // The object must stay alive through the calls below, because the locale is meant to hold for
  // its scope.
  testsupport::ScopedGermanLocale german;
  // Without the locale the test would pass under the default one and prove nothing, so it is
  // skipped.
  if (!german.Missing().empty()) GTEST_SKIP() << "no German locale: " << german.Missing();
  // Raw 0 shows the lower limit itself. 0.6 rounds to 1, whereas a limit cut at the point would be
  // 0 and show 0.
  EXPECT_EQ(FormatFieldValue("%.0S", "0.6 9", Integer(0)), "1");
  // Full scale shows the upper limit: 2.6 rounds to 3, and a limit cut to 2 would show 2. The
  // letters and equals signs around the numbers are passed over.
  EXPECT_EQ(FormatFieldValue("%.0S", "L=-0.6 H=2.6", Integer(65535)), "3");
  // The limit is read as 1.5 and the second point ends it. Rounding gives 2, so a limit of 1 would
  // be noticed.
  EXPECT_EQ(FormatFieldValue("%.0S", "L=1.5.9 H=7", Integer(0)), "2");  // the number a run starts with, as ever
}

TEST(FreeFormTemplate, RawValuesByParameterKind) {
  // The bit number counts from 0 at the low end: 0x0008 has bit 3 set, and bit 2 of the same word
  // gives 0.
  EXPECT_EQ(RawFieldValue(Param(kParamRegisterBit, 3), 0x0008, 0).integer, 1);
  EXPECT_EQ(RawFieldValue(Param(kParamRegisterBit, 2), 0x0008, 0).integer, 0);
  EXPECT_EQ(RawFieldValue(Param(kParamNetRegisterBit, 15), 0x8000, 0).integer, 1);
  // The word holds two bytes of module information; sub2 0 takes the high one and 1 the low one.
  EXPECT_EQ(RawFieldValue(Param(kParamModuleInfo, 0, 0), 0x1234, 0).integer, 0x12);
  EXPECT_EQ(RawFieldValue(Param(kParamModuleInfo, 0, 1), 0x1234, 0).integer, 0x34);
  // The first word is the low half: 0x0002 shifted up by 16 plus 0x0001 is 0x20001. Swapped words
  // would give 0x10002.
  EXPECT_EQ(RawFieldValue(Param(kParamLongRegister), 0x0001, 0x0002).integer, 0x20001);
  // The low word comes first here too, so the bits are 0x3FC00000, the single-precision form of
  // 1.5. That value is exact in binary, which allows the plain comparison below.
  const FieldRaw real = RawFieldValue(Param(kParamFloatRegister), 0x0000, 0x3FC0);
  EXPECT_TRUE(real.isFloat);
  EXPECT_EQ(real.real, 1.5);
  // A plain register is unsigned at this stage; 0xFFFF must not turn into -1.
  EXPECT_EQ(RawFieldValue(Param(kParamRegister), 0xFFFF, 0).integer, 65535);
}

TEST(FreeFormTemplate, APageAsksForItsRegisterFieldsInFrames) {
  std::string bytes;
  for (int n = 1; n <= 60; ++n) bytes += "%" + std::to_string(n) + " ";
  bytes += "\r\n%N\r\n%61 %62 %63\r\n%V\r\n";
  // Field n reads float register 2n + 1, so field 2 reads #F5. The distances keep the two words of
  // one field apart from those of the next.
  for (int n = 1; n <= 60; ++n) bytes += std::to_string(n) + " #F" + std::to_string(2 * n + 1) + "\r\n";
  bytes += "61 1234\r\n";        // a constant: no item
  bytes += "62 #NR5.12 %d\r\n";  // a network register: RTU 5
  bytes += "63 #R[R5] %d\r\n";   // an indirect register: no fixed address
  const FreeFormTemplate form = ReadTemplate(bytes, nullptr);

  // A float takes two items, so 60 fields would need 120. The page stops at 100, which leaves the
  // last ten fields out whole and never splits a pair.
  const FreeFormPageItems page0 = PageItems(form, 0);
  ASSERT_EQ(page0.items.size(), 100u);  // 50 float fields of two items; the other ten get none
  ASSERT_EQ(page0.fields.size(), 50u);
  EXPECT_EQ(page0.FrameCount(), 4);
  // The entry ties a field to its place in the item list. Entry 1 is field 2, whose words start at
  // item 2 because field 1 took items 0 and 1.
  EXPECT_EQ(page0.fields[1].field, 2);
  EXPECT_EQ(page0.fields[1].firstItem, 2);
  EXPECT_EQ(page0.fields[1].count, 2);
  // #F5 is index 4 from 0, giving 0x1004 for its first word and 0x1005 for its second.
  EXPECT_EQ(page0.items[2].reg, 0x1004);
  EXPECT_EQ(page0.items[3].reg, 0x1005);

  const FreeFormPageItems page1 = PageItems(form, 1);
  // Of three markers on this page one makes an item. An entry is therefore found by its field
  // member, not by its position among the markers.
  ASSERT_EQ(page1.items.size(), 1u);
  EXPECT_EQ(page1.fields[0].field, 62);
  EXPECT_EQ(page1.items[0].rtu, 5);
  // Register 12 has index 11, so its address is 0x1000 + 0x0B, and the RTU number before the point
  // goes into rtu.
  EXPECT_EQ(page1.items[0].reg, 0x100B);
  EXPECT_EQ(PageItems(form, 2).FrameCount(), 1);  // no fields: the empty request
}

TEST(FreeFormTemplate, RandomAndMutatedTemplatesStayWithinTheirBounds) {
  // The seeds give the mutations a valid shape to damage: a complete small template, markers
  // packed together without text, and numbers too long for an integer or padded with zeros.
  const std::string seeds[] = {
      "Pump %1 speed %2\r\n%N\r\nLevel %3\r\n%V\r\n1 #R1 %d\r\n2 #F3 %6.1s 0 10\r\n3 #R2.4 %a \"OFF\" \"ON\"\r\n",
      "%n%v%N%V%%%1%999%1000\n1 #T1 %x\n999 #L5 %ld\n",
      "%12345678901234567890 %0 %00001\r\n%V\r\n00001 #NR5.1 %d\r\n12345678901234567890 #R1\r\n",
  };
  // The percent sign stands four times so that markers turn up often. The last two characters have
  // the high bit set, which catches code that passes a negative char to a character test or an
  // index.
  const std::string alphabet = "%%%%NnVv0123456789 \r\n\"#RFLTNA.-sSabdxf\t\x80\xff";
  // The fixed seed makes a failure repeatable. The numbers are used with a remainder instead of a
  // library distribution, whose results may differ between standard libraries.
  std::mt19937 random(20261214);
  // An ASSERT inside the lambda leaves just the lambda, so the callers wrap it in
  // ASSERT_NO_FATAL_FAILURE to stop the test as well.
  auto check = [](const std::string& bytes) {
    const FreeFormTemplate form = ReadTemplate(bytes, nullptr);
    ASSERT_GE(form.pageBreaks, 0);
    ASSERT_LE(form.pageBreaks, FreeFormTemplate::kMaxPage);
    ASSERT_LE(form.maxField, 999);
    // Runs over the whole array, so slots that no template line touched must hold values within
    // the bounds too.
    for (const FreeFormField& field : form.fields) {
      ASSERT_LE(field.format.size(), FreeFormTemplate::kFormatSize);
      ASSERT_LE(field.text.size(), FreeFormTemplate::kTextSize);
      ASSERT_GE(field.column, 0);
      ASSERT_LE(field.page, FreeFormTemplate::kMaxPage);
      // A field that kept its parameter will be formatted, so its format must have passed the
      // check; refused ones are expected to have kind 0.
      if (field.parameter.kind != 0) {
        ASSERT_TRUE(IsAllowedFieldFormat(field.format));
      }
    }
    // Goes one page past the last, so that asking for an absent page is tried with each template.
    for (int page = 0; page <= form.pageBreaks + 1; ++page) {
      ASSERT_LE(TemplatePageText(bytes, page).size(), bytes.size());
      const FreeFormPageItems items = PageItems(form, page);
      ASSERT_LE(items.items.size(), static_cast<std::size_t>(FreeFormPageItems::kMaxItems));
      ASSERT_LE(items.FrameCount(), FreeFormPageItems::kMaxFrames);
      for (const FreeFormFieldItems& entry : items.fields) {
        const FreeFormField& field = form.fields[static_cast<std::size_t>(entry.field)];
        // The same word serves as both halves, which puts a float field at 0, at a tiny value and,
        // for 0x7FFF and 0xFFFF, at no number at all.
        for (std::uint16_t w : {0, 1, 0x7FFF, 0xFFFF})
          ASSERT_LE(FormatFieldValue(field.format, field.text, RawFieldValue(field.parameter, w, w)).size(),
                    kFieldResultSize);
      }
    }
  };
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = seeds[static_cast<std::size_t>(round) % std::size(seeds)];
    const int edits = 1 + static_cast<int>(random() % 12);
    for (int e = 0; e < edits; ++e) {
      // An empty string would make the remainder divide by zero. Position 0 is still valid there
      // for the insert and for the substr below.
      const std::size_t at = bytes.empty() ? 0 : random() % bytes.size();
      const char c = alphabet[random() % alphabet.size()];
      switch (random() % 4) {
        case 0: bytes.insert(at, 1, c); break;
        // The count may run past the end; std::string erases what is left.
        case 1: if (!bytes.empty()) bytes.erase(at, 1 + random() % 8); break;
        case 2: if (!bytes.empty()) bytes[at] = c; break;
        default: bytes.insert(at, bytes.substr(at, random() % 40)); break;  // repeat a piece
      }
    }
    ASSERT_NO_FATAL_FAILURE(check(bytes)) << bytes;
  }
  // No seed here: even rounds draw from the alphabet, odd ones take arbitrary bytes, zero bytes
  // included.
  for (int round = 0; round < 300; ++round) {
    // Lengths run from 0 to 599, so an empty template can occur.
    std::string bytes(random() % 600, '\0');
    for (char& c : bytes) c = round % 2 ? static_cast<char>(random()) : alphabet[random() % alphabet.size()];
    ASSERT_NO_FATAL_FAILURE(check(bytes)) << bytes;
  }
  // Piles up 400 page ends with a marker before each and no part 2, which the mutated seeds would
  // hardly reach.
  std::string manyPages;
  for (int i = 0; i < 400; ++i) manyPages += "%" + std::to_string(i % 1000) + "%N\n";
  ASSERT_NO_FATAL_FAILURE(check(manyPages));
}
