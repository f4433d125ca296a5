// MENDO where a POSIX host shows what can go wrong: a full disk, a read
// error, a FIFO or a device under a candidate's name, a kill while the list
// is written, runs side by side, and the memory a very long line takes.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/mendo_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/run_tool.h"
#include "tests/support/strace_run.h"
#include "tests/support/target_emulator.h"
#include "tests/support/tool_texts.h"

namespace ts = testing_support;
using ts::crlf;
using ts::mendo_program;
using ts::read_file;
using ts::RunOptions;
using ts::RunResult;
using ts::TempDir;
using ts::write_file;
using ts::mendo::done_err;
using ts::mendo::failed_err;

namespace {

namespace fs = std::filesystem;

// A program of the host on PATH, by its full path; empty when there is none.
std::string host_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos)
      end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (end > start && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return {};
}

// Why the host's own programs (a shell, strace, unshare) cannot start MENDO
// here, or empty.
std::string host_programs_unusable() {
  if (ts::target_emulator[0] != nullptr)
    return "cross build: the host's programs cannot start a program run under an emulator";
  return {};
}

// MENDO's run through the shell: `script` with $1 the program, then `args`.
RunResult run_script(const std::string& script, std::vector<std::string> args,
                     RunOptions options = {}) {
  options.args = {"-c", script, "sh", mendo_program};
  options.args.insert(options.args.end(), args.begin(), args.end());
  // LeakSanitizer stops the world with ptrace, which a traced program cannot.
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.env.push_back({"ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0"});
  return ts::run_program("/bin/sh", options);
}

std::string step_to_008(const ts::GeneratedWeek& week) {
  return ts::mendo::step_line(
      "nodelist.008", "nodelist.001", "nodediff.008",
      static_cast<std::uint16_t>(ts::stated_check_value(ts::first_line_of(week.new_list))));
}

TEST(MendoHostile, FullDiskWhileTheListIsWritten) {
  if (std::string why = host_programs_unusable(); !why.empty())
    GTEST_SKIP() << why;
  const std::string unshare = host_program("unshare");
  if (unshare.empty())
    GTEST_SKIP() << "unshare not found on PATH: no small disk to fill";
  const ts::GeneratedWeek week = ts::generated_week({"--seed", "41", "--bytes", "300000"});
  ASSERT_FALSE(week.diff.empty());
  TempDir dir;
  fs::create_directories(dir.file("src"));
  fs::create_directories(dir.file("nl"));
  fs::create_directories(dir.file("after"));
  write_file(dir.file("src/nodelist.001"), week.old_list);
  write_file(dir.file("src/nodediff.008"), week.diff);

  // A folder of 400 KiB, in a mount namespace of its own (as root, or in a
  // user namespace): the old list and the diff fit, the new list beside
  // them does not. What the folder holds afterwards is copied out before
  // the namespace goes.
  const std::string script = "mount -t tmpfs -o size=400k mendo-test \"$2\" || exit 99\n"
                             "cp \"$3\"/* \"$2\"/ || exit 98\n"
                             "NL=\"$2\" \"$1\"\n"
                             "status=$?\n"
                             "cp -a \"$2\"/. \"$4\"/\n"
                             "exit $status\n";
  RunOptions options;
  options.args = {
      "-rm",           "/bin/sh",        "-c", script, "sh", mendo_program, dir.file("nl"),
      dir.file("src"), dir.file("after")};
  const RunResult result = ts::run_program(unshare, options);
  if (result.status == 99 || result.status == 98 ||
      (result.status == 1 && result.err.find("unshare:") != std::string::npos))
    GTEST_SKIP() << "no tmpfs can be mounted here: " << result.err;
  // The error names the list being written, which the work file was to become.
  EXPECT_EQ(result.err, failed_err(ts::mendo::write_error("nodelist.008")));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(ts::folder_names(dir.file("after")),
            (std::vector<std::string>{"nodediff.008", "nodelist.001"}))
      << "no temporary file left, nothing written";
  EXPECT_TRUE(read_file(dir.file("after/nodelist.001")) == week.old_list);
}

TEST(MendoHostile, ReadErrorInTheMiddleOfAText) {
  if (std::string why = host_programs_unusable(); !why.empty())
    GTEST_SKIP() << why;
  const std::string strace = host_program("strace");
  if (strace.empty())
    GTEST_SKIP() << "strace not found on PATH";
  // Many changes make a diff of several megabytes: many reads.
  const ts::GeneratedWeek week =
      ts::generated_week({"--seed", "42", "--bytes", "16000000", "--edits", "600"});
  ASSERT_GT(week.diff.size(), 8000000u);
  const struct {
    const char* why;
    const char* failing;
    std::vector<std::string> args;
    std::string messages;
    std::string out;
  } cases[] = {
      {"the diff: its result is not used",
       "nodediff.008",
       {},
       ts::mendo::read_error("nodediff.008") + ts::mendo::up_to_date_line("nodelist.001"),
       ""},
      {"the diff, with -O: the verified list goes out",
       "nodediff.008",
       {"-O"},
       ts::mendo::read_error("nodediff.008") + ts::mendo::output_line("nodelist.001"),
       week.old_list},
      {"the list the diff applies to",
       "nodelist.001",
       {},
       ts::mendo::read_error("nodelist.001"),
       ""},
      {"the list the diff applies to, with -O",
       "nodelist.001",
       {"-O"},
       ts::mendo::read_error("nodelist.001"),
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    write_file(dir.file("nodelist.001"), week.old_list);
    write_file(dir.file("nodediff.008"), week.diff);
    RunOptions options;
    options.args = c.args;
    options.env = {{"NL", dir.path()}, {"TMPDIR", dir.path()}};
    // read, and pread64 for the reads of the archive library.
    const ts::TracedRun run = ts::run_with_read_error(strace, mendo_program, options,
                                                      dir.file(c.failing), 4, "read,pread64");
    ASSERT_TRUE(run.error_injected) << run.result.err;
    EXPECT_EQ(run.result.err, failed_err(c.messages));
    EXPECT_EQ(run.result.status, 1);
    EXPECT_TRUE(run.result.out == c.out) << run.result.out.size() << " bytes out";
    EXPECT_EQ(ts::folder_names(dir.path()),
              (std::vector<std::string>{"nodediff.008", "nodelist.001"}))
        << "nothing written, no temporary file left";
  }
}

TEST(MendoHostile, EntriesThatAreNoFilesAreNotRead) {
  const ts::GeneratedWeek week = ts::generated_week({"--seed", "43", "--nodes", "300"});
  ASSERT_FALSE(week.diff.empty());
  const struct {
    const char* why;
    const char* name;
    int kind;  // 0 FIFO, 1 link to a device, 2 device, 3 directory, 4 dangling link
  } cases[] = {
      {"a FIFO with a diff's name", "nodediff.015", 0},
      {"a FIFO with a list's name", "nodelist.015", 0},
      {"a link to a device that never ends", "nodediff.015", 1},
      {"a device", "nodelist.z15", 2},
      {"a directory", "nodediff.015", 3},
      {"a link that leads nowhere", "nodelist.015", 4},
  };
  const std::string timeout = host_program("timeout");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    write_file(dir.file("nodelist.001"), week.old_list);
    write_file(dir.file("nodediff.008"), week.diff);
    const std::string entry = dir.file(c.name);
    bool made = false;
    switch (c.kind) {
    case 0: made = ts::make_fifo(entry); break;
    case 1: made = ::symlink("/dev/zero", entry.c_str()) == 0; break;
    case 2: made = ::mknod(entry.c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0; break;
    case 3: made = fs::create_directory(entry); break;
    case 4: made = ::symlink("nowhere", entry.c_str()) == 0; break;
    }
    if (!made) {
      std::cout << "[  SKIPPED ] " << c.why << ": cannot be made here\n";
      continue;
    }
    RunOptions options;
    options.env = {{"NL", dir.path()}};
    // A reader that opened the FIFO or the endless device would wait or
    // read for ever: the run is cut off after a while.
    RunResult result;
    if (!timeout.empty() && host_programs_unusable().empty()) {
      options.args = {"60", mendo_program};
      result = ts::run_program(timeout, options);
    } else {
      result = ts::run_program(mendo_program, options);
    }
    EXPECT_EQ(result.err, done_err(step_to_008(week) + ts::mendo::written_line("nodelist.008")));
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(read_file(dir.file("nodelist.008")) == week.new_list);
    struct stat after {};
    EXPECT_EQ(::lstat(entry.c_str(), &after), 0) << "the entry stays";
  }
}

TEST(MendoHostile, ListToStandardOutputThroughAPipeAndWhereItIsRefused) {
  // Larger than a pipe holds, so the copy into a pipe waits for its reader.
  const ts::GeneratedWeek week = ts::generated_week({"--seed", "47", "--bytes", "1000000"});
  ASSERT_FALSE(week.diff.empty());
  TempDir dir;
  write_file(dir.file("nodelist.001"), week.old_list);
  write_file(dir.file("nodediff.008"), week.diff);
  RunOptions base;
  base.args = {"-O"};
  base.env = {{"NL", dir.path()}};
  const std::string steps = step_to_008(week);
  const std::string refused = crlf("\nerror writing standard output!\n");
  const struct {
    const char* why;
    bool live_pipe;
    bool closed_pipe;
    bool sigpipe_ignored;
    const char* stdout_path;
    std::string err;
    int status;
  } cases[] = {
      {"a pipe read to its end", true, false, false, "",
       done_err(steps + ts::mendo::output_line("nodelist.008")), 0},
      {"a pipe nobody reads, SIGPIPE at its default: a silent end by it", false, true, false, "",
       failed_err(steps), 128 + SIGPIPE},
      {"a pipe nobody reads, SIGPIPE ignored: a write error", false, true, true, "",
       failed_err(steps) + refused, 1},
      {"a full disk", false, false, false, "/dev/full", failed_err(steps) + refused, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    RunOptions options = base;
    if (c.live_pipe)
      options.while_output_held = [] {};
    options.stdout_closed_pipe = c.closed_pipe;
    options.sigpipe_ignored = c.sigpipe_ignored;
    options.stdout_path = c.stdout_path;
    const RunResult result = ts::run_program(mendo_program, options);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
    if (c.live_pipe) {
      EXPECT_TRUE(result.out == week.new_list) << result.out.size() << " bytes out";
    }
  }
  EXPECT_EQ(ts::folder_names(dir.path()),
            (std::vector<std::string>{"nodediff.008", "nodelist.001"}));
}

TEST(MendoHostile, NamesHiddenOrWithoutExtensionAreNotRead) {
  // A name that begins with a dot is hidden here; an empty extension is no
  // extension.
  const ts::GeneratedWeek week = ts::generated_week({"--seed", "49", "--nodes", "200"});
  ASSERT_FALSE(week.diff.empty());
  TempDir dir;
  write_file(dir.file("nodelist.001"), week.old_list);
  write_file(dir.file(".nodediff.008"), week.diff);
  write_file(dir.file(".nodelist.008"), week.new_list);
  write_file(dir.file("nodelist."), week.new_list);
  const RunResult result = ts::run_with_nl(mendo_program, dir.path());
  EXPECT_EQ(result.err, done_err(ts::mendo::up_to_date_line("nodelist.001")));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(
      ts::folder_names(dir.path()),
      (std::vector<std::string>{".nodediff.008", ".nodelist.008", "nodelist.", "nodelist.001"}));
}

TEST(MendoHostile, AKilledRunLeavesNoListAndTheNextCleansUp) {
  if (std::string why = host_programs_unusable(); !why.empty())
    GTEST_SKIP() << why;
  const std::string strace = host_program("strace");
  if (strace.empty())
    GTEST_SKIP() << "strace not found on PATH";
  const ts::GeneratedWeek week = ts::generated_week({"--seed", "44", "--bytes", "20000000"});
  ASSERT_FALSE(week.diff.empty());
  const struct {
    const char* why;
    const char* call;
    int when;
    std::vector<std::string> args = {};
  } cases[] = {
      // Five writes of the banner, then the list's in pieces of about 1 MB.
      {"killed in the middle of writing", "write", 12},
      {"killed as it flushes the list to the disk", "fsync", 1},
      {"killed as it gives the list its name", "link,linkat,rename,renameat,renameat2", 1},
      // -O makes the list in a scratch file first, then copies it out.
      {"killed while -O copies the list out", "write", 30, {"-O"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    write_file(dir.file("nodelist.001"), week.old_list);
    write_file(dir.file("nodediff.008"), week.diff);
    RunOptions options;
    options.args = {"-f",
                    "-o",
                    "/dev/null",
                    "-e",
                    std::string("trace=") + c.call,
                    "-e",
                    std::string("inject=") + c.call + ":signal=KILL:when=" + std::to_string(c.when),
                    "--",
                    mendo_program};
    options.args.insert(options.args.end(), c.args.begin(), c.args.end());
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.env = {{"NL", dir.path()},
                   {"TMPDIR", dir.path()},
                   {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0"}};
    const RunResult killed = ts::run_program(strace, options);
    EXPECT_NE(killed.status, 0) << killed.err;
    EXPECT_EQ(killed.err.find("done!"), std::string::npos) << killed.err;
    for (const std::string& name : ts::folder_names(dir.path()))
      EXPECT_TRUE(name == "nodelist.001" || name == "nodediff.008" || name.starts_with(".MENDO-"))
          << name << " after the kill";

    const RunResult next = ts::run_with_nl(mendo_program, dir.path());
    EXPECT_EQ(next.err, done_err(step_to_008(week) + ts::mendo::written_line("nodelist.008")));
    EXPECT_EQ(next.status, 0);
    EXPECT_EQ(ts::folder_names(dir.path()),
              (std::vector<std::string>{"nodediff.008", "nodelist.001", "nodelist.008"}))
        << "the hidden temporary file is gone";
    EXPECT_TRUE(read_file(dir.file("nodelist.008")) == week.new_list);
  }
}

TEST(MendoHostile, TwoRunsAtOnceLeaveOneCorrectList) {
  if (std::string why = host_programs_unusable(); !why.empty())
    GTEST_SKIP() << why;
  const ts::GeneratedWeek week = ts::generated_week({"--seed", "45", "--bytes", "30000000"});
  ASSERT_FALSE(week.diff.empty());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempDir dir;
    write_file(dir.file("nodelist.001"), week.old_list);
    write_file(dir.file("nodediff.008"), week.diff);
    RunOptions options;
    options.env = {{"NL", dir.path()}};
    const RunResult result = run_script("\"$1\" -Q 2>\"$2\" & first=$!\n"
                                        "\"$1\" -Q 2>\"$3\" & second=$!\n"
                                        "wait $first; a=$?\n"
                                        "wait $second; b=$?\n"
                                        "echo $a $b\n",
                                        {dir.file("err1"), dir.file("err2")}, options);
    EXPECT_EQ(result.out, "0 0\n") << "both runs end well";
    const std::string written = done_err(ts::mendo::written_line("nodelist.008"));
    const std::string found = done_err(ts::mendo::up_to_date_line("nodelist.008"));
    for (const char* err : {"err1", "err2"}) {
      const std::string text = read_file(dir.file(err));
      EXPECT_TRUE(text == written || text == found) << text;
      fs::remove(dir.file(err));
    }
    EXPECT_EQ(ts::folder_names(dir.path()),
              (std::vector<std::string>{"nodediff.008", "nodelist.001", "nodelist.008"}));
    EXPECT_TRUE(read_file(dir.file("nodelist.008")) == week.new_list);
  }
}

// Ten runs at once, every other one with -P: each run ends well, whichever
// of them writes the list, prunes the old one or finds either done.
TEST(MendoHostile, TenRunsAtOnceSomeWithPruneAllEndWell) {
  if (std::string why = host_programs_unusable(); !why.empty())
    GTEST_SKIP() << why;
  const ts::GeneratedWeek week = ts::generated_week({"--seed", "48", "--bytes", "10000000"});
  ASSERT_FALSE(week.diff.empty());
  const std::string written = ts::mendo::written_line("nodelist.008");
  const std::string found = ts::mendo::up_to_date_line("nodelist.008");
  const std::string removed = ts::mendo::removed_line("nodelist.001");
  const std::vector<std::string> ends = {done_err(written), done_err(found),
                                         done_err(written + removed), done_err(found + removed)};
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempDir dir;
    write_file(dir.file("nodelist.001"), week.old_list);
    write_file(dir.file("nodediff.008"), week.diff);
    RunOptions options;
    options.env = {{"NL", dir.path()}, {"ERR", dir.file("err")}};
    const RunResult result = run_script("for i in 0 1 2 3 4 5 6 7 8 9; do\n"
                                        "  p=; [ $((i % 2)) = 0 ] && p=-P\n"
                                        "  \"$1\" -Q $p 2>\"$ERR$i\" & eval pid$i=$!\n"
                                        "done\n"
                                        "for i in 0 1 2 3 4 5 6 7 8 9; do\n"
                                        "  eval wait \\$pid$i; printf '%s ' $?\n"
                                        "done\n",
                                        {}, options);
    EXPECT_EQ(result.out, "0 0 0 0 0 0 0 0 0 0 ") << "every run ends well";
    int removals = 0;
    for (int i = 0; i < 10; ++i) {
      const std::string text = read_file(dir.file("err" + std::to_string(i)));
      EXPECT_NE(std::find(ends.begin(), ends.end(), text), ends.end()) << text;
      removals += text.find(removed) != std::string::npos;
      fs::remove(dir.file("err" + std::to_string(i)));
    }
    EXPECT_LE(removals, 5);
    EXPECT_EQ(ts::folder_names(dir.path()),
              (std::vector<std::string>{"nodediff.008", "nodelist.008"}));
    EXPECT_TRUE(read_file(dir.file("nodelist.008")) == week.new_list);
  }
}

TEST(MendoHostile, AVeryLongLineTakesNoMoreMemory) {
  // Texts of the same size, so that both runs fill the same fixed buffers:
  // a list of 100 MB in short lines, and a short list with one added line
  // of 100 MB in its diff.
  const struct {
    const char* bytes;
    const char* long_line;
    const char* why;
  } cases[] = {{"100000000", "0", "100 MB of short lines"},
               {"200000", "100000000", "an added line of 100 MB"}};
  // nlgen writes the files itself, and they are compared only after both
  // runs: a child's peak memory counts what it shared with this process
  // when it started, so the test holds none of the long texts before then.
  TempDir dirs[2];
  long peak[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].why);
    const TempDir& dir = dirs[i];
    RunOptions generate;
    generate.args = {"--seed",
                     "46",
                     "--bytes",
                     cases[i].bytes,
                     "--long-line",
                     cases[i].long_line,
                     "--next-week",
                     dir.file("expected"),
                     dir.file("nodediff.008")};
    generate.stdout_path = dir.file("nodelist.001");
    ASSERT_EQ(ts::run_program(ts::nlgen_program, generate).status, 0);
    const RunResult result = ts::run_with_nl(mendo_program, dir.path(), {"-Q"});
    EXPECT_EQ(result.err, done_err(ts::mendo::written_line("nodelist.008")));
    EXPECT_EQ(result.status, 0);
    peak[i] = result.peak_memory_kib;
  }
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].why);
    EXPECT_TRUE(read_file(dirs[i].file("nodelist.008")) == read_file(dirs[i].file("expected")));
  }
  if (peak[0] == 0)
    GTEST_SKIP() << "this host does not tell a program's peak memory";
  EXPECT_LT(peak[1], peak[0] + 1024) << "KiB at the peak: " << peak[0] << " and " << peak[1];
}

// -O makes its lists in the host's temporary folder: a work file there that
// cannot be written is named so, never as a list of the folders.
TEST(MendoHostile, AWorkFileOfTheTemporaryFolderIsNamedAsSuch) {
  const ts::GeneratedWeek week = ts::generated_week({"--seed", "46", "--nodes", "200"});
  ASSERT_FALSE(week.diff.empty());
  TempDir dir;
  write_file(dir.file("nodelist.001"), week.old_list);
  write_file(dir.file("nodediff.008"), week.diff);
  RunOptions options;
  options.args = {"-O"};
  // TMPDIR names a file: no work file can be made in it.
  options.env = {{"NL", dir.path()}, {"TMPDIR", dir.file("nodelist.001")}};
  const RunResult result = ts::run_program(mendo_program, options);
  EXPECT_EQ(result.err, failed_err(ts::mendo::work_file_error(dir.file("nodelist.001"))));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
}

// Runs side by side: another run's -P removes a list this one has listed,
// at the moment strace holds this one (the first call of `call` on `held`,
// delayed), and writes its own list first. This run then lists the folders
// again and ends as a run started after the other would; its own -P finds
// the list gone and says nothing of it.
TEST(MendoHostile, AListPrunedByARunBesideItIsNoError) {
  if (std::string why = host_programs_unusable(); !why.empty())
    GTEST_SKIP() << why;
  const std::string strace = host_program("strace");
  if (strace.empty())
    GTEST_SKIP() << "strace not found on PATH";
  const ts::GeneratedWeek week = ts::generated_week({"--seed", "47", "--nodes", "300"});
  ASSERT_FALSE(week.diff.empty());
  const std::string written = ts::mendo::written_line("nodelist.008");
  const struct {
    const char* why;
    std::vector<std::string> trace;
    std::vector<std::string> args;
    std::string lines;
  } cases[] = {
      {"gone when the list is first opened",
       {"-P", "@/nodelist.001", "-e", "trace=openat", "-e",
        "inject=openat:delay_enter=1500000:when=1"},
       {},
       ts::mendo::up_to_date_line("nodelist.008")},
      {"gone once the chain starts (held as its work file is locked)",
       {"-e", "trace=flock", "-e", "inject=flock:delay_exit=1500000:when=1"},
       {"-P"},
       ts::mendo::up_to_date_line("nodelist.008")},
      // The other run's removal, as this one meets it: the list is there,
      // and its removal finds nothing.
      {"-P finds the list gone",
       {"-P", "@/nodelist.001", "-e", "trace=unlink,unlinkat", "-e",
        "inject=unlink,unlinkat:error=ENOENT"},
       {"-P"},
       step_to_008(week) + written},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    write_file(dir.file("nodelist.001"), week.old_list);
    write_file(dir.file("nodediff.008"), week.diff);
    write_file(dir.file("other"), week.new_list);
    std::vector<std::string> args = {"-f", "-o", "/dev/null"};
    for (const std::string& arg : c.trace)
      args.push_back(arg.starts_with("@") ? dir.path() + arg.substr(1) : arg);
    args.push_back("--");
    args.push_back(mendo_program);
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunOptions options;
    options.env = {{"NL", dir.path()}};
    // The other run, while this one is held: its list placed, then the old
    // one pruned.
    const bool held = c.trace.back().find("delay") != std::string::npos;
    const RunResult result =
        run_script(std::string("shift; \"$STRACE\" \"$@\" 2>\"$DIR/err\" & run=$!\n") +
                       (held ? "sleep 0.5; mv \"$DIR/other\" \"$DIR/nodelist.008\"; "
                               "rm \"$DIR/nodelist.001\"\n"
                             : "") +
                       "wait $run; echo $?\n",
                   args, [&] {
                     RunOptions o = options;
                     o.env.push_back({"DIR", dir.path()});
                     o.env.push_back({"STRACE", strace});
                     return o;
                   }());
    EXPECT_EQ(result.out, "0\n") << read_file(dir.file("err"));
    EXPECT_EQ(read_file(dir.file("err")), done_err(c.lines));
    fs::remove(dir.file("err"));
    if (held) {
      EXPECT_EQ(ts::folder_names(dir.path()),
                (std::vector<std::string>{"nodediff.008", "nodelist.008"}));
    }
    EXPECT_TRUE(read_file(dir.file("nodelist.008")) == week.new_list);
  }
}

}  // namespace

namespace {

// How many files of MENDO's own a traced run created, and the most it held
// at once, from strace's log of its opens and unlinks.
struct WorkFiles {
  int created = 0;
  int most_at_once = 0;
};

WorkFiles work_files_of(const std::string& log) {
  WorkFiles files;
  int held = 0;
  std::size_t start = 0;
  while (start < log.size()) {
    std::size_t end = log.find('\n', start);
    if (end == std::string::npos)
      end = log.size();
    const std::string line = log.substr(start, end - start);
    start = end + 1;
    if (line.find(".MENDO-") == std::string::npos || line.find(" = -1") != std::string::npos)
      continue;
    if (line.find("O_CREAT") != std::string::npos) {
      ++files.created;
      files.most_at_once = std::max(files.most_at_once, ++held);
    } else if (line.find("unlink") != std::string::npos) {
      --held;
    }
  }
  return files;
}

TEST(MendoHostile, ManyCopiesOfOneDiffMakeOneListInOneFile) {
  if (std::string why = host_programs_unusable(); !why.empty())
    GTEST_SKIP() << why;
  const std::string strace = host_program("strace");
  if (strace.empty())
    GTEST_SKIP() << "strace not found on PATH";
  const ts::GeneratedWeek week = ts::generated_week({"--seed", "45", "--bytes", "1000000"});
  ASSERT_FALSE(week.diff.empty());
  TempDir dir;
  write_file(dir.file("nodelist.001"), week.old_list);
  for (int i = 0; i < 300; ++i)
    write_file(dir.file("nodediff." + std::to_string(100 + i)), week.diff);
  TempDir scratch;
  RunOptions options;
  options.args = {"-f",
                  "-o",
                  scratch.file("trace"),
                  "-s",
                  "4096",
                  "-e",
                  "trace=open,openat,unlink,unlinkat",
                  "--",
                  mendo_program};
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.env = {{"NL", dir.path()},
                 {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0"}};
  const RunResult result = ts::run_program(strace, options);
  EXPECT_EQ(result.err,
            done_err(ts::mendo::step_line("nodelist.008", "nodelist.001", "nodediff.100",
                                          static_cast<std::uint16_t>(ts::stated_check_value(
                                              ts::first_line_of(week.new_list)))) +
                     ts::mendo::written_line("nodelist.008")));
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(read_file(dir.file("nodelist.008")) == week.new_list);
  EXPECT_EQ(ts::folder_names(dir.path()).size(), 302u) << "the list, the copies and the new list";
  const WorkFiles files = work_files_of(read_file(scratch.file("trace")));
  EXPECT_EQ(files.created, 1) << "one list made, and given its name";
  EXPECT_EQ(files.most_at_once, 1);
}

// Copies of a diff that continues no list here, judged one by one against
// an older list of the week they need: that list is read for its check
// once, not once a copy.
TEST(MendoHostile, ManyCopiesOfADiffThatFitsNoListReadTheOtherEditionOnce) {
  if (std::string why = host_programs_unusable(); !why.empty())
    GTEST_SKIP() << why;
  const std::string strace = host_program("strace");
  if (strace.empty())
    GTEST_SKIP() << "strace not found on PATH";
  const std::string w001 = ts::fixture_list("January 1, 2027", "001", ts::fixture_body(1));
  const std::string other_001 = ts::fixture_list("January 1, 2027", "001", ts::fixture_body(3));
  const std::string w008 = ts::fixture_list("January 8, 2027", "008", ts::fixture_body(2));
  const std::string other_008 = ts::fixture_list("January 8, 2027", "008", ts::fixture_body(4));
  TempDir dir;
  write_file(dir.file("nodelist.001"), other_001);
  write_file(dir.file("nodelist.008"), other_008);
  std::string errors;
  const std::string crc = ts::mendo::five_digits(
      static_cast<unsigned>(ts::stated_check_value(ts::first_line_of(w001))));
  for (int i = 0; i < 20; ++i) {
    const std::string name = "nodediff." + std::to_string(100 + i);
    write_file(dir.file(name), ts::make_diff(w001, w008));
    errors += ts::mendo::unapplied_error(name, "January 1, 2027", crc, "nodelist.001");
  }
  TempDir scratch;
  RunOptions options;
  options.args = {"-f", "-o",         scratch.file("trace"), "-e", "trace=open,openat",
                  "--", mendo_program};
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.env = {{"NL", dir.path()},
                 {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0"}};
  const RunResult result = ts::run_program(strace, options);
  EXPECT_EQ(result.err, failed_err(errors + ts::mendo::up_to_date_line("nodelist.008")));
  EXPECT_EQ(result.status, 1);
  const std::string log = read_file(scratch.file("trace"));
  int opens = 0;
  for (std::size_t at = log.find("/nodelist.001\""); at != std::string::npos;
       at = log.find("/nodelist.001\"", at + 1))
    ++opens;
  // A few looks in all (what it is, its check, the folder's own steps), not
  // one a copy: 22 when each copy read it again.
  EXPECT_LE(opens, 3) << log;
}

}  // namespace
