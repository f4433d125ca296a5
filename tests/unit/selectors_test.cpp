// KRUNE's argument reading: what it returns, and where it stops.

#include "cutter/selectors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/frame/frame.h"
#include "tests/support/run_program.h"

namespace {

using cutter::ArgumentsResult;

// The selector list, each entry as its sign and key.
std::vector<std::string> listed() {
  std::vector<std::string> keys;
  for (const cutter::Selector& selector : cutter::selectors)
    keys.push_back(std::string(1, selector.sign == cutter::Sign::plus ? '+' : '-').append(selector.key));
  return keys;
}

// The argument that names `path` as a selector file.
std::string at(const std::string& path) {
  std::string argument = "@";
  argument += path;
  return argument;
}

// Reads `given` as KRUNE's arguments. They are held until the next call, as
// a program's are for its run: the result may point into them.
cutter::ArgumentsRead read(const std::vector<std::string>& given) {
  static std::vector<std::string> arguments;
  arguments = given;
  arguments.insert(arguments.begin(), "KRUNE");
  std::vector<char*> argv;
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  cutter::selectors.clear();
  nl::quiet = 0;
  return cutter::read_arguments(static_cast<int>(arguments.size()), argv.data());
}

TEST(ReadArguments, ReadsUpToTheFirstArgumentThatFails) {
  testing_support::TempDir dir;
  testing_support::write_file(dir.file("mine.sel"), "+2:20\r\nremark\r\n-2:333");
  const std::string file = at(dir.file("mine.sel"));
  const struct {
    std::vector<std::string> arguments;
    ArgumentsResult result;
    std::vector<std::string> selectors;
    const char* why;
  } cases[] = {
      {{"-Q", "+1:", file, "3:"},
       ArgumentsResult::taken,
       {"+1:", "+2:20", "-2:333", "+3:"},
       "a selector file spliced in where it stands"},
      {{"+1:", at(dir.file("missing.sel")), "-1:10"},
       ArgumentsResult::taken,
       {"+1:", "-1:10"},
       "a selector file that does not open gives nothing"},
      {{"+1:", "x2:20", "+2:"},
       ArgumentsResult::bad_argument,
       {"+1:"},
       "nothing after a bad argument is looked at"},
      {{"/Q"}, ArgumentsResult::bad_argument, {}, "an option must begin with a dash"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(read(c.arguments).result, c.result);
    EXPECT_EQ(listed(), c.selectors);
  }
}

// -C points at the path in its own argument; of two, the last counts.
TEST(ReadArguments, ConfigPathOfTheLastC) {
  EXPECT_EQ(read({"+1:"}).config_path, nullptr);
  cutter::ArgumentsRead read_back = read({"-Cfirst.cfg", "+1:", "-csecond.cfg"});
  EXPECT_EQ(read_back.result, ArgumentsResult::taken);
  ASSERT_NE(read_back.config_path, nullptr);
  EXPECT_EQ(std::string(read_back.config_path), "second.cfg");
  EXPECT_EQ(listed(), std::vector<std::string>{"+1:"});
}

// A selector file that opens but cannot be read ends the reading, and the
// result names the file as the argument wrote it.
TEST(ReadArguments, SelectorFileThatCannotBeRead) {
  // Reading this process's memory from its first byte fails: nothing is
  // mapped there.
  const std::string unreadable = "/proc/self/mem";
  if (!std::filesystem::exists(unreadable))
    GTEST_SKIP() << "no " << unreadable << " on this host to give a read error";
  cutter::ArgumentsRead read_back = read({"+1:", at(unreadable), "+2:"});
  EXPECT_EQ(read_back.result, ArgumentsResult::selector_file_failed);
  EXPECT_EQ(std::string(read_back.selector_file), unreadable);
  EXPECT_EQ(listed(), std::vector<std::string>{"+1:"});
}

}  // namespace
