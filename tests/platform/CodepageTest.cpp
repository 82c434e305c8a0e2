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
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(FromUtf8(ToUtf8(all, page), page), all);
  }
}

TEST(Codepage, UnmappableAndMalformedBecomeReplacement) {
  EXPECT_EQ(Utf8ToCp1252("a\u4E2Db"), "a?b");
  EXPECT_EQ(Utf8ToCp437("\xFF"), "?");
  EXPECT_EQ(Utf8ToCp437("\xE2\x94"), "?");  // cut short
}
