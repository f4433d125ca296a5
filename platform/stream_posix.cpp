#include "platform/stream.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#ifdef __linux__
#include <sys/sendfile.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Whether a filter started the way this process was would be ended by
// SIGPIPE: the signal was left at its default action and not blocked.
bool broken_pipe_ends_filter = false;

// The default action of SIGPIPE ends the process; should it come back, the
// failed write is reported as any other.
void end_by_broken_pipe() {
  std::signal(SIGPIPE, SIG_DFL);
  std::raise(SIGPIPE);
}

#ifdef __linux__
// Copies `from`, from `*offset` on, into the pipe `to` inside the kernel
// (sendfile), which spares the round trip through a buffer. True at the end
// of `from`; false where the kernel will not or an error stopped it, with
// `*offset` after the last byte copied. Into a regular file the kernel's
// copy (sendfile or copy_file_range) was measured no faster than read and
// write through a large block, so files take the plain copy.
bool copy_in_kernel(int from, int to, std::int64_t* offset) {
  struct stat info;
  if (::fstat(to, &info) != 0 || !S_ISFIFO(info.st_mode))
    return false;
  constexpr std::size_t chunk = std::size_t{1} << 30;
  for (;;) {
    off_t at = static_cast<off_t>(*offset);
    ssize_t n = ::sendfile(to, from, &at, chunk);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    if (n == 0)
      return true;
    *offset += n;
  }
}
#else
bool copy_in_kernel(int, int, std::int64_t*) { return false; }
#endif

// With SIGPIPE ignored, a write to a pipe whose reader has gone fails with
// EPIPE instead of ending the process: on standard error that is one more
// write nobody reads, on standard output write_all restores the signal and
// ends the process by it, as a filter ends. A tool started with the signal
// ignored or blocked meets EPIPE as a plain write error.
void ignore_broken_pipe() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction inherited {};
  if (::sigaction(SIGPIPE, &ignore, &inherited) != 0)
    return;
  sigset_t blocked;
  sigemptyset(&blocked);
  ::sigprocmask(SIG_BLOCK, nullptr, &blocked);
  broken_pipe_ends_filter = inherited.sa_handler == SIG_DFL && !sigismember(&blocked, SIGPIPE);
}

// A descriptor of 0, 1 and 2 that is closed would be the number the next
// open returns, and a file the tool opens would then be read as standard
// input or receive what is written to standard output or error. Each is
// taken by /dev/null, the wrong way round (0 for writing, 1 and 2 for
// reading), so a read or a write there still fails as on the closed one.
// Taken in order, each is the lowest free number when it is opened.
bool fill_closed_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
      continue;
    int opened;
    do {
      opened = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    } while (opened < 0 && errno == EINTR);
    if (opened != fd) {
      if (opened >= 0)
        ::close(opened);
      return false;
    }
  }
  return true;
}

}  // namespace

bool prepare_standard_streams() {
  ignore_broken_pipe();
  return fill_closed_standard_descriptors();
}

File standard_input() { return File{STDIN_FILENO}; }
File standard_output() { return File{STDOUT_FILENO}; }
File standard_error() { return File{STDERR_FILENO}; }

bool open_for_reading(const char* path, File* file) {
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return false;
  // As on DOS, a directory is no file that opens for reading.
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return false;
  }
  file->handle = fd;
  return true;
}

void close_file(File file) {
  if (file.is_open())
    ::close(static_cast<int>(file.handle));
}

std::ptrdiff_t read_some(File file, char* buffer, std::size_t capacity) {
  for (;;) {
    ssize_t n = ::read(static_cast<int>(file.handle), buffer, capacity);
    if (n >= 0)
      return n;
    if (errno != EINTR)
      return -1;
  }
}

bool regular_file_state(File file, FileState* state) {
  struct stat info;
  if (::fstat(static_cast<int>(file.handle), &info) != 0 || !S_ISREG(info.st_mode))
    return false;
  auto nanoseconds = [](const struct timespec& time) {
    return static_cast<std::uint64_t>(time.tv_sec) * 1000000000u +
           static_cast<std::uint64_t>(time.tv_nsec);
  };
  *state =
      FileState{{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                 static_cast<std::uint64_t>(info.st_size), nanoseconds(info.st_mtim),
                 nanoseconds(info.st_ctim)}};
  return true;
}

bool file_size(File file, std::int64_t* size) {
  struct stat info;
  if (::fstat(static_cast<int>(file.handle), &info) != 0 || !S_ISREG(info.st_mode))
    return false;
  *size = info.st_size;
  return true;
}

// pread leaves the descriptor's offset alone.
std::ptrdiff_t read_at(File file, std::int64_t offset, char* buffer, std::size_t capacity) {
  for (;;) {
    ssize_t n =
        ::pread(static_cast<int>(file.handle), buffer, capacity, static_cast<off_t>(offset));
    if (n >= 0)
      return n;
    if (errno != EINTR)
      return -1;
  }
}

bool write_all(File file, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(static_cast<int>(file.handle), data, size);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      if (errno == EPIPE && file.handle == STDOUT_FILENO && broken_pipe_ends_filter)
        end_by_broken_pipe();
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Where the kernel's copy stops short, the plain copy goes on from there and
// meets any error of the output as write_all reports it (a broken pipe of
// standard output ends the process as a filter's does).
Copied copy_file(File from, File to, char* block, std::size_t size) {
  std::int64_t offset = 0;
  if (copy_in_kernel(static_cast<int>(from.handle), static_cast<int>(to.handle), &offset))
    return Copied::copied;
  for (;;) {
    std::ptrdiff_t n = read_at(from, offset, block, size);
    if (n < 0)
      return Copied::read_failed;
    if (n == 0)
      return Copied::copied;
    if (!write_all(to, block, static_cast<std::size_t>(n)))
      return Copied::write_failed;
    offset += n;
  }
}

void exit_process(int status) { std::_Exit(status); }

}  // namespace platform
