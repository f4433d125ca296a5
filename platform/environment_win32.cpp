#include "platform/environment.h"

#include <windows.h>

namespace platform {

bool environment_variable(const char* name, std::string* value) {
  // Both calls give the size the value needs when the buffer is too small;
  // a value set but empty reads as 0 with no error.
  value->resize(256);
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    DWORD n = GetEnvironmentVariableA(name, value->data(), static_cast<DWORD>(value->size()));
    if (n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND)
      return false;
    if (n < value->size()) {
      value->resize(n);
      return true;
    }
    value->resize(n);
  }
}

}  // namespace platform
