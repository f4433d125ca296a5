#pragma once
// Writing a list as MENDO writes it: every line ending in CR LF, a Ctrl-Z
// closing the file; the check value of what is written and the first line's
// date and day number come with it. The bytes go through two fixed buffers:
// while the pass fills one, two threads of the writer's own take the other,
// one summing it and one writing it out, so that neither costs the pass.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>

#include "common/nodelist/nodelist_crc.h"
#include "platform/files.h"
#include "updater/first_line.h"

namespace updater {

class ListWriter {
public:
  ListWriter() = default;
  ~ListWriter();
  ListWriter(const ListWriter&) = delete;
  ListWriter& operator=(const ListWriter&) = delete;

  /// Starts a new list in `file`, which must stay open until finish().
  void begin(platform::NewFile* file);
  /// Bytes of the list as it is written, every line ending in CR LF.
  void write(const char* data, std::size_t size);
  /// Writes what is held and the closing Ctrl-Z; false when a write failed.
  [[nodiscard]] bool finish();
  /// Whether a write has failed so far (known a buffer late).
  bool failed() const { return failed_; }

  /// The sum of everything after the first line, and the value the first
  /// line gives; once finish() has returned.
  const nl::NodelistCrc& crc() const { return crc_; }
  /// The first line, once it has ended.
  const FirstLineScan& first_line() const { return first_line_; }

private:
  static constexpr std::size_t buffer_size = 1024 * 1024;

  // Takes the first line's text out of what is written, up to its CR LF.
  void scan_first_line(const char* data, std::size_t size);
  // What each thread does with a buffer.
  enum Task { sum_task, write_task, tasks };

  // Hands the buffer being filled to the threads, then waits until they are
  // done with the other one.
  void hand_over();
  void do_task(int task, int index, std::size_t size);
  void run_thread(int task);
  void start_threads();
  void stop_threads();

  platform::NewFile* file_ = nullptr;
  bool in_first_line_ = true;
  // A CR at the end of what the first line has brought so far: the line
  // end's when an LF follows.
  bool held_cr_ = false;
  int filling_ = 0;
  std::size_t held_ = 0;
  FirstLineScan first_line_;

  // Shared with the threads, under `mutex_`: how many buffers were handed
  // over, how many each thread has done, and the size of each buffer.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t handed_ = 0;
  std::uint64_t done_[tasks] = {};
  std::size_t size_[2] = {};
  bool stopping_ = false;
  bool threads_ = false;
  bool touched_ = false;
  std::thread thread_[tasks];
  std::atomic<bool> failed_{false};
  // The summing thread's alone until it is joined.
  nl::NodelistCrc crc_;

  char buffers_[2][buffer_size];
};

}  // namespace updater
