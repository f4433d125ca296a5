#pragma once
// Writing a list as MENDO writes it: every line ending in CR LF, a Ctrl-Z
// closing the file; the check value of what is written and the first line's
// date and day number come with it. The bytes go through two fixed buffers:
// while the pass fills one, a thread of the writer's own sums the other and
// writes it out (common/text/block_handoff), so that neither costs the pass.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/nodelist/nodelist_crc.h"
#include "common/text/block_handoff.h"
#include "common/text/text_cursor.h"
#include "platform/files.h"
#include "updater/first_line.h"

namespace updater {

class ListWriter final : public nl::LineSink, nl::BlockWork {
public:
  ListWriter() = default;
  ~ListWriter() { handoff_.stop(); }
  ListWriter(const ListWriter&) = delete;
  ListWriter& operator=(const ListWriter&) = delete;

  /// Starts a new list in `file`, which must stay open until finish().
  void begin(platform::NewFile* file);
  /// Bytes of the list as it is written, every line ending in CR LF.
  void write(const char* data, std::size_t size) override;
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
  // Hands the buffer being filled to the thread and goes on in the other,
  // once the thread is done with it.
  void hand_over();
  // The thread's work on a buffer: summed, then written.
  void work_on(const char* data, std::size_t size) override;

  platform::NewFile* file_ = nullptr;
  bool in_first_line_ = true;
  // A CR at the end of what the first line has brought so far: the line
  // end's when an LF follows.
  bool held_cr_ = false;
  int filling_ = 0;
  std::size_t held_ = 0;
  bool touched_ = false;
  FirstLineScan first_line_;
  // The work's, on the thread or in the pass (never both at once); read by
  // the pass once the buffer is taken back.
  std::atomic<bool> failed_{false};
  nl::NodelistCrc crc_;
  nl::BlockHandoff handoff_{this};

  char buffers_[2][buffer_size];
};

}  // namespace updater
