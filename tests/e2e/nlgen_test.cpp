// nlgen's lists carry the true check value of their contents in their first
// line, summed here apart from nlgen, a bit at a time.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/crc16_bitwise.h"
#include "tests/support/run_program.h"

using testing_support::check_value_text;
using testing_support::crc16_bitwise;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::RunResult;

namespace {

TEST(Nlgen, CheckValueAgreesWithTheBitwiseSum) {
  EXPECT_EQ(crc16_bitwise("123456789"), 0x31C3) << "the summing rule itself";
  const struct {
    std::vector<std::string> args;
    const char* why;
  } cases[] = {
      {{"--seed", "1", "--nodes", "300"}, "a few nets"},
      {{"--seed", "4", "--nodes", "50"}, "a value with a leading zero (05938)"},
      {{"--seed", "2", "--nodes", "3000"}, "more than one zone"},
      {{"--seed", "9", "--bytes", "100000"}, "cut by size"},
      {{"--lines", "2"}, "a body of one line"},
      {{"--lines", "1"}, "the first line alone: an empty body sums to 00000"},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const auto& a : c.args)
      trace += a + " ";
    SCOPED_TRACE(trace + ": " + c.why);
    RunOptions options;
    options.args = c.args;
    RunResult result = run_program(NLGEN_PATH, options);
    ASSERT_EQ(result.status, 0);
    const std::string& list = result.out;
    // Every line ends in CR LF and the Ctrl-Z is the last byte, so the raw
    // bytes between the first line's end and the Ctrl-Z are what is summed.
    ASSERT_TRUE(list.ends_with("\r\n\x1a")) << "a closing Ctrl-Z after a line end";
    ASSERT_EQ(list.find('\x1a'), list.size() - 1) << "no Ctrl-Z before the end";
    const std::size_t first_end = list.find("\r\n");
    const std::string first = list.substr(0, first_end);
    const std::string body = list.substr(first_end + 2, list.size() - 1 - (first_end + 2));
    ASSERT_GE(first.size(), 8u);
    EXPECT_EQ(first.substr(first.size() - 8), check_value_text(crc16_bitwise(body))) << first;
  }
}

}  // namespace
