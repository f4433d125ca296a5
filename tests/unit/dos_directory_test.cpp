// The host's folders: paths, the directory search and the DOS name rules it
// applies, the listing of hidden files by their prefix, the open of a name
// listed.

#include "platform/directory.h"
#include "platform/dos_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

using testing_support::TempDir;
using testing_support::write_file;

namespace {

// The table walks the limits of the form: one to eight characters, then at most one dot with up to
// three after it. So "nodelists.365" fails on its ninth character and "nodelist.1234" on its
// fourth after the dot, while "nodelist." passes with nothing after the dot and ".365" fails with
// nothing before it.
TEST(DosName, EightThreeForm) {
  const struct {
    const char* name;
    bool dos;
  } cases[] = {
      {"nodelist.365", true},
      {"NODELIST", true},
      {"nodelist.", true},
      {"a.b", true},
      {"nodelist.365.gz", false},
      {"nodelist.365~", false},
      {"nodelist.1234", false},
      {"nodelists.365", false},
      {".365", false},
      {"", false},
      {"a..b", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::is_dos_name(c.name), c.dos);
  }
}

// A pattern must cover the whole name, and its dot must be there: "nodelist.*" takes "nodelist.",
// since the star may match nothing, but not "nodelist". In "n?de*.3*" against "NODELIST.365" the
// question mark takes the O, the first star LIST and the last one 65.
TEST(DosName, PatternIgnoresCase) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"nodelist.*", "nodelist.365", true},
      {"nodelist.*", "NODELIST.365", true},
      {"NODEX.*", "nodex.1ab", true},
      {"nodelist.*", "nodelist.", true},
      {"nodelist.*", "nodelist", false},
      {"nodelist.*", "nodediff.365", false},
      {"nodelist.*", "xnodelist.365", false},
      {"n?de*.3*", "NODELIST.365", true},
      {"*", "anything", true},
      {"a*b*c", "aXbYbc", true},
      {"a*b*c", "aXbYb", false},
  };
  for (const auto& c : cases) {
    // One side must be a std::string, because two char pointers can't be added.
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
    EXPECT_EQ(platform::matches_dos_pattern(c.pattern, c.name), c.matches);
  }
}

// The prefix is compared as plain text, not as a pattern. The bytes E9 and C9 differ only in bit
// 0x20, as "i" and "I" do, so a fold that flips that bit without first checking for a letter would
// fail that row.
TEST(DosName, BeginsInEitherCase) {
  const struct {
    const char* name;
    const char* prefix;
    bool begins;
    const char* why;
  } cases[] = {
      {"NODELIST.365", "nodelist.", true, "letters in either case"},
      {"nodex.123", "NODEX.", true, "the other way round"},
      {"nodelist", "nodelist.", false, "the name ends before the prefix does"},
      {"nx.365", "n*.", false, "a star is a character like any other"},
      {"n.365", "?.", false, "so is a question mark"},
      {"\xe9.365", "\xc9.", false, "only ASCII letters fold"},
      {"anything", "", true, "an empty prefix"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(platform::begins_any_case(c.name, c.prefix), c.begins);
  }
}

std::vector<std::string> listing(const std::string& pattern) {
  std::vector<std::string> names;
  platform::DirectorySearch search;
  std::string name;
  // Each name is stored before find_next writes the next one into the same string; a false from
  // either call ends the loop.
  for (bool listed = search.find_first(pattern.c_str(), &name); listed;
       listed = search.find_next(&name))
    names.push_back(name);
  // A folder has no fixed order, so the names are sorted to compare with a literal list. The sort
  // goes by byte value, which puts "NODELIST.101" before "nodelist.100".
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DirectorySearch, ListsWhatDosWould) {
  TempDir dir;
  for (const char* name : {"nodelist.100", "NODELIST.101", "nodelist.102.gz", "nodelist.103~",
                           "nodediff.104", "nodelist", "real"})
    write_file(dir.file(name), "x\n");
  // This name fits both the pattern and the eight-three form, so only its being a directory can
  // keep it out.
  std::filesystem::create_directory(dir.file("nodelist.200"));

  EXPECT_EQ(listing(dir.path() + "/nodelist.*"),
            (std::vector<std::string>{"NODELIST.101", "nodelist.100"}));
  EXPECT_EQ(listing(dir.path() + "/NoDeLiSt.1*"),
            (std::vector<std::string>{"NODELIST.101", "nodelist.100"}));
  // A folder that doesn't exist gives an empty listing, not an exception.
  EXPECT_TRUE(listing(dir.path() + "/missing/nodelist.*").empty());
}

TEST(DirectorySearch, SymbolicLinkCountsAsWhatItPointsTo) {
  TempDir dir;
  write_file(dir.file("real"), "x\n");
  std::filesystem::create_directory(dir.file("sub"));
  std::error_code error;
  // The first link also probes whether the host allows links at all; the later calls use the
  // throwing form, as links are known to work by then. The target is relative to the link's own
  // folder, not to the current directory.
  std::filesystem::create_symlink("real", dir.file("nodelist.300"), error);
  if (error)
    GTEST_SKIP() << "no symbolic links on this host: " << error.message();
  std::filesystem::create_symlink("missing", dir.file("nodelist.400"));
  std::filesystem::create_symlink("sub", dir.file("nodelist.500"));

  // Of the three links only the first leads to a regular file; the second leads nowhere and the
  // third to a directory.
  EXPECT_EQ(listing(dir.path() + "/nodelist.*"), (std::vector<std::string>{"nodelist.300"}));
}

TEST(DirectorySearch, HiddenNamesAreNotListed) {
  TempDir dir;
  write_file(dir.file(".hidden"), "x\n");
  write_file(dir.file("seen"), "x\n");
  EXPECT_EQ(listing(dir.path() + "/*"), (std::vector<std::string>{"seen"}));
}

TEST(DirectorySearch, RelativePatternSearchesTheCurrentDirectory) {
  TempDir dir;
  write_file(dir.file("nodelist.123"), "x\n");
  auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  auto names = listing("nodelist.*");
  // The current directory belongs to the whole process, so it is put back before the check, and
  // later tests don't run from the temporary folder.
  std::filesystem::current_path(before);
  EXPECT_EQ(names, (std::vector<std::string>{"nodelist.123"}));
}

TEST(JoinPath, AddsTheSeparatorOnlyWhereMissing) {
  std::string sep(1, platform::separator());
  // With an empty folder no separator is added, since "/a" would name a file in the root instead.
  EXPECT_EQ(platform::join_path("", "a"), "a");
  EXPECT_EQ(platform::join_path("nl", "a"), "nl" + sep + "a");
  EXPECT_EQ(platform::join_path("nl" + sep, "a"), "nl" + sep + "a");
}

TEST(PrefixListing, ListsOnlyNamesWithThePrefix) {
  TempDir dir;
  write_file(dir.file(".MENDO-a"), "");
  write_file(dir.file(".MENDO-"), "");
  write_file(dir.file(".other"), "");
  write_file(dir.file("NODELIST.359"), "");
  write_file(dir.file("MENDO-b"), "");
  std::vector<std::string> names;
  platform::PrefixListing listing;
  std::string name;
  for (bool found = listing.find_first(dir.path(), ".MENDO-", &name); found;
       found = listing.find_next(&name))
    names.push_back(name);
  // The bare prefix ".MENDO-" is not listed: a name needs at least one character after it. Names
  // with a leading dot do appear here, unlike in DirectorySearch.
  EXPECT_EQ(names, std::vector<std::string>{".MENDO-a"});
}

// The open of a listed name takes a regular file only, whatever stands in
// its place by the time it is opened, and never waits for a FIFO's writer.
TEST(OpenListedFile, OpensOnlyARegularFile) {
  TempDir dir;
  write_file(dir.file("nodelist.365"), "plain\n");
  platform::File file;
  ASSERT_TRUE(platform::open_listed_file(dir.file("nodelist.365").c_str(), &file));
  char buffer[16];
  // Six bytes are the five letters of "plain" and the newline.
  EXPECT_EQ(platform::read_some(file, buffer, sizeof buffer), 6);
  platform::close_file(file);

  std::filesystem::create_directory(dir.file("nodelist.200"));
  const bool fifo = testing_support::make_fifo(dir.file("nodelist.300"));
  std::error_code error;
  std::filesystem::create_symlink("/dev/null", dir.file("nodelist.400"), error);
  const bool links = !error;
  if (links)
    std::filesystem::create_symlink("/dev/zero", dir.file("nodelist.500"));
  // A row whose entry the host could not make is skipped through `made`; "nodelist.600" is never
  // created, so its open must fail for want of a file.
  const struct {
    const char* name;
    bool made;
    const char* why;
  } cases[] = {
      {"nodelist.200", true, "a directory"},
      {"nodelist.300", fifo, "a FIFO with no writer, which a plain open waits for"},
      {"nodelist.400", links, "a link to /dev/null"},
      {"nodelist.500", links, "a link to /dev/zero"},
      {"nodelist.600", true, "nothing at all"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    if (!c.made)
      continue;
    EXPECT_FALSE(platform::open_listed_file(dir.file(c.name).c_str(), &file));
  }
}

}  // namespace
