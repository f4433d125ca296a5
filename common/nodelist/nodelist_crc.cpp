/*
 * Sums a text that arrives in slices of any size and compares the sum with the number at the end
 * of its first line. Bytes go to a short tail buffer until the first LF, and from there into the
 * CRC, so the state carried between slices decides where each byte goes. Parts summed separately
 * from 0 can be joined afterwards in text order.
 */
#include "common/nodelist/nodelist_crc.h"

#include <cstring>

#include "common/nodelist/crc16.h"

namespace nl {

void NodelistCrc::keep_tail(const char* data, std::size_t size) {
  if (size >= sizeof tail_) {
    std::memcpy(tail_, data + size - sizeof tail_, sizeof tail_);
    tail_size_ = sizeof tail_;
    return;
  }
  // Keeps only as many old bytes as fit beside the new ones: with 9 held and 4 arriving, the last
  // 5 move to the front.
  std::size_t kept = tail_size_ < sizeof tail_ - size ? tail_size_ : sizeof tail_ - size;
  std::memmove(tail_, tail_ + tail_size_ - kept, kept);
  std::memcpy(tail_ + kept, data, size);
  tail_size_ = kept + size;
}

void NodelistCrc::feed(const char* data, std::size_t size) {
  if (size == 0)
    return;
  seen_text_ = true;
  if (in_first_line_) {
    const char* lf = static_cast<const char*>(std::memchr(data, '\n', size));
    std::size_t line_part = lf ? static_cast<std::size_t>(lf - data) : size;
    keep_tail(data, line_part);
    if (!lf)
      return;
    in_first_line_ = false;
    data = lf + 1;
    size -= line_part + 1;
    if (size == 0)
      return;
  }
  const char* end = data + size;
  summed_size_ += size;
  while (data < end) {
    CrlfSpan span = crc16_crlf(crc_, data, static_cast<std::size_t>(end - data), after_cr_);
    crc_ = span.crc;
    data += span.taken;
    if (data == end)
      break;
    // An LF alone counts as the CR LF it stands for.
    crc_ = crc16_byte(crc16_byte(crc_, '\r'), '\n');
    // Counts the added CR, since append() shifts by the bytes summed, not those read: "A", LF, "B"
    // counts as 4.
    ++summed_size_;
    ++data;
    after_cr_ = false;
  }
  after_cr_ = end[-1] == '\r';
}

NodelistCrc NodelistCrc::continuing(bool after_cr) {
  NodelistCrc part;
  part.in_first_line_ = false;
  part.after_cr_ = after_cr;
  return part;
}

void NodelistCrc::append(const NodelistCrc& later) {
  if (!later.seen_text_)
    return;
  // Shifting makes room for the later bytes; XOR then joins the sums because the later one began
  // at 0.
  crc_ = static_cast<std::uint16_t>(crc16_shift(crc_, later.summed_size_) ^ later.crc_);
  summed_size_ += later.summed_size_;
  after_cr_ = later.after_cr_;
  seen_text_ = true;
}

bool NodelistCrc::tail_value(std::uint16_t* value) const {
  std::size_t size = tail_size_;
  // A CR before the LF belongs to the line end; a lone CR at the very end of
  // a text that is all one line is text.
  if (!in_first_line_ && size > 0 && tail_[size - 1] == '\r')
    --size;
  std::size_t digits = 0;
  while (digits < size && tail_[size - 1 - digits] >= '0' && tail_[size - 1 - digits] <= '9')
    ++digits;
  // The length test precedes the comparison so that its offset cannot wrap below zero.
  if (digits == 0 || digits > 5 || size < digits + 3 ||
      std::memcmp(tail_ + size - digits - 3, " : ", 3) != 0)
    return false;
  std::uint32_t number = 0;
  for (std::size_t i = size - digits; i < size; ++i)
    number = number * 10 + static_cast<std::uint32_t>(tail_[i] - '0');
  if (number > 0xFFFF)
    return false;
  *value = static_cast<std::uint16_t>(number);
  return true;
}

bool NodelistCrc::has_value() const {
  std::uint16_t value;
  return seen_text_ && tail_value(&value);
}

std::uint16_t NodelistCrc::first_line_value() const {
  std::uint16_t value = 0;
  return seen_text_ && tail_value(&value) ? value : 0;
}

}  // namespace nl
