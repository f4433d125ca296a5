#include "platform/own_program.h"

namespace platform {

// Linux names the running program's file in /proc, whatever name or path it
// was started under, so a copied or renamed program finds itself.
bool open_own_program(File* file) { return open_for_reading("/proc/self/exe", file); }

}  // namespace platform
