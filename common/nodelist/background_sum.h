#pragma once
// The check value of --verify, summed beside the pass from the very bytes
// the pass reads: the reader hands each block it brings in to this sink,
// which copies it into a small ring of buffers that a thread of its own
// sums. The pass pays for a copy, not for the sum, and a list that changes
// while it is read is summed as the pass saw it. The pass never waits for
// the thread: while the ring is full (the host has not run the thread for a
// while) it sums the blocks itself, and that part's sum takes its place in
// the ring. Without a thread to be had the pass sums everything.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "common/nodelist/nodelist_crc.h"
#include "common/text/line_reader.h"

namespace nl {

class BackgroundSum final : public TextSink {
public:
  BackgroundSum() = default;
  BackgroundSum(const BackgroundSum&) = delete;
  BackgroundSum& operator=(const BackgroundSum&) = delete;
  ~BackgroundSum() { finish(); }

  /// Starts the thread, before anything is fed.
  void start();

  /// Takes the next bytes of the text, in any slices, up to the Ctrl-Z that
  /// ends it (which is not given).
  void feed(const char* data, std::size_t size) override;

  /// Waits until every byte fed has been summed, and gives the sum. Nothing
  /// may be fed after it.
  const NodelistCrc& finish();

  /// How many of the bytes fed the pass summed itself, the ring being full.
  std::uint64_t summed_in_pass() const { return summed_in_pass_; }

private:
  static constexpr std::size_t slot_size = 128 * 1024;
  static constexpr std::uint32_t slot_count = 4;

  // What a slot holds for the thread: `size` bytes of text, or, when `part`
  // is set, the sum of the bytes that the pass summed in the slot's place.
  struct Slot {
    std::size_t size = 0;
    bool part = false;
    NodelistCrc part_sum;
  };

  void run();
  bool ring_full() const { return handed_ - summed_ == slot_count; }
  // Gives the slot being filled to the thread.
  void hand_over();
  // Returns once `ready` holds: at once, after a short spin, or after a
  // sleep on `wake` with `sleeps` set, to be ended by wake_up().
  template <typename Ready>
  void wait_until(Ready ready, std::atomic<bool>& sleeps, std::condition_variable& wake);
  void wake_up(std::atomic<bool>& sleeps, std::condition_variable& wake);

  // Counts of slots handed over and summed: slot i % slot_count is the
  // pass's while i >= handed_, the thread's up to summed_; handed_ changes
  // only in the pass, summed_ only in the thread.
  std::atomic<std::uint32_t> handed_ = 0;
  std::atomic<std::uint32_t> summed_ = 0;
  std::atomic<bool> closed_ = false;
  std::atomic<bool> thread_sleeps_ = false;
  std::atomic<bool> pass_sleeps_ = false;
  std::mutex mutex_;
  std::condition_variable filled_;   // a slot for the thread, or the end
  std::condition_variable emptied_;  // a slot free for the pass
  // The pass's own: what it has put into the slot it fills; whether the
  // first line's end has gone into the ring (only then can a part be summed
  // apart from it); whether the last byte fed was a CR; the part it sums
  // while the ring is full.
  std::size_t filling_ = 0;
  bool first_line_handed_ = false;
  bool after_cr_ = false;
  bool in_part_ = false;
  NodelistCrc part_;
  std::uint64_t summed_in_pass_ = 0;
  Slot slot_[slot_count];
  std::thread thread_;
  NodelistCrc crc_;
  // Allocated with the object, once; touched only with --verify.
  char slots_[slot_count][slot_size];
};

}  // namespace nl
