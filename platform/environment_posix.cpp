#include "platform/environment.h"

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace platform {

bool environment_variable(const char* name, std::string* value) {
  const char* text = std::getenv(name);
  if (!text)
    return false;
  value->assign(text);
  return true;
}

bool current_directory(std::string* path) {
  // getcwd fills a buffer of the caller's size: grow it until the path fits.
  path->resize(256);
  while (!::getcwd(path->data(), path->size())) {
    if (errno != ERANGE)
      return false;
    path->resize(path->size() * 2);
  }
  path->resize(path->find('\0'));
  return true;
}

}  // namespace platform
