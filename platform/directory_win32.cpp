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

// The host matches a pattern against short aliases too, so the long name
// is held to the prefix once more.
bool has_prefix(const WIN32_FIND_DATAW& entry, std::string_view prefix, std::string* name) {
  std::string narrow = narrow_name(entry.cFileName);
  if (narrow.size() <= prefix.size() || std::string_view(narrow).substr(0, prefix.size()) != prefix)
    return false;
  *name = std::move(narrow);
  return true;
}

}  // namespace

char separator() { return '\\'; }

bool is_separator(char c) { return c == '\\' || c == '/'; }

std::string join_path(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && path.back() != '\\' && path.back() != '/')
    path += '\\';
  path += name;
  return path;
}

std::string temporary_folder() {
  wchar_t folder[MAX_PATH + 2];
  DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  if (n == 0 || n > MAX_PATH + 1)
    return std::string();
  return narrow_name(folder);
}

FolderListing::~FolderListing() { close(); }

void FolderListing::close() {
  if (handle_)
    FindClose(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
}

// The one loop of both listings. Their first entry comes with the find
// handle, and each find_first holds it to its test itself.
template <typename Listed>
bool FolderListing::next_listed(const Listed& listed, std::string* name) {
  listing_failed_ = false;
  if (!handle_)
    return false;
  WIN32_FIND_DATAW entry;
  while (FindNextFileW(static_cast<HANDLE>(handle_), &entry)) {
    if (listed(entry, name))
      return true;
  }
  listing_failed_ = GetLastError() != ERROR_NO_MORE_FILES;
  close();
  return false;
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
    // A folder that holds no match says so; any other answer (no such
    // path, access denied, not a folder) is a folder that cannot be listed.
    folder_failed_ = error != ERROR_FILE_NOT_FOUND && error != ERROR_NO_MORE_FILES;
    return false;
  }
  folder_failed_ = false;
  handle_ = handle;
  if (listed(entry, name_pattern_, name))
    return true;
  return find_next(name);
}

bool DirectorySearch::find_next(std::string* name) {
  bool listed_one =
      next_listed([this](const WIN32_FIND_DATAW& entry,
                         std::string* found) { return listed(entry, name_pattern_, found); },
                  name);
  if (listing_failed_)
    folder_failed_ = true;
  return listed_one;
}

bool PrefixListing::find_first(std::string_view directory, std::string_view prefix,
                               std::string* name) {
  close();
  prefix_.assign(prefix);
  std::string pattern = join_path(directory, prefix);
  pattern += '*';
  WIN32_FIND_DATAW entry;
  HANDLE handle = FindFirstFileW(wide_path(pattern.c_str()).c_str(), &entry);
  if (handle == INVALID_HANDLE_VALUE)
    return false;
  handle_ = handle;
  if (has_prefix(entry, prefix_, name))
    return true;
  return find_next(name);
}

bool PrefixListing::find_next(std::string* name) {
  return next_listed([this](const WIN32_FIND_DATAW& entry,
                            std::string* found) { return has_prefix(entry, prefix_, found); },
                     name);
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

Removed remove_file(const char* path) {
  if (DeleteFileW(wide_path(path).c_str()) != 0)
    return Removed::removed;
  DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Removed::gone
                                                                        : Removed::failed;
}

bool entry_missing(const char* path) {
  if (GetFileAttributesW(wide_path(path).c_str()) != INVALID_FILE_ATTRIBUTES)
    return false;
  DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

namespace {

// The volume and file id of the folder `path`; false when it cannot be
// opened as one.
bool folder_id(const std::string& path, BY_HANDLE_FILE_INFORMATION* info) {
  // Opened for its attributes alone, sharing everything, so that no other
  // program's use of the folder is disturbed.
  HANDLE folder =
      CreateFileW(wide_path(path.empty() ? "." : path.c_str()).c_str(), FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE)
    return false;
  bool found = GetFileInformationByHandle(folder, info) != 0 &&
               (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  CloseHandle(folder);
  return found;
}

}  // namespace

bool same_directory(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION info_a, info_b;
  return folder_id(a, &info_a) && folder_id(b, &info_b) &&
         info_a.dwVolumeSerialNumber == info_b.dwVolumeSerialNumber &&
         info_a.nFileIndexHigh == info_b.nFileIndexHigh &&
         info_a.nFileIndexLow == info_b.nFileIndexLow;
}

}  // namespace platform
