// TROVO started with a standard stream closed, on a POSIX host: a closed
// input changes nothing, a closed output is a write error when something
// is found and nothing when nothing is, and a closed error stream changes
// neither the product nor the status.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_program.h"
#include "tests/support/run_tool.h"
#include "tests/support/tool_texts.h"

using testing_support::crlf;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::trovo_program;
using testing_support::write_file;
using testing_support::trovo::banner;
using testing_support::trovo::echo;
using testing_support::trovo::trailer;

namespace {

const std::string list = "Zone,2,Zone_Two,Zurich,Zed_Admin,1-000-000-0002,300,CM\r\n"
                         ",1042,Some_Station,Moscow,Ivan_Petrov,-Unpublished-,300,CM\r\n";
const std::string found = "2:2/1042 ,1042,Some_Station,Moscow,Ivan_Petrov,-Unpublished-,300,CM\r\n";

// TROVO with `term`, started by a shell that closes a stream first.
RunResult run_closed(const std::string& redirection, const std::string& term, const TempDir& dir) {
  RunOptions options;
  options.args = {"-c", "exec \"$0\" \"$@\" " + redirection, trovo_program, term};
  options.env = {{"NL", dir.path()}};
  return run_program("/bin/sh", options);
}

TEST(PosixTrovo, StandardStreamsClosedAtStart) {
  TempDir dir;
  write_file(dir.file("nodelist.001"), list);
  const struct {
    const char* redirection;
    const char* term;
    std::string out, err;
    int status;
    const char* why;
  } cases[] = {
      {"<&-", "2:2/1042", found, banner + echo("2:2/1042 ") + trailer, 0,
       "standard input is never read"},
      {">&-", "2:2/1042", "",
       banner + echo("2:2/1042 ") + crlf("\nerror writing standard output!\n"), 1,
       "an entry found cannot be written"},
      {">&-", "2:2/7", "",
       banner + echo("2:2/7 ") +
           crlf("\n2:2/7: no such entry in nodelist.001; its net 2:2 is listed\n") + trailer,
       3, "nothing to write: the run ends as it would"},
      {"2>&-", "2:2/1042", found, "", 0, "no standard error: the same product and status"},
      {"2>&-", "2:2/7", "", "", 3, "and the same status 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    RunResult result = run_closed(c.redirection, c.term, dir);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(testing_support::read_file(dir.file("nodelist.001")), list) << "the list untouched";
  }
}

}  // namespace
