// MENDO's --help ends with its own paragraphs: what it tells on standard
// error and its exit status, not the other tools' lines on --verify.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_program.h"
#include "tests/support/run_tool.h"
#include "tests/support/tool_texts.h"

namespace ts = testing_support;

namespace {

// Only the tail of the help text is pinned word for word; what stands before it may change without
// touching this test.
TEST(MendoHelp, EndsWithItsOwnParagraphs) {
  const std::string end =
      ts::crlf("Example, the current list for the statistics, the folders unchanged:\n"
               "  MENDO -O | SELDE -S\n"
               "\n"
               "Standard error tells, after the banner, each file passed over and why,\n"
               "each nodediff applied and the CRC of the list it made (-Q leaves these\n"
               "out), each failure, and where the current list went:\n"
               "  NAME written\n"
               "  NAME is up to date\n"
               "  NAME written to standard output\n"
               "A failure that leaves no sound list ends the run at once; any other is\n"
               "told, and the run goes on to its end with exit status 1.\n"
               "\n"
               "Exit status:\n"
               "  0  success\n"
               "  1  a bad command line or any failure\n"
               "  2  the program file is not the one built (its self-check failed);\n"
               "     nothing is written\n"
               "When standard output is a pipe whose reader has gone, the run ends\n"
               "silently (SIGPIPE).\n");
  // No NL setting is passed here, as help has to work without any list.
  ts::RunOptions options;
  options.args = {"--help"};
  const ts::RunResult result = ts::run_program(ts::mendo_program, options);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, ts::mendo::banner);
  // This check has to stop the test: with a shorter output the unsigned subtraction below would
  // wrap round and substr would throw instead of reporting a failure.
  ASSERT_GE(result.out.size(), end.size());
  EXPECT_EQ(result.out.substr(result.out.size() - end.size()), end);
  // The tail comparison says nothing about the text before it, so the absence of the --verify
  // paragraph is checked over the whole output.
  EXPECT_EQ(result.out.find("With --verify"), std::string::npos);
}

}  // namespace
