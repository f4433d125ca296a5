#pragma once
// Where the threads of the process run.

#include <thread>

namespace platform {

/// Asks the host to run `thread`, just started, on another processor than
/// the calling thread's, where the host lets a program choose and has another
/// to offer; otherwise nothing changes.
void keep_apart(std::thread& thread);

}  // namespace platform
