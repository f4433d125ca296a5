// The three tools when a stream fails under them on a POSIX host: a read
// error in the middle of the input, made real by strace's fault injection
// (the programs may be linked statically, out of reach of a preloaded
// library), and standard error or standard output a pipe whose reader has
// gone.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/strace_run.h"
#include "tests/support/tool_texts.h"

using testing_support::crlf;
using testing_support::read_file;
using testing_support::run_program;
using testing_support::run_with_read_error;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::TracedRun;
using testing_support::write_file;

namespace {

enum class Input { nodelist_file, standard_input };

struct Tool {
  const char* program;
  std::vector<std::string> args;
  Input input;
  const char* why;
};

const Tool tools[] = {
    {VARPO_PATH, {}, Input::nodelist_file, "VARPO"},
    {KRUNE_PATH, {"+1:", "+2:"}, Input::nodelist_file, "KRUNE +1: +2:"},
    {SELDE_PATH, {"-All"}, Input::standard_input, "SELDE -All"},
    {TROVO_PATH, {"*:*/*"}, Input::nodelist_file, "TROVO *:*/*"},
};

// A tool run on the nodelist `list`: found through NL, or given on standard
// input.
RunOptions on_list(const Tool& tool, const std::string& list) {
  RunOptions options;
  options.args = tool.args;
  if (tool.input == Input::standard_input)
    options.stdin_path = list;
  else
    options.env = {{"NL", list.substr(0, list.rfind('/'))}};
  return options;
}

std::string input_name(const Tool& tool, const std::string& list) {
  return tool.input == Input::standard_input ? "standard input" : list.substr(list.rfind('/') + 1);
}

// Standard error of a successful run without its trailer: what a run that
// fails late shows before its own message.
std::string without_trailer(const RunResult& result) {
  const std::string trailer = result.err.ends_with(testing_support::krune::trailer)
                                  ? testing_support::krune::trailer
                                  : testing_support::varpo::trailer;
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.err.ends_with(trailer)) << result.err;
  return result.err.substr(0, result.err.size() - trailer.size());
}

// A nodelist from nlgen, without the closing Ctrl-Z, so that reading goes on
// to the end of the file.
std::string generated_list(const TempDir& dir, const std::string& size_option,
                           const std::string& size) {
  std::string path = dir.file("nodelist.001");
  RunOptions generate;
  generate.args = {size_option, size};
  generate.stdout_path = path;
  EXPECT_EQ(run_program(NLGEN_PATH, generate).status, 0);
  std::string bytes = read_file(path);
  if (bytes.ends_with('\x1a'))
    bytes.pop_back();
  write_file(path, bytes);
  return path;
}

std::string strace_program() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos)
      end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/strace";
    if (end > start && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return {};
}

// The reason the strace tests cannot run here, or empty.
std::string strace_unusable(const std::string& strace) {
#ifdef NL_NO_STRACE_REASON
  (void)strace;
  return NL_NO_STRACE_REASON;
#else
  return strace.empty() ? "strace not found on PATH" : "";
#endif
}

// SELDE's report up to the last heading: what its lines printed before the
// closing blocks and the summary of the end of the input. Every keyword
// line prints a heading at -All, after the blocks it closes.
std::string up_to_last_heading(const std::string& report) {
  std::size_t heading = report.rfind(": ");
  if (heading == std::string::npos)
    return {};
  return report.substr(0, report.find('\n', heading) + 1);
}

TEST(PosixStreams, ReadErrorInTheMiddleKeepsEveryLineTakenBeforeIt) {
  std::string strace = strace_program();
  if (std::string why = strace_unusable(strace); !why.empty())
    GTEST_SKIP() << why;
  TempDir dir, prefix_dir;
  std::string list = generated_list(dir, "--bytes", "3000000");
  std::string prefix = prefix_dir.file("nodelist.001");

  for (const Tool& tool : tools) {
    SCOPED_TRACE(tool.why);
    // The block reads are 64 KiB: the twentieth is far into the list, far
    // from its end, and the product before it spans several output buffers.
    TracedRun run = run_with_read_error(strace, tool.program, on_list(tool, list), list, 20);
    ASSERT_TRUE(run.error_injected) << run.result.err;
    ASSERT_GT(run.bytes_read.size(), 1'000'000u);

    write_file(prefix, run.bytes_read);
    RunResult whole_prefix = run_program(tool.program, on_list(tool, prefix));
    std::string expected = tool.input == Input::standard_input
                               ? up_to_last_heading(whole_prefix.out)
                               : whole_prefix.out;
    EXPECT_GT(expected.size(), 128u * 1024) << "more than one output buffer";
    EXPECT_TRUE(run.result.out == expected)
        << "delivered " << run.result.out.size() << " bytes of " << expected.size();
    EXPECT_EQ(run.result.err, without_trailer(whole_prefix) +
                                  crlf("\nerror reading " + input_name(tool, list) + "!\n"));
    EXPECT_EQ(run.result.status, 1);
  }
}

// With --verify the sum takes what the pass reads: a read error is the
// list's, whether the pass meets it or the reading on after an early stop
// does, and it is told in place of the verdict. The product is that of the
// run without --verify that meets the same error, or, when that run stops
// before it, the whole product.
TEST(PosixStreams, ReadErrorUnderVerifyIsAReadErrorOfTheList) {
  std::string strace = strace_program();
  if (std::string why = strace_unusable(strace); !why.empty())
    GTEST_SKIP() << why;
  TempDir dir;
  std::string list = generated_list(dir, "--bytes", "3000000");
  struct Row {
    Tool tool;
    const char* why;
  };
  std::vector<Row> rows;
  for (const Tool& tool : tools)
    rows.push_back({tool, "the whole list"});
  // Zone 1 ends in the eighth block: the twentieth is read for the sum alone.
  rows.push_back({{KRUNE_PATH, {"+1:"}, Input::nodelist_file, "KRUNE +1:"}, "an early stop"});
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.tool.why) + ": " + row.why);
    TracedRun plain =
        run_with_read_error(strace, row.tool.program, on_list(row.tool, list), list, 20);
    RunOptions options = on_list(row.tool, list);
    options.args.push_back("--verify");
    TracedRun run = run_with_read_error(strace, row.tool.program, options, list, 20);
    ASSERT_TRUE(run.error_injected) << run.result.err;
    const std::string error = crlf("\nerror reading " + input_name(row.tool, list) + "!\n");
    std::string expected_err =
        plain.error_injected ? plain.result.err : without_trailer(plain.result) + error;
    EXPECT_EQ(plain.error_injected, row.tool.args != std::vector<std::string>{"+1:"});
    EXPECT_TRUE(run.result.out == plain.result.out)
        << "delivered " << run.result.out.size() << " bytes of " << plain.result.out.size();
    EXPECT_EQ(run.result.err, expected_err);
    EXPECT_TRUE(run.result.err.ends_with(error));
    EXPECT_EQ(run.result.status, 1);
  }
}

TEST(PosixStreams, WriteErrorOfTheFlushAfterAReadErrorWins) {
  std::string strace = strace_program();
  if (std::string why = strace_unusable(strace); !why.empty())
    GTEST_SKIP() << why;
  TempDir dir;
  // Small enough to come in one read and to stay in the output buffer: the
  // second read, which would find the end, fails, and the flush before the
  // message is the first write.
  std::string list = generated_list(dir, "--nodes", "300");
  for (const Tool& tool : tools) {
    SCOPED_TRACE(tool.why);
    RunResult whole = run_program(tool.program, on_list(tool, list));
    RunOptions options = on_list(tool, list);
    options.stdout_path = "/dev/full";
    TracedRun run = run_with_read_error(strace, tool.program, options, list, 2);
    ASSERT_TRUE(run.error_injected) << run.result.err;
    EXPECT_EQ(run.result.err, without_trailer(whole) + crlf("\nerror writing standard output!\n"));
    EXPECT_EQ(run.result.status, 1);
  }
}

TEST(PosixStreams, ReadErrorInASelectorFileEndsTheRunBeforeTheCut) {
  std::string strace = strace_program();
  if (std::string why = strace_unusable(strace); !why.empty())
    GTEST_SKIP() << why;
  TempDir dir;
  generated_list(dir, "--nodes", "300");
  write_file(dir.file("mine.sel"), "+2:\r\n+3:\r\n");
  RunOptions options;
  options.args = {"+1:", "@mine.sel"};
  options.cwd = dir.path();
  options.env = {{"NL", dir.path()}};
  TracedRun run = run_with_read_error(strace, KRUNE_PATH, options, dir.file("mine.sel"), 1);
  ASSERT_TRUE(run.error_injected) << run.result.err;
  EXPECT_EQ(run.result.out, "");
  EXPECT_EQ(run.result.err, testing_support::krune::banner + crlf("\nerror reading mine.sel!\n"));
  EXPECT_EQ(run.result.status, 1);
}

TEST(PosixStreams, DeadStandardErrorChangesNeitherProductNorStatus) {
  TempDir dir;
  std::string list = generated_list(dir, "--bytes", "1000000");
  struct Row {
    Tool tool;
    const char* why;
  };
  std::vector<Row> rows;
  for (const Tool& tool : tools)
    rows.push_back({tool, "a whole run"});
  rows.push_back({{SELDE_PATH, {"-Everything"}, Input::standard_input, "SELDE"},
                  "a bad option keeps status 1"});
  rows.push_back({{KRUNE_PATH, {"+1:"}, Input::nodelist_file, "KRUNE"},
                  "the echo of the selectors, then an early stop"});
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.tool.why) + ": " + row.why);
    RunResult reference = run_program(row.tool.program, on_list(row.tool, list));
    RunOptions options = on_list(row.tool, list);
    options.stderr_closed_pipe = true;
    RunResult result = run_program(row.tool.program, options);
    EXPECT_TRUE(result.out == reference.out)
        << "delivered " << result.out.size() << " bytes of " << reference.out.size();
    EXPECT_EQ(result.status, reference.status);
  }
}

TEST(PosixStreams, DeadStandardOutputEndsByTheSignalOfABrokenPipe) {
  TempDir dir;
  // Longer than the output buffer: the first write is made while reading.
  std::string list = generated_list(dir, "--bytes", "1000000");
  std::string small = NL_SOURCE_DIR "/sample/nodelist.358";
  for (const Tool& tool : tools) {
    for (const std::string& input : {list, small}) {
      SCOPED_TRACE(std::string(tool.why) + " on " + input);
      std::string before = without_trailer(run_program(tool.program, on_list(tool, input)));
      RunOptions options = on_list(tool, input);
      options.stdout_closed_pipe = true;
      {
        SCOPED_TRACE("SIGPIPE left at its default: a silent end by it");
        RunResult result = run_program(tool.program, options);
        EXPECT_EQ(result.err, before);
        EXPECT_EQ(result.status, 128 + SIGPIPE);
      }
      {
        SCOPED_TRACE("SIGPIPE ignored by whoever started the tool: a write error");
        options.sigpipe_ignored = true;
        RunResult result = run_program(tool.program, options);
        EXPECT_EQ(result.err, before + crlf("\nerror writing standard output!\n"));
        EXPECT_EQ(result.status, 1);
      }
    }
  }
}

// What a traced run opened: each file's path as strace wrote it (cut short
// when long) and the descriptor it was given; a failed open is left out.
struct Opened {
  std::string path;
  int fd;
};

std::vector<Opened> opened_files(const std::string& trace) {
  std::vector<Opened> opened;
  // With -f a call that another thread interrupts comes in two lines, its
  // start and its result, the two tied by the thread's id.
  std::map<std::string, std::string> unfinished;
  for (std::size_t start = 0; start < trace.size();) {
    std::size_t end = trace.find('\n', start);
    if (end == std::string::npos)
      end = trace.size();
    std::string line = trace.substr(start, end - start);
    start = end + 1;
    std::string thread = line.substr(0, line.find(' '));
    std::string path;
    if (line.find(" <... ") != std::string::npos) {
      path = unfinished[thread];
    } else {
      std::size_t quote = line.find('"');
      if (quote == std::string::npos)
        continue;
      path = line.substr(quote + 1, line.find('"', quote + 1) - quote - 1);
      if (line.ends_with("<unfinished ...>")) {
        unfinished[thread] = path;
        continue;
      }
    }
    std::size_t result = line.rfind(" = ");
    if (result != std::string::npos && line[result + 3] != '-')
      opened.push_back({path, std::stoi(line.substr(result + 3))});
  }
  return opened;
}

// A standard stream closed at start is taken by /dev/null before the tool
// opens anything: from then on no file it opens, the self-check's own
// program file included, is given the number 0, 1 or 2. (The loader's opens
// before the tool starts come and go.) Read-only opens make no wrong bytes
// in the three tools, but MENDO's files are written: its work file as
// standard output copied itself into itself without end.
TEST(PosixStreams, NoFileTakesTheNumberOfAStreamClosedAtStart) {
  std::string strace = strace_program();
  if (std::string why = strace_unusable(strace); !why.empty())
    GTEST_SKIP() << why;
  TempDir dir;
  std::string list = generated_list(dir, "--nodes", "300");
  TempDir mendo_dir, temporary;
  RunOptions generate;
  generate.args = {"--nodes", "300", "--next-week", temporary.file("new"),
                   mendo_dir.file("nodediff.008")};
  generate.stdout_path = mendo_dir.file("nodelist.001");
  ASSERT_EQ(run_program(NLGEN_PATH, generate).status, 0);
  std::vector<Tool> all = {std::begin(tools), std::end(tools)};
  all.push_back({MENDO_PATH, {"-O"}, Input::nodelist_file, "MENDO -O"});
  all.push_back({MENDO_PATH, {}, Input::nodelist_file, "MENDO"});
  const struct {
    testing_support::StandardStream stream;
    int fd;
    const char* why;
  } streams[] = {
      {testing_support::StandardStream::input, 0, "standard input closed"},
      {testing_support::StandardStream::output, 1, "standard output closed"},
      {testing_support::StandardStream::error, 2, "standard error closed"},
  };
  for (const Tool& tool : all) {
    for (const auto& closed : streams) {
      SCOPED_TRACE(std::string(tool.why) + ", " + closed.why);
      const bool mendo = tool.program == std::string(MENDO_PATH);
      RunOptions options = on_list(tool, mendo ? mendo_dir.file("nodelist.001") : list);
      options.env.push_back({"TMPDIR", temporary.path()});
      // LeakSanitizer stops the world with ptrace, which a traced program
      // cannot.
      const char* asan = std::getenv("ASAN_OPTIONS");
      options.env.push_back({"ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0"});
      options.closed_streams = {closed.stream};
      options.file_size_kib = 16 * 1024;
      TempDir scratch;
      const std::string log = scratch.file("trace");
      std::vector<std::string> args = {"-f", "-o",        log, "-e", "trace=open,openat,creat",
                                       "--", tool.program};
      args.insert(args.end(), options.args.begin(), options.args.end());
      options.args = args;
      run_program(strace, options);
      if (mendo)
        std::filesystem::remove(mendo_dir.file("nodelist.008"));

      bool filled = false;
      int opened_after = 0;
      for (const Opened& file : opened_files(read_file(log))) {
        if (file.path == "/dev/null" && file.fd == closed.fd) {
          filled = true;
        } else if (filled) {
          ++opened_after;
          EXPECT_GE(file.fd, 3) << file.path << " opened as a standard stream";
        }
      }
      EXPECT_TRUE(filled) << "/dev/null in the place of the closed stream";
      EXPECT_GE(opened_after, 1) << "the program file at least";
    }
  }
}

// Where /dev/null cannot be opened in the place of a closed stream, the run
// ends at once rather than let a file take that place.
TEST(PosixStreams, AClosedStreamThatTheNullDeviceCannotFillEndsTheRun) {
  std::string strace = strace_program();
  if (std::string why = strace_unusable(strace); !why.empty())
    GTEST_SKIP() << why;
  TempDir dir;
  std::string list = generated_list(dir, "--nodes", "300");
  TempDir scratch;
  RunOptions options = on_list(tools[0], list);
  options.closed_streams = {testing_support::StandardStream::output};
  options.args = {"-o", scratch.file("trace"), "-P", "/dev/null",
                  "-e", "trace=open,openat",   "-e", "inject=open,openat:error=ENOENT",
                  "--", tools[0].program};
  // LeakSanitizer stops the world with ptrace, which a traced program cannot.
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.env.push_back({"ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0"});
  RunResult result = run_program(strace, options);
  EXPECT_EQ(result.err,
            testing_support::varpo::banner + crlf("\nerror opening the null device!\n"));
  EXPECT_EQ(result.status, 1);
}

}  // namespace
