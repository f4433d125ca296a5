#pragma once
// What the host tells a program about where it runs.

#include <string>

namespace platform {

/// The value of the environment variable `name`; false when it is not set.
bool environment_variable(const char* name, std::string* value);

/// The full path of the current directory, with no separator at its end
/// unless it is the root; false when the host cannot tell.
bool current_directory(std::string* path);

}  // namespace platform
