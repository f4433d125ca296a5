#pragma once
// The next week of a synthetic list, made line by line from the old one as it
// streams, together with the nodediff that turns the old list into it.

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "nlgen/nlgen_parts.h"

namespace nlgen {

/// A fault put into the diff on purpose, for tests of an applier's checks.
enum class Breakage {
  none,
  wrong_check_value,  // the new first line carries its true value plus one
  add_past_end,       // the last command adds two lines; one follows
  copy_past_end,      // the last copy reaches one line past the old list
  old_end_unused,     // the old list's last line is neither copied nor deleted
  date_not_later,     // the new list carries the old list's date
};

struct WeekSettings {
  Date old_date;
  std::uint64_t edit_seed = 1;
  /// The share of old lines, in a thousand, where a change begins.
  unsigned edits_per_mille = 20;
  /// The length of one added line put in the middle of the list, its line
  /// end left out; 0 for none.
  std::uint64_t long_line = 0;
  Breakage breakage = Breakage::none;
};

/// Writes through a buffer of its own into a file, or nowhere when the file
/// is null; sums every byte after the first line as the check value does.
class Output {
public:
  explicit Output(std::FILE* file) : file_(file) {}
  void put(std::string_view text);
  void put_number(std::uint64_t value);
  /// A CR LF; the first one starts the summed body.
  void end_line();
  /// Bytes that belong to the file but not to the sum (the closing Ctrl-Z).
  void put_unsummed(std::string_view text);
  /// False when a write failed, now or before.
  bool flush();
  std::uint16_t body_crc() const { return crc_.value(); }

private:
  static constexpr std::size_t buffer_size = 1 << 20;
  void store(std::string_view text, bool summed);

  std::FILE* file_;
  bool in_body_ = false;
  bool failed_ = false;
  Crc16 crc_;
  std::size_t used_ = 0;
  char buffer_[buffer_size];
};

class NextWeek {
public:
  /// `old_lines` is the count of lines the old list has, `check_value` the
  /// value the new first line carries (what a run without files summed).
  NextWeek(const WeekSettings& settings, std::uint64_t old_lines, std::uint16_t check_value,
           std::FILE* list, std::FILE* diff);

  /// Each line of the old list in turn, its line end left out.
  void line(std::string_view old_line);
  /// Ends both texts; false when a write failed.
  bool finish();
  /// The check value of the new list as written (after finish).
  std::uint16_t body_crc() const { return list_.body_crc(); }

private:
  void both(std::string_view text);
  void command(char letter, std::uint64_t count);
  void flush_copies();
  void flush_change();
  void added_line(Random& random, bool keep_prefix);
  void put_long_line();

  WeekSettings settings_;
  Random random_;
  std::uint64_t old_lines_;
  std::uint16_t check_value_;
  std::uint64_t index_ = 0;
  // The open change: old lines copied and not yet written as a command,
  // deleted so far and still to delete, lines to add and their seed.
  std::uint64_t copies_ = 0;
  std::uint64_t deletes_ = 0;
  std::uint64_t deletes_left_ = 0;
  unsigned adds_ = 0;
  std::uint64_t add_seed_ = 0;
  bool long_line_written_ = false;
  // A changed node line keeps its keyword and number ("Host,5401,").
  char prefix_[64];
  std::size_t prefix_size_ = 0;
  Output list_;
  Output diff_;
};

}  // namespace nlgen
