#include "tests/support/run_program.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/support/target_emulator.h"

namespace testing_support {

namespace {

int open_or_die(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) {
    std::perror(path.c_str());
    std::_Exit(127);
  }
  return fd;
}

// The writing end of a pipe whose reading end is closed.
int closed_pipe_or_die() {
  int ends[2];
  if (::pipe(ends) != 0) {
    std::perror("pipe");
    std::_Exit(127);
  }
  ::close(ends[0]);
  return ends[1];
}

// Lowers the soft limit `resource` to `kib` KiB, as far as the hard limit
// lets it.
bool lower_limit(decltype(RLIMIT_AS) resource, long kib) {
  struct rlimit limit {};
  ::getrlimit(resource, &limit);
  rlim_t wanted = static_cast<rlim_t>(kib) * 1024;
  if (limit.rlim_max == RLIM_INFINITY || wanted < limit.rlim_max)
    limit.rlim_cur = wanted;
  return ::setrlimit(resource, &limit) == 0;
}

// The directories to enter one after the other to reach `path`: "/" first
// when it is absolute, then each of its components.
std::vector<std::string> directory_steps(const std::string& path) {
  std::vector<std::string> steps;
  if (!path.empty() && path[0] == '/')
    steps.push_back("/");
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos)
      end = path.size();
    if (end > start)
      steps.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return steps;
}

// Enters `path`, a component at a time when it is too long to be taken whole.
bool enter_directory(const std::string& path, const std::vector<std::string>& steps) {
  if (::chdir(path.c_str()) == 0)
    return true;
  if (errno != ENAMETOOLONG)
    return false;
  for (const std::string& step : steps) {
    if (::chdir(step.c_str()) != 0)
      return false;
  }
  return true;
}

// Waits until the pipe that `fd` reads holds as much as it can take, so that
// its writer waits; a writer that stops writing first (it ended) leaves the
// count still, which ends the wait too.
void wait_until_full(int fd) {
  int capacity = 65536;
#ifdef F_GETPIPE_SZ
  capacity = ::fcntl(fd, F_GETPIPE_SZ);
#endif
  int held = -1;
  for (int still = 0; still < 200; ++still) {
    int now = 0;
    if (::ioctl(fd, FIONREAD, &now) != 0 || now >= capacity)
      return;
    if (now != held)
      still = 0;
    held = now;
    ::usleep(10 * 1000);
  }
}

// Everything that comes through `fd` until its writers have closed it.
std::string read_to_end(int fd) {
  std::string text;
  char block[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, block, sizeof block);
    if (n <= 0)
      return text;
    text.append(block, static_cast<std::size_t>(n));
  }
}

}  // namespace

RunResult run_program(const std::string& program, const RunOptions& options) {
  TempDir scratch;
  std::string in_path = options.stdin_path;
  int pipe_ends[2] = {-1, -1};
  if (options.input_through_pipe) {
    if (::pipe(pipe_ends) != 0) {
      std::perror("pipe");
      std::abort();
    }
  } else if (in_path.empty()) {
    in_path = scratch.file("stdin");
    write_file(in_path, options.input);
  }
  int out_ends[2] = {-1, -1};
  if (options.while_output_held && ::pipe(out_ends) != 0) {
    std::perror("pipe");
    std::abort();
  }
  std::string out_path = options.stdout_path.empty() ? scratch.file("stdout") : options.stdout_path;
  std::string err_path = scratch.file("stderr");

  // A program built for another machine runs through the build's emulator,
  // named by its full path, which passes arguments, environment and streams on.
  std::vector<std::string> argv_strings;
  for (const char* const* word = target_emulator; *word; ++word)
    argv_strings.push_back(*word);
  argv_strings.push_back(program);
  argv_strings.insert(argv_strings.end(), options.args.begin(), options.args.end());

  const std::vector<std::string> cwd_steps = directory_steps(options.cwd);

  pid_t pid = ::fork();
  if (pid == 0) {
    if (options.input_through_pipe) {
      ::dup2(pipe_ends[0], 0);
      ::close(pipe_ends[0]);
      ::close(pipe_ends[1]);
    } else {
      ::dup2(open_or_die(in_path, O_RDONLY), 0);
      if (::lseek(0, options.input_offset, SEEK_SET) < 0)
        std::_Exit(127);
    }
    if (options.while_output_held) {
      ::dup2(out_ends[1], 1);
      ::close(out_ends[0]);
      ::close(out_ends[1]);
    } else {
      ::dup2(options.stdout_closed_pipe ? closed_pipe_or_die()
                                        : open_or_die(out_path, O_WRONLY | O_CREAT | O_TRUNC),
             1);
    }
    ::dup2(options.stderr_closed_pipe ? closed_pipe_or_die()
                                      : open_or_die(err_path, O_WRONLY | O_CREAT | O_TRUNC),
           2);
    ::signal(SIGPIPE, options.sigpipe_ignored ? SIG_IGN : SIG_DFL);
    if (!options.cwd.empty() && !enter_directory(options.cwd, cwd_steps))
      std::_Exit(127);
    ::unsetenv("NL");
    for (const auto& [name, value] : options.env) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    std::vector<char*> argv;
    for (auto& s : argv_strings)
      argv.push_back(s.data());
    argv.push_back(nullptr);
    for (StandardStream stream : options.closed_streams)
      ::close(static_cast<int>(stream));
    // Set last: the limits bind the program from its start, and nothing of
    // this child after them.
    if ((options.file_size_kib > 0 && !lower_limit(RLIMIT_FSIZE, options.file_size_kib)) ||
        (options.address_space_kib > 0 && !lower_limit(RLIMIT_AS, options.address_space_kib)))
      std::_Exit(127);
    ::execv(argv[0], argv.data());
    std::_Exit(127);
  }
  // Written while the program reads; a program that stops reading early
  // ends the writing with a broken pipe, which must not end the test.
  std::thread writer;
  if (options.input_through_pipe) {
    ::close(pipe_ends[0]);
    ::signal(SIGPIPE, SIG_IGN);
    writer = std::thread([&options, fd = pipe_ends[1]] {
      std::string_view rest = options.input;
      while (!rest.empty()) {
        ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n <= 0)
          break;
        rest.remove_prefix(static_cast<std::size_t>(n));
      }
      ::close(fd);
    });
  }
  RunResult result;
  if (options.while_output_held) {
    ::close(out_ends[1]);
    wait_until_full(out_ends[0]);
    options.while_output_held();
    result.out = read_to_end(out_ends[0]);
    ::close(out_ends[0]);
  }
  int wait_status = 0;
  struct rusage usage {};
  ::wait4(pid, &wait_status, 0, &usage);
  if (writer.joinable())
    writer.join();
  result.peak_memory_kib = usage.ru_maxrss;
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  if (options.stdout_path.empty() && !options.while_output_held)
    result.out = read_file(out_path);
  result.err = read_file(err_path);
  return result;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "nltest.XXXXXX").string();
  if (!::mkdtemp(pattern.data()))
    std::abort();
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(std::string_view name) const { return path_ + "/" + std::string(name); }

bool make_fifo(const std::string& path) { return ::mkfifo(path.c_str(), 0644) == 0; }

}  // namespace testing_support
