#include "updater/list_writer.h"

#include <cstring>

namespace updater {

void ListWriter::begin(platform::NewFile* file) {
  file_ = file;
  failed_ = false;
  in_line_ = false;
  in_first_line_ = true;
  held_ = 0;
  crc_ = nl::NodelistCrc{};
  first_line_ = FirstLineScan{};
}

void ListWriter::flush() {
  if (held_ == 0)
    return;
  crc_.feed(buffer_, held_);
  if (!failed_ && !file_->write(buffer_, held_))
    failed_ = true;
  held_ = 0;
}

void ListWriter::put(const char* data, std::size_t size) {
  if (size > buffer_size - held_)
    flush();
  if (size > buffer_size) {
    crc_.feed(data, size);
    if (!failed_ && !file_->write(data, size))
      failed_ = true;
    return;
  }
  std::memcpy(buffer_ + held_, data, size);
  held_ += size;
}

void ListWriter::write_piece(std::string_view piece) {
  if (piece.empty())
    return;
  bool line_end = piece.back() == '\n';
  // The line's text, without its line end: the CR of a CR LF is the line
  // end's, since a CR just before an LF is never read as text.
  std::size_t text_size = piece.size();
  if (line_end) {
    --text_size;
    if (text_size > 0 && piece[text_size - 1] == '\r')
      --text_size;
  }
  if (in_first_line_)
    first_line_.feed(piece.substr(0, text_size));
  put(piece.data(), text_size);
  if (line_end)
    end_line();
  else
    in_line_ = true;
}

void ListWriter::end_line() {
  put("\r\n", 2);
  in_line_ = false;
  if (in_first_line_) {
    first_line_.finish();
    in_first_line_ = false;
  }
}

bool ListWriter::finish() {
  if (in_line_)
    end_line();
  if (in_first_line_) {
    // A list of no lines: its first line stays empty.
    first_line_.finish();
    in_first_line_ = false;
  }
  flush();
  static constexpr char ctrl_z = 0x1A;
  if (!failed_ && !file_->write(&ctrl_z, 1))
    failed_ = true;
  return !failed_;
}

}  // namespace updater
