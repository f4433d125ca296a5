#include "updater/list_writer.h"

#include <cstring>
#include <system_error>

namespace updater {

ListWriter::~ListWriter() { stop_thread(); }

void ListWriter::begin(platform::NewFile* file) {
  stop_thread();
  file_ = file;
  failed_ = false;
  in_first_line_ = true;
  held_cr_ = false;
  filling_ = 0;
  held_ = 0;
  handed_ = false;
  stopping_ = false;
  crc_ = nl::NodelistCrc{};
  first_line_ = FirstLineScan{};
  try {
    thread_ = std::thread([this] { run_thread(); });
  } catch (const std::system_error&) {
    // Without a thread the pass sums and writes each buffer itself.
  }
}

void ListWriter::write_out(int index, std::size_t size) {
  crc_.feed(buffers_[index], size);
  bool written = file_->write(buffers_[index], size);
  if (!written) {
    std::lock_guard<std::mutex> lock(mutex_);
    failed_ = true;
  }
}

void ListWriter::run_thread() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return handed_ || stopping_; });
    if (!handed_)
      return;
    int index = handed_index_;
    std::size_t size = handed_size_;
    bool skip = failed_;
    lock.unlock();
    if (!skip)
      write_out(index, size);
    lock.lock();
    handed_ = false;
    changed_.notify_all();
  }
}

void ListWriter::stop_thread() {
  if (!thread_.joinable())
    return;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !handed_; });
    stopping_ = true;
    changed_.notify_all();
  }
  thread_.join();
}

void ListWriter::hand_over() {
  if (held_ == 0)
    return;
  if (!thread_.joinable()) {
    if (!failed_)
      write_out(filling_, held_);
    held_ = 0;
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !handed_; });
  handed_ = true;
  handed_index_ = filling_;
  handed_size_ = held_;
  changed_.notify_all();
  lock.unlock();
  filling_ ^= 1;
  held_ = 0;
}

bool ListWriter::failed() {
  std::lock_guard<std::mutex> lock(mutex_);
  return failed_;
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
  if (stop > data && stop[-1] == '\r') {
    --stop;
    // Without the LF yet it may be text: held until the next bytes tell.
    held_cr_ = !lf;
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
  stop_thread();
  // The closing Ctrl-Z is no part of the sum.
  static constexpr char ctrl_z = 0x1A;
  if (!failed_ && !file_->write(&ctrl_z, 1))
    failed_ = true;
  return !failed_;
}

}  // namespace updater
