#pragma once
// What the host tells a program about where it runs: its environment.

#include <string>

namespace platform {

/// The value of the environment variable `name`; false when it is not set.
bool environment_variable(const char* name, std::string* value);

}  // namespace platform
