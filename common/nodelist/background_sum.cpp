#include "common/nodelist/background_sum.h"

#include <chrono>
#include <cstring>
#include <exception>

#include "platform/processor.h"

namespace nl {

namespace {

// A slot comes every few tens of microseconds while the pass runs, sooner
// than a sleeping thread wakes (the host takes up to a hundred): a wait
// spins this long before it sleeps, and a sleep means the other side has
// stopped for a while.
constexpr std::chrono::microseconds spin_time{1000};

}  // namespace

void BackgroundSum::start() {
  try {
    thread_ = std::thread(&BackgroundSum::run, this);
    platform::keep_apart(thread_);
  } catch (const std::exception&) {
    // No thread to be had: feed() sums in place.
  }
}

template <typename Ready>
void BackgroundSum::wait_until(Ready ready, std::atomic<bool>& sleeps,
                               std::condition_variable& wake) {
  if (ready())
    return;
  const auto until = std::chrono::steady_clock::now() + spin_time;
  while (std::chrono::steady_clock::now() < until) {
    if (ready())
      return;
  }
  std::unique_lock lock(mutex_);
  // Set before `ready` is looked at again, so that a change made after that
  // look finds it set, and wakes this side.
  sleeps = true;
  while (!ready())
    wake.wait(lock);
  sleeps = false;
}

void BackgroundSum::wake_up(std::atomic<bool>& sleeps, std::condition_variable& wake) {
  if (sleeps) {
    std::lock_guard lock(mutex_);
    wake.notify_one();
  }
}

void BackgroundSum::feed(const char* data, std::size_t size) {
  if (!thread_.joinable()) {
    crc_.feed(data, size);
    return;
  }
  while (size > 0) {
    if (filling_ == 0)
      wait_until([this] { return handed_ - summed_ < slot_count; }, pass_sleeps_, emptied_);
    std::size_t n = size < slot_size - filling_ ? size : slot_size - filling_;
    std::memcpy(slots_[handed_ % slot_count] + filling_, data, n);
    filling_ += n;
    data += n;
    size -= n;
    if (filling_ == slot_size)
      hand_over();
  }
}

void BackgroundSum::hand_over() {
  sizes_[handed_ % slot_count] = filling_;
  filling_ = 0;
  ++handed_;
  wake_up(thread_sleeps_, filled_);
}

const NodelistCrc& BackgroundSum::finish() {
  if (thread_.joinable()) {
    if (filling_ > 0)
      hand_over();
    closed_ = true;
    wake_up(thread_sleeps_, filled_);
    thread_.join();
  }
  return crc_;
}

void BackgroundSum::run() {
  for (std::uint32_t summed = 0;;) {
    wait_until([&] { return handed_ != summed || closed_; }, thread_sleeps_, filled_);
    // The end is set after the last slot was handed over.
    if (handed_ == summed)
      return;
    std::uint32_t slot = summed % slot_count;
    crc_.feed(slots_[slot], sizes_[slot]);
    summed_ = ++summed;
    wake_up(pass_sleeps_, emptied_);
  }
}

}  // namespace nl
