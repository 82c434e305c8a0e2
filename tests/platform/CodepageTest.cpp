/*
 * Checks conversions between UTF-8 and two single-byte code pages, comparing exact bytes. Some
 * calls read their whole input as one encoding, while the mixed and path conversions must tell
 * UTF-8 sequences from code-page bytes within it. The last test cuts UTF-8 text to a byte limit.
 */
#include <gtest/gtest.h>

#include "platform/Codepage.h"

using namespace platform;

TEST(Codepage, Windows1252HighHalfDecodes) {
  EXPECT_EQ(Cp1252ToUtf8("\x80"), "\u20AC");
  EXPECT_EQ(Cp1252ToUtf8("\x93quoted\x94"), "\u201Cquoted\u201D");
  EXPECT_EQ(Cp1252ToUtf8("caf\xE9"), "caf\u00E9");
  EXPECT_EQ(Cp1252ToUtf8("plain"), "plain");
}

TEST(Codepage, Cp437LineDrawingShowsAsLines) {
  EXPECT_EQ(Cp437ToUtf8("\xC4\xC4\xB4"), "\u2500\u2500\u2524");
  EXPECT_EQ(Cp437ToUtf8("\xDA\xBF\xC0\xD9\xB3"), "\u250C\u2510\u2514\u2518\u2502");
}

TEST(Codepage, EveryByteRoundTrips) {
  for (Codepage page : {Codepage::Windows1252, Codepage::Cp437}) {
    std::string all;
    // Zero is left out; the other 255 values must each convert to something distinct, or the way
    // back would lose one.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(FromUtf8(ToUtf8(all, page), page), all);
  }
}

TEST(Codepage, UnmappableAndMalformedBecomeReplacement) {
  // One question mark stands for the whole three-byte character, not one for each byte.
  EXPECT_EQ(Utf8ToCp1252("a\u4E2Db"), "a?b");
  EXPECT_EQ(Utf8ToCp437("\xFF"), "?");
  EXPECT_EQ(Utf8ToCp437("\xE2\x94"), "?");  // cut short
}

TEST(Codepage, MixedTextKeepsUtf8SequencesAndReadsTheRestFromTheCodePage) {
  struct Row {
    const char* bytes;
    const char* shown;
  };
  // Bytes that form no valid sequence are read singly: C0 80 gives U+00C0 and then the euro sign,
  // U+20AC.
  const Row rows[] = {
      {"plain", "plain"},
      {"Ladder printed to file\n/home/\u00FCnterwerk/\u65E5.PRN.", "Ladder printed to file\n/home/\u00FCnterwerk/\u65E5.PRN."},
      {"Flow \xB0" "C", "Flow \u00B0" "C"},                  // a lone code-page byte
      {"caf\xE9 /t\u00E9st", "caf\u00E9 /t\u00E9st"},      // both in one text
      {"\xC0\x80 \xED\xA0\x80", "\u00C0\u20AC \u00ED\u00A0\u20AC"},  // overlong and surrogate forms are not UTF-8
      {"\xE2\x82", "\u00E2\u201A"},                        // cut short
  };
  for (const Row& row : rows) EXPECT_EQ(MixedToUtf8(row.bytes, Codepage::Windows1252), row.shown) << row.bytes;
}

TEST(Codepage, PathsKeptInACodePageFileReadBackAsTheSamePath) {
  const char* paths[] = {
      "C:\\Sites\\pump.SDB",
      "/home/\u00FCnterwerk-\u00DF/site.SDB",
      "/home/\u65E5\u672C/site.SDB",   // not in the code page: kept as the file system names it
      "/home/\u00C3\u00BC/site.SDB",   // converted, it would read as UTF-8 of another name
      "/home/\xFCnterwerk/site.SDB",    // not UTF-8: already in the code page
  };
  for (const char* path : paths) {
    const std::string kept = PathToCodepage(path, Codepage::Windows1252);
    const std::string back = PathFromCodepage(kept, Codepage::Windows1252);
    // A path that was not UTF-8 comes back as its UTF-8 spelling, not as its original bytes.
    EXPECT_EQ(back, IsUtf8(path) ? std::string(path) : Cp1252ToUtf8(path)) << path;
  }
  // The round trip alone would also pass if nothing were converted, so the kept bytes are checked
  // directly.
  EXPECT_EQ(PathToCodepage("/home/\u00FCnterwerk", Codepage::Windows1252), "/home/\xFCnterwerk");
  EXPECT_EQ(PathFromCodepage("C:\\\xDC\\a.LL", Codepage::Windows1252), "C:\\\u00DC\\a.LL");
}

TEST(Codepage, CutUtf8NeverSplitsACharacter) {
  const std::string text = "ab\u00FC\u65E5";  // 1 + 1 + 2 + 3 bytes
  // Limit 3 falls inside the two-byte character and gives 2 bytes; 5 and 6 fall inside the
  // three-byte one and give 4.
  const std::pair<std::size_t, const char*> rows[] = {
      {0, ""}, {2, "ab"}, {3, "ab"}, {4, "ab\u00FC"}, {5, "ab\u00FC"}, {6, "ab\u00FC"}, {7, "ab\u00FC\u65E5"}, {99, "ab\u00FC\u65E5"},
  };
  for (const auto& [limit, cut] : rows) EXPECT_EQ(CutUtf8(text, limit), cut) << limit;
}
