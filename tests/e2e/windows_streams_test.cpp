// The standard streams of a Windows program: raw bytes through the process's
// handles, whatever the C runtime would do in text mode.

#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/support/tool_texts.h"

using testing_support::crlf;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::TempDir;
using testing_support::selde::banner;

namespace {

const std::string one_node_summary =
    testing_support::selde::summary_text({.zones = 1, .normal = 1});

TEST(WindowsStreams, OutputIsWrittenAsBytesWithNoSecondCarriageReturn) {
  RunOptions options;
  options.args = {"-Summary"};
  options.input = "Zone,1,x\r\n,1,y\r\n";
  auto result = run_program(SELDE_PATH, options);
  EXPECT_EQ(result.out, one_node_summary);
  EXPECT_EQ(result.err, banner + crlf("\ndone!\n"));
  EXPECT_EQ(result.status, 0);
}

TEST(WindowsStreams, OutputToNulSucceeds) {
  RunOptions options;
  options.args = {"-Summary"};
  options.input = "Zone,1,x\r\n";
  options.stdout_path = "NUL";
  auto result = run_program(SELDE_PATH, options);
  EXPECT_EQ(result.err, banner + crlf("\ndone!\n"));
  EXPECT_EQ(result.status, 0);
}

// A pipe whose reader has gone refuses every write, as a full disk does.
TEST(WindowsStreams, RefusedOutputIsAnErrorAndNoSuccess) {
  RunOptions options;
  options.args = {"-Summary"};
  options.input = "Zone,1,x\r\n";
  options.stdout_path = "/dev/full";
  auto result = run_program(SELDE_PATH, options);
  EXPECT_EQ(result.err, banner + crlf("\nerror writing standard output!\n"));
  EXPECT_EQ(result.status, 1);
}

TEST(WindowsStreams, ADirectoryAsInputIsAReadError) {
  TempDir dir;
  RunOptions options;
  options.args = {"-Summary"};
  options.stdin_path = dir.path();
  auto result = run_program(SELDE_PATH, options);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, banner + crlf("\nerror reading standard input!\n"));
  EXPECT_EQ(result.status, 1);
}

}  // namespace
