// The tools started with a standard stream closed, as `<&-`, `>&-` and
// `2>&-` start them (on Windows: with that handle missing). A closed stream
// is a dead end: a read there is an error, a write to standard output fails
// as on a full disk, a closed standard error costs nothing, and no file a
// tool opens ever takes the stream's place.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/mendo_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/run_tool.h"
#include "tests/support/tool_texts.h"

namespace ts = testing_support;
using ts::crlf;
using ts::read_file;
using ts::RunOptions;
using ts::RunResult;
using ts::StandardStream;
using ts::TempDir;
using ts::write_file;

namespace {

const std::string w005 = ts::fixture_list("January 5, 2024", "005", ts::fixture_body(0));
const std::string w012 = ts::fixture_list("January 12, 2024", "012", ts::fixture_body(1));
const std::string d012 = ts::make_diff(w005, w012);

// The check value is the one the new week's first line ends with.
const std::string step_012 = "nodelist.012 from nodelist.005 and nodediff.012: CRC " +
                             ts::first_line_of(w012).substr(ts::first_line_of(w012).size() - 5) +
                             " ok\n";

const std::string write_refused = crlf("\nerror writing standard output!\n");

enum class Tool { selde, varpo, krune, trovo, mendo };

// What a run leaves in MENDO's folder.
enum class Folder { untouched, updated };

// What comes out on standard output: nothing, or what the same run writes
// with every stream open.
enum class Out { nothing, product };

// The streams a row's run starts without.
enum class Closed { input, output, error, all };

struct Row {
  const char* why;
  Tool tool;
  /// The tool's one argument, or none.
  const char* argument;
  Closed closed;
  /// Standard error as the run writes it; not looked at when it is closed.
  std::string err;
  int status;
  Out out;
  Folder folder = Folder::untouched;
};

std::vector<StandardStream> closed_streams(Closed closed) {
  switch (closed) {
  case Closed::input: return {StandardStream::input};
  case Closed::output: return {StandardStream::output};
  case Closed::error: return {StandardStream::error};
  case Closed::all: break;
  }
  return {StandardStream::input, StandardStream::output, StandardStream::error};
}

const char* program_of(Tool tool) {
  switch (tool) {
  case Tool::selde: return ts::selde_program;
  case Tool::varpo: return ts::varpo_program;
  case Tool::krune: return ts::krune_program;
  case Tool::trovo: return ts::trovo_program;
  case Tool::mendo: break;
  }
  return ts::mendo_program;
}

bool is_closed(const Row& row, StandardStream stream) {
  for (StandardStream closed : closed_streams(row.closed)) {
    if (closed == stream)
      return true;
  }
  return false;
}

// The run of `row`, or the same run with every stream open: SELDE reads the
// week's list on standard input, the others find it through NL, MENDO with
// the nodediff to the next week beside it. The temporary folder is a
// folder of its own.
struct RowRun {
  TempDir folder;
  TempDir temporary;
  RunResult result;
};

void run_row(const Row& row, bool with_streams_closed, RowRun* run) {
  write_file(run->folder.file("nodelist.005"), w005);
  if (row.tool == Tool::mendo)
    write_file(run->folder.file("nodediff.012"), d012);
  RunOptions options;
  if (*row.argument)
    options.args = {row.argument};
  if (row.tool == Tool::selde)
    options.stdin_path = run->folder.file("nodelist.005");
  options.env = {{"NL", run->folder.path()},
                 {"TMPDIR", run->temporary.path()},
                 {"TMP", run->temporary.path()},
                 {"TEMP", run->temporary.path()}};
  if (with_streams_closed)
    options.closed_streams = closed_streams(row.closed);
  // A run that copied a file into itself would fill the disk.
  options.file_size_kib = 16 * 1024;
  run->result = ts::run_program(program_of(row.tool), options);
}

TEST(ClosedStreams, AClosedStreamIsADeadEndAndNoFileTakesItsPlace) {
  using enum StandardStream;
  const std::string selde_banner = ts::selde::banner;
  const std::string varpo_done = ts::varpo::banner + ts::varpo::trailer;
  const std::string krune_done = ts::krune::banner + ts::krune::echo("+7: ") + ts::krune::trailer;
  const std::string trovo_done =
      ts::trovo::banner + ts::trovo::echo("7:700/1 ") + ts::trovo::trailer;
  const std::string trovo_not_found =
      ts::trovo::banner + ts::trovo::echo("7:700/9 ") +
      crlf("\n7:700/9: no such entry in nodelist.005; its net 7:700 is listed\n") +
      ts::trovo::trailer;
  const std::string mendo_done = ts::mendo::done_err(step_012 + "nodelist.012 written\n");
  const std::string mendo_output_done =
      ts::mendo::done_err(step_012 + "nodelist.012 written to standard output\n");
  const Row rows[] = {
      {"SELDE, standard input closed: a read error", Tool::selde, "-Summary", Closed::input,
       selde_banner + crlf("\nerror reading standard input!\n"), 1, Out::nothing},
      {"SELDE, standard output closed: a write error", Tool::selde, "-Summary", Closed::output,
       selde_banner + write_refused, 1, Out::nothing},
      {"SELDE, standard error closed: the report all the same", Tool::selde, "-Summary",
       Closed::error, "", 0, Out::product},
      {"SELDE, every stream closed", Tool::selde, "-Summary", Closed::all, "", 1, Out::nothing},
      {"VARPO, standard input closed: never read", Tool::varpo, "", Closed::input, varpo_done, 0,
       Out::product},
      {"VARPO, standard output closed: a write error", Tool::varpo, "", Closed::output,
       ts::varpo::banner + write_refused, 1, Out::nothing},
      {"VARPO, standard error closed", Tool::varpo, "", Closed::error, "", 0, Out::product},
      {"KRUNE, standard input closed: never read", Tool::krune, "+7:", Closed::input, krune_done, 0,
       Out::product},
      {"KRUNE, standard output closed: a write error", Tool::krune, "+7:", Closed::output,
       ts::krune::banner + ts::krune::echo("+7: ") + write_refused, 1, Out::nothing},
      {"KRUNE, standard error closed", Tool::krune, "+7:", Closed::error, "", 0, Out::product},
      {"TROVO, standard input closed: never read", Tool::trovo, "7:700/1", Closed::input,
       trovo_done, 0, Out::product},
      {"TROVO, standard output closed: an entry found cannot be written", Tool::trovo, "7:700/1",
       Closed::output, ts::trovo::banner + ts::trovo::echo("7:700/1 ") + write_refused, 1,
       Out::nothing},
      {"TROVO, standard output closed, nothing found: the run ends as it would", Tool::trovo,
       "7:700/9", Closed::output, trovo_not_found, 3, Out::nothing},
      {"TROVO, standard error closed", Tool::trovo, "7:700/1", Closed::error, "", 0, Out::product},
      {"TROVO, standard error closed, nothing found: the same status", Tool::trovo, "7:700/9",
       Closed::error, "", 3, Out::nothing},
      {"TROVO, every stream closed", Tool::trovo, "7:700/1", Closed::all, "", 1, Out::nothing},
      {"MENDO, standard input closed", Tool::mendo, "", Closed::input, mendo_done, 0, Out::nothing,
       Folder::updated},
      {"MENDO, standard output closed: nothing is written there", Tool::mendo, "", Closed::output,
       mendo_done, 0, Out::nothing, Folder::updated},
      {"MENDO, standard error closed: the list without a word of it", Tool::mendo, "",
       Closed::error, "", 0, Out::nothing, Folder::updated},
      {"MENDO, every stream closed", Tool::mendo, "", Closed::all, "", 0, Out::nothing,
       Folder::updated},
      {"MENDO -O, standard input closed", Tool::mendo, "-O", Closed::input, mendo_output_done, 0,
       Out::product},
      {"MENDO -O, standard output closed: a write error, the work file not copied into itself",
       Tool::mendo, "-O", Closed::output, ts::mendo::failed_err(step_012) + write_refused, 1,
       Out::nothing},
      {"MENDO -O, standard error closed: the list alone comes out", Tool::mendo, "-O",
       Closed::error, "", 0, Out::product},
      {"MENDO -O, every stream closed", Tool::mendo, "-O", Closed::all, "", 1, Out::nothing},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    RowRun open, closed;
    run_row(row, false, &open);
    // Status 3, nothing found, is the run's own, with its streams open or not.
    ASSERT_EQ(open.result.status, row.status == 3 ? 3 : 0) << open.result.err;
    run_row(row, true, &closed);
    const RunResult& result = closed.result;
    EXPECT_EQ(result.status, row.status);
    if (!is_closed(row, error)) {
      EXPECT_EQ(result.err, row.err);
    }
    if (!is_closed(row, output)) {
      EXPECT_TRUE(result.out == (row.out == Out::product ? open.result.out : ""))
          << result.out.size() << " bytes out";
    }
    if (row.tool == Tool::mendo && !*row.argument) {
      EXPECT_TRUE(open.result.out.empty());
    } else if (row.tool == Tool::mendo) {
      EXPECT_TRUE(open.result.out == w012) << "-O writes the new week";
    }
    std::vector<std::pair<std::string, std::string>> folder = {{"nodelist.005", w005}};
    if (row.tool == Tool::mendo)
      folder.insert(folder.begin(), {"nodediff.012", d012});
    if (row.folder == Folder::updated)
      folder.push_back({"nodelist.012", w012});
    EXPECT_TRUE(ts::folder_contents(closed.folder.path()) == folder);
    EXPECT_TRUE(ts::folder_names(closed.temporary.path()).empty())
        << "the work file is gone: " << ts::folder_names(closed.temporary.path()).size();
  }
}

}  // namespace
