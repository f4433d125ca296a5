// The nodelist setting's split and the search for the newest nodelist, over
// an in-memory directory listing.

#include "common/nodelist_location.h"

#include <gtest/gtest.h>

#include "platform/directory.h"
#include "tests/support/run_program.h"

#include <string>
#include <vector>

namespace {

using nl::BaseNamePart;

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
  nl::find_newest_nodelist(listing);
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
  nl::find_newest_nodelist(listing);
  EXPECT_EQ(listing.pattern(), appended("/srv/nl") + "NODEX.*");
  EXPECT_EQ(nl::nodelist_name, "NODEX.200");

  nl::apply_nl_setting("", BaseNamePart::used);
  FakeListing here({"nodelist.001"});
  nl::find_newest_nodelist(here);
  EXPECT_EQ(here.pattern(), "nodelist.*");
}

// GoogleTest reads a dying child's standard error as text, which on Windows
// takes the CR out of each CR LF: the patterns leave the CR open. The
// end-to-end tests compare these messages byte for byte.
TEST(NewestNodelistDeathTest, NothingThatReadsAsANumberIsNotFound) {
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
    EXPECT_EXIT(newest("/srv/nl", c.names), testing::ExitedWithCode(1),
                "^\r?\nNodelist not found!\r?\n$");
  }
}

// A name listed by the search that is gone when it is opened: the message
// names it as built, the base as the setting wrote it, without directory.
TEST(OpenNodelistDeathTest, NamesTheFileNotFound) {
  testing_support::TempDir dir;
  nl::apply_nl_setting(dir.path() + ";/srv/nd;NODEX", BaseNamePart::used);
  FakeListing listing({"nodex.123"});
  nl::find_newest_nodelist(listing);
  EXPECT_EXIT(nl::open_nodelist(), testing::ExitedWithCode(1), "^NODEX.123 not found!\r?\n$");
}

TEST(OpenNodelist, OpensTheNameInAnyCase) {
  testing_support::TempDir dir;
  testing_support::write_file(dir.file("nodex.123"), "x");
  nl::apply_nl_setting(dir.path() + ";;;;/srv/nd;;NODEX", BaseNamePart::used);
  FakeListing listing({"nodex.123"});
  nl::find_newest_nodelist(listing);
  nl::open_nodelist();
  EXPECT_TRUE(nl::nodelist_file.is_open());
  platform::close_file(nl::nodelist_file);
}

}  // namespace
