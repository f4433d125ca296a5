#include "common/text/block_input.h"

#include <cstring>

#include "common/text/dos_text.h"

namespace nl {

void BlockInput::start(platform::File file) {
  sum_into(nullptr);
  file_ = file;
  source_ = nullptr;
  at_end_ = failed_ = false;
  last_read_ = 0;
}

void BlockInput::start(ByteSource* source) {
  start(platform::File{});
  source_ = source;
}

char* BlockInput::refill(char* block, std::size_t capacity, const char* keep, char** end) {
  std::size_t kept = static_cast<std::size_t>(*end - keep);
  if (kept > 0 && keep != block)
    std::memmove(block, keep, kept);
  char* fresh = block + kept;
  *end = fresh;
  last_read_ = at_end_   ? 0
               : source_ ? source_->read_some(fresh, capacity - kept)
                         : platform::read_some(file_, fresh, capacity - kept);
  if (last_read_ > 0)
    *end += last_read_;
  return fresh;
}

bool BlockInput::take(char* fresh, char** end, bool may_hold_ctrl_z) {
  // A Ctrl-Z ends the text: nothing from it on is ever read.
  if (may_hold_ctrl_z) {
    std::size_t size = static_cast<std::size_t>(*end - fresh);
    std::size_t text = text_size(fresh, size);
    if (text < size) {
      *end = fresh + text;
      at_end_ = true;
    }
  }
  if (sink_ && *end > fresh)
    sink_->feed(fresh, static_cast<std::size_t>(*end - fresh));
  if (last_read_ <= 0) {
    failed_ = failed_ || last_read_ < 0;
    at_end_ = true;
    return false;
  }
  // A read that starts with the Ctrl-Z brings nothing: that is the end too,
  // not an empty last line.
  return *end > fresh;
}

}  // namespace nl
