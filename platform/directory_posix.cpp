#include "platform/directory.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_name.h"

namespace platform {

namespace {

// Splits `path` after its last separator: the directory to open ("." when
// there is none) and the last component.
std::string_view directory_of(std::string_view path, std::string_view* last) {
  std::size_t cut = path.find_last_of('/');
  if (cut == std::string_view::npos) {
    *last = path;
    return ".";
  }
  *last = path.substr(cut + 1);
  return path.substr(0, cut + 1);
}

DIR* open_directory(std::string_view directory) {
  std::string name(directory);
  DIR* dir = ::opendir(name.c_str());
  // The search's buffer could not be had: a failed allocation like any other.
  if (!dir && errno == ENOMEM)
    throw std::bad_alloc();
  return dir;
}

int open_retrying(const char* path, int flags) {
  int fd;
  do {
    fd = ::open(path, flags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Opens `path` when it names a regular file. Without O_NONBLOCK a FIFO put
// in the file's place would hold the open until a writer came; opened so,
// it is refused like any other entry that is no regular file. A regular
// file that another program holds a lease on refuses such an open, but the
// holder has been told to let go, and the kernel takes the lease back after
// a while if it does not: the open is tried again until it is let through.
bool open_without_blocking(const char* path, File* file) {
  int fd;
  while ((fd = open_retrying(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) < 0) {
    if (errno != EWOULDBLOCK)
      return false;
    const timespec pause = {0, 10 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
  struct stat info;
  int flags = -1;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || (flags = ::fcntl(fd, F_GETFL)) < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return false;
  }
  file->handle = fd;
  return true;
}

}  // namespace

char separator() { return '/'; }

bool is_separator(char c) { return c == '/'; }

std::string join_path(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && path.back() != '/')
    path += '/';
  path += name;
  return path;
}

std::string temporary_folder() {
  const char* folder = std::getenv("TMPDIR");
  if (folder && *folder)
    return folder;
  return "/tmp";
}

FolderListing::~FolderListing() { close(); }

void FolderListing::close() {
  if (handle_)
    ::closedir(static_cast<DIR*>(handle_));
  handle_ = nullptr;
}

// The one loop of both listings.
template <typename Listed>
bool FolderListing::next_listed(const Listed& listed, std::string* name) {
  listing_failed_ = false;
  if (!handle_)
    return false;
  for (;;) {
    // readdir tells its end from its failure by errno alone.
    errno = 0;
    const dirent* entry = ::readdir(static_cast<DIR*>(handle_));
    if (!entry)
      break;
    if (listed(*entry)) {
      name->assign(entry->d_name);
      return true;
    }
  }
  listing_failed_ = errno != 0;
  close();
  return false;
}

bool DirectorySearch::find_first(const char* pattern, std::string* name) {
  close();
  std::string_view last;
  std::string_view directory = directory_of(pattern, &last);
  name_pattern_.assign(last);
  handle_ = open_directory(directory);
  folder_failed_ = !handle_;
  return find_next(name);
}

bool DirectorySearch::find_next(std::string* name) {
  auto listed = [this](const dirent& entry) {
    std::string_view entry_name(entry.d_name);
    // A name that begins with "." is hidden, "." and ".." included.
    if (entry_name.empty() || entry_name[0] == '.' || !is_dos_name(entry_name) ||
        !matches_dos_pattern(name_pattern_, entry_name))
      return false;
    // stat, not lstat: a symbolic link counts as what it points to, and a
    // dangling one as nothing.
    struct stat info;
    return ::fstatat(::dirfd(static_cast<DIR*>(handle_)), entry.d_name, &info, 0) == 0 &&
           S_ISREG(info.st_mode);
  };
  bool found = next_listed(listed, name);
  if (listing_failed_)
    folder_failed_ = true;
  return found;
}

bool PrefixListing::find_first(std::string_view directory, std::string_view prefix,
                               std::string* name) {
  close();
  prefix_.assign(prefix);
  std::string folder(directory.empty() ? std::string_view(".") : directory);
  handle_ = ::opendir(folder.c_str());
  return find_next(name);
}

bool PrefixListing::find_next(std::string* name) {
  auto listed = [this](const dirent& entry) {
    std::string_view entry_name(entry.d_name);
    return entry_name.size() > prefix_.size() && entry_name.substr(0, prefix_.size()) == prefix_;
  };
  return next_listed(listed, name);
}

bool open_listed_file(const char* path, File* file) {
#ifdef O_PATH
  // O_PATH finds what the name stands for without opening it, so no FIFO,
  // device or lease is touched; only a regular file is then opened for
  // reading, through /proc as that very file, as any reader opens it: an
  // open that another program's lease holds up waits until it lets go.
  int found = open_retrying(path, O_PATH | O_CLOEXEC);
  if (found < 0)
    return false;
  struct stat info;
  if (::fstat(found, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(found);
    return false;
  }
  char reopen[40];
  std::snprintf(reopen, sizeof reopen, "/proc/self/fd/%d", found);
  int fd = open_retrying(reopen, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  ::close(found);
  if (fd >= 0) {
    file->handle = fd;
    return true;
  }
  // No /proc: the way every POSIX host has.
#endif
  return open_without_blocking(path, file);
}

Removed remove_file(const char* path) {
  if (::unlink(path) == 0)
    return Removed::removed;
  return errno == ENOENT ? Removed::gone : Removed::failed;
}

bool entry_missing(const char* path) {
  struct stat info;
  return ::lstat(path, &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

bool same_directory(const std::string& a, const std::string& b) {
  // An empty folder is the current one.
  struct stat info_a, info_b;
  if (::stat(a.empty() ? "." : a.c_str(), &info_a) != 0 ||
      ::stat(b.empty() ? "." : b.c_str(), &info_b) != 0)
    return false;
  return S_ISDIR(info_a.st_mode) && S_ISDIR(info_b.st_mode) && info_a.st_dev == info_b.st_dev &&
         info_a.st_ino == info_b.st_ino;
}

}  // namespace platform
