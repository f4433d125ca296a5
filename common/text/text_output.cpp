#include "common/text/text_output.h"

#include <cstdlib>
#include <cstring>

#include "platform/stream.h"

namespace nl {

namespace {

constexpr std::size_t out_capacity = 128 * 1024;
char out_buffer[out_capacity];
std::size_t out_used = 0;

// Until the frame sets its handler there is no message to give, and losing
// output silently is no choice either.
[[noreturn]] void abort_run() { std::abort(); }

OutputFailureHandler failure_handler = abort_run;

// A flush that a write cannot do without: a failure there ends the run, as
// the bytes it held are gone.
void flush_or_fail() {
  if (out_flush())
    return;
  failure_handler();
  // A handler that came back would leave every later write going nowhere.
  std::abort();
}

void append(const char* data, std::size_t size) {
  while (size > 0) {
    if (out_used == out_capacity)
      flush_or_fail();
    std::size_t room = out_capacity - out_used;
    std::size_t n = size < room ? size : room;
    std::memcpy(out_buffer + out_used, data, n);
    out_used += n;
    data += n;
    size -= n;
  }
}

}  // namespace

void set_output_failure_handler(OutputFailureHandler handler) { failure_handler = handler; }

void out_write_plain(std::string_view text) {
  // An empty view may hold no pointer at all, which memcpy must not be given.
  if (text.empty())
    return;
  if (text.size() <= out_capacity - out_used) {
    std::memcpy(out_buffer + out_used, text.data(), text.size());
    out_used += text.size();
    return;
  }
  append(text.data(), text.size());
}

void out_write(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const char* lf =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (!lf) {
      out_write_plain(std::string_view(p, static_cast<std::size_t>(end - p)));
      return;
    }
    out_write_plain(std::string_view(p, static_cast<std::size_t>(lf - p)));
    out_write_plain("\r\n");
    p = lf + 1;
  }
}

void out_write_line(std::string_view line) {
  std::size_t size = line.size();
  if (size == 0)
    return;
  if (size + 1 > out_capacity - out_used) {
    out_write(line);
    return;
  }
  // One copy, then the newline widened in place.
  char* at = out_buffer + out_used;
  std::memcpy(at, line.data(), size);
  if (at[size - 1] == '\n') {
    at[size - 1] = '\r';
    at[size++] = '\n';
  }
  out_used += size;
}

char* out_reserve(std::size_t size) {
  if (size > out_capacity - out_used)
    flush_or_fail();
  return out_buffer + out_used;
}

void out_commit(const char* end) { out_used = static_cast<std::size_t>(end - out_buffer); }

char* put_decimal(char* at, std::int64_t value) {
  // Most counts in a report are a single digit.
  if (value >= 0 && value < 10) {
    *at = static_cast<char>('0' + value);
    return at + 1;
  }
  char digits[20];
  char* p = digits + sizeof digits;
  // Work in the negative range so that the smallest value prints too.
  bool negative = value < 0;
  std::int64_t rest = negative ? value : -value;
  do {
    *--p = static_cast<char>('0' - rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (negative)
    *at++ = '-';
  auto size = static_cast<std::size_t>(digits + sizeof digits - p);
  std::memcpy(at, p, size);
  return at + size;
}

bool out_flush() {
  std::size_t size = out_used;
  out_used = 0;
  return size == 0 || platform::write_all(platform::standard_output(), out_buffer, size);
}

void err_write(std::string_view text) {
  // Messages are short; one that is not still goes out whole, in parts.
  char buffer[512];
  std::size_t used = 0;
  for (char c : text) {
    if (used + 2 > sizeof buffer) {
      platform::write_all(platform::standard_error(), buffer, used);
      used = 0;
    }
    if (c == '\n')
      buffer[used++] = '\r';
    buffer[used++] = c;
  }
  platform::write_all(platform::standard_error(), buffer, used);
}

}  // namespace nl
