// A writer killed mid-file, and a cleanup running beside writers that are
// just creating theirs: what only real processes show.
#include "platform/files.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/directory.h"
#include "tests/support/run_program.h"

using platform::Leftover;
using platform::NewFile;
using testing_support::TempDir;

namespace {

constexpr const char* prefix = ".MENDO-";

// Reads what the child wrote on the pipe, to its end or to the first NUL.
std::string read_message(int fd) {
  std::string message;
  char c;
  while (::read(fd, &c, 1) == 1 && c != '\0')
    message += c;
  return message;
}

TEST(PosixLeftover, AKilledWritersFileIsStaleALiveOnesIsNot) {
  TempDir dir;
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipe_fds[0]);
    NewFile file;
    if (!file.create(dir.path(), prefix) || !file.write("half a li", 9))
      ::_exit(1);
    ::write(pipe_fds[1], file.path().c_str(), file.path().size() + 1);
    for (;;)
      ::pause();
  }
  ::close(pipe_fds[1]);
  std::string path = read_message(pipe_fds[0]);
  ::close(pipe_fds[0]);
  ASSERT_FALSE(path.empty());

  EXPECT_EQ(platform::remove_leftover(path.c_str()), Leftover::in_use);
  struct stat info;
  EXPECT_EQ(::stat(path.c_str(), &info), 0);

  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << "the kill left the file";
  EXPECT_EQ(platform::remove_leftover(path.c_str()), Leftover::removed);
  EXPECT_NE(::stat(path.c_str(), &info), 0);
}

TEST(PosixNewFile, IsReadableByAllLessTheUmask) {
  // A list is for every program of the system to read, as any new file the
  // user makes: 0644 less the umask, never a private 0600.
  TempDir dir;
  for (mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}}) {
    SCOPED_TRACE(mask);
    mode_t old_mask = ::umask(mask);
    NewFile file;
    bool created = file.create(dir.path(), prefix);
    ::umask(old_mask);
    ASSERT_TRUE(created);
    ASSERT_EQ(file.place(dir.file("NODELIST." + std::to_string(mask)).c_str()),
              platform::Placed::placed);
    struct stat info;
    ASSERT_EQ(::stat(dir.file("NODELIST." + std::to_string(mask)).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644 & ~mask);
  }
}

TEST(PosixLeftover, ACleanupNeverTakesAFileThatIsBeingBorn) {
  // A child creates files over and over while this process removes every
  // leftover it sees. A file the child holds after create() must still be
  // there, under its name, once written.
  TempDir dir;
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  constexpr int rounds = 2000;
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipe_fds[0]);
    int lost = 0;
    for (int i = 0; i < rounds; ++i) {
      NewFile file;
      if (!file.create(dir.path(), prefix))
        ::_exit(2);
      file.write("x", 1);
      struct stat info;
      if (::stat(file.path().c_str(), &info) != 0)
        ++lost;
    }
    ::write(pipe_fds[1], "", 1);
    ::_exit(lost == 0 ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  for (;;) {
    platform::PrefixListing listing;
    std::string name;
    for (bool found = listing.find_first(dir.path(), prefix, &name); found;
         found = listing.find_next(&name))
      platform::remove_leftover(platform::join_path(dir.path(), name).c_str());
    // The child is done once its end of the pipe has something or closed.
    struct timeval now {};
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(pipe_fds[0], &ready);
    if (::select(pipe_fds[0] + 1, &ready, nullptr, nullptr, &now) > 0)
      break;
  }
  ::close(pipe_fds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a written file lost its name to the cleanup";
}

}  // namespace
