/*
 * Checks that a path finds its document template by the extension of its last component in any
 * case, and that the templates keep their texts and order.
 */
#include <gtest/gtest.h>

#include "shell/DocTemplates.h"

using namespace Korvane32;

TEST(DocTemplates, FilesMatchTheirTemplateByExtensionInAnyCase) {
  struct Case {
    const char* path;
    const DocTemplate* expected;
  } cases[] = {
      {"/sites/pump.sdb", &TemplateOf(DocKind::Site)},
      {"/sites/PUMP.SDB", &TemplateOf(DocKind::Site)},
      {"C:\\jobs\\north.Prj", &TemplateOf(DocKind::Project)},
      {"logic/main.ll", &TemplateOf(DocKind::Ladder)},
      {"main.LL", &TemplateOf(DocKind::Ladder)},
      {"notes.txt", nullptr},
      {"main.lll", nullptr},
      {"main.llo", nullptr},
      {"/x.sdb/readme", nullptr},  // the folder's name does not count
      {".sdb", nullptr},           // no file name before the extension
      {"", nullptr},
  };
  // Compares pointers, so MatchTemplate must return the very entry that TemplateOf refers to, and
  // null when nothing matches.
  for (const auto& c : cases) EXPECT_EQ(MatchTemplate(c.path), c.expected) << c.path;
}

TEST(DocTemplates, KeepTheirTextsAndOrder) {
  const auto& t = DocTemplates();
  // Stops here on a wrong size, as the checks below index the list.
  ASSERT_EQ(t.size(), 3u);
  EXPECT_STREQ(t[0].description, "Project Files ");
  EXPECT_STREQ(t[1].filter, "*.sdb");
  EXPECT_STREQ(t[1].defaultExtension, "SDB");
  EXPECT_STREQ(t[2].description, "Ladder Files ");
}
