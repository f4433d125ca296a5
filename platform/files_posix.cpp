#include "platform/files.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/directory.h"

namespace platform {

namespace {

int descriptor(File file) { return static_cast<int>(file.handle); }

void close_descriptor(int fd) {
  // The descriptor is gone whatever close says; a retry after EINTR could
  // close one that another open has reused.
  ::close(fd);
}

// Names that no other writer takes: the process id and 64 random bits. The
// generator is seeded once from the host's randomness and the clock; a
// name taken all the same is met by the exclusive create, which tries the
// next.
std::string unique_name(std::string_view prefix) {
  static std::mt19937_64 generator = [] {
    std::random_device device;
    std::seed_seq seed{
        device(), device(), static_cast<unsigned>(::getpid()),
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
    return std::mt19937_64(seed);
  }();
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, "%ld-%016llx", static_cast<long>(::getpid()),
                static_cast<unsigned long long>(generator()));
  std::string name(prefix);
  name += suffix;
  return name;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folder part of `path`, its last separator kept ("" for none).
std::string_view folder_of(std::string_view path) {
  std::size_t cut = path.find_last_of('/');
  return cut == std::string_view::npos ? std::string_view() : path.substr(0, cut + 1);
}

// Takes the lock that marks a temporary file as being written. flock locks
// the open file itself, not the process's view of it, and the kernel drops
// it when the last descriptor closes, a kill included. A host or a file
// system without the lock leaves the file unlocked here and unlockable for
// a cleanup too, which then leaves it alone: never removed while written.
void lock_for_writing(int fd) {
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

// Whether `path` still names the file open as `fd`: a cleanup may have
// removed a file in the moment between its creation and its lock.
bool still_named(int fd, const char* path) {
  struct stat opened, named;
  return ::fstat(fd, &opened) == 0 && ::lstat(path, &named) == 0 && same_file(opened, named);
}

bool is_unflushable_directory_error(int error) {
  // Some file systems take no fsync of a directory; there is nothing to
  // flush there.
  return error == EINVAL || error == EROFS || error == ENOTSUP || error == EBADF;
}

}  // namespace

bool create_exclusive(const char* path, File* file) {
  // O_EXCL refuses every entry of the name, a symbolic link included, so
  // nothing is ever written through a link that someone left there.
  int fd;
  do {
    fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return false;
  file->handle = fd;
  return true;
}

NewFile::~NewFile() { discard(); }

// A cleanup removes an unlocked temporary file only after taking its lock
// and seeing that the name still names the file it locked. The lock is
// taken here before a byte is written, and the name checked again under
// it: a cleanup that came between the create and the lock has removed the
// entry by then (it unlinks before it lets the lock go), and the file,
// still empty, is given up for another.
bool NewFile::create(std::string_view directory, std::string_view prefix) {
  discard();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = join_path(directory, unique_name(prefix));
    File file;
    if (!create_exclusive(path.c_str(), &file)) {
      if (errno == EEXIST)
        continue;
      return false;
    }
    lock_for_writing(descriptor(file));
    if (!still_named(descriptor(file), path.c_str())) {
      close_descriptor(descriptor(file));
      continue;
    }
    file_ = file;
    path_ = std::move(path);
    return true;
  }
  return false;
}

bool NewFile::write(const char* data, std::size_t size) { return write_all(file_, data, size); }

bool NewFile::flush_to_disk() {
  int result;
  do {
    result = ::fsync(descriptor(file_));
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

Placed NewFile::place(const char* final_path) {
  if (!file_.is_open() || path_.empty())
    return Placed::failed;
  // link() gives the file its second name only where no entry of that name
  // stands: a file written meanwhile by another run is never replaced.
  if (::link(path_.c_str(), final_path) != 0) {
    if (errno == EEXIST)
      return Placed::exists;
#ifdef RENAME_NOREPLACE
    // A file system without hard links (FAT) may still rename without
    // replacing.
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != ENOSYS &&
        errno != EMLINK)
      return Placed::failed;
    if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, final_path, RENAME_NOREPLACE) != 0)
      return errno == EEXIST ? Placed::exists : Placed::failed;
#else
    return Placed::failed;
#endif
  } else {
    // The file has its name; the temporary one goes. Should that fail, the
    // extra name is a leftover that a later cleanup removes.
    ::unlink(path_.c_str());
  }
  path_.clear();
  if (!flush_directory(folder_of(final_path))) {
    // The name might not survive a crash: it is taken back, as long as it
    // still names this file.
    if (still_named(descriptor(file_), final_path))
      ::unlink(final_path);
    close_descriptor(descriptor(file_));
    file_ = File();
    return Placed::failed;
  }
  close_descriptor(descriptor(file_));
  file_ = File();
  return Placed::placed;
}

bool NewFile::discard() {
  bool removed = true;
  if (!path_.empty())
    removed = ::unlink(path_.c_str()) == 0 || errno == ENOENT;
  if (file_.is_open())
    close_descriptor(descriptor(file_));
  file_ = File();
  path_.clear();
  return removed;
}

bool flush_directory(std::string_view directory) {
  std::string folder(directory.empty() ? std::string_view(".") : directory);
  int fd;
  do {
    fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return false;
  int result;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  bool flushed = result == 0 || is_unflushable_directory_error(errno);
  close_descriptor(fd);
  return flushed;
}

// The order that makes this sound beside a writer: lock first, then check
// that the name still names the locked file, then unlink, and only then let
// the lock go (see NewFile::create).
Leftover remove_leftover(const char* path) {
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return errno == ENOENT || errno == ELOOP ? Leftover::gone : Leftover::in_use;
  Leftover result = Leftover::in_use;
  struct stat opened;
  if (::fstat(fd, &opened) != 0) {
    result = Leftover::in_use;
  } else if (!S_ISREG(opened.st_mode)) {
    result = Leftover::gone;
  } else {
    int locked;
    do {
      locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0) {
      if (!still_named(fd, path))
        result = Leftover::gone;
      else if (::unlink(path) == 0)
        result = Leftover::removed;
      else
        result = errno == ENOENT ? Leftover::gone : Leftover::failed;
    }
  }
  close_descriptor(fd);
  return result;
}

}  // namespace platform
