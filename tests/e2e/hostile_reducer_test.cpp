// VARPO on a hostile nodelist: NUL and 8-bit bytes, lines at the
// 1023-character limit, stray Ctrl-Z, an empty file. Every piece read gives
// its reduced line; no byte of the kept fields is lost.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_program.h"
#include "tests/support/run_tool.h"
#include "tests/support/tool_models.h"
#include "tests/support/tool_texts.h"

using testing_support::crlf;
using testing_support::reduced_model;
using testing_support::run_on_nodelist;
using testing_support::RunResult;
using testing_support::varpo_program;
using testing_support::varpo::banner;
using testing_support::varpo::trailer;

namespace {

TEST(HostileReducer, OddBytesAndLineLimits) {
  const std::string odd("\x00\xE9\xFF\x80\x00\x7F", 6);
  // A node entry of `size` characters before its line end: the sysop's
  // field is closed, the rest is flags.
  auto entry = [](std::size_t size) {
    std::string line = ",1,System,Place,Sysop,";
    return line + std::string(size - line.size(), 'f');
  };
  const std::string whole = crlf(",1,-,-,Sysop,,,\n");
  const std::string empty_line = crlf("\n,,-,-,,,,\n");
  const struct {
    std::string input;
    std::string expected;
    const char* why;
  } cases[] = {
      {"Zone," + odd + ",Sys" + odd + ",Loc," + odd + "Op" + odd + ",Ph\r\n",
       "Zone," + odd + ",-,-," + odd + "Op" + odd + ",,,\r\n",
       "NUL and 8-bit bytes in the kept fields are kept"},
      {";" + odd + "\r\n", ";" + odd + "\r\n", "and in a comment"},
      {entry(1022) + "\n", whole, "1022 characters and LF: one piece"},
      {entry(1022) + "\r\n", whole, "1022 characters: the CR LF pair straddles the limit"},
      {entry(1023) + "\n", whole + empty_line, "1023 characters and LF: the newline alone"},
      {entry(1023) + "\r\n", whole + empty_line, "1023 characters and CR LF: no CR left over"},
      {entry(1024) + "\n", whole + crlf("f\n,,-,-,,,,\n"), "1024 characters and LF"},
      {entry(1024) + "\r\n", whole + crlf("f\n,,-,-,,,,\n"), "1024 characters and CR LF"},
      {"\x1a,1,S,L,Op,\r\n", "", "a Ctrl-Z at the start"},
      {",1,S,L,Op,\r\n,2,S\x1a,L,Op2,\r\n,3\r\n", crlf(",1,-,-,Op,,,\n,2,-,-,,,,\n"),
       "a Ctrl-Z in the middle ends the input there"},
      {",1,S,L,Op,\r\n\x1a", crlf(",1,-,-,Op,,,\n"), "a Ctrl-Z at the end"},
      {",1,S,L,Op,\r\n\x1a\x1a", crlf(",1,-,-,Op,,,\n"), "two Ctrl-Z at the end"},
      {",1,S,L,Op,\r\n\x1a,2,S,L,Op,\r\n\x1a", crlf(",1,-,-,Op,,,\n"), "two Ctrl-Z apart"},
      {"", "", "an empty file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    RunResult result = run_on_nodelist(varpo_program, c.input);
    EXPECT_EQ(result.out, c.expected);
    EXPECT_EQ(result.out, reduced_model(c.input)) << "the model disagrees";
    EXPECT_EQ(result.err, banner + trailer);
    EXPECT_EQ(result.status, 0);
  }
}

}  // namespace
