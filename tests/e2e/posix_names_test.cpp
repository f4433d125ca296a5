// Names with control bytes in the tools' messages, which only a POSIX host
// can give a file: a line feed, a carriage return or an escape sequence in
// a name is printed as "?", so that no name breaks the message it stands in
// or writes lines of its own on standard error. 8-bit bytes are printed as
// they are.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/archive_writer.h"
#include "tests/support/crc16_bitwise.h"
#include "tests/support/mendo_fixture.h"
#include "tests/support/nodediff_model.h"
#include "tests/support/run_program.h"
#include "tests/support/run_tool.h"
#include "tests/support/tool_texts.h"

namespace ts = testing_support;
using ts::crlf;
using ts::RunOptions;
using ts::RunResult;
using ts::TempDir;
using ts::write_file;

namespace {

const std::string week = ts::fixture_list("January 5, 2024", "005", ts::fixture_body(0));

// The week with one byte of a line changed: its first line's check value
// no longer matches what follows.
std::string altered_week() {
  std::string list = week;
  list[list.find("Testnet_East")] = 'X';
  return list;
}

std::string five_digits(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%05u", value);
  return text;
}

// The value the week's first line ends with.
const std::string stated =
    five_digits(static_cast<unsigned>(ts::stated_check_value(ts::first_line_of(week))));

TEST(PosixNames, TheNodelistsNameIsPrintedWithItsControlBytesAsQuestionMarks) {
  const std::string altered = altered_week();
  const std::string contents = five_digits(ts::crc16_bitwise(ts::summed_body(altered)));
  const struct {
    const char* why;
    const char* program;
    std::vector<std::string> args;
    /// The file written into the folder NL names, and the setting's parts
    /// after the folder.
    std::string file;
    std::string list;
    std::string setting_tail;
    std::string err;
    int status;
  } cases[] = {
      {"VARPO, a line feed and an escape in the extension",
       ts::varpo_program,
       {"--verify"},
       "nodelist.5\n\x1b",
       week,
       "",
       ts::varpo::banner + crlf("\nnodelist.5??: CRC " + stated + " ok\n") + ts::varpo::trailer,
       0},
      {"KRUNE, the same name in the mismatch",
       ts::krune_program,
       {"-Q", "--verify", "+7:"},
       "nodelist.5\n\x1b",
       altered,
       "",
       ts::krune::banner + crlf("\nnodelist.5??: CRC mismatch (first line " + stated +
                                ", contents " + contents + ")!\n"),
       1},
      {"VARPO, an escape sequence and an 8-bit byte in the base the setting names",
       ts::varpo_program,
       {"--verify"},
       "n\x1b[2J\xe9.006",
       week,
       ";@;n\x1b[2J\xe9",
       ts::varpo::banner + crlf("\nn?[2J\xe9.006: CRC " + stated + " ok\n") + ts::varpo::trailer,
       0},
      {"TROVO, the name in the note on an address not found and in the verdict",
       ts::trovo_program,
       {"--verify", "7:999/1"},
       "nodelist.5\n\x1b",
       week,
       "",
       ts::trovo::banner + ts::trovo::echo("7:999/1 ") +
           crlf("\n7:999/1: no such entry in nodelist.5??\n") +
           crlf("\nnodelist.5??: CRC " + stated + " ok\n") + ts::trovo::trailer,
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    write_file(dir.file(c.file), c.list);
    std::string setting = dir.path();
    for (char ch : c.setting_tail)
      setting += ch == '@' ? dir.path() : std::string(1, ch);
    RunOptions options;
    options.args = c.args;
    options.env = {{"NL", setting}};
    RunResult result = ts::run_program(c.program, options);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
  }
}

// A file that opens but fails at its first read, under a name the command
// line gives: a -C file in each tool that takes one, and KRUNE's selector
// file. Reading this process's memory from its first byte fails, since
// nothing is mapped there.
TEST(PosixNames, ANameFromTheCommandLineIsPrintedWithItsControlBytesAsQuestionMarks) {
  const std::string unreadable = "/proc/self/mem";
  if (!std::filesystem::exists(unreadable))
    GTEST_SKIP() << "no " << unreadable << " on this host to give a read error";
  TempDir dir;
  const std::string forged = "cfg\n\nnodelist.999 written\r\n\x1b[1A";
  const std::string shown = "cfg??nodelist.999 written???[1A";
  std::filesystem::create_symlink(unreadable, dir.file(forged));
  // A path longer than the part a message writes at once, with control
  // bytes on both sides of the part's end.
  std::string dots;
  for (int i = 0; i < 127; ++i)
    dots += "./";
  const std::string long_name = "x\n\x1b" + forged;
  std::filesystem::create_symlink(unreadable, dir.file(long_name));
  const std::string long_path = dots + long_name;
  const std::string long_shown = dots + "x??" + shown;
  ASSERT_EQ(long_path.substr(255, 2), "\n\x1b");
  const struct {
    const char* why;
    const char* program;
    std::vector<std::string> args;
    std::string banner;
    std::string shown;
  } cases[] = {
      {"VARPO -C", ts::varpo_program, {"-C" + forged}, ts::varpo::banner, shown},
      {"KRUNE -C", ts::krune_program, {"-Q", "-C" + forged, "+7:"}, ts::krune::banner, shown},
      {"MENDO -C", ts::mendo_program, {"-C" + forged}, ts::mendo::banner, shown},
      {"TROVO -C", ts::trovo_program, {"-Q", "-C" + forged, "7:700/1"}, ts::trovo::banner, shown},
      {"KRUNE, a selector file", ts::krune_program, {"-Q", "@" + forged}, ts::krune::banner, shown},
      {"VARPO -C, a long path",
       ts::varpo_program,
       {"-C" + long_path},
       ts::varpo::banner,
       long_shown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    RunOptions options;
    options.args = c.args;
    options.cwd = dir.path();
    RunResult result = ts::run_program(c.program, options);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.banner + crlf("\nerror reading " + c.shown + "!\n"));
    EXPECT_EQ(result.status, 1);
  }
}

// MENDO's names: an entry of its folders and a member of an archive there,
// each named to forge lines of MENDO's own.
TEST(PosixNames, MendoPrintsEntriesAndMembersWithTheirControlBytesAsQuestionMarks) {
  const std::string w001 = ts::fixture_list("January 1, 2027", "001", ts::fixture_body(1));
  const std::string w008 = ts::fixture_list("January 8, 2027", "008", ts::fixture_body(2));
  const std::string diff = ts::make_diff(w001, w008);
  struct Case {
    const char* why;
    std::vector<std::pair<std::string, std::string>> files;
    std::string lines;
  };
  std::vector<Case> cases = {
      {"an entry named with a line feed, passed over",
       {{"nodelist.001", w001}, {"nodediff.\n1", "not a list\r\n"}},
       ts::mendo::not_a_list_note("nodediff.?1") + ts::mendo::up_to_date_line("nodelist.001")},
      {"an entry named with an escape, applied",
       {{"nodelist.001", w001}, {"nodediff.\x1b[", diff}},
       ts::mendo::step_line(
           "nodelist.008", "nodelist.001", "nodediff.?[",
           static_cast<std::uint16_t>(ts::stated_check_value(ts::first_line_of(w008)))) +
           ts::mendo::written_line("nodelist.008")},
  };
  if (ts::archive_writer_missing().empty())
    cases.push_back({"a zip member named to forge the written line and the trailer",
                     {{"nodelist.001", w001},
                      {"nodediff.z08", ts::make_archive(ts::ArchiveKind::zip,
                                                        {{"evil\nnodelist.999 written\r\n\r\ndone!",
                                                          "not a list\r\n"}})}},
                     ts::mendo::not_a_list_note("nodediff.z08:evil?nodelist.999 written????done!") +
                         ts::mendo::up_to_date_line("nodelist.001")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    for (const auto& [name, bytes] : c.files)
      write_file(dir.file(name), bytes);
    const RunResult result = ts::run_with_nl(ts::mendo_program, dir.path());
    EXPECT_EQ(result.err, ts::mendo::done_err(c.lines));
    EXPECT_EQ(result.status, 0);
  }
}

}  // namespace
