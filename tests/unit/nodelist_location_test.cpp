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
using nl::LocationFailure;
using nl::NodelistLocation;
using nl::NodelistSetting;

// `dir` with the separator the split appends, the host's own.
std::string appended(std::string dir) { return dir + platform::separator(); }

// An absent nodediff directory takes the nodelist directory, and absent base names take their
// defaults. As a run of semicolons counts as one, a part in the middle cannot be left empty: in
// "/srv/nl;;NODEX" the name NODEX becomes the nodediff directory, not the base.
TEST(NodelistSetting, SplitsIntoItsFourParts) {
  const std::string nl = appended("/srv/nl");
  const std::string nd = appended("/srv/nd");
  const struct {
    const char* setting;
    NodelistSetting parts;
    const char* why;
  } cases[] = {
      {"/srv/nl", {nl, nl, "nodelist", "nodediff"}, "separator appended; absent parts"},
      {"/srv/nl/", {"/srv/nl/", "/srv/nl/", "nodelist", "nodediff"}, "no second separator"},
      {"/", {"/", "/", "nodelist", "nodediff"}, "the root"},
      {"/srv/nl;/srv/nd", {nl, nd, "nodelist", "nodediff"}, "the nodediff directory"},
      {"/srv/nl;/srv/nd/",
       {nl, "/srv/nd/", "nodelist", "nodediff"},
       "the nodediff directory with its separator"},
      {"/srv/nl;/srv/nd;NODEX", {nl, nd, "NODEX", "nodediff"}, "third part, case kept"},
      {"/srv/nl;/srv/nd;NODEX;NDIFF", {nl, nd, "NODEX", "NDIFF"}, "all four parts"},
      {"/srv/nl;/srv/nd;NODEX;NDIFF;more", {nl, nd, "NODEX", "NDIFF"}, "a fifth part not read"},
      {"/srv/nl;;NODEX",
       {nl, appended("NODEX"), "nodelist", "nodediff"},
       "two semicolons are one separator"},
      {";/srv/nd", {nd, nd, "nodelist", "nodediff"}, "leading semicolon passed over"},
      {";;;/srv/nl;;;/srv/nd;;;x;;;y;;", {nl, nd, "x", "y"}, "runs everywhere"},
      {"", {"", "", "nodelist", "nodediff"}, "empty: the current directory"},
      {";;;", {"", "", "nodelist", "nodediff"}, "only semicolons"},
      {" my nl ",
       {appended(" my nl "), appended(" my nl "), "nodelist", "nodediff"},
       "blanks belong to the part"},
      {"/a/very/long/directory/name/well/past/sixty/three/characters/of/setting/text/nl;x;"
       "averyverylongbasename",
       {appended("/a/very/long/directory/name/well/past/sixty/three/characters/of/setting/text/nl"),
        appended("x"), "averyverylongbasename", "nodediff"},
       "held whole, no cap"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const NodelistSetting setting = nl::split_nl_setting(c.setting);
    // The members are compared one by one, so a failure shows which part went wrong.
    EXPECT_EQ(setting.nodelist_dir, c.parts.nodelist_dir);
    EXPECT_EQ(setting.nodediff_dir, c.parts.nodediff_dir);
    EXPECT_EQ(setting.nodelist_base, c.parts.nodelist_base);
    EXPECT_EQ(setting.nodediff_base, c.parts.nodediff_base);
  }
}

// The names a directory search lists, in the order given.
class FakeListing : public nl::DirectoryListing {
public:
  explicit FakeListing(std::vector<std::string> names) : names_(std::move(names)) {}
  bool find_first(const std::string& pattern, std::string* name) override {
    // The pattern is recorded but not applied. Names that do not fit it still reach the search,
    // which has to filter them itself.
    pattern_ = pattern;
    next_ = 0;
    return find_next(name);
  }
  bool find_next(std::string* name) override {
    // Once the names run out, further calls keep returning false until find_first starts again.
    if (next_ == names_.size())
      return false;
    *name = names_[next_++];
    return true;
  }
  // Empty until find_first is called, which lets a test prove that no search was made.
  const std::string& pattern() const { return pattern_; }

private:
  std::vector<std::string> names_;
  std::size_t next_ = 0;
  std::string pattern_;
};

// The location whose setting is `setting`, split.
NodelistLocation located_by(const std::string& setting) {
  NodelistLocation location;
  location.setting = nl::split_nl_setting(setting);
  return location;
}

std::string newest(const char* setting, std::vector<std::string> names) {
  NodelistLocation location = located_by(setting);
  FakeListing listing(std::move(names));
  // No value means no failure. The result is then left in the location, not returned.
  EXPECT_EQ(nl::find_newest_nodelist(&location, BaseNamePart::used, listing), std::nullopt);
  return location.nodelist_name;
}

// Extensions are compared character by character. "99" beats "365" because 9 is greater than 3,
// "1AB" beats "123" because A sorts after 2, and "123" beats "12" because it goes on. Without the
// rule that the first character is a digit, "ZIP" would win over "007".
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
      {{"nodelist.001", "nodexxxx.999", "xnodelist.99", "nodelis.9999"},
       "nodelist.001",
       "only names that begin with the base name and its dot"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(newest("/srv/nl", c.names), c.chosen);
  }
}

TEST(NewestNodelist, SearchPatternIsDirectoryBaseAndWildcard) {
  NodelistLocation location = located_by("/srv/nl;/srv/nd;NODEX");
  FakeListing listing({"nodex.200"});
  EXPECT_EQ(nl::find_newest_nodelist(&location, BaseNamePart::used, listing), std::nullopt);
  EXPECT_EQ(listing.pattern(), appended("/srv/nl") + "NODEX.*");
  // Two names are kept: one with the base from the setting and the extension from the listing, and
  // the entry exactly as listed. They differ in case here, and on a host that tells case apart
  // only the second one opens the file.
  EXPECT_EQ(location.nodelist_name, "NODEX.200");
  EXPECT_EQ(location.listed_entry, "nodex.200");

  // KRUNE reads nodelist.* whatever the third part.
  FakeListing always({"nodelist.201", "nodex.200"});
  // The same location is searched again, and its earlier result is replaced. The base NODEX stays
  // in the setting but is not used, so "nodex.200" is passed over.
  EXPECT_EQ(nl::find_newest_nodelist(&location, BaseNamePart::ignored, always), std::nullopt);
  EXPECT_EQ(always.pattern(), appended("/srv/nl") + "nodelist.*");
  EXPECT_EQ(location.nodelist_name, "nodelist.201");

  // The current directory: searched as itself, with no path in front.
  NodelistLocation here_location;
  FakeListing here({"nodelist.001"});
  EXPECT_EQ(nl::find_newest_nodelist(&here_location, BaseNamePart::used, here), std::nullopt);
  EXPECT_EQ(here.pattern(), "nodelist.*");
}

// The choice by text comes first, then the chosen extension must read as a number above zero.
// "00A" is accepted for its leading digit but reads as zero, as the digits stop at the A. The two
// wildcard cases show that the base is compared literally, even though the same text goes into the
// search pattern.
TEST(NewestNodelist, NothingThatReadsAsANumberIsNotFound) {
  const struct {
    const char* setting;
    std::vector<std::string> names;
    const char* why;
  } cases[] = {
      {"/srv/nl", {}, "empty listing"},
      {"/srv/nl", {"nodelist.000"}, "000 reads as zero"},
      {"/srv/nl", {"nodelist.00A", "nodelist.ZIP"}, "the accepted extension reads as zero"},
      {"/srv/nl", {"nodelist.A23", "nodelist"}, "no extension begins with a digit"},
      {"/srv/nl;nd;n?de", {"node.123", "nude.365"}, "a wildcard in the base matches only itself"},
      {"/srv/nl;nd;*", {"nodelist.123"}, "a base of a star matches only a star"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    NodelistLocation location = located_by(c.setting);
    FakeListing listing(c.names);
    EXPECT_EQ(nl::find_newest_nodelist(&location, BaseNamePart::used, listing),
              LocationFailure::not_found);
  }
}

// A base name that holds a separator names files of another directory: no
// entry of the nodelist directory matches it, and none is looked at.
TEST(NewestNodelist, BaseNameWithASeparatorFindsNothing) {
  // The host's own separator is used, so the base holds a real one on every platform.
  std::string base = "s";
  base += platform::separator();
  base += 'n';
  std::string setting = "/srv/nl;nd;";
  setting += base;
  NodelistLocation location = located_by(setting);
  // Both names are offered, the bare file and the full base with its extension. A search that
  // asked the listing at all would leave a pattern behind.
  FakeListing listing({"n.365", base + ".365"});
  EXPECT_EQ(nl::find_newest_nodelist(&location, BaseNamePart::used, listing),
            LocationFailure::not_found);
  EXPECT_EQ(listing.pattern(), "") << "nothing listed";
}

// A name listed by the search that is gone when it is opened; the frame's
// message names it as built, the base as the setting wrote it.
TEST(OpenNodelist, ListedNameThatIsGoneIsNotOpened) {
  testing_support::TempDir dir;
  NodelistLocation location = located_by(dir.path() + ";/srv/nd;NODEX");
  // The listing names a file that was never written to the folder, which has the same effect as
  // one deleted between search and open.
  FakeListing listing({"nodex.123"});
  ASSERT_EQ(nl::find_newest_nodelist(&location, BaseNamePart::used, listing), std::nullopt);
  EXPECT_EQ(nl::open_nodelist(&location), LocationFailure::not_opened);
  // The failed open leaves the built name in place, so a message can still use it.
  EXPECT_EQ(location.nodelist_name, "NODEX.123");
}

// The file opened is the one listed, under the name it was listed by, not
// the name built from the setting's base and its extension.
TEST(OpenNodelist, OpensTheEntryAsListed) {
  testing_support::TempDir dir;
  testing_support::write_file(dir.file("nodex.123"), "listed\n");
  // The runs of semicolons count as single ones, so NODEX is the third part, the nodelist base.
  NodelistLocation location = located_by(dir.path() + ";;;;/srv/nd;;NODEX");
  FakeListing listing({"nodex.123"});
  ASSERT_EQ(nl::find_newest_nodelist(&location, BaseNamePart::used, listing), std::nullopt);
  // Only "nodex.123" exists, so on a host that tells case apart an open of "NODEX.123" would fail
  // here.
  ASSERT_EQ(nl::open_nodelist(&location), std::nullopt);
  char buffer[16];
  // The 7 bytes are "listed" and its newline, which shows that the handle reads the right file
  // from its start.
  EXPECT_EQ(platform::read_some(location.nodelist_file, buffer, sizeof buffer), 7);
  // An opened file stays in the location, and here the caller closes it.
  platform::close_file(location.nodelist_file);
  EXPECT_EQ(location.nodelist_name, "NODEX.123");
}

}  // namespace
