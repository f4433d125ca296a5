#pragma once
// A block of bytes handed from the pass to a thread of its own, one at a
// time, so that work on it (a sum, a write) is done beside the pass instead
// of in it. The bytes are not copied: the pass takes the block back before
// it changes them. By then the thread has mostly done it; if it is at work
// on it, the pass waits; if it has not begun (the host has not run it), the
// pass does the work itself. Every block is worked on once, in the order
// handed, never two at once, so the work may keep its state in plain members.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

namespace nl {

/// What is done with each block, on the thread or in the pass.
class BlockWork {
public:
  virtual void work_on(const char* data, std::size_t size) = 0;

protected:
  ~BlockWork() = default;
};

class BlockHandoff {
public:
  explicit BlockHandoff(BlockWork* work) : work_(work) {}
  BlockHandoff(const BlockHandoff&) = delete;
  BlockHandoff& operator=(const BlockHandoff&) = delete;
  ~BlockHandoff() { stop(); }

  /// Starts the thread, unless it runs; without one to be had, hand_over()
  /// does the work at once.
  void start();
  /// Takes back the block before, then hands over the `size` bytes at
  /// `data`, which stay unchanged until the next take_back(), hand_over() or
  /// stop().
  void hand_over(const char* data, std::size_t size);
  /// Returns once the block handed last has been worked on.
  void take_back();
  /// Takes back the block, then ends the thread.
  void stop();

  /// How many of the bytes handed over the pass worked on itself.
  std::uint64_t done_in_pass() const { return done_in_pass_; }

private:
  enum State : int { empty, handed, at_work };

  void run();
  // Returns once `ready` holds: at once, after a short spin, or after a
  // sleep on `wake` with `sleeps` set, to be ended by wake_up().
  template <typename Ready>
  void wait_until(Ready ready, std::atomic<bool>& sleeps, std::condition_variable& wake);
  void wake_up(std::atomic<bool>& sleeps, std::condition_variable& wake);

  BlockWork* work_;
  // Set by the pass before the block goes to `handed`, read by whoever
  // takes it from there.
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  // empty -> handed by the pass; handed -> at_work by the thread, or back
  // to empty by the pass, which then works on it; at_work -> empty by the
  // thread.
  std::atomic<int> state_ = empty;
  std::atomic<bool> closed_ = false;
  std::atomic<bool> thread_sleeps_ = false;
  std::atomic<bool> pass_sleeps_ = false;
  std::mutex mutex_;
  std::condition_variable handed_;  // a block for the thread, or the end
  std::condition_variable done_;    // the block done, for the pass
  std::uint64_t done_in_pass_ = 0;
  std::thread thread_;
};

}  // namespace nl
