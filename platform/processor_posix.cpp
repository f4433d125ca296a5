#include "platform/processor.h"

#include <pthread.h>
#include <sched.h>

namespace platform {

// Linux queues a new thread on its maker's processor, and moves one of the
// two only when another processor, idle, balances its load: until then they
// share one, and the caller loses about as much time as the new thread was
// to save it (3 to 5 ms of 22 at the start of a --verify run, measured).
void keep_apart(std::thread& thread) {
#ifdef __linux__
  int current = sched_getcpu();
  cpu_set_t allowed;
  if (current < 0 || current >= CPU_SETSIZE || sched_getaffinity(0, sizeof allowed, &allowed) != 0)
    return;
  CPU_CLR(current, &allowed);
  if (CPU_COUNT(&allowed) > 0)
    pthread_setaffinity_np(thread.native_handle(), sizeof allowed, &allowed);
#else
  (void)thread;
#endif
}

}  // namespace platform
