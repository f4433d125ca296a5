// Where VARPO and KRUNE look for their nodelist when the setting is hostile:
// paths, NL values and base names of hundreds of characters, NL naming a
// file or nothing that exists, a -C file that is empty or cannot be read.
// Each run finds the nodelist or says that it found none.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

using testing_support::crlf;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

const std::string not_found = crlf("\nNodelist not found!\n");
// The one nodelist of these tests.
const std::string nodelist = "Zone,1,Z,Here,Op,0,9600,\r\n,1,System,Place,Sysop,0,9600,\r\n";

struct Tool {
  const char* name;
  std::string path;
  std::string product;  // what the tool writes for `nodelist` (KRUNE selecting +1:)
};

std::vector<Tool> tools() {
  return {{"VARPO", VARPO_PATH, "Zone,1,-,-,Op,,,\r\n,1,-,-,Sysop,,,\r\n"},
          {"KRUNE", KRUNE_PATH, nodelist}};
}

RunResult run(const Tool& tool, const std::string& nl, std::vector<std::string> args = {}) {
  RunOptions options;
  if (std::string(tool.name) == "KRUNE")
    args.insert(args.begin(), {"-Q", "+1:"});
  options.args = args;
  options.env = {{"NL", nl}};
  return run_program(tool.path, options);
}

// A directory path of several hundred characters inside `dir`.
std::string deep_directory(const TempDir& dir) {
  std::filesystem::path path = dir.path();
  for (int i = 0; i < 6; ++i)
    path /= std::string(60, static_cast<char>('a' + i));
  std::filesystem::create_directories(path);
  return path.string();
}

TEST(HostileLocation, LongPathsAndSettingsThatNameNoDirectory) {
  TempDir dir;
  const std::string deep = deep_directory(dir);
  write_file(deep + "/nodelist.123", nodelist);
  write_file(dir.file("plain"), nodelist);
  for (const Tool& tool : tools()) {
    SCOPED_TRACE(tool.name);
    const struct {
      std::string nl;
      bool found;
      const char* why;
    } cases[] = {
        {deep, true, "a directory path of over 370 characters"},
        {deep + ";" + std::string(500, 'd'), true, "an NL value of over 870 characters"},
        {std::string(300, ';') + deep, true, "hundreds of semicolons before the directory"},
        {dir.file("plain"), false, "NL naming a file, not a directory"},
        {dir.file("no/such/dir"), false, "a directory that does not exist"},
        {deep + "/nodelist.123", false, "NL naming the nodelist file itself"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.why);
      RunResult result = run(tool, c.nl);
      if (c.found) {
        EXPECT_EQ(result.out, tool.product);
        EXPECT_EQ(result.status, 0);
      } else {
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(
            result.err.substr(result.err.size() - std::min(result.err.size(), not_found.size())),
            not_found);
        EXPECT_EQ(result.status, 1);
      }
    }
  }
}

TEST(HostileLocation, BaseNameOfHundredsOfCharacters) {
  TempDir dir;
  const std::string base(300, 'n');
  // No DOS name has a base of 300 characters, so nothing is listed.
  write_file(dir.file(base + ".123"), nodelist);
  RunResult result = run(tools()[0], dir.path() + ";nd;" + base);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err.substr(result.err.size() - not_found.size()), not_found);
  EXPECT_EQ(result.status, 1);
}

// A -C file that gives no setting is passed over like a missing one, and NL
// is used: an empty file, one that starts with a Ctrl-Z, and a path that
// names a directory.
TEST(HostileLocation, ConfigurationFileThatGivesNoSetting) {
  TempDir dir;
  TempDir nl_dir;
  write_file(nl_dir.file("nodelist.123"), nodelist);
  write_file(dir.file("empty.cfg"), "");
  write_file(dir.file("ctrlz.cfg"), "\x1a/elsewhere\r\n");
  const std::string deep = deep_directory(dir);
  write_file(deep + "/long.cfg", nl_dir.path() + "\r\n");
  for (const Tool& tool : tools()) {
    SCOPED_TRACE(tool.name);
    const struct {
      std::string config;
      const char* why;
    } cases[] = {
        {dir.file("empty.cfg"), "an empty -C file"},
        {dir.file("ctrlz.cfg"), "a -C file that starts with a Ctrl-Z"},
        {dir.file("missing.cfg"), "a -C file that does not exist"},
        {dir.path(), "a -C path that names a directory"},
        {deep + "/long.cfg", "a -C path of over 380 characters, read"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.why);
      RunResult result = run(tool, nl_dir.path(), {"-C" + c.config});
      EXPECT_EQ(result.out, tool.product);
      EXPECT_EQ(result.status, 0);
    }
  }
}

TEST(HostileLocation, UnreadableConfigurationFile) {
  TempDir dir;
  TempDir nl_dir;
  write_file(nl_dir.file("nodelist.123"), nodelist);
  std::string locked = dir.file("locked.cfg");
  write_file(locked, dir.path() + "/elsewhere\r\n");
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  if (!testing_support::read_file(locked).empty())
    GTEST_SKIP() << "this user reads a file of mode 000 (root), so it is not unreadable here";
  for (const Tool& tool : tools()) {
    SCOPED_TRACE(tool.name);
    RunResult result = run(tool, nl_dir.path(), {"-C" + locked});
    EXPECT_EQ(result.out, tool.product) << "an unreadable -C file is passed over: NL is used";
    EXPECT_EQ(result.status, 0);
  }
}

}  // namespace
