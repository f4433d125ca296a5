// KRUNE's argument reading: what it returns, and where it stops.

#include "cutter/selectors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using cutter::ArgumentsResult;

// The selector list, each entry as its sign and key.
std::vector<std::string> listed(const cutter::SelectorList& selectors) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < selectors.size(); ++i) {
    cutter::Selector selector = selectors[i];
    keys.push_back(
        std::string(1, selector.sign == cutter::Sign::plus ? '+' : '-').append(selector.key));
  }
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
      {{"+", "-2: 3", "+1:", "-"},
       ArgumentsResult::taken,
       {"+", "-2: 3", "+1:", "-"},
       "keys empty or holding a blank are kept whole"},
      {{"+1:", at(dir.file("missing.sel")), "-1:10"},
       ArgumentsResult::selector_file_not_found,
       {"+1:"},
       "a selector file that does not open ends the reading"},
      {{"+1:", "x2:20", "+2:"},
       ArgumentsResult::bad_argument,
       {"+1:"},
       "nothing after a bad argument is looked at"},
      {{"/Q"}, ArgumentsResult::bad_argument, {}, "an option must begin with a dash"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const cutter::ArgumentsRead read_back = read(c.arguments);
    EXPECT_EQ(read_back.result, c.result);
    EXPECT_EQ(listed(read_back.selectors), c.selectors);
  }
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
  EXPECT_EQ(listed(read_back.selectors), std::vector<std::string>{"+1:"});
}

// The options land in the value, the last -C counting; the echo text is each
// selector with its sign and a blank, as given.
TEST(ReadArguments, OptionsAndEchoText) {
  const struct {
    std::vector<std::string> arguments;
    short quiet;
    const char* config_path;  // null: no -C
    const char* echo_text;
    const char* why;
  } cases[] = {
      {{"+2:", "-2:20"}, 0, nullptr, "+2: -2:20 ", "no options"},
      {{"-quiet", "-c/etc/a.cfg", "2:", "-C/etc/b.cfg"},
       1,
       "/etc/b.cfg",
       "+2: ",
       "either case; the last -C counts"},
      {{"-C", "-Qx"}, 1, "", "", "a bare -C gives an empty path, no selector"},
      {{"+", "-2: 3", "-"}, 0, nullptr, "+ -2: 3 - ", "empty keys and a blank in a key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const cutter::ArgumentsRead read_back = read(c.arguments);
    ASSERT_EQ(read_back.result, ArgumentsResult::taken);
    EXPECT_EQ(read_back.quiet, c.quiet);
    if (c.config_path == nullptr)
      EXPECT_EQ(read_back.config_path, nullptr);
    else
      EXPECT_STREQ(read_back.config_path, c.config_path);
    EXPECT_EQ(read_back.selectors.echo_text(), c.echo_text);
  }
}

}  // namespace
