// Where VARPO and KRUNE find and open their nodelist in what only a POSIX
// host holds: a nodelist that another program holds a lease on, a current
// directory too long for the host to name whole, and a -C file that opens
// but cannot be read.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/run_tool.h"
#include "tests/support/tool_texts.h"

using testing_support::crlf;
using testing_support::run_program;
using testing_support::run_with_nl;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

const std::string nodelist = "Zone,1,Z,Here,Op,0,9600,\r\n,1,System,Place,Sysop,0,9600,\r\n\x1a";

struct Tool {
  const char* name;
  std::string path;
  std::vector<std::string> args;
  std::string banner;
  std::string product;  // what the tool writes for `nodelist`
};

std::vector<Tool> tools() {
  return {{"VARPO",
           testing_support::varpo_program,
           {},
           testing_support::varpo::banner,
           "Zone,1,-,-,Op,,,\r\n,1,-,-,Sysop,,,\r\n"},
          {"KRUNE",
           testing_support::krune_program,
           {"-Q", "+1:"},
           testing_support::krune::banner,
           "Zone,1,Z,Here,Op,0,9600,\r\n,1,System,Place,Sysop,0,9600,\r\n"}};
}

// A write lease on a file, held by a child process as a file server holds
// one: when the kernel signals that another process opens the file, the
// child lets go after a short while, and ends with status 0.
class LeaseHolder {
public:
  // Takes the lease on `path`; error() is the errno that refused it.
  explicit LeaseHolder(const std::string& path) {
    int report[2];
    if (::pipe(report) != 0) {
      error_ = errno;
      return;
    }
    // Blocked, the signal that breaks the lease waits to be taken.
    sigset_t lease_signal;
    sigemptyset(&lease_signal);
    sigaddset(&lease_signal, SIGIO);
    sigset_t before;
    ::sigprocmask(SIG_BLOCK, &lease_signal, &before);
    child_ = ::fork();
    if (child_ == 0) {
      ::close(report[0]);
      int fd = ::open(path.c_str(), O_RDONLY);
      int error = fd < 0 || ::fcntl(fd, F_SETLEASE, F_WRLCK) != 0 ? errno : 0;
      (void)!::write(report[1], &error, sizeof error);
      if (error != 0)
        ::_exit(2);
      const timespec wait_for_break = {30, 0};
      if (::sigtimedwait(&lease_signal, nullptr, &wait_for_break) != SIGIO)
        ::_exit(3);
      const timespec hold_on = {0, 300 * 1000 * 1000};
      ::nanosleep(&hold_on, nullptr);
      ::fcntl(fd, F_SETLEASE, F_UNLCK);
      ::_exit(0);
    }
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    ::close(report[1]);
    if (child_ < 0 || ::read(report[0], &error_, sizeof error_) != sizeof error_)
      error_ = child_ < 0 ? errno : ECHILD;
    ::close(report[0]);
  }
  ~LeaseHolder() {
    if (child_ > 0 && status_ < 0) {
      ::kill(child_, SIGKILL);
      end();
    }
  }
  LeaseHolder(const LeaseHolder&) = delete;
  LeaseHolder& operator=(const LeaseHolder&) = delete;

  int error() const { return error_; }
  // Waits for the child: 0 when the lease was broken and let go.
  int end() {
    if (status_ < 0 && child_ > 0) {
      int wait_status = 0;
      ::waitpid(child_, &wait_status, 0);
      status_ = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128;
    }
    return status_;
  }

private:
  pid_t child_ = -1;
  int error_ = 0;
  int status_ = -1;
};

// A directory made inside `parent` for one test, removed with its contents.
class DirectoryIn {
public:
  explicit DirectoryIn(const std::string& parent) {
    std::string pattern = parent + "/nllease.XXXXXX";
    if (::mkdtemp(pattern.data()))
      path_ = pattern;
  }
  ~DirectoryIn() {
    std::error_code ignored;
    if (!path_.empty())
      std::filesystem::remove_all(path_, ignored);
  }
  DirectoryIn(const DirectoryIn&) = delete;
  DirectoryIn& operator=(const DirectoryIn&) = delete;
  const std::string& path() const { return path_; }

private:
  std::string path_;
};

// Samba and other file servers take a lease on a file they hand out, and
// the kernel holds another process's open of it until they let go. The
// tools open their nodelist as any reader does: they wait, then read it.
TEST(PosixLocation, NodelistLeasedByAnotherProgramIsWaitedForAndRead) {
  // Some file systems (overlay, tmpfs in some kernels) refuse leases: the
  // temporary directory and the build directory are tried in turn.
  const std::vector<std::string> parents = {std::filesystem::temp_directory_path().string(),
                                            std::filesystem::current_path().string()};
  for (const Tool& tool : tools()) {
    SCOPED_TRACE(tool.name);
    std::string refused;
    bool ran = false;
    for (const std::string& parent : parents) {
      DirectoryIn dir(parent);
      if (dir.path().empty())
        continue;
      write_file(dir.path() + "/nodelist.358", nodelist);
      LeaseHolder lease(dir.path() + "/nodelist.358");
      if (lease.error() != 0) {
        refused += " " + parent + ": " + std::strerror(lease.error()) + ";";
        continue;
      }
      RunResult result = run_with_nl(tool.path, dir.path(), tool.args);
      EXPECT_EQ(lease.end(), 0) << "the lease was never broken by the tool's open";
      EXPECT_EQ(result.out, tool.product);
      EXPECT_EQ(result.err.substr(0, tool.banner.size()), tool.banner);
      EXPECT_TRUE(result.err.ends_with("done!\r\n")) << result.err;
      EXPECT_EQ(result.status, 0);
      ran = true;
      break;
    }
    if (!ran)
      GTEST_SKIP() << "no lease can be taken here:" << refused;
  }
}

// Makes `count` nested directories of `name` inside `parent` and writes
// `file_name` with `bytes` into the deepest, by descriptors alone: the
// whole path is longer than the host takes at once.
bool make_deep_tree(const std::string& parent, const std::string& name, int count,
                    const std::string& file_name, const std::string& bytes) {
  int dir = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY);
  for (int i = 0; i < count && dir >= 0; ++i) {
    int next = ::mkdirat(dir, name.c_str(), 0755) == 0
                   ? ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY)
                   : -1;
    ::close(dir);
    dir = next;
  }
  if (dir < 0)
    return false;
  int file = ::openat(dir, file_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::close(dir);
  if (file < 0)
    return false;
  bool written = ::write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(file);
  return written;
}

// Removes what the directory `dir` holds, by descriptors alone, then closes it.
void empty_directory(int dir) {
  DIR* listing = ::fdopendir(dir);
  if (!listing) {
    ::close(dir);
    return;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(listing)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..")
      names.push_back(name);
  }
  for (const std::string& name : names) {
    if (::unlinkat(dir, name.c_str(), 0) == 0)
      continue;
    int sub = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (sub >= 0)
      empty_directory(sub);
    ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
  }
  ::closedir(listing);
}

// With no -C file and no NL the current directory is the nodelist
// directory, however long its path; here past 4096 bytes, which the host
// refuses as one path. NL=. names the same directory as a setting.
TEST(PosixLocation, CurrentDirectoryOfAnyLength) {
  TempDir parent;
  const std::string folder(200, 'a');
  ASSERT_TRUE(make_deep_tree(parent.path(), folder, 25, "nodelist.358", nodelist));
  std::string deep = parent.path();
  for (int i = 0; i < 25; ++i)
    deep += "/" + folder;
  ASSERT_GT(deep.size(), 5000u);
  for (const Tool& tool : tools()) {
    SCOPED_TRACE(tool.name);
    const struct {
      std::vector<std::pair<std::string, std::optional<std::string>>> env;
      const char* why;
    } cases[] = {
        {{}, "no setting: the current directory"},
        {{{"NL", "."}}, "NL naming it as ."},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.why);
      RunOptions options;
      options.args = tool.args;
      options.env = c.env;
      options.cwd = deep;
      RunResult result = run_program(tool.path, options);
      EXPECT_EQ(result.out, tool.product);
      EXPECT_TRUE(result.err.ends_with("done!\r\n")) << result.err;
      EXPECT_EQ(result.status, 0);
    }
  }
  empty_directory(::open(parent.path().c_str(), O_RDONLY | O_DIRECTORY));
}

// A -C file that opens but fails while its first line is read is an error,
// not a missing file: taken as absent, it would silently read the list NL
// names. The run ends before any nodelist is looked for.
TEST(PosixLocation, ConfigurationFileThatCannotBeReadIsAReadError) {
  // Reading this process's memory from its first byte fails: nothing is
  // mapped there.
  const std::string unreadable = "/proc/self/mem";
  if (!std::filesystem::exists(unreadable))
    GTEST_SKIP() << "no " << unreadable << " on this host to give a read error";
  TempDir nl_dir;
  write_file(nl_dir.file("nodelist.358"), nodelist);
  for (const Tool& tool : tools()) {
    SCOPED_TRACE(tool.name);
    // KRUNE without -Q: the error comes ahead of its echo.
    std::vector<std::string> args = {"-C" + unreadable};
    if (std::string(tool.name) == "KRUNE")
      args.push_back("+1:");
    RunResult result = run_with_nl(tool.path, nl_dir.path(), args);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, tool.banner + crlf("\nerror reading " + unreadable + "!\n"));
    EXPECT_EQ(result.status, 1);
  }
}

}  // namespace
