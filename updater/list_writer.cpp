#include "updater/list_writer.h"

#include <cstring>
#include <system_error>

#include "common/text/dos_text.h"

namespace updater {

ListWriter::~ListWriter() { stop_threads(); }

void ListWriter::begin(platform::NewFile* file) {
  stop_threads();
  file_ = file;
  failed_ = false;
  in_first_line_ = true;
  held_cr_ = false;
  filling_ = 0;
  held_ = 0;
  handed_ = 0;
  done_[sum_task] = done_[write_task] = 0;
  crc_ = nl::NodelistCrc{};
  first_line_ = FirstLineScan{};
  // The buffers are touched whole once, so that a run takes the same memory
  // whatever the size of the list it writes.
  if (!touched_) {
    std::memset(buffers_, 0, sizeof buffers_);
    touched_ = true;
  }
  start_threads();
}

void ListWriter::start_threads() {
  stopping_ = false;
  try {
    thread_[sum_task] = std::thread([this] { run_thread(sum_task); });
  } catch (const std::system_error&) {
    // Without threads the pass sums and writes each buffer itself.
    return;
  }
  try {
    thread_[write_task] = std::thread([this] { run_thread(write_task); });
  } catch (const std::system_error&) {
    stop_threads();
    return;
  }
  threads_ = true;
}

void ListWriter::do_task(int task, int index, std::size_t size) {
  if (task == sum_task)
    crc_.feed(buffers_[index], size);
  else if (!failed_ && !file_->write(buffers_[index], size))
    failed_ = true;
}

void ListWriter::run_thread(int task) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this, task] { return done_[task] < handed_ || stopping_; });
    if (done_[task] == handed_)
      return;
    int index = static_cast<int>(done_[task] % 2);
    std::size_t size = size_[index];
    lock.unlock();
    do_task(task, index, size);
    lock.lock();
    ++done_[task];
    changed_.notify_all();
  }
}

void ListWriter::stop_threads() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }
  // Each thread does what was handed to it before it stops.
  for (std::thread& thread : thread_)
    if (thread.joinable())
      thread.join();
  threads_ = false;
}

void ListWriter::hand_over() {
  if (held_ == 0)
    return;
  if (!threads_) {
    do_task(sum_task, filling_, held_);
    do_task(write_task, filling_, held_);
    held_ = 0;
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  size_[filling_] = held_;
  ++handed_;
  changed_.notify_all();
  // The other buffer is free once both threads are past it: at most the one
  // just handed over is still in their hands.
  changed_.wait(
      lock, [this] { return done_[sum_task] + 1 >= handed_ && done_[write_task] + 1 >= handed_; });
  lock.unlock();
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
  stop_threads();
  // The closing Ctrl-Z is no part of the sum.
  if (!failed_ && !file_->write(&nl::ctrl_z, 1))
    failed_ = true;
  return !failed_;
}

}  // namespace updater
