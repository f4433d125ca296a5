// The tools under a limit on their address space, so that an allocation
// fails inside the run: at every limit a run either gives its full result or
// ends with the memory message and status 1, what it wrote before kept;
// never by a signal. And the directory search, when the host has no memory
// for it, ends the same way.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/archive_writer.h"
#include "tests/support/mendo_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/run_tool.h"
#include "tests/support/tool_texts.h"

using testing_support::crlf;
using testing_support::read_file;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

const std::string sample = NL_SOURCE_DIR "/sample/nodelist.358";
const std::string memory_message = crlf("\nnot enough memory!\n");

// The reason the limit cannot apply to the programs of this build, or empty.
std::string limit_unusable() {
#ifdef NL_NO_MEMORY_LIMIT_REASON
  return NL_NO_MEMORY_LIMIT_REASON;
#else
  return "";
#endif
}

RunOptions limited(RunOptions options, long kib) {
  options.address_space_kib = kib;
  return options;
}

// The lowest limit, to 64 KiB, under which `program` starts and answers
// --version: what the loader, the libraries and the frame's start take.
// The tables count their limits from there, so that they stand inside the
// run whether the programs are linked statically or not.
long start_floor(const std::string& program) {
  RunOptions version;
  version.args = {"--version"};
  auto starts = [&](long kib) { return run_program(program, limited(version, kib)).status == 0; };
  long fails = 0, starts_at = 256 * 1024;
  EXPECT_TRUE(starts(starts_at)) << program << " does not start under 256 MiB";
  while (starts_at - fails > 64) {
    long mid = (fails + starts_at) / 2;
    (starts(mid) ? starts_at : fails) = mid;
  }
  return starts_at;
}

struct Case {
  const char* program;
  std::vector<std::string> args;
  const char* why;
};

// Runs `c` under each limit above the start floor and holds every run to
// the full result or the memory exit. The limits range from a few MiB past
// the start, where the first large allocation fails, to well past what the
// run needs at most; both ends must be seen.
void run_under_limits(const Case& c, const RunOptions& base) {
  SCOPED_TRACE(c.why);
  RunOptions options = base;
  options.args = c.args;
  const RunResult full = run_program(c.program, options);
  ASSERT_EQ(full.status, 0) << full.err;
  const long floor = start_floor(c.program);
  int memory_exits = 0, full_results = 0;
  for (long mib : {1, 2, 4, 8, 12, 16, 20, 24, 32, 40, 48, 64, 96}) {
    const long kib = floor + mib * 1024;
    SCOPED_TRACE("limit " + std::to_string(kib) + " KiB, " + std::to_string(mib) +
                 " MiB past the start");
    RunResult run = run_program(c.program, limited(options, kib));
    if (run.status == full.status && run.out == full.out && run.err == full.err) {
      ++full_results;
      continue;
    }
    ++memory_exits;
    EXPECT_EQ(run.status, 1) << run.err;
    ASSERT_TRUE(run.err.ends_with(memory_message)) << run.err;
    std::string before = run.err.substr(0, run.err.size() - memory_message.size());
    EXPECT_TRUE(full.err.starts_with(before)) << before;
    EXPECT_TRUE(full.out.starts_with(run.out)) << run.out.size() << " bytes written";
  }
  EXPECT_GT(memory_exits, 0) << "no limit made an allocation fail";
  EXPECT_GT(full_results, 0) << "no limit let the run end";
}

TEST(PosixMemory, KruneWithAVastSelectorFileEndsWithTheMemoryMessage) {
  if (std::string why = limit_unusable(); !why.empty())
    GTEST_SKIP() << why;
  TempDir dir;
  write_file(dir.file("nodelist.358"), read_file(sample));
  // About 10 MB of selectors, each held as a key, then echoed in one text,
  // then entered in the table of the pass: three large allocations.
  std::string selectors = "+2:\r\n";
  for (int n = 1; n <= 10000; ++n)
    selectors.append("+").append(std::to_string(n)).append(":").append(990, 'x').append("\r\n");
  const std::string file = dir.file("selectors");
  write_file(file, selectors);
  RunOptions options;
  options.env = {{"NL", dir.path()}};

  const Case cases[] = {
      {KRUNE_PATH, {"@" + file}, "KRUNE @selectors"},
      {KRUNE_PATH, {"-Q", "@" + file}, "KRUNE -Q @selectors"},
      // The sum is taken in the pass: nothing more to have.
      {KRUNE_PATH, {"-Q", "--verify", "@" + file}, "KRUNE -Q --verify @selectors"},
  };
  for (const Case& c : cases)
    run_under_limits(c, options);
}

TEST(PosixMemory, AVastSettingEndsWithTheMemoryMessage) {
  if (std::string why = limit_unusable(); !why.empty())
    GTEST_SKIP() << why;
  TempDir dir;
  write_file(dir.file("nodelist.358"), read_file(sample));
  // The setting is held whole: its second part, which no tool reads, runs
  // to 8 MB.
  const std::string config = dir.file("setting");
  write_file(config, dir.path() + ";" + std::string(8'000'000, 'x') + ";\r\n");

  const Case cases[] = {
      {VARPO_PATH, {"-C" + config}, "VARPO -C<setting>"},
      {VARPO_PATH, {"-C" + config, "--verify"}, "VARPO -C<setting> --verify"},
      {TROVO_PATH, {"-C" + config, "2:*/*"}, "TROVO -C<setting> 2:*/*"},
      {TROVO_PATH, {"-C" + config, "--verify", "2:*/*"}, "TROVO -C<setting> --verify 2:*/*"},
  };
  for (const Case& c : cases)
    run_under_limits(c, RunOptions{});
}

// strace on PATH, or empty.
std::string strace_program() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  for (std::size_t start = 0, end; start < dirs.size(); start = end + 1) {
    end = dirs.find(':', start);
    if (end == std::string::npos)
      end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/strace";
    if (end > start && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return {};
}

TEST(PosixMemory, DirectorySearchWithoutMemoryEndsWithTheMemoryMessage) {
#ifdef NL_NO_STRACE_REASON
  GTEST_SKIP() << NL_NO_STRACE_REASON;
#endif
  const std::string strace = strace_program();
  if (strace.empty())
    GTEST_SKIP() << "strace not found on PATH";
  TempDir dir;
  write_file(dir.file("nodelist.358"), read_file(sample));
  struct {
    const char* program;
    std::vector<std::string> args;
    std::string err_before;
  } cases[] = {
      {VARPO_PATH, {}, testing_support::varpo::banner},
      {KRUNE_PATH, {"+1:"}, testing_support::krune::banner + testing_support::krune::echo("+1: ")},
      {TROVO_PATH,
       {"1:*/*"},
       testing_support::trovo::banner + testing_support::trovo::echo("1:*/* ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    // The opening of the nodelist directory, and it alone, fails for lack
    // of memory.
    RunOptions options;
    options.env = {{"NL", dir.path()},
                   {"ASAN_OPTIONS", "detect_leaks=0"}};  // LeakSanitizer cannot run traced
    options.args = {"-f",
                    "-o",
                    dir.file("trace"),
                    "-P",
                    dir.path() + "/",
                    "-e",
                    "trace=openat",
                    "-e",
                    "inject=openat:error=ENOMEM",
                    "--",
                    c.program};
    options.args.insert(options.args.end(), c.args.begin(), c.args.end());
    RunResult run = run_program(strace, options);
    ASSERT_NE(read_file(dir.file("trace")).find("(INJECTED)"), std::string::npos);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // strace may write a note of its own first.
    EXPECT_TRUE(run.err.ends_with(c.err_before + memory_message)) << run.err;
  }
}

std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit)
      crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

void put_le32(std::string* bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    (*bytes)[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// `archive`, a 7z of one LZMA2 folder with its header unpacked, with the
// coder's dictionary set by `property` (38: 2 GiB) and both check values of
// the header made true again: a whole archive, only its coder wants more
// memory than the host gives.
std::string with_dictionary(std::string archive, unsigned char property) {
  std::uint64_t offset = 0, size = 0;
  for (int i = 7; i >= 0; --i) {
    offset = offset << 8 | static_cast<unsigned char>(archive[12 + i]);
    size = size << 8 | static_cast<unsigned char>(archive[20 + i]);
  }
  const std::size_t header = 32 + offset;
  if (header + size > archive.size() || archive[header] != 0x01)
    return {};
  // The coder: flags 0x21 (an id of one byte, with properties), id 0x21
  // (LZMA2), one byte of properties.
  const std::size_t coder = archive.find("\x21\x21\x01", header);
  if (coder == std::string::npos || coder + 3 >= header + size)
    return {};
  archive[coder + 3] = static_cast<char>(property);
  put_le32(&archive, 28, crc32(std::string_view(archive).substr(header, size)));
  put_le32(&archive, 8, crc32(std::string_view(archive).substr(12, 20)));
  return archive;
}

// A member whose coder asks for more memory than the limit leaves ends the
// run as every failed allocation does, not as a damaged archive passed over.
TEST(PosixMemory, MendoArchiveWhoseCoderWantsMoreThanTheHostGivesEndsWithTheMemoryMessage) {
  if (std::string why = limit_unusable(); !why.empty())
    GTEST_SKIP() << why;
  if (std::string_view why = testing_support::archive_writer_missing(); !why.empty())
    GTEST_SKIP() << why;
  namespace ts = testing_support;
  const std::string w001 = ts::fixture_list("January 1, 2027", "001", ts::fixture_body(1));
  const std::string w008 = ts::fixture_list("January 8, 2027", "008", ts::fixture_body(2));
  std::string packed;
  try {
    packed =
        ts::make_archive(ts::ArchiveKind::seven_zip, {{"nodediff.008", ts::make_diff(w001, w008)}},
                         "7zip:compression=lzma2");
  } catch (const std::exception& e) {
    GTEST_SKIP() << "the archive library writes no LZMA2 here: " << e.what();
  }
  const struct {
    const char* why;
    unsigned char property;
    std::string err;
    int status;
    bool written;
  } cases[] = {
      {"a dictionary of 8 MiB", 22,
       ts::mendo::failed_err(ts::mendo::empty_error("nodediff.000") +
                             ts::mendo::step_line("nodelist.008", "nodelist.001",
                                                  "nodediff.712:nodediff.008",
                                                  ts::crc16_bitwise(ts::summed_body(w008))) +
                             ts::mendo::written_line("nodelist.008")),
       1, true},
      {"a dictionary of 2 GiB", 38,
       ts::mendo::banner + crlf("\n" + ts::mendo::empty_error("nodediff.000")) + memory_message, 1,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string archive = with_dictionary(packed, c.property);
    ASSERT_FALSE(archive.empty()) << "the writer's 7z is not of the form looked for";
    TempDir dir;
    write_file(dir.file("nodelist.001"), w001);
    // A line before the failure, which stays written.
    write_file(dir.file("nodediff.000"), "");
    write_file(dir.file("nodediff.712"), archive);
    RunOptions options;
    options.env = {{"NL", dir.path()}};
    // About 1 GB: what the run needs, many times over, but less than the
    // dictionary.
    const RunResult run = run_program(testing_support::mendo_program, limited(options, 1000000));
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ts::folder_names(dir.path()).size(), c.written ? 4u : 3u);
  }
}

}  // namespace
