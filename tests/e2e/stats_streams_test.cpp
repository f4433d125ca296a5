// SELDE when its streams fail, and the self-check of its program file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/tool_texts.h"

using testing_support::credit_line;
using testing_support::crlf;
using testing_support::read_file;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::TempDir;
using testing_support::write_file;
using testing_support::selde::banner;
using testing_support::selde::trailer;

namespace {

const std::string sample = NL_SOURCE_DIR "/sample/nodelist.358";
// Copies keep the program's extension, which some hosts need to run them.
const std::string program_extension = std::filesystem::path(SELDE_PATH).extension().string();

TEST(StatsStreams, FullDiskIsNoSuccess) {
  TempDir dir;
  // A report far larger than the output buffer fails during the pass; a
  // short one only at the final flush.
  std::string big = dir.file("nodelist.002");
  RunOptions generate;
  generate.args = {"--nodes", "40000"};
  generate.stdout_path = big;
  ASSERT_EQ(run_program(NLGEN_PATH, generate).status, 0);

  const struct {
    std::string input;
    const char* option;
    const char* why;
  } cases[] = {
      {sample, "-Summary", "the summary alone fails at the final flush"},
      {big, "-All", "a long report fails while it is written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    RunOptions options;
    options.args = {c.option};
    options.stdin_path = c.input;
    options.stdout_path = "/dev/full";
    auto result = run_program(SELDE_PATH, options);
    EXPECT_EQ(result.err, banner + crlf("\nerror writing standard output!\n"));
    EXPECT_EQ(result.status, 1);
  }
}

TEST(StatsStreams, UnreadableInputIsNoSuccess) {
  TempDir dir;
  RunOptions options;
  options.args = {"-All"};
  options.stdin_path = dir.path();  // a directory: every read fails
  auto result = run_program(SELDE_PATH, options);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, banner + crlf("\nerror reading standard input!\n"));
  EXPECT_EQ(result.status, 1);
}

// Writes `bytes` as an executable program file.
void write_program(const std::string& path, const std::string& bytes) {
  write_file(path, bytes);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

TEST(StatsStreams, SelfCheck) {
  const std::string program = read_file(SELDE_PATH);
  ASSERT_FALSE(program.empty());
  RunOptions options;
  options.args = {"-Zone"};
  options.stdin_path = sample;
  const auto original = run_program(SELDE_PATH, options);
  ASSERT_EQ(original.status, 0);

  TempDir dir;
  {
    SCOPED_TRACE("an unchanged copy under another name runs as the original");
    std::string copy = dir.file("stats-copy" + program_extension);
    write_program(copy, program);
    auto result = run_program(copy, options);
    EXPECT_EQ(result.out, original.out);
    EXPECT_EQ(result.err, original.err);
    EXPECT_EQ(result.status, 0);
  }

  // One byte of the banner's credit line: a program that skipped the check
  // would run and show the changed text.
  std::string changed = program;
  auto credit = changed.find(credit_line);
  ASSERT_NE(credit, std::string::npos);
  changed[credit] = 'G';

  // The value bytes behind the stamp's marker, zeroed: an unstamped program.
  std::string unstamped = program;
  const char marker[] = "NL-STAMP\xA5\x5A\xC3\x3C\x0F\xF0\x96\x69";
  auto stamp = unstamped.find(std::string(marker, 16));
  ASSERT_NE(stamp, std::string::npos);
  unstamped.replace(stamp + 16, 16, std::string(16, '\0'));

  const struct {
    const std::string& bytes;
    const char* why;
  } cases[] = {
      {changed, "one byte changed"},
      {unstamped, "no stamp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::string path = dir.file("SELDE" + program_extension);
    write_program(path, c.bytes);
    auto result = run_program(path, options);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.status, 0);
    EXPECT_LT(result.status, 128) << "ended by the check, not by a signal";
  }
}

}  // namespace
