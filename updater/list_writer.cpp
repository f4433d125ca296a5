#include "updater/list_writer.h"

#include <cstring>

#include "common/text/dos_text.h"

namespace updater {

void ListWriter::begin(platform::NewFile* file) {
  handoff_.stop();
  file_ = file;
  failed_ = false;
  in_first_line_ = true;
  held_cr_ = false;
  filling_ = 0;
  held_ = 0;
  crc_ = nl::NodelistCrc{};
  first_line_ = FirstLineScan{};
  // The buffers are touched whole once, so that a run takes the same memory
  // whatever the size of the list it writes.
  if (!touched_) {
    std::memset(buffers_, 0, sizeof buffers_);
    touched_ = true;
  }
  handoff_.start();
}

void ListWriter::work_on(const char* data, std::size_t size) {
  crc_.feed(data, size);
  if (!failed_ && !file_->write(data, size))
    failed_ = true;
}

void ListWriter::hand_over() {
  if (held_ == 0)
    return;
  // Takes back the other buffer first, then gives this one away.
  handoff_.hand_over(buffers_[filling_], held_);
  filling_ ^= 1;
  held_ = 0;
}

void ListWriter::scan_first_line(const char* data, std::size_t size) {
  const char* end = data + size;
  if (held_cr_ && data < end) {
    held_cr_ = false;
    if (*data == '\n') {
      first_line_.finish();
      in_first_line_ = false;
      return;
    }
    first_line_.feed("\r");
  }
  const char* lf = static_cast<const char*>(std::memchr(data, '\n', size));
  const char* stop = lf ? lf : end;
  if (lf && lf > data && nl::crlf_at(lf)) {
    --stop;
  } else if (!lf && stop > data && stop[-1] == '\r') {
    // Without the LF yet it may be text: held until the next bytes tell.
    --stop;
    held_cr_ = true;
  }
  first_line_.feed(std::string_view(data, static_cast<std::size_t>(stop - data)));
  if (lf) {
    first_line_.finish();
    in_first_line_ = false;
  }
}

void ListWriter::write(const char* data, std::size_t size) {
  if (in_first_line_)
    scan_first_line(data, size);
  while (size > 0) {
    if (held_ == buffer_size)
      hand_over();
    std::size_t take = buffer_size - held_ < size ? buffer_size - held_ : size;
    std::memcpy(buffers_[filling_] + held_, data, take);
    held_ += take;
    data += take;
    size -= take;
  }
}

bool ListWriter::finish() {
  if (held_cr_)
    first_line_.feed("\r");
  if (in_first_line_) {
    // A list of no lines: its first line stays empty.
    first_line_.finish();
    in_first_line_ = false;
  }
  hand_over();
  handoff_.stop();
  // The closing Ctrl-Z is no part of the sum.
  if (!failed_ && !file_->write(&nl::ctrl_z, 1))
    failed_ = true;
  return !failed_;
}

}  // namespace updater
