// What a Windows host tells a program, its environment, and how its
// directory search reads paths.

#include "platform/directory.h"
#include "platform/environment.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <windows.h>

#include "tests/support/run_program.h"

using testing_support::TempDir;

namespace {

// The rows run in order on one variable of this process, each replacing the value the row before
// it left. A variable that is set but empty must be told apart from one that is not set.
TEST(WindowsEnvironment, Variables) {
  // Named and kept for the whole test because the table holds a pointer into it.
  const std::string long_value(1000, 'v');
  const struct {
    const char* set;  // nullptr: removed
    const char* asked;
    bool found;
    std::string value;
    const char* why;
  } cases[] = {
      {"C:\\FIDO\\NL", "NL_TEST_VALUE", true, "C:\\FIDO\\NL", "a value"},
      {"C:\\FIDO\\NL", "nl_test_value", true, "C:\\FIDO\\NL", "names do not differ by case"},
      {"", "NL_TEST_VALUE", true, "", "set but empty"},
      {long_value.c_str(), "NL_TEST_VALUE", true, long_value, "longer than the first buffer"},
      {nullptr, "NL_TEST_VALUE", false, "", "not set"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Only setting a value has to succeed; the result of a removal is ignored.
    ASSERT_TRUE(SetEnvironmentVariableA("NL_TEST_VALUE", c.set) || !c.set);
    // The old text makes a call that reports success without storing anything visible, above all
    // in the row whose value is empty.
    std::string value = "before";
    EXPECT_EQ(platform::environment_variable(c.asked, &value), c.found);
    if (c.found) {
      EXPECT_EQ(value, c.value);
    }
  }
  // The environment belongs to the whole process, so the variable is removed again before other
  // tests run.
  SetEnvironmentVariableA("NL_TEST_VALUE", nullptr);
}

TEST(WindowsDirectory, BothSeparatorsAndTheHostsOwn) {
  EXPECT_EQ(platform::separator(), '\\');
  EXPECT_TRUE(platform::is_separator('\\'));
  EXPECT_TRUE(platform::is_separator('/'));
  EXPECT_FALSE(platform::is_separator(':'));
}

// The second pattern has forward slashes throughout and its name in capitals, yet must find the
// same file. The name comes back as it is stored on disk and without its folder, and a second call
// finds nothing more.
TEST(WindowsDirectory, PatternsWithEitherSeparator) {
  TempDir dir;
  testing_support::write_file(dir.file("nodelist.123"), "x");
  std::string slashed = dir.path();
  for (char& c : slashed) {
    if (c == '\\')
      c = '/';
  }
  for (const std::string& pattern : {dir.path() + "\\nodelist.*", slashed + "/NODELIST.*"}) {
    SCOPED_TRACE(pattern);
    platform::DirectorySearch search;
    std::string name;
    ASSERT_TRUE(search.find_first(pattern.c_str(), &name));
    EXPECT_EQ(name, "nodelist.123");
    EXPECT_FALSE(search.find_next(&name));
  }
}

// Past the classic limit of 260 characters, in either separator.
TEST(WindowsDirectory, PathsLongerThanTheClassicLimit) {
  TempDir dir;
  std::string deep = dir.path();
  // Each level adds a separator and 60 letters, so six add 366 characters to the temporary
  // folder's path, while every single name stays short enough for the file system.
  for (int i = 0; i < 6; ++i)
    deep += "\\" + std::string(60, static_cast<char>('a' + i));
  std::filesystem::create_directories(deep);
  testing_support::write_file(deep + "\\nodelist.123", "x");
  // Makes sure the path really is past the limit; otherwise the checks below would pass without
  // testing it.
  ASSERT_GT(deep.size(), 370u);
  std::string slashed = deep;
  for (char& c : slashed) {
    if (c == '\\')
      c = '/';
  }
  for (const std::string& path : {deep, slashed}) {
    SCOPED_TRACE(path);
    platform::DirectorySearch search;
    std::string name;
    // A forward slash is appended here and a backslash for the opening below, so each of the two
    // paths is also used once with mixed separators.
    ASSERT_TRUE(search.find_first((path + "/nodelist.*").c_str(), &name));
    EXPECT_EQ(name, "nodelist.123");
    platform::File file;
    ASSERT_TRUE(platform::open_for_reading((path + "\\NODELIST.123").c_str(), &file));
    char byte;
    // The file holds one byte, so reading exactly one shows that the long path opened the right
    // kind of thing.
    EXPECT_EQ(platform::read_some(file, &byte, 1), 1);
    platform::close_file(file);
    // The handle was closed just above, so the same variable can be used again for this attempt.
    EXPECT_FALSE(platform::open_for_reading(path.c_str(), &file)) << "a directory does not open";
  }
}

}  // namespace
