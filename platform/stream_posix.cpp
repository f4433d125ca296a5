#include "platform/stream.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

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

bool write_all(File file, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(static_cast<int>(file.handle), data, size);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void exit_process(int status) { std::_Exit(status); }

}  // namespace platform
