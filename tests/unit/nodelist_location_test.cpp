// The nodelist setting's split and the search for the newest nodelist, over
// an in-memory directory listing.

#include "common/nodelist/nodelist_location.h"

#include <gtest/gtest.h>

#include "platform/directory.h"
#include "tests/support/run_program.h"

#include <string>
#include <vector>

namespace {

using nl::BaseNamePart;
using nl::LocationResult;

// `dir` with the separator the split appends, the host's own.
std::string appended(std::string dir) { return dir + platform::separator(); }

TEST(NodelistSetting, SplitsIntoDirectoryAndBaseName) {
  const struct {
    const char* setting;
    BaseNamePart base;
    std::string dir;
    const char* name;
    const char* why;
  } cases[] = {
      {"/srv/nl", BaseNamePart::used, appended("/srv/nl"), "nodelist.", "separator appended"},
      {"/srv/nl/", BaseNamePart::used, "/srv/nl/", "nodelist.", "no second separator"},
      {"/", BaseNamePart::used, "/", "nodelist.", "the root"},
      {"/srv/nl;/srv/nd", BaseNamePart::used, appended("/srv/nl"), "nodelist.",
       "second part ignored"},
      {"/srv/nl;/srv/nd;NODEX", BaseNamePart::used, appended("/srv/nl"), "NODEX.",
       "third part, case kept"},
      {"/srv/nl;/srv/nd;NODEX;nodediff", BaseNamePart::used, appended("/srv/nl"), "NODEX.",
       "fourth part not read"},
      {"/srv/nl;;NODEX", BaseNamePart::used, appended("/srv/nl"), "nodelist.",
       "two semicolons are one separator"},
      {"/srv/nl;/srv/nd;NODEX", BaseNamePart::ignored, appended("/srv/nl"), "nodelist.",
       "KRUNE always reads nodelist."},
      {";/srv/nd", BaseNamePart::used, appended("/srv/nd"), "nodelist.",
       "leading semicolon passed over"},
      {";;;/srv/nl;;;/srv/nd;;;x;;;", BaseNamePart::used, appended("/srv/nl"), "x.",
       "runs everywhere"},
      {"", BaseNamePart::used, "", "nodelist.", "empty: the current directory"},
      {";;;", BaseNamePart::used, "", "nodelist.", "only semicolons"},
      {" my nl ", BaseNamePart::used, appended(" my nl "), "nodelist.",
       "blanks belong to the part"},
      {"/a/very/long/directory/name/well/past/sixty/three/characters/of/setting/text/nl;x;"
       "averyverylongbasename",
       BaseNamePart::used,
       appended("/a/very/long/directory/name/well/past/sixty/three/characters/of/setting/text/nl"),
       "averyverylongbasename.", "held whole, no cap"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    nl::apply_nl_setting(c.setting, c.base);
    EXPECT_EQ(nl::nodelist_dir, c.dir);
    EXPECT_EQ(nl::nodelist_name, c.name);
  }
}

// The names a directory search lists, in the order given.
class FakeListing : public nl::DirectoryListing {
public:
  explicit FakeListing(std::vector<std::string> names) : names_(std::move(names)) {}
  bool find_first(const std::string& pattern, std::string* name) override {
    pattern_ = pattern;
    next_ = 0;
    return find_next(name);
  }
  bool find_next(std::string* name) override {
    if (next_ == names_.size())
      return false;
    *name = names_[next_++];
    return true;
  }
  const std::string& pattern() const { return pattern_; }

private:
  std::vector<std::string> names_;
  std::size_t next_ = 0;
  std::string pattern_;
};

std::string newest(const char* setting, std::vector<std::string> names) {
  nl::apply_nl_setting(setting, BaseNamePart::used);
  FakeListing listing(std::move(names));
  EXPECT_EQ(nl::find_newest_nodelist(listing), LocationResult::done);
  return nl::nodelist_name;
}

TEST(NewestNodelist, HighestExtensionComparedAsText) {
  const struct {
    std::vector<std::string> names;
    const char* chosen;
    const char* why;
  } cases[] = {
      {{"nodelist.123", "nodelist.045"}, "nodelist.123", "higher extension"},
      {{"nodelist.045", "nodelist.123"}, "nodelist.123", "order of listing does not matter"},
      {{"nodelist.365", "nodelist.99"}, "nodelist.99", "text, not number: 9 over 3"},
      {{"nodelist.123", "nodelist.1AB"}, "nodelist.1AB", "letters after the digit count"},
      {{"nodelist.12", "nodelist.123"}, "nodelist.123", "a text that goes on is greater"},
      {{"nodelist.ZIP", "nodelist.A23", "nodelist", "nodelist.", "nodelist.007"},
       "nodelist.007",
       "only an extension that begins with a digit"},
      {{"NODELIST.365", "nodelist.364"},
       "nodelist.365",
       "the base as written, the extension as listed"},
      {{"nodelist.000", "nodelist.001"}, "nodelist.001", "001 reads as one"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(newest("/srv/nl", c.names), c.chosen);
  }
}

TEST(NewestNodelist, SearchPatternIsDirectoryBaseAndWildcard) {
  nl::apply_nl_setting("/srv/nl;/srv/nd;NODEX", BaseNamePart::used);
  FakeListing listing({"nodex.200"});
  EXPECT_EQ(nl::find_newest_nodelist(listing), LocationResult::done);
  EXPECT_EQ(listing.pattern(), appended("/srv/nl") + "NODEX.*");
  EXPECT_EQ(nl::nodelist_name, "NODEX.200");

  nl::apply_nl_setting("", BaseNamePart::used);
  FakeListing here({"nodelist.001"});
  EXPECT_EQ(nl::find_newest_nodelist(here), LocationResult::done);
  EXPECT_EQ(here.pattern(), "nodelist.*");
}

TEST(NewestNodelist, NothingThatReadsAsANumberIsNotFound) {
  const struct {
    std::vector<std::string> names;
    const char* why;
  } cases[] = {
      {{}, "empty listing"},
      {{"nodelist.000"}, "000 reads as zero"},
      {{"nodelist.00A", "nodelist.ZIP"}, "the accepted extension reads as zero"},
      {{"nodelist.A23", "nodelist"}, "no extension begins with a digit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    nl::apply_nl_setting("/srv/nl", BaseNamePart::used);
    FakeListing listing(c.names);
    EXPECT_EQ(nl::find_newest_nodelist(listing), LocationResult::not_found);
  }
}

// A name listed by the search that is gone when it is opened; the frame's
// message names it as built, the base as the setting wrote it.
TEST(OpenNodelist, ListedNameThatIsGoneIsNotOpened) {
  testing_support::TempDir dir;
  nl::apply_nl_setting(dir.path() + ";/srv/nd;NODEX", BaseNamePart::used);
  FakeListing listing({"nodex.123"});
  ASSERT_EQ(nl::find_newest_nodelist(listing), LocationResult::done);
  EXPECT_EQ(nl::open_nodelist(), LocationResult::not_opened);
  EXPECT_EQ(nl::nodelist_name, "NODEX.123");
}

// The file opened is the one listed, under the name it was listed by, not
// the name built from the setting's base and its extension.
TEST(OpenNodelist, OpensTheEntryAsListed) {
  testing_support::TempDir dir;
  testing_support::write_file(dir.file("nodex.123"), "listed\n");
  nl::apply_nl_setting(dir.path() + ";;;;/srv/nd;;NODEX", BaseNamePart::used);
  FakeListing listing({"nodex.123"});
  ASSERT_EQ(nl::find_newest_nodelist(listing), LocationResult::done);
  ASSERT_EQ(nl::open_nodelist(), LocationResult::done);
  char buffer[16];
  EXPECT_EQ(platform::read_some(nl::nodelist_file, buffer, sizeof buffer), 7);
  platform::close_file(nl::nodelist_file);
  EXPECT_EQ(nl::nodelist_name, "NODEX.123");
}

}  // namespace
