#include "platform/processor.h"

namespace platform {

// Left to the host: the queueing of a new thread on its maker's processor,
// measured on Linux, has not been measured on Windows.
void keep_apart(std::thread&) {}

}  // namespace platform
