#include "common/text/block_handoff.h"

#include <chrono>
#include <exception>

#include "platform/processor.h"

namespace nl {

namespace {

// A block comes every few tens of microseconds while the pass runs, sooner
// than a sleeping thread wakes (the host takes up to a hundred): a side
// spins this long before it sleeps, and a sleep means the other has stopped
// for a while. The clock is read every so many looks, not at each.
constexpr std::chrono::microseconds spin_time{500};
constexpr int looks_per_clock = 64;

}  // namespace

void BlockHandoff::start() {
  if (thread_.joinable())
    return;
  closed_ = false;
  try {
    thread_ = std::thread(&BlockHandoff::run, this);
    platform::keep_apart(thread_);
  } catch (const std::exception&) {
    // No thread to be had: the pass does the work.
  }
}

template <typename Ready>
void BlockHandoff::wait_until(Ready ready, std::atomic<bool>& sleeps,
                              std::condition_variable& wake) {
  if (ready())
    return;
  const auto until = std::chrono::steady_clock::now() + spin_time;
  do {
    for (int i = 0; i < looks_per_clock; ++i)
      if (ready())
        return;
  } while (std::chrono::steady_clock::now() < until);
  std::unique_lock lock(mutex_);
  // Set before `ready` is looked at again, so that a change made after that
  // look finds it set, and wakes this side.
  sleeps = true;
  while (!ready())
    wake.wait(lock);
  sleeps = false;
}

void BlockHandoff::wake_up(std::atomic<bool>& sleeps, std::condition_variable& wake) {
  if (sleeps) {
    std::lock_guard lock(mutex_);
    wake.notify_one();
  }
}

void BlockHandoff::hand_over(const char* data, std::size_t size) {
  take_back();
  if (size == 0)
    return;
  if (!thread_.joinable()) {
    work_->work_on(data, size);
    done_in_pass_ += size;
    return;
  }
  data_ = data;
  size_ = size;
  state_ = handed;
  wake_up(thread_sleeps_, handed_);
}

void BlockHandoff::take_back() {
  int state = handed;
  if (state_.compare_exchange_strong(state, empty)) {
    // Not begun by the thread: done here, before the bytes change.
    work_->work_on(data_, size_);
    done_in_pass_ += size_;
    return;
  }
  if (state == at_work)
    wait_until([this] { return state_ == empty; }, pass_sleeps_, done_);
}

void BlockHandoff::stop() {
  take_back();
  if (!thread_.joinable())
    return;
  closed_ = true;
  wake_up(thread_sleeps_, handed_);
  thread_.join();
}

void BlockHandoff::run() {
  for (;;) {
    wait_until([this] { return state_ == handed || closed_; }, thread_sleeps_, handed_);
    int state = handed;
    if (state_.compare_exchange_strong(state, at_work)) {
      work_->work_on(data_, size_);
      state_ = empty;
      wake_up(pass_sleeps_, done_);
    } else if (closed_) {
      // The end is set after the last block was taken back.
      return;
    }
  }
}

}  // namespace nl
