// Blocks handed to a thread beside the pass: each worked on once, in the
// order handed, from the bytes as they stood until the pass took the block
// back, whether the thread did the work or the pass did.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "common/text/block_handoff.h"

namespace {

// Keeps what it was given, in order; slow now and then, so that the pass
// meets a block at work and one not yet begun.
class Collect final : public nl::BlockWork {
public:
  void work_on(const char* data, std::size_t size) override {
    if (++calls_ % 5 == 0)
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    got.append(data, size);
  }
  std::string got;

private:
  int calls_ = 0;
};

TEST(BlockHandoff, EachBlockOnceInOrderFromTheBytesAsHanded) {
  for (bool started : {true, false}) {
    SCOPED_TRACE(started ? "on its thread" : "without one");
    Collect work;
    nl::BlockHandoff handoff(&work);
    if (started)
      handoff.start();
    // Two buffers filled in turn, as a writer does: each is written over
    // right after it is taken back.
    std::string expected;
    char buffers[2][300];
    for (int block = 0; block < 2000; ++block) {
      char* buffer = buffers[block % 2];
      std::size_t size = 1 + static_cast<std::size_t>(block * 37 % 300);
      for (std::size_t i = 0; i < size; ++i)
        buffer[i] = static_cast<char>('a' + (block + i) % 26);
      expected.append(buffer, size);
      handoff.hand_over(buffer, size);
    }
    handoff.stop();
    EXPECT_EQ(work.got, expected);
    if (!started) {
      EXPECT_EQ(handoff.done_in_pass(), expected.size());
    }
    // After stop(), and with no block handed, a second stop does nothing.
    handoff.stop();
    EXPECT_EQ(work.got.size(), expected.size());
  }
}

// One buffer only: the pass writes over it at once after each hand-over's
// take_back(), as the reader does before its next read.
TEST(BlockHandoff, TakeBackLeavesTheBlockFreeToChange) {
  Collect work;
  nl::BlockHandoff handoff(&work);
  handoff.start();
  std::string expected;
  char buffer[4096];
  for (int block = 0; block < 3000; ++block) {
    std::size_t size = 1 + static_cast<std::size_t>(block * 131 % sizeof buffer);
    for (std::size_t i = 0; i < size; ++i)
      buffer[i] = static_cast<char>('A' + (block * 7 + i) % 26);
    expected.append(buffer, size);
    handoff.hand_over(buffer, size);
    handoff.take_back();
    std::fill(buffer, buffer + sizeof buffer, '#');
  }
  handoff.stop();
  EXPECT_EQ(work.got, expected);
}

}  // namespace
