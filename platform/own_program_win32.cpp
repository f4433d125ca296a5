#include "platform/own_program.h"

#include <string>
#include <windows.h>

#include "platform/wide_path_win32.h"

namespace platform {

// The module file of the process, whatever name or path it was started under,
// so a copied or renamed program finds itself. The wide form of the name
// holds any path the file system can, long ones included.
bool open_own_program(File* file) {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0)
      return false;
    if (n < name.size()) {
      name.resize(n);
      break;
    }
    // The name was cut short to fit: try again with room for more.
    if (name.size() >= 32768)
      return false;
    name.resize(name.size() * 2);
  }
  HANDLE handle = CreateFileW(long_path(name).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return false;
  file->handle = reinterpret_cast<std::intptr_t>(handle);
  return true;
}

}  // namespace platform
