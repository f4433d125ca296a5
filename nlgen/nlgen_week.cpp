/*
 * Turns the old list, handed in through line(), into the new list and the diff in one pass. Copied
 * lines go to the list at once and are merely counted for the diff; a change first writes out that
 * count, so the diff's commands keep the order of the old list. finish() must follow the last
 * line, because it writes what is still pending and flushes both outputs. main makes two runs with
 * equal settings: the first, with null files, yields the check value that the second puts into the
 * first line.
 */
#include "nlgen/nlgen_week.h"

#include <algorithm>
#include <cstring>

namespace nlgen {

// The sum is taken before the text is cut to fit the buffer, so it does not depend on where
// flushes fall, and text longer than the buffer is accepted.
void Output::store(std::string_view text, bool summed) {
  if (summed && in_body_)
    crc_.update(text.data(), text.size());
  while (!text.empty()) {
    if (used_ == buffer_size)
      flush();
    const std::size_t n = std::min(text.size(), buffer_size - used_);
    std::memcpy(buffer_ + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
  }
}

void Output::put(std::string_view text) { store(text, true); }

void Output::put_unsummed(std::string_view text) { store(text, false); }

void Output::put_number(std::uint64_t value) {
  char digits[24];
  int n = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(value));
  put(std::string_view(digits, static_cast<std::size_t>(n)));
}

// The flag is set after the CR LF is put, so the sum starts with the first byte of the second
// line.
void Output::end_line() {
  put("\r\n");
  in_body_ = true;
}

// A failed write is remembered, so later calls return false too. used_ is reset even then,
// otherwise store() would find no room and loop forever. With a null file the bytes are dropped.
bool Output::flush() {
  if (file_ != nullptr && used_ > 0 && std::fwrite(buffer_, 1, used_, file_) != used_)
    failed_ = true;
  used_ = 0;
  return !failed_;
}

// By default main passes the list's own seed as edit seed; the XOR starts the edits from a
// different state than the Generator's.
NextWeek::NextWeek(const WeekSettings& settings, std::uint64_t old_lines, std::uint16_t check_value,
                   std::FILE* list, std::FILE* diff)
    : settings_(settings), random_(settings.edit_seed ^ 0x6E6578745765656BULL),
      old_lines_(old_lines), check_value_(check_value), list_(list), diff_(diff) {}

void NextWeek::both(std::string_view text) {
  list_.put(text);
  diff_.put(text);
}

void NextWeek::command(char letter, std::uint64_t count) {
  diff_.put(std::string_view(&letter, 1));
  diff_.put_number(count);
  diff_.end_line();
}

void NextWeek::flush_copies() {
  if (copies_ > 0)
    command('C', copies_);
  copies_ = 0;
}

// A change is written as the real diffs write one: its deletions first, then
// its additions. The added lines come from a seed drawn when the change
// began, so nothing of them is held while the deleted lines go by.
void NextWeek::flush_change() {
  if (deletes_ > 0)
    command('D', deletes_);
  if (adds_ > 0) {
    command('A', adds_);
    Random random(add_seed_);
    for (unsigned i = 0; i < adds_; ++i)
      added_line(random, i == 0 && prefix_size_ > 0);
  }
  deletes_ = deletes_left_ = 0;
  adds_ = 0;
  prefix_size_ = 0;
}

// keep_prefix is tested first, so the line that replaces an entry never turns into a comment line.
void NextWeek::added_line(Random& random, bool keep_prefix) {
  if (!keep_prefix && random.chance(100)) {
    both(";S New this week: ");
    both(random.pick(system_words));
    both("_");
    both(random.pick(system_kinds));
  } else {
    char text[32];
    if (keep_prefix) {
      both(std::string_view(prefix_, prefix_size_));
    } else {
      static const std::string_view keywords[] = {"", "", "", "", "", "Hold", "Down"};
      both(random.pick(keywords));
      int n = std::snprintf(text, sizeof text, ",%u,", random.between(1, 999));
      both(std::string_view(text, static_cast<std::size_t>(n)));
    }
    both(random.pick(system_words));
    both("_");
    both(random.pick(system_kinds));
    both(",");
    both(random.pick(towns));
    both("_");
    both(random.pick(areas));
    both(",");
    both(random.pick(first_names));
    both("_");
    both(random.pick(last_names));
    int n = std::snprintf(text, sizeof text, ",%u-000-000-%04u,", random.between(1, 99),
                          random.between(0, 9999));
    both(std::string_view(text, static_cast<std::size_t>(n)));
    both(random.pick(speeds));
    both(",");
    both(random.pick(flag_sets));
  }
  list_.end_line();
  diff_.end_line();
}

void NextWeek::put_long_line() {
  flush_copies();
  command('A', 1);
  static const char pattern[] = "The quick brown fox of the echo jumps over the lazy sysop. ";
  // The size counts the three bytes of ";A " but not the CR LF: 100 leaves 97, written as 59 and
  // 38 bytes of the pattern.
  const std::uint64_t size = std::max<std::uint64_t>(settings_.long_line, 3);
  both(";A ");
  for (std::uint64_t left = size - 3; left > 0;) {
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof pattern - 1));
    both(std::string_view(pattern, n));
    left -= n;
  }
  list_.end_line();
  diff_.end_line();
  long_line_written_ = true;
}

void NextWeek::line(std::string_view old_line) {
  ++index_;
  if (index_ == 1) {
    // The diff begins with the old first line; the new first line replaces it.
    diff_.put(old_line);
    diff_.end_line();
    command('D', 1);
    command('A', 1);
    const Date date = settings_.breakage == Breakage::date_not_later
                          ? settings_.old_date
                          : days_later(settings_.old_date, 7);
    char head[128];
    both(std::string_view(head, first_line_head(date, head, sizeof head)));
    const std::uint16_t value = settings_.breakage == Breakage::wrong_check_value
                                    ? static_cast<std::uint16_t>(check_value_ + 1)
                                    : check_value_;
    std::snprintf(head, sizeof head, "%05u", static_cast<unsigned>(value));
    both(std::string_view(head, 5));
    list_.end_line();
    diff_.end_line();
    return;
  }
  if (settings_.breakage == Breakage::old_end_unused && index_ == old_lines_)
    return;
  if (deletes_left_ > 0) {
    ++deletes_;
    if (--deletes_left_ == 0)
      flush_change();
    return;
  }
  if (settings_.long_line > 0 && !long_line_written_ && index_ > old_lines_ / 2)
    put_long_line();
  if (random_.chance(settings_.edits_per_mille)) {
    flush_copies();
    const unsigned kind = random_.between(0, 9);
    unsigned deletes = 0;
    if (kind < 3) {
      deletes = random_.between(1, 3);
    } else if (kind < 6) {
      adds_ = random_.between(1, 3);
    } else {
      deletes = random_.between(1, 2);
      adds_ = random_.between(1, 2);
    }
    add_seed_ = random_.next();
    // A pure addition goes in front of the current old line, which then falls through and is
    // copied.
    if (deletes == 0) {
      flush_change();
    } else {
      // The first added line keeps keyword and number of the first deleted one: "Hub,100,Mill_BBS"
      // has its second comma at 7, so the 8 bytes "Hub,100," are kept.
      if (adds_ > 0 && !old_line.empty() && old_line[0] != ';') {
        const std::size_t first = old_line.find(',');
        const std::size_t second = first == old_line.npos ? first : old_line.find(',', first + 1);
        if (second != old_line.npos && second < sizeof prefix_) {
          prefix_size_ = second + 1;
          std::memcpy(prefix_, old_line.data(), prefix_size_);
        }
      }
      // The current line is the first deletion. With deletes at 3, two more calls of line() are
      // swallowed, and the second of them writes D3.
      deletes_ = 1;
      deletes_left_ = deletes - 1;
      if (deletes_left_ == 0)
        flush_change();
      return;
    }
  }
  ++copies_;
  list_.put(old_line);
  list_.end_line();
}

bool NextWeek::finish() {
  // A change cut short by the old list's end.
  if (deletes_ > 0 || adds_ > 0)
    flush_change();
  // Lines may also be added after the last old line, at ten times the usual rate: 20 per mille
  // becomes 200.
  if (random_.chance(settings_.edits_per_mille * 10)) {
    flush_copies();
    adds_ = random_.between(1, 3);
    add_seed_ = random_.next();
    flush_change();
  }
  if (settings_.breakage == Breakage::add_past_end) {
    flush_copies();
    command('A', 2);
    Random random(add_seed_ + 1);
    added_line(random, false);
  }
  if (settings_.breakage == Breakage::copy_past_end)
    ++copies_;
  flush_copies();
  list_.put_unsummed("\x1a");
  // Both outputs are flushed before the results are combined, so a failed list does not keep the
  // diff from being written.
  const bool list_written = list_.flush();
  return diff_.flush() && list_written;
}

}  // namespace nlgen
