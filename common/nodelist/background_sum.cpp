#include "common/nodelist/background_sum.h"

#include <chrono>
#include <cstring>
#include <exception>

#include "platform/processor.h"

namespace nl {

namespace {

// A slot comes every few tens of microseconds while the pass runs, sooner
// than a sleeping thread wakes (the host takes up to a hundred): the thread
// spins this long before it sleeps, and a sleep means the pass has stopped
// for a while.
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
    if (filling_ == 0) {
      if (ring_full() && first_line_handed_) {
        if (!in_part_) {
          part_ = NodelistCrc::continuing(after_cr_);
          in_part_ = true;
        }
        part_.feed(data, size);
        summed_in_pass_ += size;
        after_cr_ = data[size - 1] == '\r';
        return;
      }
      wait_until([this] { return !ring_full(); }, pass_sleeps_, emptied_);
      if (in_part_) {
        // The part goes where its bytes would have gone, before the next.
        Slot& slot = slot_[handed_ % slot_count];
        slot.part = true;
        slot.part_sum = part_;
        in_part_ = false;
        ++handed_;
        wake_up(thread_sleeps_, filled_);
        continue;
      }
    }
    std::size_t n = size < slot_size - filling_ ? size : slot_size - filling_;
    std::memcpy(slots_[handed_ % slot_count] + filling_, data, n);
    if (!first_line_handed_)
      first_line_handed_ = std::memchr(data, '\n', n) != nullptr;
    after_cr_ = data[n - 1] == '\r';
    filling_ += n;
    data += n;
    size -= n;
    if (filling_ == slot_size)
      hand_over();
  }
}

void BackgroundSum::hand_over() {
  Slot& slot = slot_[handed_ % slot_count];
  slot.part = false;
  slot.size = filling_;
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
    // The last part follows everything the ring held.
    if (in_part_) {
      crc_.append(part_);
      in_part_ = false;
    }
  }
  return crc_;
}

void BackgroundSum::run() {
  for (std::uint32_t summed = 0;;) {
    wait_until([&] { return handed_ != summed || closed_; }, thread_sleeps_, filled_);
    // The end is set after the last slot was handed over.
    if (handed_ == summed)
      return;
    std::uint32_t i = summed % slot_count;
    if (slot_[i].part)
      crc_.append(slot_[i].part_sum);
    else
      crc_.feed(slots_[i], slot_[i].size);
    summed_ = ++summed;
    wake_up(pass_sleeps_, emptied_);
  }
}

}  // namespace nl
