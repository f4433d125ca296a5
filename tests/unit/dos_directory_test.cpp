// The host's directory search and the DOS name rules it applies.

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
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
    EXPECT_EQ(platform::matches_dos_pattern(c.pattern, c.name), c.matches);
  }
}

std::vector<std::string> listing(const std::string& pattern) {
  std::vector<std::string> names;
  platform::DirectorySearch search;
  std::string name;
  for (bool listed = search.find_first(pattern.c_str(), &name); listed;
       listed = search.find_next(&name))
    names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DirectorySearch, ListsWhatDosWould) {
  TempDir dir;
  for (const char* name : {"nodelist.100", "NODELIST.101", "nodelist.102.gz", "nodelist.103~",
                           "nodediff.104", "nodelist", "real"})
    write_file(dir.file(name), "x\n");
  std::filesystem::create_directory(dir.file("nodelist.200"));

  EXPECT_EQ(listing(dir.path() + "/nodelist.*"),
            (std::vector<std::string>{"NODELIST.101", "nodelist.100"}));
  EXPECT_EQ(listing(dir.path() + "/NoDeLiSt.1*"),
            (std::vector<std::string>{"NODELIST.101", "nodelist.100"}));
  EXPECT_TRUE(listing(dir.path() + "/missing/nodelist.*").empty());
}

TEST(DirectorySearch, SymbolicLinkCountsAsWhatItPointsTo) {
  TempDir dir;
  write_file(dir.file("real"), "x\n");
  std::filesystem::create_directory(dir.file("sub"));
  std::error_code error;
  std::filesystem::create_symlink("real", dir.file("nodelist.300"), error);
  if (error)
    GTEST_SKIP() << "no symbolic links on this host: " << error.message();
  std::filesystem::create_symlink("missing", dir.file("nodelist.400"));
  std::filesystem::create_symlink("sub", dir.file("nodelist.500"));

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
  std::filesystem::current_path(before);
  EXPECT_EQ(names, (std::vector<std::string>{"nodelist.123"}));
}

TEST(OpenAnyCase, FindsTheNameInAnotherCase) {
  TempDir dir;
  write_file(dir.file("NODELIST.365"), "upper\n");
  std::filesystem::create_directory(dir.file("nodelist.200"));
  write_file(dir.file("NODELIST.200"), "file\n");

  platform::File file;
  ASSERT_TRUE(platform::open_any_case((dir.path() + "/nodelist.365").c_str(), &file));
  char buffer[16];
  EXPECT_EQ(platform::read_some(file, buffer, sizeof buffer), 6);
  platform::close_file(file);

  // A directory of the exact name is passed over for the file. Only a disk
  // whose names differ by case holds both.
  if (std::filesystem::is_regular_file(dir.file("NODELIST.200"))) {
    ASSERT_TRUE(platform::open_any_case((dir.path() + "/nodelist.200").c_str(), &file));
    EXPECT_EQ(platform::read_some(file, buffer, sizeof buffer), 5);
    platform::close_file(file);
  }

  EXPECT_FALSE(platform::open_any_case((dir.path() + "/nodelist.366").c_str(), &file));
  EXPECT_FALSE(platform::open_any_case((dir.path() + "/none/nodelist.365").c_str(), &file));
}

}  // namespace
