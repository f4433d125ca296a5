#include "platform/files.h"

#include <cstdio>
#include <windows.h>

#include "platform/directory.h"
#include "platform/wide_path_win32.h"

namespace platform {

namespace {

HANDLE to_handle(File file) { return reinterpret_cast<HANDLE>(file.handle); }

File from_handle(HANDLE handle) { return File{reinterpret_cast<std::intptr_t>(handle)}; }

// The byte that a writer locks to show that it is writing the file: far
// past any end the file will have, so the lock, which Windows enforces on
// reads and writes, stands in the way of nobody's bytes.
constexpr DWORD lock_offset_low = 0xFFFFFFFEu;
constexpr DWORD lock_offset_high = 0x7FFFFFFFu;

bool lock_byte(HANDLE handle, DWORD flags) {
  OVERLAPPED at{};
  at.Offset = lock_offset_low;
  at.OffsetHigh = lock_offset_high;
  return LockFileEx(handle, flags, 0, 1, 0, &at) != 0;
}

std::string unique_name(std::string_view prefix) {
  static unsigned long long state = [] {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<unsigned long long>(now.QuadPart) ^
           (static_cast<unsigned long long>(GetCurrentProcessId()) << 32) ^
           static_cast<unsigned long long>(GetTickCount64());
  }();
  // splitmix64: each call a new 64-bit value.
  state += 0x9E3779B97F4A7C15ull;
  unsigned long long z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, "%lu-%016llx",
                static_cast<unsigned long>(GetCurrentProcessId()), z);
  std::string name(prefix);
  name += suffix;
  return name;
}

// Whether a cleanup has marked the file for deletion: it does so only
// under the lock, by the handle it locked, so it cannot mark another file.
bool delete_pending(HANDLE handle) {
  FILE_STANDARD_INFO info{};
  return !GetFileInformationByHandleEx(handle, FileStandardInfo, &info, sizeof info) ||
         info.DeletePending;
}

bool set_attributes(HANDLE handle, DWORD attributes) {
  FILE_BASIC_INFO info{};
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info))
    return false;
  info.FileAttributes = attributes;
  return SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info) != 0;
}

HANDLE create_new(const char* path, DWORD attributes) {
  // Deletion shared lets the file be renamed while it is open, and a reader
  // that shares reading and writing (as the C runtime does) may open it;
  // the handle is not inherited by child processes.
  return CreateFileW(wide_path(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW, attributes, nullptr);
}

}  // namespace

bool create_exclusive(const char* path, File* file) {
  HANDLE handle = create_new(path, FILE_ATTRIBUTE_NORMAL);
  if (handle == INVALID_HANDLE_VALUE)
    return false;
  *file = from_handle(handle);
  return true;
}

NewFile::~NewFile() { discard(); }

// As on POSIX: the lock is taken before a byte is written and the file
// checked under it; a cleanup that came between the create and the lock
// has marked it for deletion by then, and it is given up for another.
bool NewFile::create(std::string_view directory, std::string_view prefix) {
  discard();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = join_path(directory, unique_name(prefix));
    HANDLE handle = create_new(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
    if (handle == INVALID_HANDLE_VALUE) {
      DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
        continue;
      return false;
    }
    lock_byte(handle, LOCKFILE_EXCLUSIVE_LOCK);
    if (delete_pending(handle)) {
      CloseHandle(handle);
      continue;
    }
    file_ = from_handle(handle);
    path_ = std::move(path);
    return true;
  }
  return false;
}

bool NewFile::write(const char* data, std::size_t size) { return write_all(file_, data, size); }

bool NewFile::flush_to_disk() { return FlushFileBuffers(to_handle(file_)) != 0; }

Placed NewFile::place(const char* final_path) {
  if (!file_.is_open() || path_.empty())
    return Placed::failed;
  // The final file is a plain one that any search lists.
  if (!set_attributes(to_handle(file_), FILE_ATTRIBUTE_NORMAL))
    return Placed::failed;
  // Without MOVEFILE_REPLACE_EXISTING an entry of the final name stays as it
  // is; write-through returns only once the new name is on the disk.
  if (!MoveFileExW(wide_path(path_.c_str()).c_str(), wide_path(final_path).c_str(),
                   MOVEFILE_WRITE_THROUGH)) {
    DWORD error = GetLastError();
    set_attributes(to_handle(file_), FILE_ATTRIBUTE_HIDDEN);
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? Placed::exists
                                                                       : Placed::failed;
  }
  CloseHandle(to_handle(file_));
  file_ = File();
  path_.clear();
  return Placed::placed;
}

bool NewFile::discard() {
  bool removed = true;
  if (file_.is_open())
    CloseHandle(to_handle(file_));
  // Once closed the file is free, and a cleanup may have removed it first.
  if (!path_.empty())
    removed = DeleteFileW(wide_path(path_.c_str()).c_str()) != 0 ||
              GetLastError() == ERROR_FILE_NOT_FOUND;
  file_ = File();
  path_.clear();
  return removed;
}

// MoveFileExW wrote the new name through to the disk already.
bool flush_directory(std::string_view) { return true; }

// Lock first, without waiting; a free lock lets the file be marked for
// deletion by the handle that holds the lock, so no other file of the name
// can be hit (see NewFile::create).
Leftover remove_leftover(const char* path) {
  HANDLE handle = CreateFileW(wide_path(path).c_str(), GENERIC_READ | DELETE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Leftover::gone
                                                                          : Leftover::in_use;
  }
  Leftover result = Leftover::in_use;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    result = Leftover::gone;
  } else if (lock_byte(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY)) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    result =
        SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition)
            ? Leftover::removed
            : Leftover::failed;
  }
  CloseHandle(handle);
  return result;
}

}  // namespace platform
