#include "platform/directory.h"

#include <new>
#include <windows.h>

#include "platform/dos_name.h"
#include "platform/wide_path_win32.h"

namespace platform {

namespace {

// The last component of `path`: after its last separator, or after the
// colon of a drive ("D:nodelist.*").
std::string_view last_component(std::string_view path) {
  std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// What a DOS find-first with no extra attributes lists: no hidden or system
// files, no directories. The host also matches a pattern against the short
// alias of a long name, so the long name itself is held to the 8.3 form and
// to the pattern once more.
bool listed(const WIN32_FIND_DATAW& entry, std::string_view name_pattern, std::string* name) {
  constexpr DWORD passed_over = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE;
  if (entry.dwFileAttributes & passed_over)
    return false;
  std::string narrow = narrow_name(entry.cFileName);
  if (!is_dos_name(narrow) || !matches_dos_pattern(name_pattern, narrow))
    return false;
  *name = std::move(narrow);
  return true;
}

}  // namespace

char separator() { return '\\'; }

bool is_separator(char c) { return c == '\\' || c == '/'; }

DirectorySearch::~DirectorySearch() { close(); }

void DirectorySearch::close() {
  if (handle_)
    FindClose(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
}

bool DirectorySearch::find_first(const char* pattern, std::string* name) {
  close();
  name_pattern_.assign(last_component(pattern));
  WIN32_FIND_DATAW entry;
  HANDLE handle = FindFirstFileW(wide_path(pattern).c_str(), &entry);
  if (handle == INVALID_HANDLE_VALUE) {
    // The search's memory could not be had: a failed allocation like any other.
    DWORD error = GetLastError();
    if (error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY)
      throw std::bad_alloc();
    return false;
  }
  handle_ = handle;
  if (listed(entry, name_pattern_, name))
    return true;
  return find_next(name);
}

bool DirectorySearch::find_next(std::string* name) {
  if (!handle_)
    return false;
  WIN32_FIND_DATAW entry;
  while (FindNextFileW(static_cast<HANDLE>(handle_), &entry)) {
    if (listed(entry, name_pattern_, name))
      return true;
  }
  close();
  return false;
}

bool open_listed_file(const char* path, File* file) {
  if (!open_for_reading(path, file))
    return false;
  // A file on disk only: never a device or a pipe that stands in its place.
  if (GetFileType(reinterpret_cast<HANDLE>(file->handle)) != FILE_TYPE_DISK) {
    close_file(*file);
    file->handle = -1;
    return false;
  }
  return true;
}

}  // namespace platform
