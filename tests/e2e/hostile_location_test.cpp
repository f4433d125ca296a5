// Where VARPO and KRUNE look for their nodelist when the setting is hostile:
// paths, NL values and base names of hundreds of characters, NL naming a
// file or nothing that exists, a -C file that is empty or cannot be read.
// An entry beside the nodelist whose name differs only in case, and a
// current directory whose name holds a ";". Each run finds the nodelist or
// says that it found none.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/run_tool.h"

using testing_support::crlf;
using testing_support::make_fifo;
using testing_support::run_program;
using testing_support::run_with_nl;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

const std::string not_found = crlf("\nNodelist not found!\n");
// The one nodelist of these tests.
const std::string nodelist = "Zone,1,Z,Here,Op,0,9600,\r\n,1,System,Place,Sysop,0,9600,\r\n";
// Another nodelist, which no run below should read.
const std::string decoy = "Zone,1,Z,There,Decoy,0,9600,\r\n";

struct Tool {
  const char* name;
  std::string path;
  std::string product;  // what the tool writes for `nodelist` (KRUNE selecting +1:)
};

std::vector<Tool> tools() {
  return {{"VARPO", testing_support::varpo_program, "Zone,1,-,-,Op,,,\r\n,1,-,-,Sysop,,,\r\n"},
          {"KRUNE", testing_support::krune_program, nodelist}};
}

// The arguments `tool` runs with: KRUNE selects zone 1 ahead of `args`.
std::vector<std::string> args_for(const Tool& tool, std::vector<std::string> args = {}) {
  if (std::string(tool.name) == "KRUNE")
    args.insert(args.begin(), {"-Q", "+1:"});
  return args;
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
      RunResult result = run_with_nl(tool.path, c.nl, args_for(tool));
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
  RunResult result = run_with_nl(tools()[0].path, dir.path() + ";nd;" + base);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err.substr(result.err.size() - not_found.size()), not_found);
  EXPECT_EQ(result.status, 1);
}

// VARPO's base name names files of the nodelist directory alone: only
// entries that begin, in either case, with the base name and its dot count.
// A base with a directory separator names none (it would name files of
// another directory), nor does a wildcard, which matches only itself.
TEST(HostileLocation, BaseNameMatchesOnlyItselfInTheNodelistDirectory) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("s"));
  write_file(dir.file("s") + "/n.365", nodelist);
  write_file(dir.file("n.365"), decoy);
  const struct {
    const char* base;
    const char* why;
  } cases[] = {
      {"s/n", "a base with a /: s/n.365 is in another directory"},
      {"s\\n", "a base with a \\, a separator on DOS-like hosts"},
      {"n*", "a star matches only a star"},
      {"?", "a question mark matches only itself"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    RunResult result = run_with_nl(testing_support::varpo_program, dir.path() + ";nd;" + c.base);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.ends_with(not_found)) << result.err;
    EXPECT_EQ(result.status, 1);
  }
  // The same base in either case, as the check that the files are listed.
  RunResult result = run_with_nl(testing_support::varpo_program, dir.path() + ";nd;N");
  EXPECT_EQ(result.out, "Zone,1,-,-,Decoy,,,\r\n");
  EXPECT_EQ(result.status, 0);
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
      RunResult result = run_with_nl(tool.path, nl_dir.path(), args_for(tool, {"-C" + c.config}));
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
    RunResult result = run_with_nl(tool.path, nl_dir.path(), args_for(tool, {"-C" + locked}));
    EXPECT_EQ(result.out, tool.product) << "an unreadable -C file is passed over: NL is used";
    EXPECT_EQ(result.status, 0);
  }
}

// Beside a regular NODELIST.123 the search lists, an entry named
// nodelist.123 (the name the setting builds) that is no regular file. The
// listed file is read; the twin is never opened, so a FIFO holds nothing up
// and a device gives no empty list.
enum class Twin { link_to_null, fifo, directory };

TEST(HostileLocation, CaseTwinThatIsNoRegularFileIsNeverOpened) {
  for (const Tool& tool : tools()) {
    SCOPED_TRACE(tool.name);
    const struct {
      Twin twin;
      const char* why;
    } cases[] = {
        {Twin::link_to_null, "a link to /dev/null"},
        {Twin::fifo, "a FIFO that no one writes"},
        {Twin::directory, "a directory"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.why);
      TempDir dir;
      write_file(dir.file("NODELIST.123"), nodelist);
      if (std::filesystem::exists(dir.file("nodelist.123")))
        GTEST_SKIP() << "names on this disk do not differ by case";
      const std::string twin = dir.file("nodelist.123");
      std::error_code error;
      if (c.twin == Twin::link_to_null)
        std::filesystem::create_symlink("/dev/null", twin, error);
      else if (c.twin == Twin::fifo && !make_fifo(twin))
        error = std::make_error_code(std::errc::not_supported);
      else if (c.twin == Twin::directory)
        std::filesystem::create_directory(twin);
      if (error) {
        std::cout << "no twin made, passed over: " << error.message() << "\n";
        continue;
      }
      auto running = std::async(std::launch::async,
                                [&] { return run_with_nl(tool.path, dir.path(), args_for(tool)); });
      if (running.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
        ADD_FAILURE() << "the run waits on the twin";
        // A writer that comes and goes ends the wait of a FIFO's reader.
        std::ofstream{twin};
      }
      RunResult result = running.get();
      EXPECT_EQ(result.out, tool.product);
      EXPECT_EQ(result.status, 0);
    }
  }
}

// With no -C file and no NL, the current directory is the nodelist
// directory whole, ";" and all. Split at the ";", its parts would name
// another directory (a sibling, or its parent, where a decoy list lies),
// one that does not exist, or in VARPO a base name.
TEST(HostileLocation, CurrentDirectoryIsTakenWhole) {
  for (const Tool& tool : tools()) {
    SCOPED_TRACE(tool.name);
    const struct {
      const char* name;
      const char* decoy_dir;  // inside the same parent; "" is the parent itself
      const char* why;
    } cases[] = {
        {"semi;colon", "semi", "the part before the ; names a sibling"},
        {"semi;colon", nullptr, "the part before the ; names nothing"},
        {";", "", "a directory named ; alone: its split names the parent"},
        {"nl;nd;NODEX", "nl", "three parts, the third a base name"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.why);
      TempDir parent;
      std::filesystem::create_directory(parent.file(c.name));
      write_file(parent.file(c.name) + "/nodelist.555", nodelist);
      if (c.decoy_dir) {
        std::string decoy_path = parent.file(c.decoy_dir);
        std::filesystem::create_directories(decoy_path);
        write_file(decoy_path + "/nodelist.001", decoy);
        write_file(decoy_path + "/NODEX.001", decoy);
      }
      RunOptions options;
      options.args = args_for(tool);
      options.cwd = parent.file(c.name);
      RunResult result = run_program(tool.path, options);
      EXPECT_EQ(result.out, tool.product);
      EXPECT_EQ(result.status, 0);
    }
  }
}

}  // namespace
