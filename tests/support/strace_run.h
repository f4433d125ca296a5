#pragma once
// A program run under strace with one read of one file failing, for the
// read-error tests of POSIX hosts: strace's fault injection reaches the
// programs however they are linked, where a preloaded library would not.

#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace testing_support {

struct TracedRun {
  RunResult result;
  /// What the plain reads of the traced file brought before the failing one.
  std::string bytes_read;
  bool error_injected = false;
};

/// Runs `program` under strace with the `failing_read`th of the calls
/// `calls` ("read", or "read,pread64" for a program that also reads at
/// positions) on `path` failing with EIO; calls on other files (the
/// program's own, for its self-check) go through untouched.
inline TracedRun run_with_read_error(const std::string& strace, const std::string& program,
                                     RunOptions options, const std::string& path, int failing_read,
                                     const std::string& calls = "read") {
  TempDir scratch;
  std::string log = scratch.file("trace");
  std::vector<std::string> args = {"-f",
                                   "-o",
                                   log,
                                   "-s",
                                   "0",
                                   "-P",
                                   path,
                                   "-e",
                                   "trace=" + calls,
                                   "-e",
                                   "inject=" + calls +
                                       ":error=EIO:when=" + std::to_string(failing_read),
                                   "--",
                                   program};
  args.insert(args.end(), options.args.begin(), options.args.end());
  options.args = args;
  // LeakSanitizer stops the world with ptrace, which a traced program cannot.
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.env.push_back({"ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0"});

  TracedRun run;
  run.result = run_program(strace, options);
  // The plain reads' results add up to the prefix of the file they brought;
  // a read at a position brings no prefix, and counts only when injected.
  std::size_t count = 0;
  std::string trace = read_file(log);
  for (std::size_t start = 0; start < trace.size();) {
    std::size_t end = trace.find('\n', start);
    if (end == std::string::npos)
      end = trace.size();
    std::string line = trace.substr(start, end - start);
    start = end + 1;
    // With -f each line begins with the id of its thread.
    line.erase(0, line.find_first_not_of("0123456789 "));
    if (line.find("(INJECTED)") != std::string::npos) {
      run.error_injected = true;
      break;
    }
    if (!line.starts_with("read("))
      continue;
    // The result stands last, after " = ".
    std::size_t result = line.rfind(" = ");
    if (result != std::string::npos)
      count += std::stoul(line.substr(result + 3));
  }
  run.bytes_read = read_file(path).substr(0, count);
  return run;
}

}  // namespace testing_support
