#pragma once
// The program's own file, which the integrity self-check reads.

#include "platform/stream.h"

namespace platform {

/// Opens the file of the running program for reading; false when the host
/// cannot tell which file that is or it cannot be opened.
bool open_own_program(File* file);

}  // namespace platform
