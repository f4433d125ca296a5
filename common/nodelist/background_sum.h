#pragma once
// The check value of --verify, taken beside the pass where the input allows:
// a second thread reads the same regular file at positions of its own and
// sums it, so that the pass keeps its pace and its early stop. Elsewhere (a
// pipe, a terminal, a host that cannot read at positions) the reader sums
// as it reads.

#include <cstddef>
#include <cstdint>
#include <thread>

#include "common/nodelist/nodelist_crc.h"
#include "platform/stream.h"

namespace nl {

class LineReader;

class BackgroundSum {
public:
  BackgroundSum() = default;
  BackgroundSum(const BackgroundSum&) = delete;
  BackgroundSum& operator=(const BackgroundSum&) = delete;
  ~BackgroundSum() { wait(); }

  /// Begins the sum of `input` from where it stands, before `reader`, which
  /// reads it, has read anything: on a thread of its own, up to a Ctrl-Z or
  /// the end of the file, or else by `reader`.
  void start(platform::File input, LineReader* reader);

  /// As start(), for a pass that reads `input` otherwise than through a
  /// LineReader: true when a thread sums; false when the pass must give
  /// every byte it reads, up to a Ctrl-Z, to sink() itself.
  bool start_beside(platform::File input);
  NodelistCrc* sink() { return &crc_; }

  /// True when the reader sums: the pass must then read the whole input.
  bool in_pass() const { return !beside_; }

  /// Waits for the sum; false when a read of the thread's failed. (A read
  /// error of the reader is its own failed().)
  bool wait();

  /// The sum, once wait() has returned.
  const NodelistCrc& crc() const { return crc_; }

private:
  static constexpr std::size_t block_size = 256 * 1024;

  void run();

  platform::File input_;
  std::int64_t offset_ = 0;
  bool failed_ = false;
  bool beside_ = false;
  std::thread thread_;
  NodelistCrc crc_;
  // Allocated with the object, once; touched only when a thread reads.
  char block_[block_size];
};

}  // namespace nl
