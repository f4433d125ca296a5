/*
 * Reads one environment variable; when it is unset, the caller's string stays untouched.
 */
#include "platform/environment.h"

#include <cstdlib>

namespace platform {

bool environment_variable(const char* name, std::string* value) {
  const char* text = std::getenv(name);
  if (!text)
    return false;
  value->assign(text);
  return true;
}

}  // namespace platform
