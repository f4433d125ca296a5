#include "platform/processor.h"

namespace platform {

// No thread of the tools runs beside another on Windows (see stream_win32.cpp,
// read_at): nothing to keep apart.
void keep_apart(std::thread&) {}

}  // namespace platform
