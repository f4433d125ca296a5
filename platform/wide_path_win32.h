#pragma once
// Paths for the wide calls of Windows: a path in the host's code page made
// wide and, when it is too long for the classic limit of 260 characters,
// made whole with the "\\?\" prefix, so that a directory of any length opens
// and lists. Used by the Windows bodies only.

#include <string>
#include <windows.h>

namespace platform {

/// `wide` as it stands, or whole behind the prefix when it is long.
inline std::wstring long_path(std::wstring wide) {
  // Room left for a name of 8.3 form, as the host leaves for directories.
  if (wide.size() < MAX_PATH - 12 || wide.rfind(L"\\\\?\\", 0) == 0 ||
      wide.rfind(L"\\\\.\\", 0) == 0)
    return wide;
  // The prefix takes the path as it stands: no "/" and no "..", so the
  // full path, which has neither, goes behind it.
  DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0)
    return wide;
  std::wstring full(size, L'\0');
  DWORD got = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (got == 0 || got >= size)
    return wide;
  full.resize(got);
  if (full.rfind(L"\\\\", 0) == 0)
    return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

/// `path`, in the host's code page, for the wide calls.
inline std::wstring wide_path(const char* path) {
  int n = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  if (n <= 0)
    return std::wstring();
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), n);
  wide.resize(static_cast<std::size_t>(n - 1));
  return long_path(std::move(wide));
}

/// A name the host gave in wide characters, in its code page.
inline std::string narrow_name(const wchar_t* name) {
  int n = WideCharToMultiByte(CP_ACP, 0, name, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0)
    return std::string();
  std::string narrow(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, name, -1, narrow.data(), n, nullptr, nullptr);
  narrow.resize(static_cast<std::size_t>(n - 1));
  return narrow;
}

}  // namespace platform
