#include "platform/directory.h"

#include <windows.h>

#include "platform/dos_name.h"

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
bool listed(const WIN32_FIND_DATAA& entry, std::string_view name_pattern) {
  constexpr DWORD passed_over =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE;
  std::string_view name(entry.cFileName);
  return (entry.dwFileAttributes & passed_over) == 0 && is_dos_name(name) &&
         matches_dos_pattern(name_pattern, name);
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
  WIN32_FIND_DATAA entry;
  HANDLE handle = FindFirstFileA(pattern, &entry);
  if (handle == INVALID_HANDLE_VALUE)
    return false;
  handle_ = handle;
  if (listed(entry, name_pattern_)) {
    name->assign(entry.cFileName);
    return true;
  }
  return find_next(name);
}

bool DirectorySearch::find_next(std::string* name) {
  if (!handle_)
    return false;
  WIN32_FIND_DATAA entry;
  while (FindNextFileA(static_cast<HANDLE>(handle_), &entry)) {
    if (listed(entry, name_pattern_)) {
      name->assign(entry.cFileName);
      return true;
    }
  }
  close();
  return false;
}

// Names on this host's file systems do not differ by case.
bool open_any_case(const char* path, File* file) { return open_for_reading(path, file); }

}  // namespace platform
