#include "common/text/line_reader.h"

#include <bit>
#include <cstring>

#include "common/text/dos_text.h"

namespace nl {

// The block starts zeroed: the marking looks at whole chunks, so at bytes
// past the end of the data too, and these must have been written.
LineReader::LineReader(platform::File input, KeepLineEnd keep_line_end)
    : input_(input), keep_line_end_(keep_line_end), pos_(block_), end_(block_), block_{} {}

LineReader::LineReader(ByteSource* source, KeepLineEnd keep_line_end)
    : input_(source), keep_line_end_(keep_line_end), pos_(block_), end_(block_), block_{} {}

char* LineReader::find_newline(char* from, char* to) {
  auto to_offset = static_cast<std::size_t>(to - block_);
  std::size_t lf =
      byte_scan::next_mark(newlines_, static_cast<std::size_t>(from - block_), to_offset);
  return lf < to_offset ? block_ + lf : nullptr;
}

bool LineReader::refill() {
  if (input_.at_end())
    return false;
  char* fresh = input_.refill(block_, block_size, pos_, &end_);
  pos_ = block_;
  // Marked again even when nothing came, since what was kept has moved; the
  // same look at every byte tells whether a Ctrl-Z may be among them.
  bool may_hold_ctrl_z = byte_scan::mark_newlines(block_, end_, newlines_);
  return input_.take(fresh, &end_, may_hold_ctrl_z);
}

// No line is handed out again, so the blocks are read without their newline
// marks: only the Ctrl-Z and the sink look at them.
void LineReader::skip_rest() {
  pos_ = end_;
  while (!input_.at_end()) {
    char* fresh = input_.refill(block_, block_size, end_, &end_);
    input_.take(fresh, &end_);
  }
  pos_ = end_;
}

bool LineReader::next(std::string_view* line) {
  return keep_line_end_ == KeepLineEnd::no ? next_whole(line) : next_piece(line);
}

// A piece ends after its newline or after `line_capacity` characters.
bool LineReader::next_piece(std::string_view* line) {
  while (end_ - pos_ < piece_window && refill()) {
  }
  if (pos_ == end_)
    return false;
  char* limit = end_ - pos_ > piece_window ? pos_ + piece_window : end_;
  char* start = pos_;
  if (char* lf = find_newline(start, limit)) {
    if (lf > start && crlf_at(lf)) {
      std::size_t size = static_cast<std::size_t>(lf - start);
      // Drop the CR: the newline takes its place. As read, both stay.
      if (keep_line_end_ == KeepLineEnd::yes)
        lf[-1] = '\n';
      else
        ++size;
      *line = std::string_view(start, size);
      pos_ = lf + 1;
      return true;
    }
    if (static_cast<std::size_t>(lf - start) < line_capacity) {
      *line = std::string_view(start, static_cast<std::size_t>(lf - start) + 1);
      pos_ = lf + 1;
      return true;
    }
  }
  std::size_t size = static_cast<std::size_t>(end_ - start);
  if (size > line_capacity)
    size = line_capacity;
  *line = std::string_view(start, size);
  pos_ = start + size;
  return true;
}

bool LineReader::next_run(LineRun* run, const ByteSet& stops) {
  if (!next(&run->first))
    return false;
  run->rest = take_crlf_lines(stops, &run->rest_lines);
  return true;
}

// The LF bitmap walked word by word: a line costs a look at its first byte,
// at the byte before its LF, and the LF's distance from its start. A line
// whose LF lies in the block is the piece next() would bring, read or no
// read before it, so the take runs up to the end of the data; the block
// moves only in the next call.
std::string_view LineReader::take_crlf_lines(const ByteSet& stops, std::size_t* lines) {
  *lines = 0;
  if (keep_line_end_ != KeepLineEnd::as_read || pos_ == end_)
    return {};
  // The lines taken run from pos_ to `line`, the start of the next one.
  char* line = pos_;
  auto offset = static_cast<std::size_t>(line - block_);
  std::size_t word = offset / chunk_size;
  const std::size_t last_word = static_cast<std::size_t>(end_ - block_ - 1) / chunk_size;
  std::uint64_t bits = newlines_[word] & (~std::uint64_t{0} << (offset % chunk_size));
  while (line != end_ && !stops.has(*line)) {
    while (bits == 0 && ++word <= last_word && block_ + word * chunk_size - line < piece_window)
      bits = newlines_[word];
    if (bits == 0)
      break;
    char* lf = block_ + word * chunk_size + std::countr_zero(bits);
    // The marks run to the end of the last chunk, past the data.
    if (lf >= end_ || lf - line >= piece_window || lf == line || !crlf_at(lf))
      break;
    bits &= bits - 1;
    line = lf + 1;
    ++*lines;
  }
  std::string_view taken(pos_, static_cast<std::size_t>(line - pos_));
  pos_ = line;
  return taken;
}

bool LineReader::next_whole(std::string_view* line) {
  if (pos_ == end_ && !refill())
    return false;
  char* searched = pos_;
  for (;;) {
    if (char* lf = find_newline(searched, end_)) {
      char* stop = (lf > pos_ && crlf_at(lf)) ? lf - 1 : lf;
      std::size_t size = static_cast<std::size_t>(stop - pos_);
      *line = std::string_view(pos_, size < line_capacity ? size : line_capacity);
      pos_ = lf + 1;
      return true;
    }
    if (static_cast<std::size_t>(end_ - pos_) >= block_size) {
      // A line longer than the block: keep its head, discard up to its end.
      std::memcpy(line_, pos_, line_capacity);
      *line = std::string_view(line_, line_capacity);
      for (;;) {
        pos_ = end_;
        if (!refill())
          return true;
        if (char* lf = find_newline(pos_, end_)) {
          pos_ = lf + 1;
          return true;
        }
      }
    }
    std::ptrdiff_t scanned = end_ - pos_;
    if (!refill()) {
      // The last line, without a newline.
      std::size_t size = static_cast<std::size_t>(end_ - pos_);
      *line = std::string_view(pos_, size < line_capacity ? size : line_capacity);
      pos_ = end_;
      return true;
    }
    searched = pos_ + scanned;
  }
}

}  // namespace nl
