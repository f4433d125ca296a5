#pragma once
// Writing a list as MENDO writes it: every line ending in CR LF, a Ctrl-Z
// closing the file, through one fixed buffer; the check value of what is
// written and the first line's date and day number come with it.

#include <cstddef>
#include <string_view>

#include "common/nodelist/nodelist_crc.h"
#include "platform/files.h"
#include "updater/first_line.h"

namespace updater {

class ListWriter {
public:
  ListWriter() = default;
  ListWriter(const ListWriter&) = delete;
  ListWriter& operator=(const ListWriter&) = delete;

  /// Starts a new list in `file`, which must stay open until finish().
  void begin(platform::NewFile* file);
  /// A piece as KeepLineEnd::as_read brings it: one ending in LF ends its
  /// line, which goes out ending in CR LF whether it came with the CR or not.
  void write_piece(std::string_view piece);
  /// Ends a line that the text left without a line end.
  void end_line();
  /// Whether the line written last is still open (its last piece had no LF).
  bool in_line() const { return in_line_; }
  /// Writes what is held and the closing Ctrl-Z; false when a write failed.
  [[nodiscard]] bool finish();
  /// Whether a write has failed so far.
  bool failed() const { return failed_; }

  /// The sum of everything after the first line, and the value the first
  /// line gives.
  const nl::NodelistCrc& crc() const { return crc_; }
  /// The first line, once it has ended.
  const FirstLineScan& first_line() const { return first_line_; }

private:
  void put(const char* data, std::size_t size);
  void flush();

  static constexpr std::size_t buffer_size = 1024 * 1024;

  platform::NewFile* file_ = nullptr;
  bool failed_ = false;
  bool in_line_ = false;
  bool in_first_line_ = true;
  std::size_t held_ = 0;
  nl::NodelistCrc crc_;
  FirstLineScan first_line_;
  char buffer_[buffer_size];
};

}  // namespace updater
