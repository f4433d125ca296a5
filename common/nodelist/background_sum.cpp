#include "common/nodelist/background_sum.h"

#include <cstring>
#include <system_error>

#include "common/text/line_reader.h"
#include "platform/processor.h"

namespace nl {

namespace {

constexpr char ctrl_z = 0x1A;

}  // namespace

void BackgroundSum::start(platform::File input, LineReader* reader) {
  if (platform::readable_at_positions(input, &offset_)) {
    input_ = input;
    try {
      thread_ = std::thread(&BackgroundSum::run, this);
      platform::keep_apart(thread_);
      beside_ = true;
      return;
    } catch (const std::system_error&) {
      // No thread to be had: the pass sums, as for a pipe.
    }
  }
  reader->sum_into(&crc_);
}

bool BackgroundSum::start_beside(platform::File input) {
  if (platform::readable_at_positions(input, &offset_)) {
    input_ = input;
    try {
      thread_ = std::thread(&BackgroundSum::run, this);
      platform::keep_apart(thread_);
      beside_ = true;
    } catch (const std::system_error&) {
      // No thread to be had: the pass sums.
    }
  }
  return beside_;
}

bool BackgroundSum::wait() {
  if (thread_.joinable())
    thread_.join();
  return !failed_;
}

// As the reader does, the text ends at the first Ctrl-Z or at the end of the
// file, whichever comes first.
void BackgroundSum::run() {
  for (;;) {
    std::ptrdiff_t n = platform::read_at(input_, offset_, block_, block_size);
    if (n <= 0) {
      failed_ = n < 0;
      return;
    }
    offset_ += n;
    auto size = static_cast<std::size_t>(n);
    const void* z = std::memchr(block_, ctrl_z, size);
    if (z)
      size = static_cast<std::size_t>(static_cast<const char*>(z) - block_);
    crc_.feed(block_, size);
    if (z)
      return;
  }
}

}  // namespace nl
