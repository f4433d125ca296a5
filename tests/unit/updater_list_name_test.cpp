// The names MENDO writes and the setting it reads.

#include "common/nodelist/nodelist_location.h"
#include "updater/list_name.h"

#include "platform/directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A day number is used as it stands, even where it disagrees with the date, as 362 does beside
// January 3. An empty one falls back to the day of the year, padded to three digits: February 7 is
// 31 + 7 = 38, so 038.
TEST(ListName, DayNumberElseDayOfYear) {
  EXPECT_EQ(updater::list_file_name("nodelist", "003", {1997, 1, 3}), "nodelist.003");
  EXPECT_EQ(updater::list_file_name("nodelist", "362", {1997, 1, 3}), "nodelist.362");
  EXPECT_EQ(updater::list_file_name("NODELIST", "", {1997, 2, 7}), "NODELIST.038");
  EXPECT_EQ(updater::list_file_name("othernet", "", {1996, 12, 31}), "othernet.366");
}

// The start file's own spelling is kept only when its part before the dot equals the base, in
// either case. An empty name, another base or a longer one gives back the base passed in.
TEST(ListName, BaseAsTheStartFileWritesIt) {
  EXPECT_EQ(updater::written_base("NODELIST.352", "nodelist"), "NODELIST");
  EXPECT_EQ(updater::written_base("NodeList.Z52", "nodelist"), "NodeList");
  EXPECT_EQ(updater::written_base("", "nodelist"), "nodelist");
  EXPECT_EQ(updater::written_base("nodediff.352", "nodelist"), "nodelist");
  EXPECT_EQ(updater::written_base("nodelistx.352", "nodelist"), "nodelist");
}

TEST(ListName, NamedWithTheBaseAsTheSearchTakesIt) {
  // Built at run time because the separator differs between hosts. The entry tested against it
  // begins with this very base and a dot, so a plain prefix comparison would accept it.
  const std::string separated = std::string("d2") + platform::separator() + "nodelist";
  const struct {
    std::string entry;
    std::string base;
    bool named;
    const char* why;
  } cases[] = {
      {"nodelist.003", "nodelist", true, "the base and a dot"},
      {"NodeList.Z03", "NODELIST", true, "letters in either case"},
      {"nodelist.", "nodelist", true, "an empty extension"},
      {"nodelist", "nodelist", false, "no dot"},
      {"nodelistx.003", "nodelist", false, "a longer base"},
      {"nodelist.003", "nodelist*", false, "a * in the base is no wildcard"},
      {"nodelist*.003", "nodelist*", true, "a * in the base matches itself"},
      {"nodelis1.003", "nodelis?", false, "a ? in the base is no wildcard"},
      {"nodelis?.003", "nodelis?", true, "a ? in the base matches itself"},
      {separated + ".003", separated, false, "a base with a separator names nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(updater::named_with_base(c.entry, c.base), c.named);
  }
}

// A folder that already ends in a slash gets no second one. No part can be skipped by leaving it
// empty: in "/a;;b" the b is the diff folder, not a base.
TEST(Setting, FourPartsAndTheirDefaults) {
  const struct {
    const char* text;
    const char* list_dir;
    const char* diff_dir;
    const char* list_base;
    const char* diff_base;
    const char* why;
  } cases[] = {
      {"/srv/nl", "/srv/nl@", "/srv/nl@", "nodelist", "nodediff", "a folder alone"},
      {"/srv/nl/;/srv/in", "/srv/nl/", "/srv/in@", "nodelist", "nodediff", "two folders"},
      {"/a;/a;othernet;othernet", "/a@", "/a@", "othernet", "othernet", "one base for both"},
      {"/a;;b", "/a@", "b@", "nodelist", "nodediff", "runs of ; are one separator"},
      {"/a;/b;x;y;z", "/a@", "/b@", "x", "y", "a fifth part is not read"},
      {"", "", "", "nodelist", "nodediff", "empty: the current directory"},
  };
  // "@" stands for the separator the host appends.
  auto dir = [](std::string text) {
    // Empty text has no @ and stays empty; a separator added to an empty folder would name the
    // root, not the current directory.
    for (char& c : text)
      if (c == '@')
        c = platform::separator();
    return text;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    nl::NodelistSetting s = nl::split_nl_setting(c.text);
    EXPECT_EQ(s.nodelist_dir, dir(c.list_dir));
    EXPECT_EQ(s.nodediff_dir, dir(c.diff_dir));
    EXPECT_EQ(s.nodelist_base, c.list_base);
    EXPECT_EQ(s.nodediff_base, c.diff_base);
  }
}

}  // namespace
